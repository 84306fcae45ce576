#pragma once
// ZValueBoolDelayed: follows a source bool condition with a delay of game time: its own value turns
// true m_nDelayOnTrue seconds after the source turned true, false m_nDelayOnFalse seconds after it
// turned false (both fractional seconds, despite the names). A change of the source before the
// delay has run out cancels the pending change. Delays apply only while the level is playing (level
// manager state 10); at other times changes take effect at once.
//
// The delays run on the timer manager's game-time queue. The entity saves its own state, the
// pending change included, through the persistent entity manager (ISavableEntity).
#include <cstdint>

#include "game/logic/LogicEntity.h"
#include "game/main/levelflow/ISavableEntity.h"
#include "game/utilities/ITimerEventListener.h"
#include "runtime/core/containers/TArray.h"

struct SValueBoolDelayedEntitySaveData {
    bool m_bValue = false;
    bool m_bWaitingValue = false;
    float m_fTimeToNextEvent = -1.0f; // seconds until the pending change; -1 when none
};

class ZValueBoolDelayed : public ZEntityImpl,
                          public IBoolCondition,
                          public ITimerEventListener,
                          public IBoolConditionListener,
                          public ISavableEntity {
    VANTOR_LOGIC_ENTITY(ZValueBoolDelayed)
public:
    explicit ZValueBoolDelayed(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZValueBoolDelayed() override;

    void PostInit() override;
    void Deinit() override;
    // Level start: the outputs for the current value, whatever the level state.
    void OnNamedGameEvent(uint32_t event) override;

    bool GetValue() override { return m_bValue; }
    bool GetDependencies(TArray<TEntityRef<IBoolCondition>>& dependencies) override;
    // Saved through ISavableEntity, not through the value entity manager.
    void ReadValue(bool&) override {}
    void WriteValue(const bool&) override {}
    void OnConditionChanged(const TEntityRef<IBoolCondition>&, bool value) override { Handle(value); }
    float OnTimerEvent() override;
    void GetSaveData(ZVariant& out) override;
    void SetSaveData(const ZVariant& data) override;

    void OnValueEntityChanged(const TEntityRef<IBoolCondition>& old);

    bool IsWaitingValue() const { return m_bWaitingValue; }

    float m_nDelayOnTrue = 0.0f;
    float m_nDelayOnFalse = 0.0f;
    TEntityRef<IBoolCondition> m_rValueEntity;
    bool m_bSignalsInEditMode = false;
    bool m_bFireOnLevelStart = false;
    bool m_bValue = false;

private:
    void Subscribe();
    void Handle(bool value);
    void Apply(bool value);
    void RemoveTimers();
    void Leave();
    TEntityRef<ITimerEventListener> AsTimerListener() { return MakeEntityRef<ITimerEventListener>(GetEntityRef(), this); }

    ZLevelStartMembership m_LevelStart;
    ZBoolSourceLink m_Source;
    bool m_bWaitingValue = false;
    bool m_bStarted = false;
};

void DescribeBoolDelayedTypes(TArray<ZTypeInfo*>& out);
