#include "game/logic/ZValueEntityManager.h"

#include "game/logic/ZStateControllerEntity.h"
#include "game/logic/ZValueBool.h"
#include "game/logic/ZValueColorRGB.h"
#include "game/main/levelflow/ZSaveContext.h"
#include "runtime/core/jobs/JobQueue.h"
#include "game/logic/LogicClassBuilder.h"
#include "runtime/entity/FrameUpdateRegistry.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/render/ZRenderableEntity.h"
#include "runtime/render/ZRoomManager.h"
#include "runtime/testlogic/IValueFloat.h"
#include "runtime/testlogic/IValueInt.h"

namespace {

// The job queue of saving.
constexpr uint8_t kSaveJobQueue = 4;

// ---- reading and writing one saved value per family ----------------------------------------------

void ReadSaveValue(const ZEntityRef& entity, bool& out) {
    if (IBoolCondition* condition = entity.QueryInterface<IBoolCondition>()) condition->ReadValue(out);
}
void ReadSaveValue(const ZEntityRef& entity, float& out) {
    if (IValueFloat* value = entity.QueryInterface<IValueFloat>()) value->GetSaveValue(out);
}
void ReadSaveValue(const ZEntityRef& entity, int32_t& out) {
    if (IValueIntSaveable* value = entity.QueryInterface<IValueIntSaveable>()) value->GetSaveValue(out);
}
void ReadSaveValue(const ZEntityRef& entity, SStateControllerSaveDataStruct& out) {
    if (ZStateControllerEntity* controller = entity.QueryInterface<ZStateControllerEntity>()) controller->GetSaveState(out);
}
void ReadSaveValue(const ZEntityRef& entity, SColorRGB& out) {
    if (ZValueColorRGB* color = entity.QueryInterface<ZValueColorRGB>()) out = color->m_Value;
}

// Restores one value; false when the entity is not of the family.
bool LoadSaveValue(const ZEntityRef& entity, const bool& value) {
    IBoolCondition* condition = entity.QueryInterface<IBoolCondition>();
    if (condition == nullptr) return false;
    condition->WriteValue(value);
    return true;
}
bool LoadSaveValue(const ZEntityRef& entity, const float& value) {
    IValueFloat* target = entity.QueryInterface<IValueFloat>();
    if (target == nullptr) return false;
    target->LoadValue(value);
    return true;
}
bool LoadSaveValue(const ZEntityRef& entity, const int32_t& value) {
    IValueIntSaveable* target = entity.QueryInterface<IValueIntSaveable>();
    if (target == nullptr) return false;
    target->LoadValue(value);
    return true;
}
bool LoadSaveValue(const ZEntityRef& entity, const SStateControllerSaveDataStruct& value) {
    ZStateControllerEntity* controller = entity.QueryInterface<ZStateControllerEntity>();
    if (controller == nullptr) return false;
    controller->LoadSaveState(value);
    return true;
}
bool LoadSaveValue(const ZEntityRef& entity, const SColorRGB& value) {
    ZValueColorRGB* color = entity.QueryInterface<ZValueColorRGB>();
    if (color == nullptr) return false;
    color->SetValue(value, true);
    return true;
}

// ---- descriptions of the save records ------------------------------------------------------------

constinit STypeNameBuffer s_BoolsName("SValueBoolsSaveData");
constinit STypeNameBuffer s_FloatName("SValueFloatSaveData");
constinit STypeNameBuffer s_IntName("SValueIntSaveData");
constinit STypeNameBuffer s_StateStructName("SStateControllerSaveDataStruct");
constinit STypeNameBuffer s_StateName("SStateControllerSaveData");
constinit STypeNameBuffer s_ColorName("SColorRGBSaveData");
constinit STypeNameBuffer s_ValueName("SValueSaveData");

STypeMember s_aBoolsMembers[] = {VANTOR_TYPE_MEMBER(SValueBoolsSaveData, m_aEntities),
                                 VANTOR_TYPE_MEMBER(SValueBoolsSaveData, m_aData)};
STypeMember s_aFloatMembers[] = {VANTOR_TYPE_MEMBER(SValueFloatSaveData, m_aEntities),
                                 VANTOR_TYPE_MEMBER(SValueFloatSaveData, m_aData)};
STypeMember s_aIntMembers[] = {VANTOR_TYPE_MEMBER(SValueIntSaveData, m_aEntities),
                               VANTOR_TYPE_MEMBER(SValueIntSaveData, m_aData)};
STypeMember s_aStateStructMembers[] = {VANTOR_TYPE_MEMBER(SStateControllerSaveDataStruct, m_nIndex),
                                       VANTOR_TYPE_MEMBER(SStateControllerSaveDataStruct, m_bEnabled)};
STypeMember s_aStateMembers[] = {VANTOR_TYPE_MEMBER(SStateControllerSaveData, m_aEntities),
                                 VANTOR_TYPE_MEMBER(SStateControllerSaveData, m_aData)};
STypeMember s_aColorMembers[] = {VANTOR_TYPE_MEMBER(SColorRGBSaveData, m_aEntities),
                                 VANTOR_TYPE_MEMBER(SColorRGBSaveData, m_aData)};
STypeMember s_aValueMembers[] = {
    VANTOR_TYPE_MEMBER(SValueSaveData, m_ValueBool), VANTOR_TYPE_MEMBER(SValueSaveData, m_ValueFloat),
    VANTOR_TYPE_MEMBER(SValueSaveData, m_ValueInt), VANTOR_TYPE_MEMBER(SValueSaveData, m_StateController),
    VANTOR_TYPE_MEMBER(SValueSaveData, m_ValueColorRGB)};

ZClassTypeInfo s_BoolsType = MakeClassTypeInfo<SValueBoolsSaveData>(s_BoolsName, s_aBoolsMembers, &kLogicRecordOperations<SValueBoolsSaveData>);
ZClassTypeInfo s_FloatType = MakeClassTypeInfo<SValueFloatSaveData>(s_FloatName, s_aFloatMembers, &kLogicRecordOperations<SValueFloatSaveData>);
ZClassTypeInfo s_IntType = MakeClassTypeInfo<SValueIntSaveData>(s_IntName, s_aIntMembers, &kLogicRecordOperations<SValueIntSaveData>);
ZClassTypeInfo s_StateStructType = MakeClassTypeInfo<SStateControllerSaveDataStruct>(s_StateStructName, s_aStateStructMembers);
ZClassTypeInfo s_StateType = MakeClassTypeInfo<SStateControllerSaveData>(s_StateName, s_aStateMembers, &kLogicRecordOperations<SStateControllerSaveData>);
ZClassTypeInfo s_ColorType = MakeClassTypeInfo<SColorRGBSaveData>(s_ColorName, s_aColorMembers, &kLogicRecordOperations<SColorRGBSaveData>);
ZClassTypeInfo s_ValueType = MakeClassTypeInfo<SValueSaveData>(s_ValueName, s_aValueMembers, &kLogicRecordOperations<SValueSaveData>);

} // namespace

