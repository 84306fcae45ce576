#include "game/logic/ZValueBoolDelayed.h"

#include "game/logic/LogicClassBuilder.h"
#include "game/logic/ZValueEntityManager.h"
#include "game/main/levelflow/ZLevelManagerState.h"
#include "game/main/levelflow/ZPersistentEntityManager.h"
#include "game/utilities/ZTimerManager.h"

ZValueBoolDelayed::~ZValueBoolDelayed() { Leave(); }

void ZValueBoolDelayed::Leave() {
    if (ZValueEntityManager* manager = ZValueEntityManager::GetInstance()) {
        manager->EraseChanged(ZValueEntityManager::FAMILY_BOOL, GetEntityRefDirect());
    }
    m_LevelStart.Update(*this, false);
    m_Source.Unsubscribe(*this, this);
    if (m_bStarted) {
        ZPersistentEntityManager::GetInstance()->Erase(GetEntityRefDirect());
        RemoveTimers();
        m_bStarted = false;
    }
}

void ZValueBoolDelayed::PostInit() {
    ZEntityImpl::PostInit();
    if (m_bFireOnLevelStart) m_LevelStart.Update(*this, true);
    Subscribe();
    ZPersistentEntityManager::GetInstance()->Insert(GetEntityRef());
    if (ZValueEntityManager* manager = ZValueEntityManager::GetInstance()) {
        manager->InsertChanged(ZValueEntityManager::FAMILY_BOOL, GetEntityRef());
    }
    m_bStarted = true;
}

void ZValueBoolDelayed::Deinit() {
    ZEntityImpl::Deinit();
    Leave();
}

void ZValueBoolDelayed::Subscribe() {
    m_Source.Subscribe(m_rValueEntity, *this, this);
    Handle(m_rValueEntity ? m_rValueEntity->GetValue() : false);
}

void ZValueBoolDelayed::OnValueEntityChanged(const TEntityRef<IBoolCondition>&) {
    m_Source.Unsubscribe(*this, this);
    Subscribe();
}

void ZValueBoolDelayed::OnNamedGameEvent(uint32_t) { SignalBoolOutputs(*this, &m_bValue); }

bool ZValueBoolDelayed::GetDependencies(TArray<TEntityRef<IBoolCondition>>& dependencies) {
    return AppendDependency(m_rValueEntity, dependencies);
}

void ZValueBoolDelayed::RemoveTimers() {
    if (ZTimerManager* timers = ZTimerManager::GetInstance()) timers->RemoveTimer(false, AsTimerListener());
}

void ZValueBoolDelayed::Handle(bool value) {
    if (GetLevelManagerState() != eLevelManagerState_Playing) {
        Apply(value);
        return;
    }
    if (value != m_bWaitingValue) {
        RemoveTimers();
        m_bWaitingValue = value;
    }
    // A change back to the held value only cancels the pending one.
    if (value == m_bValue) return;
    const float delay = value ? m_nDelayOnTrue : m_nDelayOnFalse;
    // Zero, negative and not-a-number delays take effect at once.
    if (!(delay > 0.0f)) {
        Apply(value);
        return;
    }
    ZTimerManager* timers = ZTimerManager::GetInstance();
    if (timers == nullptr) {
        Apply(value);
        return;
    }
    timers->AddTimer(false, AsTimerListener(), delay);
}

void ZValueBoolDelayed::Apply(bool value) {
    if (value == m_bValue) return;
    m_bValue = value;
    if (MaySignalValueOutputs(*this, m_bSignalsInEditMode)) SignalBoolOutputs(*this, &m_bValue);
    NotifyBoolListeners(*this, this, m_bValue);
}

float ZValueBoolDelayed::OnTimerEvent() {
    Apply(m_bWaitingValue);
    return -1.0f;
}

void ZValueBoolDelayed::GetSaveData(ZVariant& out) {
    SValueBoolDelayedEntitySaveData record;
    record.m_bValue = m_bValue;
    record.m_bWaitingValue = m_bWaitingValue;
    if (const ZTimerManager* timers = ZTimerManager::GetInstance()) {
        const float now = ZTimerManager::TicksToSeconds(GetLogicGameTime());
        record.m_fTimeToNextEvent = timers->GetRemainingTime(false, AsTimerListener(), now);
    }
    out = ZVariant(record);
}

void ZValueBoolDelayed::SetSaveData(const ZVariant& data) {
    const SValueBoolDelayedEntitySaveData* record = ZVariantRef(data).As<SValueBoolDelayedEntitySaveData>();
    if (record == nullptr) return;
    m_bValue = record->m_bValue;
    m_bWaitingValue = record->m_bWaitingValue;
    if (record->m_fTimeToNextEvent >= 0.0f) {
        if (ZTimerManager* timers = ZTimerManager::GetInstance()) {
            timers->AddTimer(false, AsTimerListener(), record->m_fTimeToNextEvent);
        }
    }
}

// ---- descriptions ---------------------------------------------------------------------------------

namespace {

constinit STypeNameBuffer s_DelayedName("ZValueBoolDelayed");
constinit STypeNameBuffer s_SaveDataName("SValueBoolDelayedEntitySaveData");
STypeMember s_aSaveDataMembers[] = {VANTOR_TYPE_MEMBER(SValueBoolDelayedEntitySaveData, m_bValue),
                                    VANTOR_TYPE_MEMBER(SValueBoolDelayedEntitySaveData, m_bWaitingValue),
                                    VANTOR_TYPE_MEMBER(SValueBoolDelayedEntitySaveData, m_fTimeToNextEvent)};
ZClassTypeInfo s_SaveDataType =
    MakeClassTypeInfo<SValueBoolDelayedEntitySaveData>(s_SaveDataName, s_aSaveDataMembers, &kLogicRecordOperations<SValueBoolDelayedEntitySaveData>);

} // namespace

void DescribeBoolDelayedTypes(TArray<ZTypeInfo*>& out) {
    using D = ZValueBoolDelayed;
    out.PushBack(TLogicClass<D>(s_DelayedName)
                     .Implements<IBoolCondition>()
                     .Implements<ITimerEventListener>()
                     .Implements<IBoolConditionListener>()
                     .Implements<ISavableEntity>()
                     .Property<&D::m_nDelayOnTrue>("m_nDelayOnTrue", 1)
                     .Property<&D::m_nDelayOnFalse>("m_nDelayOnFalse", 1)
                     .PropertyWithOld<&D::m_rValueEntity, &D::OnValueEntityChanged>("m_rValueEntity", 1)
                     .Property<&D::m_bSignalsInEditMode>("m_bSignalsInEditMode", 1)
                     .Property<&D::m_bFireOnLevelStart>("m_bFireOnLevelStart", 1)
                     .Property<&D::m_bValue>("m_bValue", 1)
                     .Done());
    out.PushBack(&s_SaveDataType);
}
