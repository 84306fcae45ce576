#pragma once
// State controllers: a controller owns an ordered list of state entities of which at most one is
// current. Designers step through the list (NextState, PreviousState), jump to the initial state,
// or make a state current (its SetCurrent pin). Each state sends OnCurrent and OnNotCurrent and is
// a bool condition, true while it is current. An enable condition can switch the controller off:
// it keeps its position, but no state is current while it is disabled.
//
// Classes: ZStateControllerEntity, ZStateEntity, and the stand-ins ZStateControllerProxyEntity,
// ZStateSetEntity and ZStateProxyEntity.
//
// Transitions that trigger further transitions are bounded: with m_nbCheckForInfiniteLoops at most
// ten happen in one game-time tick; in any case a chain of transitions nested inside one another
// ends at a fixed depth, so states that advance each other from their outputs cannot overflow the
// stack.
#include <cstdint>

#include "game/logic/LogicEntity.h"
#include "game/logic/ZValueEntityManager.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/entity/ZEntitySlotTable.h"

class ZStateEntity;

class ZStateControllerEntity : public ZEntityImpl, public IBoolConditionListener {
    VANTOR_LOGIC_ENTITY(ZStateControllerEntity)
public:
    enum WrapMode : int32_t {
        eWrapAround = 0,
        eNoWrap = 1,
    };
    static constexpr uint32_t kEnabled = 0x1;
    static constexpr uint32_t kSubscribed = 0x2;
    static constexpr uint32_t kStatesInitialised = 0x4;
    // Transitions per game-time tick with the loop check on.
    static constexpr uint32_t kMaxTransitionsPerTick = 10;
    // Transitions nested inside one another (a state's outputs stepping the controller).
    static constexpr uint32_t kMaxNestedTransitions = 64;

    explicit ZStateControllerEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZStateControllerEntity() override;

    void PostInit() override;
    void Deinit() override;

    // The enable condition changed.
    void OnConditionChanged(const TEntityRef<IBoolCondition>&, bool value) override { HandleEnabled(value); }

    void OnNextStatePin();
    void OnPreviousStatePin();
    void OnInitialStatePin();
    void OnEnableConditionChanged(const TEntityRef<IBoolCondition>& old);
    void OnStatesChanged(const TArray<TEntityRef<ZStateEntity>>& old);

    // Makes the state current (a state of the list, or none for any other).
    void GoToState(ZStateEntity* state);

    ZStateEntity* GetCurrentState() const { return m_pCurrent; }
    // The position of the current state in the list, -1 when there is none or it is not listed.
    int32_t GetCurrentIndex() const;
    bool IsEnabled() const { return (m_nFlags & kEnabled) != 0; }

    // The save record's element, and restoring from it (no signals, no listener calls).
    void GetSaveState(SStateControllerSaveDataStruct& out) const;
    void LoadSaveState(const SStateControllerSaveDataStruct& state);

    TEntityRef<IBoolCondition> m_rEnableCondition;
    TArray<TEntityRef<ZStateEntity>> m_States;
    int32_t m_nInitialStateIndex = 0;
    WrapMode m_eWrapMode = eWrapAround;
    bool m_nbCheckForInfiniteLoops = false;

private:
    int32_t GetInitialIndex() const;
    void InitialiseStates();
    void BindEnableCondition(const TEntityRef<IBoolCondition>& old);
    void HandleEnabled(bool enabled);
    void SignalWrap() { SignalOutputPin(Crc32Of("OnWrap")); }

    ZEntityRef m_rCurrent;
    ZStateEntity* m_pCurrent = nullptr;
    int64_t m_nLastTransitionTime = -1;
    uint32_t m_nTransitionCount = 0;
    uint32_t m_nFlags = kEnabled;
    uint32_t m_nTransitionDepth = 0;
};

class ZStateEntity : public ZEntityImpl, public IBoolCondition {
    VANTOR_LOGIC_ENTITY(ZStateEntity)
public:
    explicit ZStateEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    bool GetValue() override { return m_bIsCurrent; }
    void ReadValue(bool&) override {}
    void WriteValue(const bool&) override {}

    void OnSetCurrentPin();
    void OnSetNextPin();

    // Stores the current flag, tells the listeners and sends OnCurrent or OnNotCurrent.
    void SetCurrentWithNotification(bool current);

    // The controller of the state (null when it has none, or when its controller is gone).
    ZStateControllerEntity* GetController() const;
    void SetController(ZStateControllerEntity* controller);

    bool m_bIsCurrent = false;
    bool m_bSignalsInEditMode = false;

private:
    ZAutoNullEntityRef m_Controller;
    ZStateControllerEntity* m_pController = nullptr;
};

class ZStateControllerProxyEntity : public ZEntityImpl {
    VANTOR_LOGIC_ENTITY(ZStateControllerProxyEntity)
public:
    explicit ZStateControllerProxyEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void OnNextStatePin() {
        if (m_rOriginal) m_rOriginal->OnNextStatePin();
    }
    void OnPreviousStatePin() {
        if (m_rOriginal) m_rOriginal->OnPreviousStatePin();
    }
    void OnInitialStatePin() {
        if (m_rOriginal) m_rOriginal->OnInitialStatePin();
    }

    TEntityRef<ZStateControllerEntity> m_rOriginal;
};

class ZStateSetEntity : public ZEntityImpl {
    VANTOR_LOGIC_ENTITY(ZStateSetEntity)
public:
    explicit ZStateSetEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void OnSetCurrentPin() {
        if (m_rState) m_rState->OnSetCurrentPin();
    }

    TEntityRef<ZStateEntity> m_rState;
};

class ZStateProxyEntity : public ZEntityImpl, public IBoolCondition, public IBoolConditionListener {
    VANTOR_LOGIC_ENTITY(ZStateProxyEntity)
public:
    explicit ZStateProxyEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZStateProxyEntity() override;

    void PostInit() override;
    void Deinit() override;

    bool GetValue() override;
    bool GetDependencies(TArray<TEntityRef<IBoolCondition>>& dependencies) override;
    void ReadValue(bool&) override {}
    void WriteValue(const bool&) override {}
    void OnConditionChanged(const TEntityRef<IBoolCondition>&, bool value) override { Handle(value); }

    void OnSetCurrentPin();
    void OnSetNextPin();
    void OnDeferredSetCurrent(const SGameUpdateEvent&);
    void OnDeferredSetNext(const SGameUpdateEvent&);

    TEntityRef<ZStateEntity> m_rState;
    bool m_bSignalsInEditMode = false;
    bool m_bDeferChanges = false;

private:
    TEntityRef<IBoolCondition> StateCondition() const;
    void Handle(bool value);

    bool m_bStarted = false;
    ZBoolSourceLink m_Link;
};

void DescribeStateControllerTypes(TArray<ZTypeInfo*>& out);