void DescribeValueSaveTypes(TArray<ZTypeInfo*>& out) {
    for (ZTypeInfo* type : std::initializer_list<ZTypeInfo*>{
             GetLogicArrayType<uint32_t>(), GetLogicArrayType<bool>(), GetLogicArrayType<float>(), GetLogicArrayType<int32_t>(),
             GetLogicArrayType<SColorRGB>(), &s_StateStructType, GetLogicArrayType<SStateControllerSaveDataStruct>(),
             &s_BoolsType, &s_FloatType, &s_IntType, &s_StateType, &s_ColorType, &s_ValueType}) {
        out.PushBack(type);
    }
}

// ---- the manager ---------------------------------------------------------------------------------

ZValueEntityManager::~ZValueEntityManager() { UnregisterFromEngine(); }

void ZValueEntityManager::RegisterWithEngine() {
    if (!m_bRegisteredFrameUpdate) {
        if (ZGameLoopManager* loop = ZGameLoopManager::GetInstance()) {
            RegisterFrameUpdate(loop->GetFrameUpdateRegistry(), FrameUpdateDelegate(this, &ZValueEntityManager::FrameUpdate),
                                kFrameUpdatePriority, eUpdateMode_WhilePlaying);
            m_bRegisteredFrameUpdate = true;
        }
    }
    HookRoomManager();
}

void ZValueEntityManager::HookRoomManager() {
    if (m_pRoomManager != nullptr) return;
    m_pRoomManager = GetRoomManager();
    if (m_pRoomManager != nullptr) {
        m_pRoomManager->GetRoomChangeEvent().AddListener(ZDelegate<void()>(this, &ZValueEntityManager::OnRoomsChanged));
    }
}

