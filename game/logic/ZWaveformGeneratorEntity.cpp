#include "game/logic/ZWaveformGeneratorEntity.h"

#include <cmath>
#include <cstring>

#include "game/logic/LogicClassBuilder.h"
#include "game/logic/ZValueFloat.h"
#include "runtime/testlogic/ZValueFloatManager.h"
#include "game/main/levelflow/ZLevelManagerState.h"
#include "game/main/levelflow/ZSaveContext.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/entity/FrameUpdateRegistry.h"
#include "runtime/entity/ZActivationManager.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"

namespace logic_pins {
inline constexpr uint32_t kValue = Crc32Of("Value");
inline constexpr uint32_t kOnStarted = Crc32Of("OnStarted");
inline constexpr uint32_t kOnStopped = Crc32Of("OnStopped");
static_assert(kValue == 0xDCB67730u && kOnStarted == 0xC4041AC9u && kOnStopped == 0xD634C4FFu);
static_assert(Crc32Of("Start") == 0x5EB87A8Bu && Crc32Of("Stop") == 0x1964B988u && Crc32Of("Continue") == 0xEA954889u &&
              Crc32Of("Frequency") == 0xA48E3AB0u && Crc32Of("Offset") == 0x5EA6CFE6u && Crc32Of("Scale") == 0x2D870A80u &&
              Crc32Of("StartTime") == 0x0C57B384u);
} // namespace logic_pins

namespace {

constexpr uint8_t kSaveJobQueue = 4;

EPlayMode PlayState() {
    const ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    return loop != nullptr ? loop->GetPlayState() : ePlayMode_Stopped;
}

float Seconds(int64_t ticks) { return float(ticks) * (1.0f / 1048576.0f); }

} // namespace

float EvaluateWaveform(uint8_t curve, float p) {
    switch (curve) {
    case 0: return (std::sin(2.0f * 3.14159265358979f * p) + 1.0f) * 0.5f;
    case 1: return p < 0.5f ? 0.0f : 1.0f;
    case 2: return p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
    case 3: return p;
    case 4: return 1.0f - p;
    default: return 0.0f;
    }
}

// ---- the generator --------------------------------------------------------------------------------

ZWaveformGeneratorEntity::~ZWaveformGeneratorEntity() {
    UnregisterNow();
    m_UpdateCondition.Unsubscribe(*this, this);
    if (ZValueFloatManager* manager = ZValueFloatManager::GetInstance()) manager->RemoveValue(GetEntityRefDirect());
}

void ZWaveformGeneratorEntity::UnregisterNow() {
    if (ZWaveformGeneratorEntityManager* manager = ZWaveformGeneratorEntityManager::GetInstance()) {
        manager->Unregister(this, true);
    }
    m_nFlags &= ~kRegistered;
}

void ZWaveformGeneratorEntity::Start() {
    m_fPhase = m_fStartTime;
    m_nRemainingCycles = m_nLoopCount;
    Continue();
}

void ZWaveformGeneratorEntity::OnStartPin() {
    if (PlayState() != ePlayMode_Stopped || m_bRunInStopmode) Start();
}

void ZWaveformGeneratorEntity::Continue() {
    if (IsRunning()) return;
    m_nFlags |= kRunning;
    if (!IsRegistered()) {
        m_nFlags |= kRegistered;
        if (ZWaveformGeneratorEntityManager* manager = ZWaveformGeneratorEntityManager::GetInstance()) {
            manager->Register(this);
        }
    }
}

void ZWaveformGeneratorEntity::Stop() {
    if (!IsRunning()) return;
    m_nFlags &= ~kRunning;
    ZWaveformGeneratorEntityManager* manager = ZWaveformGeneratorEntityManager::GetInstance();
    if (manager != nullptr) manager->GetPhase(this, m_fPhase, m_nRemainingCycles);
    if (IsRegistered()) {
        m_nFlags &= ~kRegistered;
        if (manager != nullptr) manager->Unregister(this, false);
    }
}

void ZWaveformGeneratorEntity::PostInit() {
    ZEntityImpl::PostInit();
    if (m_bInitiallyActive && m_bRunInStopmode && !IsStartingFromSave()) Start();
}

