#pragma once
// The float value entities: the holders ZValueFloat and ZValueFloat_Basic (with its SetValue pin
// and OnValue output), ZValueFloat_Get (turns changes of a float source into OnValue signals),
// ZValueFloat_Poll (reads on request), ZValueFloat_Set (writes to many targets),
// ZValueFloat_Selector (one of a list of floats chosen by an integer source) and
// ZValueFloat_EntityProperty (a float32 property of another entity).
//
// A float value keeps no listeners of its own: it announces a change to the float value manager
// (ZValueFloatManager), which calls the listeners registered for it. Values compare with the
// ordered inequality, without tolerance: equal values, and any pair with a NaN, are not different.
#include <cstdint>

#include "game/logic/LogicEntity.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"
#include "runtime/testlogic/IValueFloat.h"
#include "runtime/testlogic/IValueInt.h"

// x < y or x > y.
inline bool FloatsDiffer(float x, float y) { return x < y || x > y; }

// Announces a change of the float value to its listeners.
void NotifyFloatChanged(ZEntityImpl& entity, IValueFloat* value);

template <typename Self, bool kOutputs>
class TValueFloatHolder : public ZEntityImpl, public IValueFloat {
public:
    explicit TValueFloatHolder(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~TValueFloatHolder() override;

    float GetValue() override { return m_fValue; }
    // Stores a value that differs (any value with m_bSetValueAlwaysTriggerChangedEvent); with
    // signal, publishes it.
    void SetValue(float value, bool signal) override;
    void GetSaveValue(float& value) override { value = m_fValue; }
    void LoadValue(float value) override { SetValue(value, true); }

    // The m_fValue setter's reaction: publishes, whether or not the value changed.
    void Publish();
    void OnSetValuePin(float value) { SetValue(value, true); }

    float m_fValue = 0.0f;
    bool m_bSetValueAlwaysTriggerChangedEvent = false;
    bool m_bSignalsInEditMode = false;
};

class ZValueFloat final : public TValueFloatHolder<ZValueFloat, false> {
    VANTOR_LOGIC_ENTITY(ZValueFloat)
public:
    explicit ZValueFloat(const SEntityConstructionArgs& args) : TValueFloatHolder(args) {}
};

class ZValueFloat_Basic final : public TValueFloatHolder<ZValueFloat_Basic, true> {
    VANTOR_LOGIC_ENTITY(ZValueFloat_Basic)
public:
    explicit ZValueFloat_Basic(const SEntityConstructionArgs& args) : TValueFloatHolder(args) {}
};

class ZValueFloat_Get : public ZEntityImpl, public IValueFloatListener {
    VANTOR_LOGIC_ENTITY(ZValueFloat_Get)
public:
    explicit ZValueFloat_Get(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZValueFloat_Get() override { Unregister(m_rValueEntity.GetEntityRef()); }

    void PostInit() override;
    void Deinit() override;
    void OnValueChanged(const TEntityRef<IValueFloat>& value) override;
    void OnValueEntityChanged(const TEntityRef<IValueFloat>& old);

    bool IsRegistered() const { return m_bRegistered; }

    TEntityRef<IValueFloat> m_rValueEntity;
    bool m_bSignalsInEditMode = false;

private:
    void StartStep();
    void Unregister(const ZEntityRef& source);
    void Send(float value);

    bool m_bRegistered = false;
};

class ZValueFloat_Poll : public ZEntityImpl {
    VANTOR_LOGIC_ENTITY(ZValueFloat_Poll)
public:
    explicit ZValueFloat_Poll(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void OnPollPin();

    TEntityRef<IValueFloat> m_rValueEntity;
};

class ZValueFloat_Set : public ZEntityImpl {
    VANTOR_LOGIC_ENTITY(ZValueFloat_Set)
public:
    explicit ZValueFloat_Set(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void OnSetValuePin(float value);

    TArray<TEntityRef<IValueFloat>> m_aValueEntities;
    TEntityRef<IValueFloat> m_rValueEntity;
};

class ZValueFloat_Selector : public ZEntityImpl, public IValueFloat {
    VANTOR_LOGIC_ENTITY(ZValueFloat_Selector)
public:
    explicit ZValueFloat_Selector(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZValueFloat_Selector() override;

    void Init() override;

    // The entry at the index source's value, clamped to the list; 0 without index source or
    // entries, for an entry that is no float value, and when read again inside its own reading.
    float GetValue() override;
    void SetValue(float, bool) override {}
    void GetSaveValue(float&) override {}
    void LoadValue(float) override {}

    void OnSelectedIndexChanged(const TEntityRef<IValueIntGet>& old);
    void OnIndexChanged(const TEntityRef<IValueIntGet>*, uint32_t);

    TEntityRef<IValueIntGet> m_rSelectedIndex;
    TArray<TEntityRef<IValueFloat>> m_aValues;

private:
    void Reattach();

    TValueChangeSubscription<IValueIntGet> m_Subscription;
    bool m_bReading = false;
};

class ZValueFloat_EntityProperty : public ZEntityImpl, public IValueFloat {
    VANTOR_LOGIC_ENTITY(ZValueFloat_EntityProperty)
public:
    static constexpr float kNoValue = 3.4028235e38f;

    explicit ZValueFloat_EntityProperty(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZValueFloat_EntityProperty() override;

    // Re-initialised: the next read announces the property's value as a change.
    void Init() override;

    float GetValue() override;
    void SetValue(float value, bool signal) override;
    void GetSaveValue(float&) override {}
    void LoadValue(float) override {}

    ZEntityRef m_rEntity;
    ZString m_sPropertyName;

private:
    bool PropertyExists();

    uint32_t m_nPropertyID = 0xFFFFFFFFu;
    float m_fCached = kNoValue;
};

void DescribeFloatValueTypes(TArray<ZTypeInfo*>& out);