void ZValueEntityManager::UnregisterFromEngine() {
    if (m_bRegisteredFrameUpdate) {
        if (ZGameLoopManager* loop = ZGameLoopManager::GetInstance()) {
            UnregisterFrameUpdate(loop->GetFrameUpdateRegistry(),
                                  FrameUpdateDelegate(this, &ZValueEntityManager::FrameUpdate), kFrameUpdatePriority,
                                  eUpdateMode_WhilePlaying);
        }
        m_bRegisteredFrameUpdate = false;
    }
    if (m_pRoomManager != nullptr) {
        // The room manager may have gone first; only the process's current one is told.
        if (m_pRoomManager == GetRoomManager()) {
            m_pRoomManager->GetRoomChangeEvent().RemoveListener(
                ZDelegate<void()>(this, &ZValueEntityManager::OnRoomsChanged));
        }
        m_pRoomManager = nullptr;
    }
}

bool ZValueEntityManager::InsertChanged(EFamily family, const ZEntityRef& entity) {
    return !entity.IsEmpty() && m_aChanged[family].m_Entities.Insert(entity);
}

bool ZValueEntityManager::EraseChanged(EFamily family, const ZEntityRef& entity) {
    return m_aChanged[family].m_Entities.Remove(entity);
}

bool ZValueEntityManager::IsChanged(EFamily family, const ZEntityRef& entity) const {
    for (const ZEntityRef& known : m_aChanged[family].m_Entities) {
        if (known == entity) return true;
    }
    return false;
}

void ZValueEntityManager::QueueDeferred(const ZEntityRef& entity, ILogicFrameEvaluation* evaluation) {
    m_aDeferred.PushBack(SDeferred{entity, evaluation});
}

void ZValueEntityManager::RemoveDeferred(const ZEntityRef& entity) {
    // Only the slot is emptied: the list may be being walked.
    for (SDeferred& deferred : m_aDeferred) {
        if (deferred.m_Entity == entity) deferred.m_pEvaluation = nullptr;
    }
}

bool ZValueEntityManager::IsRoomVisibleNow(int32_t room) {
    const ZRoomManager* rooms = GetRoomManager();
    return rooms != nullptr && rooms->IsRoomVisible(room);
}

SValueWatchEntry* ZValueEntityManager::FindWatch(const ZEntityRef& watched) {
    for (SValueWatchEntry& entry : m_aWatches) {
        if (entry.m_Entity == watched) return &entry;
    }
    return nullptr;
}

void ZValueEntityManager::AddWatch(const ZEntityRef& watched, ZRenderableEntity* renderable,
                                   const ValueWatchDelegate& listener) {
    if (SValueWatchEntry* entry = FindWatch(watched)) {
        entry->m_aListeners.PushBack(listener);
        return;
    }
    SValueWatchEntry* entry = m_aWatches.EmplaceBack();
    entry->m_Entity = watched;
    entry->m_pRenderable = renderable;
    entry->m_aListeners.PushBack(listener);
    entry->m_nRoomIndex = renderable != nullptr ? renderable->GetRoomIndex() : ZRenderableEntity::kNoRoom;
    entry->m_bVisible = IsRoomVisibleNow(entry->m_nRoomIndex);
}

void ZValueEntityManager::RemoveWatch(const ZEntityRef& watched, const ValueWatchDelegate& listener) {
    SValueWatchEntry* entry = FindWatch(watched);
    if (entry == nullptr) return;
    ValueWatchDelegate* found = entry->m_aListeners.Find(listener);
    if (found == entry->m_aListeners.End()) return;
    entry->m_aListeners.EraseAt(found);
    if (entry->m_aListeners.IsEmpty()) m_aWatches.EraseAt(entry);
}

void ZValueEntityManager::FrameUpdate(const SGameUpdateEvent&) {
    // A scene's room manager may come after the module registered: it is listened to from then on.
    HookRoomManager();
    // Watches: an entry whose visibility changed tells its listeners. The new visibility is stored
    // first and the listeners are called on copies, so a listener may add or remove watches.
    for (uint32_t i = 0; i < m_aWatches.Size(); ++i) {
        SValueWatchEntry& entry = m_aWatches[i];
        const bool visible = IsRoomVisibleNow(entry.m_nRoomIndex);
        if (visible == entry.m_bVisible) continue;
        entry.m_bVisible = visible;
        const SValueWatchEntry snapshot = entry;
        for (const ValueWatchDelegate& listener : snapshot.m_aListeners) listener(snapshot);
    }
    // Deferred evaluations, including those queued while the list is walked.
    for (uint32_t i = 0; i < m_aDeferred.Size(); ++i) {
        ILogicFrameEvaluation* evaluation = m_aDeferred[i].m_pEvaluation;
        m_aDeferred[i].m_pEvaluation = nullptr;
        if (evaluation != nullptr) evaluation->EvaluateAtFrameEnd();
    }
    m_aDeferred.Clear();
}