void ZWaveformGeneratorEntity::Activate(uint32_t priority) {
    ZEntityImpl::Activate(priority);
    if (m_bInitiallyActive && !m_bRunInStopmode && !IsRunning() && !IsStartingFromSave() &&
        PlayState() != ePlayMode_Stopped) {
        Start();
    }
    m_UpdateCondition.Subscribe(m_rUpdateCondition, *this, this);
}

void ZWaveformGeneratorEntity::Deactivate(uint32_t priority) {
    ZEntityImpl::Deactivate(priority);
    // Dropped at once, without OnStopped; no longer run, so a later activation starts it again.
    UnregisterNow();
    m_nFlags &= ~kRunning;
    m_UpdateCondition.Unsubscribe(*this, this);
}

void ZWaveformGeneratorEntity::OnConditionChanged(const TEntityRef<IBoolCondition>&, bool value) {
    if (!IsRegistered()) return;
    if (value && !m_bContinuousValueUpdate) m_nFlags |= kRestartTiming;
    Sync();
}

void ZWaveformGeneratorEntity::Redecide() {
    Stop();
    UnregisterNow();
    if (m_bInitiallyActive && !IsRunning() && (PlayState() != ePlayMode_Stopped || m_bRunInStopmode)) Start();
}

void ZWaveformGeneratorEntity::Sync() {
    if (!IsRegistered()) return;
    if (ZWaveformGeneratorEntityManager* manager = ZWaveformGeneratorEntityManager::GetInstance()) {
        manager->QueueSync(this);
    }
}

void ZWaveformGeneratorEntity::SetFromPin(float& field, const ZVariantRef* argument) {
    // The argument's first 32 bits, read as a float.
    if (argument == nullptr || argument->m_pData == nullptr) return;
    std::memcpy(&field, argument->m_pData, sizeof field);
    Sync();
}

// ---- the manager ----------------------------------------------------------------------------------

ZWaveformGeneratorEntityManager::~ZWaveformGeneratorEntityManager() { UnregisterFromEngine(); }

void ZWaveformGeneratorEntityManager::RegisterWithEngine() {
    if (m_bRegisteredWithEngine) return;
    ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    if (loop == nullptr) return;
    RegisterFrameUpdate(loop->GetFrameUpdateRegistry(), FrameUpdateDelegate(this, &ZWaveformGeneratorEntityManager::FrameUpdate),
                        kFrameUpdatePriority, eUpdateMode_Always);
    if (ZActivationManager* activation = ZActivationManager::GetInstance()) {
        activation->RegisterDelegate(ActivationDelegate(this, &ZWaveformGeneratorEntityManager::OnActivation), 0);
    }
    m_bRegisteredWithEngine = true;
}

void ZWaveformGeneratorEntityManager::UnregisterFromEngine() {
    if (!m_bRegisteredWithEngine) return;
    if (ZGameLoopManager* loop = ZGameLoopManager::GetInstance()) {
        UnregisterFrameUpdate(loop->GetFrameUpdateRegistry(),
                              FrameUpdateDelegate(this, &ZWaveformGeneratorEntityManager::FrameUpdate),
                              kFrameUpdatePriority, eUpdateMode_Always);
    }
    if (ZActivationManager* activation = ZActivationManager::GetInstance()) {
        activation->Unregister(ActivationDelegate(this, &ZWaveformGeneratorEntityManager::OnActivation), 0);
    }
    m_bRegisteredWithEngine = false;
}

void ZWaveformGeneratorEntityManager::RemoveFrom(TArray<SGenerator>& list, const ZWaveformGeneratorEntity* generator) {
    for (uint32_t i = list.Size(); i > 0; --i) {
        if (list[i - 1].m_pGenerator == generator) list.EraseAt(&list[i - 1]);
    }
}

SWaveformGeneratorRecord* ZWaveformGeneratorEntityManager::FindRecord(const ZWaveformGeneratorEntity* generator) {
    for (SWaveformGeneratorRecord& record : m_aRecords) {
        if (record.m_pGenerator == generator) return &record;
    }
    return nullptr;
}

const SWaveformGeneratorRecord* ZWaveformGeneratorEntityManager::FindRecord(const ZWaveformGeneratorEntity* generator) const {
    return const_cast<ZWaveformGeneratorEntityManager*>(this)->FindRecord(generator);
}

void ZWaveformGeneratorEntityManager::RemoveRecord(const ZWaveformGeneratorEntity* generator) {
    if (SWaveformGeneratorRecord* record = FindRecord(generator)) m_aRecords.EraseAt(record);
}

