#pragma once
// The integer value entities: the holders ZValueInt and ZValueInt_Basic (with its SetValue pin and
// OnValue output), the watcher ZValueInt_Changed, the reader ZValueInt_Poll, the writer
// ZValueInt_Set and ZValueInt_EntityProperty, an int32 property of another entity presented as an
// integer value.
//
// Every integer value carries its own value-changed event (IValueIntGet); a holder publishes a
// change by invoking it with (itself, the new value), then entering the changed int set (which
// makes the value part of the next save), then, for ZValueInt_Basic, signalling OnValue.
#include <cstdint>

#include "game/logic/LogicEntity.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"
#include "runtime/testlogic/IValueInt.h"

template <typename Self, bool kOutputs>
class TValueIntHolder : public ZEntityImpl, public IValueIntGet, public IValueIntSet, public IValueIntSaveable {
public:
    explicit TValueIntHolder(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~TValueIntHolder() override;

    int32_t GetValue() override { return m_nValue; }
    ValueIntChangedEvent& GetValueChangedEvent() override { return m_ValueChanged; }
    // Stores a value that differs (any value with m_bSetValueAlwaysTriggerChangedEvent); with
    // signal, publishes it.
    void SetValue(int32_t value, bool signal) override;
    void GetSaveValue(int32_t& value) override { value = m_nValue; }
    // A loaded value is set like any other, with signal.
    void LoadValue(const int32_t& value) override { SetValue(value, true); }

    // The m_nValue setter's reaction: publishes, whether or not the value changed.
    void Publish();
    void OnSetValuePin(int32_t value) { SetValue(value, true); }

    int32_t m_nValue = 0;
    bool m_bSignalsInEditMode = false;
    bool m_bSetValueAlwaysTriggerChangedEvent = false;

private:
    ValueIntChangedEvent m_ValueChanged;
};

class ZValueInt final : public TValueIntHolder<ZValueInt, false> {
    VANTOR_LOGIC_ENTITY(ZValueInt)
public:
    explicit ZValueInt(const SEntityConstructionArgs& args) : TValueIntHolder(args) {}
};

class ZValueInt_Basic final : public TValueIntHolder<ZValueInt_Basic, true> {
    VANTOR_LOGIC_ENTITY(ZValueInt_Basic)
public:
    explicit ZValueInt_Basic(const SEntityConstructionArgs& args) : TValueIntHolder(args) {}
};

class ZValueInt_Changed : public ZEntityImpl {
    VANTOR_LOGIC_ENTITY(ZValueInt_Changed)
public:
    explicit ZValueInt_Changed(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void PostInit() override;

    void OnValueEntityChanged(const TEntityRef<IValueIntGet>& old);
    void OnSourceChanged(const TEntityRef<IValueIntGet>* sender, uint32_t value);

    TEntityRef<IValueIntGet> m_rValueEntity;
    bool m_bSignalsInEditMode = false;

private:
    void Resubscribe();
    void Send(int32_t value);

    bool m_bStarted = false;
    TValueChangeSubscription<IValueIntGet> m_Subscription;
};

class ZValueInt_Poll : public ZEntityImpl {
    VANTOR_LOGIC_ENTITY(ZValueInt_Poll)
public:
    explicit ZValueInt_Poll(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void OnGetPin();

    TEntityRef<IValueIntGet> m_rValueEntity;
};

class ZValueInt_Set : public ZEntityImpl {
    VANTOR_LOGIC_ENTITY(ZValueInt_Set)
public:
    explicit ZValueInt_Set(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void OnSetValuePin(int32_t value);

    TArray<TEntityRef<IValueIntSet>> m_aValueEntities;
    TEntityRef<IValueIntSet> m_rValueEntity;
};

class ZValueInt_EntityProperty : public ZEntityImpl, public IValueIntGet, public IValueIntSet {
    VANTOR_LOGIC_ENTITY(ZValueInt_EntityProperty)
public:
    static constexpr int32_t kNoValue = 0x7FFFFFFF;

    explicit ZValueInt_EntityProperty(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    // Reads the property; a value other than the one cached last is cached and announced.
    int32_t GetValue() override;
    ValueIntChangedEvent& GetValueChangedEvent() override { return m_ValueChanged; }
    // A value other than the cached one is cached, announced with signal, and written to the
    // property (when it exists).
    void SetValue(int32_t value, bool signal) override;

    ZEntityRef m_rEntity;
    ZString m_sPropertyName;

private:
    bool PropertyExists();
    void Announce();

    ValueIntChangedEvent m_ValueChanged;
    uint32_t m_nPropertyID = 0xFFFFFFFFu;
    int32_t m_nCached = kNoValue;
};

void DescribeIntValueTypes(TArray<ZTypeInfo*>& out);