void ZValueEntityManager::OnRoomsChanged() {
    for (SValueWatchEntry& entry : m_aWatches) {
        if (entry.m_pRenderable != nullptr) entry.m_nRoomIndex = entry.m_pRenderable->GetRoomIndex();
    }
}

template <typename TElement>
void ZValueEntityManager::SaveFamily(EFamily family, TArray<uint32_t>& indices, TArray<TElement>& data,
                                     SSaveContext& context) {
    SChangedSet& set = m_aChanged[family];
    const uint32_t n = set.m_Entities.Size();
    indices.Resize(n);
    data.Resize(n);
    set.m_pSaveContext = &context;
    set.m_nFirstSlot = SaveContextReserveEntityRefs(context, n);
    set.m_pIndices = &indices;
    set.m_pData = &data;
    set.m_nReferenceJob = set.m_nValueJob = 0;
    if (n == 0) return;
    SChangedSet* s = &set;
    set.m_nReferenceJob = JqAdd(
        [s] {
            const uint32_t count = s->m_Entities.Size();
            for (uint32_t i = 0; i < count; ++i) {
                // Entities that found no room in the table are saved as no entity.
                const uint32_t index = s->m_nFirstSlot == kNoEntityIndex ? kNoEntityIndex : s->m_nFirstSlot + i;
                (*s->m_pIndices)[i] = index;
                if (index != kNoEntityIndex) s->m_pSaveContext->SetEntityRef(index, s->m_Entities[i]);
            }
        },
        kSaveJobQueue);
    set.m_nValueJob = JqAdd(
        [s](uint32_t begin, uint32_t end) {
            TArray<TElement>& values = *static_cast<TArray<TElement>*>(s->m_pData);
            for (uint32_t i = begin; i < end; ++i) ReadSaveValue(s->m_Entities[i], values[i]);
        },
        kSaveJobQueue, 1, int32_t(n));
}

void ZValueEntityManager::Save(ZVariant& out, SSaveContext& context) {
    out.SetDefault(TypeOf<SValueSaveData>());
    SValueSaveData* record = ZVariantRef(out).As<SValueSaveData>();
    if (record == nullptr) return;
    SaveFamily(FAMILY_BOOL, record->m_ValueBool.m_aEntities, record->m_ValueBool.m_aData, context);
    SaveFamily(FAMILY_FLOAT, record->m_ValueFloat.m_aEntities, record->m_ValueFloat.m_aData, context);
    SaveFamily(FAMILY_INT, record->m_ValueInt.m_aEntities, record->m_ValueInt.m_aData, context);
    SaveFamily(FAMILY_STATE_CONTROLLER, record->m_StateController.m_aEntities, record->m_StateController.m_aData,
               context);
    SaveFamily(FAMILY_COLOR, record->m_ValueColorRGB.m_aEntities, record->m_ValueColorRGB.m_aData, context);
}

namespace {

// Restores one family; entries whose index does not resolve, or resolves to an entity of another
// family, are skipped. A record whose arrays differ in length is read as far as both go.
template <typename TElement, typename TAfter>
void LoadFamily(const TArray<uint32_t>& indices, const TArray<TElement>& data, const SLoadContext& context,
                const TAfter& after) {
    const uint32_t n = indices.Size() < data.Size() ? indices.Size() : data.Size();
    for (uint32_t i = 0; i < n; ++i) {
        if (indices[i] == kNoEntityIndex) continue;
        const ZEntityRef entity = context.GetEntityRef(indices[i]);
        if (entity.IsEmpty()) continue;
        if (LoadSaveValue(entity, data[i])) after(entity);
    }
}

} // namespace

void ZValueEntityManager::Load(const ZVariant& in, const SLoadContext& context) {
    const SValueSaveData* record = ZVariantRef(in).As<SValueSaveData>();
    if (record == nullptr) return;
    const auto into = [this](EFamily family) { return [this, family](const ZEntityRef& e) { InsertChanged(family, e); }; };
    LoadFamily(record->m_ValueBool.m_aEntities, record->m_ValueBool.m_aData, context, into(FAMILY_BOOL));
    LoadFamily(record->m_ValueFloat.m_aEntities, record->m_ValueFloat.m_aData, context, into(FAMILY_FLOAT));
    LoadFamily(record->m_ValueInt.m_aEntities, record->m_ValueInt.m_aData, context, into(FAMILY_INT));
    // State controllers are in their set already (they enter it when they start).
    LoadFamily(record->m_StateController.m_aEntities, record->m_StateController.m_aData, context,
               [](const ZEntityRef&) {});
    LoadFamily(record->m_ValueColorRGB.m_aEntities, record->m_ValueColorRGB.m_aData, context, into(FAMILY_COLOR));
}