bool ZWaveformGeneratorEntityManager::IsRegistered(const ZWaveformGeneratorEntity* generator) const {
    for (const ZEntityRef& entity : m_Registered) {
        if (entity == generator->GetEntityRefDirect()) return true;
    }
    return false;
}

void ZWaveformGeneratorEntityManager::Register(ZWaveformGeneratorEntity* generator) {
    m_aStarted.PushBack(SGenerator{generator->GetEntityRef(), generator});
    RemoveFrom(m_aStopped, generator);
    m_Registered.Insert(generator->GetEntityRef());
}

void ZWaveformGeneratorEntityManager::Unregister(ZWaveformGeneratorEntity* generator, bool dropNow) {
    RemoveFrom(m_aStarted, generator);
    RemoveFrom(m_aSync, generator);
    if (dropNow) {
        RemoveRecord(generator);
        RemoveFrom(m_aStopped, generator);
    } else {
        m_aStopped.PushBack(SGenerator{generator->GetEntityRefDirect(), generator});
    }
    m_Registered.Remove(generator->GetEntityRefDirect());
}

void ZWaveformGeneratorEntityManager::QueueSync(ZWaveformGeneratorEntity* generator) {
    for (const SGenerator& queued : m_aSync) {
        if (queued.m_pGenerator == generator) return;
    }
    m_aSync.PushBack(SGenerator{generator->GetEntityRef(), generator});
}

void ZWaveformGeneratorEntityManager::GetPhase(const ZWaveformGeneratorEntity* generator, float& phase,
                                               uint32_t& remaining) const {
    const SWaveformGeneratorRecord* record = FindRecord(generator);
    phase = record != nullptr ? record->m_fPhase : 0.0f;
    remaining = record != nullptr ? record->m_nRemainingCycles : 0;
}

void ZWaveformGeneratorEntityManager::OnActivation(bool active, int32_t) {
    if (!active) m_aSync.Clear();
}

