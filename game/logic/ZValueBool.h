#pragma once
// The bool value entities: holders (ZValueBool, ZValueBoolBasic), a writer to many targets
// (ZValueBool_Set), a reader on request (ZValueBool_Poll), a follower (ZValueBool_Get), an
// exchangeable stand-in (ZValueBool_Proxy), a bool property of another entity
// (ZValueBool_EntityProperty), a follower that changes at most once per frame (ZValueBool_Frame)
// and the debug entity that only carries its properties (ZValueBool_DebugEntity).
//
// Holders publish a change in this order: their outputs (OnTrue or OnFalse, then OnValue, under
// the signalling rules of LogicEntity.h), the listeners of the bool condition manager, the value
// entity manager's changed bool set (which makes the value part of the next save). Every entity
// that entered a manager leaves it when it is stopped or destroyed.
#include <cstdint>

#include "game/logic/LogicEntity.h"
#include "game/logic/ZValueEntityManager.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"

class ZValueBool : public ZEntityImpl, public IBoolCondition {
    VANTOR_LOGIC_ENTITY(ZValueBool)
public:
    explicit ZValueBool(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZValueBool() override;

    bool GetValue() override { return m_bValue; }
    // Stores a value that differs; publishes it when notify.
    void SetValue(bool value, bool notify) override;
    void Toggle() override;
    void ReadValue(bool& value) override { value = m_bValue; }
    void WriteValue(const bool& value) override { m_bValue = value; }

    // The m_bValue setter's reaction: publishes, whether or not the value changed.
    void OnValuePropertySet();

    bool m_bValue = false;
};

class ZValueBoolBasic : public ZEntityImpl, public IBoolCondition {
    VANTOR_LOGIC_ENTITY(ZValueBoolBasic)
public:
    explicit ZValueBoolBasic(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZValueBoolBasic() override;

    // Fires on init, joins the level-start event.
    void PostInit() override;
    void Deinit() override;
    // Level start: publishes with outputs again.
    void OnNamedGameEvent(uint32_t event) override;

    bool GetValue() override { return m_bValue; }
    void SetValue(bool value, bool notify) override;
    void Toggle() override;
    void ReadValue(bool& value) override { value = m_bValue; }
    void WriteValue(const bool& value) override { m_bValue = value; }

    void OnValuePropertySet();
    void OnSetValuePin(bool value) { SetFromPin(value); }
    void OnSetTruePin() { SetFromPin(true); }
    void OnSetFalsePin() { SetFromPin(false); }
    void OnTogglePin() { Toggle(); }

    bool m_bAlwaysSignalOnSet = false;
    bool m_bSignalsInEditMode = false;
    bool m_bFireOnInit = false;
    bool m_bFireOnLevelStart = false;
    bool m_bValue = false;

private:
    void SetFromPin(bool value);
    void PublishWithOutputs();

    ZLevelStartMembership m_LevelStart;
};

class ZValueBool_Set : public ZEntityImpl {
    VANTOR_LOGIC_ENTITY(ZValueBool_Set)
public:
    explicit ZValueBool_Set(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void OnSetValuePin(bool value) { SetAll(value); }
    void OnSetTruePin() { SetAll(true); }
    void OnSetFalsePin() { SetAll(false); }
    void OnTogglePin();

    TEntityRef<IBoolCondition> m_rValueEntity;
    TArray<TEntityRef<IBoolCondition>> m_aValueEntities;

private:
    void SetAll(bool value);
};

class ZValueBool_Poll : public ZEntityImpl {
    VANTOR_LOGIC_ENTITY(ZValueBool_Poll)
public:
    explicit ZValueBool_Poll(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void OnGetPin();

    TEntityRef<IBoolCondition> m_rValueEntity;
};

class ZValueBool_Get : public ZEntityImpl, public IBoolCondition, public IBoolConditionListener {
    VANTOR_LOGIC_ENTITY(ZValueBool_Get)
public:
    explicit ZValueBool_Get(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZValueBool_Get() override;

    void PostInit() override;
    void Deinit() override;
    void OnNamedGameEvent(uint32_t event) override;

    bool GetValue() override;
    bool GetDependencies(TArray<TEntityRef<IBoolCondition>>& dependencies) override;
    void ReadValue(bool&) override {}
    void WriteValue(const bool&) override {}
    void OnConditionChanged(const TEntityRef<IBoolCondition>& condition, bool value) override;

    void OnValueEntityChanged(const TEntityRef<IBoolCondition>& old);
    void OnFireOnLevelStartChanged();

    TEntityRef<IBoolCondition> m_rValueEntity;
    bool m_bSignalsInEditMode = false;
    bool m_bFireOnLevelStart = false;

private:
    void Subscribe();
    void Handle(bool value);

    ZBoolSourceLink m_Source;
    ZLevelStartMembership m_LevelStart;
    bool m_bHandling = false;
    bool m_bReading = false;
};

class ZValueBool_Proxy : public ZEntityImpl, public IBoolCondition, public IBoolConditionListener {
    VANTOR_LOGIC_ENTITY(ZValueBool_Proxy)
public:
    explicit ZValueBool_Proxy(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZValueBool_Proxy() override;

    void PostInit() override;
    void Deinit() override;

    bool GetValue() override { return m_bValue; }
    bool GetDependencies(TArray<TEntityRef<IBoolCondition>>& dependencies) override;
    void ReadValue(bool& value) override { value = m_bValue; }
    void WriteValue(const bool& value) override { m_bValue = value; }
    void OnConditionChanged(const TEntityRef<IBoolCondition>& condition, bool value) override;

    void OnValueEntityChanged(const TEntityRef<IBoolCondition>& old);
    void OnGetConditionPin();
    void OnSetConditionPin(const ZVariantRef* argument, uint32_t);
    void OnSetValuePin(bool value);
    void OnSetTruePin() { OnSetValuePin(true); }
    void OnSetFalsePin() { OnSetValuePin(false); }
    void OnTogglePin();

    TEntityRef<IBoolCondition> m_rValueEntity;
    bool m_bSignalsInEditMode = false;
    bool m_bFireOnLevelStart = false; // declared; no effect
    bool m_bValue = false;

private:
    void Rebind();
    void Handle(bool value);

    ZBoolSourceLink m_Source;
    bool m_bHandling = false;
};

class ZValueBool_EntityProperty : public ZEntityImpl, public IBoolCondition {
    VANTOR_LOGIC_ENTITY(ZValueBool_EntityProperty)
public:
    explicit ZValueBool_EntityProperty(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void PostInit() override;

    bool GetValue() override;
    void SetValue(bool value, bool notify) override;
    void Toggle() override;
    void ReadValue(bool&) override {}
    void WriteValue(const bool&) override {}

    void OnPropertyNameChanged() { m_nPropertyID = PinIdOf(m_sPropertyName); }

    ZEntityRef m_rEntity;
    ZString m_sPropertyName;
    uint32_t m_nPropertyID = 0;
};

// What the value entity manager calls at the end of the frame for an entity queued with
// QueueDeferred.
class ILogicFrameEvaluation {
public:
    virtual void EvaluateAtFrameEnd() = 0;

protected:
    ~ILogicFrameEvaluation() = default;
};

class ZValueBool_Frame : public ZEntityImpl,
                         public IBoolCondition,
                         public IBoolConditionListener,
                         public ILogicFrameEvaluation {
    VANTOR_LOGIC_ENTITY(ZValueBool_Frame)
public:
    explicit ZValueBool_Frame(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZValueBool_Frame() override;

    void PostInit() override;
    void Deinit() override;

    bool GetValue() override { return m_bSampled; }
    bool GetDependencies(TArray<TEntityRef<IBoolCondition>>& dependencies) override;
    void ReadValue(bool& value) override { value = m_bSampled; }
    void WriteValue(const bool& value) override { m_bSampled = value; }
    void OnConditionChanged(const TEntityRef<IBoolCondition>&, bool) override { Queue(); }
    void EvaluateAtFrameEnd() override;

    bool IsQueued() const { return m_bQueued; }

    TEntityRef<IBoolCondition> m_rValueEntity;

private:
    void Queue();

    ZBoolSourceLink m_Source;
    bool m_bQueued = false;
    bool m_bSampled = false;
};

class ZValueBool_DebugEntity : public ZEntityImpl {
    VANTOR_LOGIC_ENTITY(ZValueBool_DebugEntity)
public:
    enum ETargetPrintDestination : int32_t {
        ePrintDestination_Log = 0,
        ePrintDestination_Screen = 1,
    };

    explicit ZValueBool_DebugEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    int32_t GetActivationPriority() override { return 36; }
    // Prints nothing: the entity only carries its properties.
    void OnPrintPin() {}

    TEntityRef<IBoolCondition> m_pDebugTarget;
    ETargetPrintDestination m_ePrintDestination = ePrintDestination_Log;
    bool m_bPrintRecursively = false;
    ZString m_sDebugChannel;
    float m_fScreenDrawDuration = 0.0f;
};

// Describes the classes above (and their enumeration) for the module's type registration.
void DescribeBoolValueTypes(TArray<ZTypeInfo*>& out);
