#pragma once
// The colour value entities.
//
//   ZValueColorRGB                 holds a colour; the only colour value saved with the game (the
//                                  changed colour set); every set is announced, equal or not
//   ZValueColorRGB_Changed         watches a colour source and sends its colour on OnValue
//   ZValueColorRGB_Poll            sends the source's colour on request
//   ZValueColorRGB_Set             sets a colour on a list of targets
//   ZValueColorRGB_Selector        one of a list of colours chosen by an integer source (white
//                                  when there is nothing to choose from)
//   ZValueColorRGB_EntityProperty  a colour property of another entity
#include <cstdint>

#include "game/logic/LogicEntity.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"
#include "runtime/testlogic/IValueColorRGB.h"
#include "runtime/testlogic/IValueInt.h"

class ZValueColorRGB : public ZEntityImpl, public IValueColorRGBGet, public IValueColorRGBSet {
    VANTOR_LOGIC_ENTITY(ZValueColorRGB)
public:
    explicit ZValueColorRGB(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZValueColorRGB() override;

    const SColorRGB& GetValue() override { return m_Value; }
    ValueColorRGBChangedEvent& GetValueChangedEvent() override { return m_ValueChanged; }
    // Stores the colour, equal or not; with signal, announces it.
    void SetValue(const SColorRGB& value, bool signal) override;

    // The m_Value setter's reaction: announces the colour.
    void Publish();

    SColorRGB m_Value{0.0f, 0.0f, 0.0f};

private:
    ValueColorRGBChangedEvent m_ValueChanged;
};

class ZValueColorRGB_Changed : public ZEntityImpl {
    VANTOR_LOGIC_ENTITY(ZValueColorRGB_Changed)
public:
    explicit ZValueColorRGB_Changed(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    int32_t GetActivationPriority() override { return 29; }
    // Starts watching in the next frame pass.
    void Activate(uint32_t priority) override;

    void OnValueEntityChanged(const TEntityRef<IValueColorRGBGet>& old);
    void OnStartWatching(const SGameUpdateEvent&);
    void OnSourceChanged(const TEntityRef<IValueColorRGBGet>* sender);

    bool IsStarted() const { return m_bStarted; }

    TEntityRef<IValueColorRGBGet> m_rValueEntity;
    bool m_bSignalsInEditMode = false;

private:
    void Resubscribe();
    void SendColor(const SColorRGB* color);

    bool m_bStarted = false;
    TValueChangeSubscription<IValueColorRGBGet> m_Subscription;
};

class ZValueColorRGB_Poll : public ZEntityImpl {
    VANTOR_LOGIC_ENTITY(ZValueColorRGB_Poll)
public:
    explicit ZValueColorRGB_Poll(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void OnPollPin();

    TEntityRef<IValueColorRGBGet> m_rValueEntity;
};

class ZValueColorRGB_Set : public ZEntityImpl {
    VANTOR_LOGIC_ENTITY(ZValueColorRGB_Set)
public:
    explicit ZValueColorRGB_Set(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void OnSetValuePin(const SColorRGB& value);

    TArray<TEntityRef<IValueColorRGBSet>> m_aValueEntities;
};

class ZValueColorRGB_Selector : public ZEntityImpl, public IValueColorRGBGet {
    VANTOR_LOGIC_ENTITY(ZValueColorRGB_Selector)
public:
    explicit ZValueColorRGB_Selector(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void Init() override;

    // The entry at the index source's value, clamped to the list; the process-wide white when
    // there is no index source or no colour.
    const SColorRGB& GetValue() override;
    ValueColorRGBChangedEvent& GetValueChangedEvent() override { return m_ValueChanged; }

    void OnSelectedIndexChanged(const TEntityRef<IValueIntGet>& old);
    void OnIndexChanged(const TEntityRef<IValueIntGet>*, uint32_t);

    TEntityRef<IValueIntGet> m_rSelectedIndex;
    TArray<SColorRGB> m_aValues;

private:
    void Reattach();

    ValueColorRGBChangedEvent m_ValueChanged;
    TValueChangeSubscription<IValueIntGet> m_Subscription;
};

class ZValueColorRGB_EntityProperty : public ZEntityImpl, public IValueColorRGBSet, public IValueColorRGBGet {
    VANTOR_LOGIC_ENTITY(ZValueColorRGB_EntityProperty)
public:
    explicit ZValueColorRGB_EntityProperty(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void SetValue(const SColorRGB& value, bool signal) override;
    const SColorRGB& GetValue() override;
    ValueColorRGBChangedEvent& GetValueChangedEvent() override { return m_ValueChanged; }

    ZEntityRef m_rEntity;
    ZString m_sPropertyName;

private:
    bool PropertyExists();

    ValueColorRGBChangedEvent m_ValueChanged;
    uint32_t m_nPropertyID = 0xFFFFFFFFu;
    SColorRGB m_Cached{0.0f, 0.0f, 0.0f};
};

void DescribeColorValueTypes(TArray<ZTypeInfo*>& out);