void ZWaveformGeneratorEntityManager::FrameUpdate(const SGameUpdateEvent&) {
    const ZGameTimeManager* clock = ZGameTimeManager::GetInstance();
    const float realTime = clock != nullptr ? Seconds(clock->m_nRealTime) : 0.0f;
    const EPlayMode state = PlayState();
    const float gameTime = state == ePlayMode_Stopped || clock == nullptr ? realTime : Seconds(clock->m_nGameTime);

    // 1. Generators started since the last update get their records.
    for (uint32_t i = 0; i < m_aStarted.Size(); ++i) {
        ZWaveformGeneratorEntity* g = m_aStarted[i].m_pGenerator;
        SWaveformGeneratorRecord record;
        record.m_Entity = m_aStarted[i].m_Entity;
        record.m_pGenerator = g;
        record.m_fFrequency = g->m_fFrequency;
        record.m_fScale = g->m_fScale;
        record.m_fOffset = g->m_fOffset;
        record.m_nLoopCount = g->m_nLoopCount;
        record.m_nCurveType = uint8_t(g->m_eCurveType);
        // No evaluations a second: an interval no time passes (the generator never advances).
        record.m_fMinimumInterval = g->m_nValuesPrSec != 0 ? 1.0f / float(g->m_nValuesPrSec) : INFINITY;
        record.m_bRunInStopmode = g->m_bRunInStopmode;
        record.m_bRunOnGameTime = g->m_bRunOnGameTime;
        record.m_fPhase = g->m_fPhase;
        record.m_nRemainingCycles = g->m_nRemainingCycles;
        record.m_bActive = g->m_rUpdateCondition ? g->m_rUpdateCondition->GetValue() : true;
        record.m_fLastRealTime = realTime;
        record.m_fLastOwnTime = g->m_bRunOnGameTime ? gameTime : realTime;
        g->SignalOutputPin(logic_pins::kOnStarted);
        if (SWaveformGeneratorRecord* existing = FindRecord(g)) {
            *existing = record;
        } else {
            m_aRecords.PushBack(record);
        }
    }
    m_aStarted.Clear();

    // 2. Parameter updates.
    for (uint32_t i = 0; i < m_aSync.Size(); ++i) {
        ZWaveformGeneratorEntity* g = m_aSync[i].m_pGenerator;
        SWaveformGeneratorRecord* record = FindRecord(g);
        if (record == nullptr) continue;
        record->m_nCurveType = uint8_t(g->m_eCurveType);
        record->m_fFrequency = g->m_fFrequency;
        record->m_fScale = g->m_fScale;
        record->m_fOffset = g->m_fOffset;
        record->m_nLoopCount = g->m_nLoopCount;
        record->m_fMinimumInterval = g->m_nValuesPrSec != 0 ? 1.0f / float(g->m_nValuesPrSec) : INFINITY;
        record->m_bActive = g->m_rUpdateCondition ? g->m_rUpdateCondition->GetValue() : true;
        record->m_bRunOnGameTime = g->m_bRunOnGameTime;
        if ((g->m_nFlags & ZWaveformGeneratorEntity::kRestartTiming) != 0) {
            record->m_fLastRealTime = realTime;
            record->m_fLastOwnTime = g->m_bRunOnGameTime ? gameTime : realTime;
            g->m_nFlags &= ~ZWaveformGeneratorEntity::kRestartTiming;
        }
    }
    m_aSync.Clear();

    // 3. Nothing advances while the game is paused.
    if (state == ePlayMode_Paused) return;

    // 4. The budget follows the number of eligible records.
    const auto eligible = [state](const SWaveformGeneratorRecord& r) {
        return r.m_bActive && !r.m_bQueued && (state != ePlayMode_Stopped || r.m_bRunInStopmode);
    };
    int32_t n = 0;
    for (const SWaveformGeneratorRecord& record : m_aRecords) n += eligible(record) ? 1 : 0;
    const float smoothed = float(m_nBudget) + float(n - m_nBudget) * 0.2f;
    m_nBudget = int32_t(smoothed > float(kMinimumBudget) ? smoothed : float(kMinimumBudget));
    const uint32_t count = m_aRecords.Size();
    if (m_nCursor >= count) m_nCursor = 0;

    // 5. This frame's choice, round-robin from the cursor.
    m_aQueue.Clear();
    for (uint32_t looked = 0; looked < count && int32_t(m_aQueue.Size()) < m_nBudget; ++looked) {
        SWaveformGeneratorRecord& record = m_aRecords[m_nCursor];
        if (eligible(record) && record.m_pGenerator != nullptr &&
            realTime - record.m_fLastRealTime > record.m_fMinimumInterval) {
            record.m_bQueued = true;
            m_aQueue.PushBack(m_nCursor);
        }
        m_nCursor = (m_nCursor + 1) % count;
    }

    // 6. Advance the chosen records.
    m_aEvaluate.Clear();
    for (uint32_t index : m_aQueue) {
        SWaveformGeneratorRecord& record = m_aRecords[index];
        const float t = record.m_bRunOnGameTime ? gameTime : realTime;
        record.m_fPhase += (t - record.m_fLastOwnTime) * record.m_fFrequency;
        if (record.m_fPhase > 1.0f) {
            const float completed = std::floor(record.m_fPhase);
            if (record.m_nLoopCount != 0 && completed >= float(record.m_nRemainingCycles)) {
                record.m_fPhase = 1.0f;
                record.m_nRemainingCycles = 0;
                m_aEvaluate.PushBack(index);
                record.m_pGenerator->Stop();
                continue;
            }
            if (record.m_nLoopCount != 0) record.m_nRemainingCycles -= uint32_t(completed);
            record.m_fPhase = std::fmod(record.m_fPhase, 1.0f);
        }
        m_aEvaluate.PushBack(index);
        record.m_fLastOwnTime = t;
        record.m_fLastRealTime = realTime;
        record.m_bQueued = false;
    }

    // 7. Evaluate.
    for (uint32_t index : m_aEvaluate) {
        SWaveformGeneratorRecord& record = m_aRecords[index];
        ZWaveformGeneratorEntity* g = record.m_pGenerator;
        const float value = EvaluateWaveform(record.m_nCurveType, record.m_fPhase) * record.m_fScale + record.m_fOffset;
        if (FloatsDiffer(value, g->m_fValue)) {
            g->m_fValue = value;
            NotifyFloatChanged(*g, g);
        }
        SignalValuePin(*g, logic_pins::kValue, &g->m_fValue);
    }
    m_aEvaluate.Clear();

    // 8. Generators stopped since the last update.
    for (uint32_t i = 0; i < m_aStopped.Size(); ++i) {
        ZWaveformGeneratorEntity* g = m_aStopped[i].m_pGenerator;
        g->SignalOutputPin(logic_pins::kOnStopped);
        RemoveRecord(g);
    }
    m_aStopped.Clear();
}

