#include "game/logic/LogicEntity.h"

#include <cstring>

#include "game/logic/ZValueEntityManager.h"
#include "game/main/levelflow/ZLevelManagerState.h"
#include "runtime/entity/FrameUpdateRegistry.h"
#include "runtime/entity/ZBoolConditionManager.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/entity/ZNamedGameEventManager.h"
#include "runtime/entity/EntityTypeFlags.h"
#include "runtime/entity/ZEntityType.h"

namespace {

bool g_bSceneBeingCleared = false;

} // namespace

void* QueryLogicInterface(void* object, TypeID classType, TypeID wanted) {
    if (wanted == nullptr) return nullptr;
    const ZTypeInfo* info = GetTypeInfo(classType);
    if (info == nullptr || (info->m_nFlags & TYPEINFO_CLASS) == 0) return nullptr;
    const auto* description = static_cast<const ZClassTypeInfo*>(info);
    for (uint16_t i = 0; i < description->m_nInterfaceCount; ++i) {
        if (description->m_pInterfaces[i].m_pType == wanted) {
            return static_cast<char*>(object) + description->m_pInterfaces[i].m_nOffset;
        }
    }
    return nullptr;
}

bool IsSceneBeingCleared() { return g_bSceneBeingCleared; }

void SetSceneBeingCleared(bool clearing) { g_bSceneBeingCleared = clearing; }

bool MaySignalValueOutputs(const ZEntityImpl& entity, bool signalsInEditMode) {
    if (g_bSceneBeingCleared) return false;
    if (!signalsInEditMode && !IsGameplayRunningState(GetLevelManagerState())) return false;
    return !IsLogicEntityStopped(entity);
}

void SignalBoolOutputs(ZEntityImpl& entity, const bool* value) {
    entity.SignalOutputPin(*value ? logic_pins::kOnTrue : logic_pins::kOnFalse);
    SignalValuePin(entity, logic_pins::kOnValue, value);
}

void NotifyBoolListeners(ZEntityImpl& entity, IBoolCondition* condition, bool value) {
    if (ZBoolConditionManager* manager = ZBoolConditionManager::GetInstance()) {
        manager->NotifyListeners(MakeEntityRef(entity.GetEntityRef(), condition), value);
    }
}

void PublishBool(ZEntityImpl& entity, IBoolCondition* condition, const bool* value, bool withOutputs,
                 bool signalsInEditMode) {
    if (withOutputs && MaySignalValueOutputs(entity, signalsInEditMode)) SignalBoolOutputs(entity, value);
    NotifyBoolListeners(entity, condition, *value);
    if (ZValueEntityManager* manager = ZValueEntityManager::GetInstance()) {
        manager->InsertChanged(ZValueEntityManager::FAMILY_BOOL, entity.GetEntityRef());
    }
}

void AddBoolListener(const TEntityRef<IBoolCondition>& source, ZEntityImpl& listener,
                     IBoolConditionListener* listenerPart) {
    if (!source) return;
    if (ZBoolConditionManager* manager = ZBoolConditionManager::GetInstance()) {
        manager->AddListener(source, MakeEntityRef(listener.GetEntityRef(), listenerPart));
    }
}

void RemoveBoolListener(const TEntityRef<IBoolCondition>& source, ZEntityImpl& listener,
                        IBoolConditionListener* listenerPart) {
    if (source.GetRawPointer() == nullptr) return;
    if (ZBoolConditionManager* manager = ZBoolConditionManager::GetInstance()) {
        manager->RemoveListener(source, MakeEntityRef(listener.GetEntityRef(), listenerPart));
    }
}

bool AppendDependency(const TEntityRef<IBoolCondition>& source, TArray<TEntityRef<IBoolCondition>>& dependencies) {
    if (!source) return false;
    dependencies.PushBack(source);
    return true;
}

bool AppendDependencies(const TArray<TEntityRef<IBoolCondition>>& operands,
                        TArray<TEntityRef<IBoolCondition>>& dependencies) {
    bool any = false;
    for (const TEntityRef<IBoolCondition>& operand : operands) any = AppendDependency(operand, dependencies) || any;
    return any;
}

void ZBoolSourceLink::Subscribe(const TEntityRef<IBoolCondition>& source, ZEntityImpl& owner,
                                IBoolConditionListener* listener) {
    if (m_bSubscribed || !source) return;
    AddBoolListener(source, owner, listener);
    m_Source = source;
    m_bSubscribed = true;
}

void ZBoolSourceLink::Unsubscribe(ZEntityImpl& owner, IBoolConditionListener* listener) {
    if (!m_bSubscribed) return;
    RemoveBoolListener(m_Source, owner, listener);
    m_Source = TEntityRef<IBoolCondition>();
    m_bSubscribed = false;
}

void RegisterForLevelStart(ZEntityImpl& entity) {
    if (ZNamedGameEventManager* events = ZNamedGameEventManager::GetInstance()) {
        events->AddListener(eNamedGameEvent_SceneStarting, &entity);
    }
}

void UnregisterFromLevelStart(ZEntityImpl& entity) {
    if (ZNamedGameEventManager* events = ZNamedGameEventManager::GetInstance()) {
        events->RemoveListener(eNamedGameEvent_SceneStarting, &entity);
    }
}

void RegisterLogicOneShot(ZEntityImpl& owner, const FrameUpdateDelegate& call, EUpdateMode mode) {
    ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    if (loop == nullptr || loop->GetFrameUpdateRegistry() == nullptr) return;
    ZEntityRef ref = owner.GetEntityRef();
    RegisterFrameUpdateWithOwner(loop->GetFrameUpdateRegistry(), ref, call, kLogicFrameUpdatePriority, mode);
}

int64_t GetLogicGameTime() {
    const ZGameTimeManager* clock = ZGameTimeManager::GetInstance();
    return clock != nullptr ? clock->m_nGameTime : 0;
}

bool ReadEntityPropertyRaw(const ZEntityRef& entity, uint32_t propertyID, TypeID type, void* out, size_t size) {
    if (entity.IsEmpty()) return false;
    const SEntityPropertyEntry* entry = entity.GetEntityType()->FindProperty(propertyID);
    if (entry == nullptr || entry->m_pProperty == nullptr) return false;
    const SEntityPropertyRecord& record = *entry->m_pProperty;
    if (UnqualifiedType(record.m_pType) != type) return false;
    const void* storage = entity.At(entry->m_nOffset);
    if ((record.m_nFlags & PROPERTY_ACCESSOR_ONLY) != 0) {
        if (record.m_pGetter == nullptr) return false;
        record.m_pGetter(storage, out);
        return true;
    }
    std::memcpy(out, storage, size);
    return true;
}

bool HasEntityProperty(const ZEntityRef& entity, uint32_t propertyID) {
    return !entity.IsEmpty() && entity.GetEntityType()->FindProperty(propertyID) != nullptr;
}

bool EntityRefFromArgument(const ZVariantRef* argument, ZEntityRef& out) {
    if (argument == nullptr || argument->m_pData == nullptr || argument->m_TypeID == nullptr) return false;
    const TypeID type = UnqualifiedType(argument->m_TypeID);
    const ZTypeInfo* info = GetTypeInfo(type);
    if (type != TypeOf<ZEntityRef>() && (info == nullptr || (info->m_nFlags & TYPEINFO_ENTITY_REFERENCE) == 0)) {
        return false;
    }
    out = *static_cast<const ZEntityRef*>(argument->m_pData);
    return true;
}
