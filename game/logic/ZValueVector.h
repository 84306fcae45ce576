#pragma once
// The vector value entities, each for two (SVector2) and three (SVector3) components:
//   ZValueVector2/3          hold a vector and announce changes on their value-changed event
//                            (they are not saved and enter no changed set)
//   ZValueVector2/3_Changed  watch a source from the frame after their activation and send its
//                            value on OnValue (the zero vector without a source)
//   ZValueVector2/3_Poll     send the source's value when asked
//   ZValueVector2/3_Set      set a value on a list of targets and on one target
// Components compare with the ordered inequality: a NaN component never counts as changed.
#include <cstdint>

#include "game/logic/LogicEntity.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/testlogic/IValueVector.h"

inline bool VectorsDiffer(const SVector2& a, const SVector2& b) {
    return a.x < b.x || a.x > b.x || a.y < b.y || a.y > b.y;
}
inline bool VectorsDiffer(const SVector3& a, const SVector3& b) {
    return a.x < b.x || a.x > b.x || a.y < b.y || a.y > b.y || a.z < b.z || a.z > b.z;
}

template <typename Self, typename V, typename IGet, typename ISet>
class TValueVectorHolder : public ZEntityImpl, public IGet, public ISet {
public:
    using Event = std::remove_reference_t<decltype(std::declval<IGet&>().GetValueChangedEvent())>;

    explicit TValueVectorHolder(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    V GetValue() override { return m_vValue; }
    Event& GetValueChangedEvent() override { return m_ValueChanged; }
    // Stores a value with any component different; with signal, announces it.
    void SetValue(const V& value, bool signal) override {
        if (!VectorsDiffer(value, m_vValue)) return;
        m_vValue = value;
        if (signal) Publish();
    }
    // The m_vValue setter's reaction: announces, whether or not the value changed.
    void Publish() {
        const TEntityRef<IGet> self = MakeEntityRef<IGet>(GetEntityRef(), this);
        m_ValueChanged.Invoke(&self);
    }

    V m_vValue{};

private:
    Event m_ValueChanged;
};

class ZValueVector2 final : public TValueVectorHolder<ZValueVector2, SVector2, IValueVector2Get, IValueVector2Set> {
    VANTOR_LOGIC_ENTITY(ZValueVector2)
public:
    explicit ZValueVector2(const SEntityConstructionArgs& args) : TValueVectorHolder(args) {}
};

class ZValueVector3 final : public TValueVectorHolder<ZValueVector3, SVector3, IValueVector3Get, IValueVector3Set> {
    VANTOR_LOGIC_ENTITY(ZValueVector3)
public:
    explicit ZValueVector3(const SEntityConstructionArgs& args) : TValueVectorHolder(args) {}
};

template <typename Self, typename V, typename IGet>
class TValueVectorChanged : public ZEntityImpl {
public:
    using Event = std::remove_reference_t<decltype(std::declval<IGet&>().GetValueChangedEvent())>;

    explicit TValueVectorChanged(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    int32_t GetActivationPriority() override { return 29; }
    // Starts watching in the next frame pass.
    void Activate(uint32_t priority) override {
        ZEntityImpl::Activate(priority);
        RegisterLogicOneShot(*this, FrameUpdateDelegate(this, &TValueVectorChanged::OnStartWatching), eUpdateMode_Always);
    }
    void OnStartWatching(const SGameUpdateEvent&) {
        m_bStarted = true;
        Resubscribe();
    }
    void OnValueEntityChanged(const TEntityRef<IGet>&) { Resubscribe(); }
    // The watcher reads its source again (not the sender).
    void OnSourceChanged(const TEntityRef<IGet>*) {
        if (m_rValueEntity) Send(m_rValueEntity->GetValue());
    }

    bool IsStarted() const { return m_bStarted; }

    TEntityRef<IGet> m_rValueEntity;
    bool m_bSignalsInEditMode = false;

private:
    void Send(V value) {
        if (MaySignalValueOutputs(*this, m_bSignalsInEditMode)) SignalValuePin(*this, logic_pins::kOnValue, &value);
    }
    void Resubscribe() {
        m_Subscription.Unsubscribe();
        if (!m_bStarted) return;
        if (!m_rValueEntity) {
            Send(V{});
            return;
        }
        m_Subscription.Subscribe(m_rValueEntity, typename Event::Delegate(this, &TValueVectorChanged::OnSourceChanged));
        Send(m_rValueEntity->GetValue());
    }

    bool m_bStarted = false;
    TValueChangeSubscription<IGet> m_Subscription;
};

class ZValueVector2_Changed final : public TValueVectorChanged<ZValueVector2_Changed, SVector2, IValueVector2Get> {
    VANTOR_LOGIC_ENTITY(ZValueVector2_Changed)
public:
    explicit ZValueVector2_Changed(const SEntityConstructionArgs& args) : TValueVectorChanged(args) {}
};

class ZValueVector3_Changed final : public TValueVectorChanged<ZValueVector3_Changed, SVector3, IValueVector3Get> {
    VANTOR_LOGIC_ENTITY(ZValueVector3_Changed)
public:
    explicit ZValueVector3_Changed(const SEntityConstructionArgs& args) : TValueVectorChanged(args) {}
};

template <typename Self, typename V, typename IGet>
class TValueVectorPoll : public ZEntityImpl {
public:
    explicit TValueVectorPoll(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void OnGetPin() {
        if (!m_rValueEntity) return;
        const V value = m_rValueEntity->GetValue();
        SignalValuePin(*this, logic_pins::kGetValue, &value);
    }

    TEntityRef<IGet> m_rValueEntity;
};

class ZValueVector2_Poll final : public TValueVectorPoll<ZValueVector2_Poll, SVector2, IValueVector2Get> {
    VANTOR_LOGIC_ENTITY(ZValueVector2_Poll)
public:
    explicit ZValueVector2_Poll(const SEntityConstructionArgs& args) : TValueVectorPoll(args) {}
};

class ZValueVector3_Poll final : public TValueVectorPoll<ZValueVector3_Poll, SVector3, IValueVector3Get> {
    VANTOR_LOGIC_ENTITY(ZValueVector3_Poll)
public:
    explicit ZValueVector3_Poll(const SEntityConstructionArgs& args) : TValueVectorPoll(args) {}
};

template <typename Self, typename V, typename ISet>
class TValueVectorSet : public ZEntityImpl {
public:
    explicit TValueVectorSet(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void OnSetValuePin(const V& value) {
        const V copy = value;
        for (const TEntityRef<ISet>& target : m_aValueEntities) {
            if (target) target->SetValue(copy, true);
        }
        if (m_rValueEntity) m_rValueEntity->SetValue(copy, true);
    }

    TArray<TEntityRef<ISet>> m_aValueEntities;
    TEntityRef<ISet> m_rValueEntity;
};

class ZValueVector2_Set final : public TValueVectorSet<ZValueVector2_Set, SVector2, IValueVector2Set> {
    VANTOR_LOGIC_ENTITY(ZValueVector2_Set)
public:
    explicit ZValueVector2_Set(const SEntityConstructionArgs& args) : TValueVectorSet(args) {}
};

class ZValueVector3_Set final : public TValueVectorSet<ZValueVector3_Set, SVector3, IValueVector3Set> {
    VANTOR_LOGIC_ENTITY(ZValueVector3_Set)
public:
    explicit ZValueVector3_Set(const SEntityConstructionArgs& args) : TValueVectorSet(args) {}
};

void DescribeVectorValueTypes(TArray<ZTypeInfo*>& out);
