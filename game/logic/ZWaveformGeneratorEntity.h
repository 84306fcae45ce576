#pragma once
// ZWaveformGeneratorEntity: a float value that follows a periodic curve (sine, square, triangle,
// rising or falling sawtooth), scaled and offset: lights that pulse, objects that bob. Other
// entities read it, listen to it through the float value manager, or receive it on its Value
// output.
//
// Generators do not update themselves: the game logic module's ZWaveformGeneratorEntityManager
// keeps a record of every running generator and each frame advances and evaluates a bounded
// number of them (the budget follows the number of eligible generators, never below 10, and a
// round-robin cursor spreads the work), each at most m_nValuesPrSec times a second of real time.
// The manager saves the running generators with the game ("WaveformGeneratorManager").
#include <cstdint>

#include "game/logic/LogicEntity.h"
#include "game/logic/ZValueEntityManager.h"
#include "game/main/levelflow/ISavable.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/entity/TIndexedSet.h"
#include "runtime/entity/TProcessComponent.h"
#include "runtime/testlogic/IValueFloat.h"

class ZWaveformGeneratorEntity : public ZEntityImpl, public IValueFloat, public IBoolConditionListener {
    VANTOR_LOGIC_ENTITY(ZWaveformGeneratorEntity)
public:
    enum ECurveType : uint8_t {
        eSine = 0,
        eSquare = 1,
        eTriangle = 2,
        eSawtoothRising = 3,
        eSawtoothFalling = 4,
    };
    static constexpr uint32_t kRunning = 0x1;
    static constexpr uint32_t kRegistered = 0x2;
    static constexpr uint32_t kRestartTiming = 0x4;

    explicit ZWaveformGeneratorEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZWaveformGeneratorEntity() override;

    int32_t GetActivationPriority() override { return 27; }
    void PostInit() override;
    void Activate(uint32_t priority) override;
    void Deactivate(uint32_t priority) override;

    float GetValue() override { return m_fValue; }
    void SetValue(float, bool) override {}
    void GetSaveValue(float&) override {}
    void LoadValue(float) override {}
    // The update condition changed.
    void OnConditionChanged(const TEntityRef<IBoolCondition>&, bool value) override;

    void OnStartPin();
    void OnStopPin() { Stop(); }
    void OnContinuePin() { Continue(); }
    void OnFrequencyPin(const ZVariantRef* argument, uint32_t) { SetFromPin(m_fFrequency, argument); }
    void OnOffsetPin(const ZVariantRef* argument, uint32_t) { SetFromPin(m_fOffset, argument); }
    void OnScalePin(const ZVariantRef* argument, uint32_t) { SetFromPin(m_fScale, argument); }
    void OnStartTimePin(const ZVariantRef* argument, uint32_t) { SetFromPin(m_fStartTime, argument); }

    // Property reactions.
    void Redecide();
    void Sync();

    // Begins at the start phase with the full loop count, then Continue.
    void Start();
    // Registers with the manager unless running already.
    void Continue();
    // Takes the phase back from the manager's record and unregisters (the manager signals
    // OnStopped at its next update).
    void Stop();

    bool IsRunning() const { return (m_nFlags & kRunning) != 0; }
    bool IsRegistered() const { return (m_nFlags & kRegistered) != 0; }

    TEntityRef<IBoolCondition> m_rUpdateCondition;
    bool m_bInitiallyActive = false;
    bool m_bRunInStopmode = false;
    bool m_bRunOnGameTime = false;
    bool m_bContinuousValueUpdate = false;
    ECurveType m_eCurveType = eSine;
    float m_fFrequency = 1.0f;
    float m_fScale = 1.0f;
    float m_fOffset = 0.0f;
    float m_fStartTime = 0.0f;
    uint32_t m_nLoopCount = 0;
    uint32_t m_nValuesPrSec = 30;

    // Kept with the manager's record.
    float m_fPhase = 0.0f;
    uint32_t m_nRemainingCycles = 0;
    float m_fValue = 0.0f;
    uint32_t m_nFlags = 0;

private:
    void SetFromPin(float& field, const ZVariantRef* argument);
    void UnregisterNow();

    ZBoolSourceLink m_UpdateCondition;
};

// The curve's value (0 to 1) at the phase; 0 for an unknown curve.
float EvaluateWaveform(uint8_t curve, float phase);