void ZWaveformGeneratorEntityManager::Save(ZVariant& out, SSaveContext& context) {
    out.SetDefault(TypeOf<SWaveformGeneratorManagerSaveData>());
    SWaveformGeneratorManagerSaveData* record = ZVariantRef(out).As<SWaveformGeneratorManagerSaveData>();
    if (record == nullptr) return;
    const uint32_t n = m_Registered.Size();
    record->m_aGenerators.Resize(n);
    record->m_aGeneratorData.Resize(n);
    m_SaveJobs = SSaveJobs{&context, SaveContextReserveEntityRefs(context, n), record, this};
    m_nReferenceJob = m_nValueJob = 0;
    if (n == 0) return;
    SSaveJobs* jobs = &m_SaveJobs;
    m_nReferenceJob = JqAdd(
        [jobs] {
            const TIndexedSet<ZEntityRef, SEntityRefHash>& set = jobs->m_pManager->m_Registered;
            for (uint32_t i = 0; i < set.Size(); ++i) {
                const uint32_t index = jobs->m_nFirstSlot == kNoEntityIndex ? kNoEntityIndex : jobs->m_nFirstSlot + i;
                jobs->m_pRecord->m_aGenerators[i] = index;
                if (index != kNoEntityIndex) jobs->m_pContext->SetEntityRef(index, set[i]);
            }
        },
        kSaveJobQueue);
    m_nValueJob = JqAdd(
        [jobs](uint32_t begin, uint32_t end) {
            const TIndexedSet<ZEntityRef, SEntityRefHash>& set = jobs->m_pManager->m_Registered;
            for (uint32_t i = begin; i < end; ++i) {
                SWaveformGeneratorSaveData& data = jobs->m_pRecord->m_aGeneratorData[i];
                const ZWaveformGeneratorEntity* g = set[i].QueryInterface<ZWaveformGeneratorEntity>();
                if (g == nullptr) continue;
                jobs->m_pManager->GetPhase(g, data.m_fTime, data.m_nCount);
                data.m_fFrequency = g->m_fFrequency;
                data.m_fOffset = g->m_fOffset;
                data.m_fScale = g->m_fScale;
                data.m_fStartTime = g->m_fStartTime;
            }
        },
        kSaveJobQueue, 1, int32_t(n));
}

void ZWaveformGeneratorEntityManager::Load(const ZVariant& in, const SLoadContext& context) {
    const SWaveformGeneratorManagerSaveData* record = ZVariantRef(in).As<SWaveformGeneratorManagerSaveData>();
    if (record == nullptr) return;
    const uint32_t n = record->m_aGenerators.Size() < record->m_aGeneratorData.Size() ? record->m_aGenerators.Size()
                                                                                       : record->m_aGeneratorData.Size();
    for (uint32_t i = 0; i < n; ++i) {
        if (record->m_aGenerators[i] == kNoEntityIndex) continue;
        const ZEntityRef entity = context.GetEntityRef(record->m_aGenerators[i]);
        ZWaveformGeneratorEntity* g = entity.IsEmpty() ? nullptr : entity.QueryInterface<ZWaveformGeneratorEntity>();
        if (g == nullptr) continue;
        const SWaveformGeneratorSaveData& data = record->m_aGeneratorData[i];
        g->m_fPhase = data.m_fTime;
        g->m_nRemainingCycles = data.m_nCount;
        g->m_fFrequency = data.m_fFrequency;
        g->m_fOffset = data.m_fOffset;
        g->m_fScale = data.m_fScale;
        g->m_fStartTime = data.m_fStartTime;
        g->Continue();
    }
}

// ---- descriptions ---------------------------------------------------------------------------------

namespace {

constinit STypeNameBuffer s_GeneratorName("ZWaveformGeneratorEntity");
constinit STypeNameBuffer s_CurveName("ZWaveformGeneratorEntity.ECurveType");
constexpr SEnumEntry kCurves[] = {
    {"SINE", 0}, {"SQUARE", 1}, {"TRIANGLE", 2}, {"SAWTOOTH_RISING", 3}, {"SAWTOOTH_FALLING", 4}};
constinit ZEnumTypeInfo s_CurveType = MakeEnumTypeInfo<ZWaveformGeneratorEntity::ECurveType>(s_CurveName, kCurves);

constinit STypeNameBuffer s_DataName("SWaveformGeneratorSaveData");
constinit STypeNameBuffer s_ManagerDataName("SWaveformGeneratorManagerSaveData");
STypeMember s_aDataMembers[] = {
    VANTOR_TYPE_MEMBER(SWaveformGeneratorSaveData, m_fTime),      VANTOR_TYPE_MEMBER(SWaveformGeneratorSaveData, m_fFrequency),
    VANTOR_TYPE_MEMBER(SWaveformGeneratorSaveData, m_fOffset),    VANTOR_TYPE_MEMBER(SWaveformGeneratorSaveData, m_fScale),
    VANTOR_TYPE_MEMBER(SWaveformGeneratorSaveData, m_fStartTime), VANTOR_TYPE_MEMBER(SWaveformGeneratorSaveData, m_nCount)};
STypeMember s_aManagerDataMembers[] = {VANTOR_TYPE_MEMBER(SWaveformGeneratorManagerSaveData, m_aGenerators),
                                       VANTOR_TYPE_MEMBER(SWaveformGeneratorManagerSaveData, m_aGeneratorData)};
ZClassTypeInfo s_DataType = MakeClassTypeInfo<SWaveformGeneratorSaveData>(
    s_DataName, s_aDataMembers, &kLogicRecordOperations<SWaveformGeneratorSaveData>);
ZClassTypeInfo s_ManagerDataType = MakeClassTypeInfo<SWaveformGeneratorManagerSaveData>(
    s_ManagerDataName, s_aManagerDataMembers, &kLogicRecordOperations<SWaveformGeneratorManagerSaveData>);

} // namespace

void DescribeWaveformTypes(TArray<ZTypeInfo*>& out) {
    using W = ZWaveformGeneratorEntity;
    out.PushBack(TLogicClass<W>(s_GeneratorName)
                     .Implements<IValueFloat>()
                     .Implements<IBoolConditionListener>()
                     .StoredProperty<&W::m_rUpdateCondition>("m_rUpdateCondition", 2)
                     .Property<&W::m_bInitiallyActive, &W::Redecide>("m_bInitiallyActive", 1)
                     .Property<&W::m_bRunInStopmode, &W::Redecide>("m_bRunInStopmode", 1)
                     .Property<&W::m_bRunOnGameTime, &W::Sync>("m_bRunOnGameTime", 1)
                     .Property<&W::m_bContinuousValueUpdate, &W::Sync>("m_bContinuousValueUpdate", 1)
                     .Property<&W::m_eCurveType, &W::Sync>("m_eCurveType", 1)
                     .Property<&W::m_fFrequency, &W::Sync>("m_fFrequency", 1)
                     .Property<&W::m_fScale, &W::Sync>("m_fScale", 1)
                     .Property<&W::m_fOffset, &W::Sync>("m_fOffset", 1)
                     .Property<&W::m_fStartTime, &W::Sync>("m_fStartTime", 1)
                     .Property<&W::m_nLoopCount, &W::Sync>("m_nLoopCount", 1)
                     .Property<&W::m_nValuesPrSec, &W::Sync>("m_nValuesPrSec", 1)
                     .Pin("Start", MakePinHandler(&W::OnStartPin))
                     .Pin("Stop", MakePinHandler(&W::OnStopPin))
                     .Pin("Continue", MakePinHandler(&W::OnContinuePin))
                     .Pin("Frequency", MakeStandardPinHandler(&W::OnFrequencyPin, 0))
                     .Pin("Offset", MakeStandardPinHandler(&W::OnOffsetPin, 0))
                     .Pin("Scale", MakeStandardPinHandler(&W::OnScalePin, 0))
                     .Pin("StartTime", MakeStandardPinHandler(&W::OnStartTimePin, 0))
                     .Done());
    out.PushBack(&s_CurveType);
    out.PushBack(&s_DataType);
    out.PushBack(GetLogicArrayType<SWaveformGeneratorSaveData>());
    out.PushBack(&s_ManagerDataType);
}