struct SWaveformGeneratorSaveData {
    float m_fTime = 0.0f;
    float m_fFrequency = 0.0f;
    float m_fOffset = 0.0f;
    float m_fScale = 0.0f;
    float m_fStartTime = 0.0f;
    uint32_t m_nCount = 0;
};

struct SWaveformGeneratorManagerSaveData {
    TArray<uint32_t> m_aGenerators;
    TArray<SWaveformGeneratorSaveData> m_aGeneratorData;
};

// The record of a running generator.
struct SWaveformGeneratorRecord {
    ZEntityRef m_Entity;
    ZWaveformGeneratorEntity* m_pGenerator = nullptr;
    float m_fFrequency = 0.0f;
    float m_fScale = 0.0f;
    float m_fOffset = 0.0f;
    uint32_t m_nLoopCount = 0;
    float m_fPhase = 0.0f;
    uint32_t m_nRemainingCycles = 0;
    float m_fMinimumInterval = 0.0f;
    float m_fLastRealTime = 0.0f;
    float m_fLastOwnTime = 0.0f;
    uint8_t m_nCurveType = 0;
    bool m_bRunInStopmode = false;
    bool m_bActive = false;
    bool m_bQueued = false;
    bool m_bRunOnGameTime = false;
};

class ZWaveformGeneratorEntityManager final : public TProcessComponent<ZWaveformGeneratorEntityManager>,
                                              public ISavable {
public:
    static constexpr int32_t kFrameUpdatePriority = 55;
    static constexpr int32_t kMinimumBudget = 10;

    ZWaveformGeneratorEntityManager() = default;
    ~ZWaveformGeneratorEntityManager() override;

    // The frame update (every game-loop state) and the activation callback (priority 0).
    void RegisterWithEngine();
    void UnregisterFromEngine();

    void Register(ZWaveformGeneratorEntity* generator);
    // Drops the generator's record now (no OnStopped), or at the next update after OnStopped.
    void Unregister(ZWaveformGeneratorEntity* generator, bool dropNow);
    void QueueSync(ZWaveformGeneratorEntity* generator);
    // The record's phase and remaining cycles (0 and 0 without a record).
    void GetPhase(const ZWaveformGeneratorEntity* generator, float& phase, uint32_t& remaining) const;

    void FrameUpdate(const SGameUpdateEvent& event);
    // The activation manager's call: on deactivation pending parameter updates are dropped.
    void OnActivation(bool active, int32_t priority);

    // ISavable ("WaveformGeneratorManager").
    void Save(ZVariant& out, SSaveContext& context) override;
    void Load(const ZVariant& in, const SLoadContext& context) override;

    const TArray<SWaveformGeneratorRecord>& GetRecords() const { return m_aRecords; }
    int32_t GetBudget() const { return m_nBudget; }
    uint32_t GetCursor() const { return m_nCursor; }
    bool IsRegistered(const ZWaveformGeneratorEntity* generator) const;

private:
    struct SGenerator {
        ZEntityRef m_Entity;
        ZWaveformGeneratorEntity* m_pGenerator = nullptr;
    };
    struct SSaveJobs {
        SSaveContext* m_pContext = nullptr;
        uint32_t m_nFirstSlot = 0;
        SWaveformGeneratorManagerSaveData* m_pRecord = nullptr;
        ZWaveformGeneratorEntityManager* m_pManager = nullptr;
    };

    SWaveformGeneratorRecord* FindRecord(const ZWaveformGeneratorEntity* generator);
    const SWaveformGeneratorRecord* FindRecord(const ZWaveformGeneratorEntity* generator) const;
    void RemoveRecord(const ZWaveformGeneratorEntity* generator);
    static void RemoveFrom(TArray<SGenerator>& list, const ZWaveformGeneratorEntity* generator);

    TArray<SGenerator> m_aStarted;
    TArray<SGenerator> m_aStopped;
    TArray<SGenerator> m_aSync;
    TArray<uint32_t> m_aEvaluate;
    TArray<SWaveformGeneratorRecord> m_aRecords;
    TArray<uint32_t> m_aQueue;
    TIndexedSet<ZEntityRef, SEntityRefHash> m_Registered;
    int32_t m_nBudget = 250;
    uint32_t m_nCursor = 0;
    SSaveJobs m_SaveJobs;
    uint64_t m_nReferenceJob = 0;
    uint64_t m_nValueJob = 0;
    bool m_bRegisteredWithEngine = false;
};

void DescribeWaveformTypes(TArray<ZTypeInfo*>& out);
