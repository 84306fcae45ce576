#include "game/logic/ZValueInt.h"

#include "game/logic/LogicClassBuilder.h"
#include "game/logic/ZValueEntityManager.h"

// ---- the holders ----------------------------------------------------------------------------------

template <typename Self, bool kOutputs>
TValueIntHolder<Self, kOutputs>::~TValueIntHolder() {
    if (ZValueEntityManager* manager = ZValueEntityManager::GetInstance()) {
        manager->EraseChanged(ZValueEntityManager::FAMILY_INT, GetEntityRefDirect());
    }
}

template <typename Self, bool kOutputs>
void TValueIntHolder<Self, kOutputs>::SetValue(int32_t value, bool signal) {
    if (value == m_nValue && !m_bSetValueAlwaysTriggerChangedEvent) return;
    m_nValue = value;
    if (signal) Publish();
}

template <typename Self, bool kOutputs>
void TValueIntHolder<Self, kOutputs>::Publish() {
    const TEntityRef<IValueIntGet> self = MakeEntityRef<IValueIntGet>(GetEntityRef(), this);
    m_ValueChanged.Invoke(&self, uint32_t(m_nValue));
    if (ZValueEntityManager* manager = ZValueEntityManager::GetInstance()) {
        manager->InsertChanged(ZValueEntityManager::FAMILY_INT, GetEntityRef());
    }
    if constexpr (kOutputs) {
        if (MaySignalValueOutputs(*this, m_bSignalsInEditMode)) SignalValuePin(*this, logic_pins::kOnValue, &m_nValue);
    }
}

template class TValueIntHolder<ZValueInt, false>;
template class TValueIntHolder<ZValueInt_Basic, true>;

// ---- ZValueInt_Changed ----------------------------------------------------------------------------

void ZValueInt_Changed::PostInit() {
    ZEntityImpl::PostInit();
    m_bStarted = true;
    Resubscribe();
}

void ZValueInt_Changed::Send(int32_t value) {
    if (MaySignalValueOutputs(*this, m_bSignalsInEditMode)) SignalValuePin(*this, logic_pins::kOnValue, &value);
}

void ZValueInt_Changed::Resubscribe() {
    m_Subscription.Unsubscribe();
    if (!m_bStarted) return;
    if (!m_rValueEntity) {
        Send(0);
        return;
    }
    m_Subscription.Subscribe(m_rValueEntity, ValueIntChangedEvent::Delegate(this, &ZValueInt_Changed::OnSourceChanged));
    Send(m_rValueEntity->GetValue());
}

void ZValueInt_Changed::OnValueEntityChanged(const TEntityRef<IValueIntGet>&) { Resubscribe(); }

void ZValueInt_Changed::OnSourceChanged(const TEntityRef<IValueIntGet>*, uint32_t value) { Send(int32_t(value)); }

// ---- poll, set ------------------------------------------------------------------------------------

void ZValueInt_Poll::OnGetPin() {
    if (!m_rValueEntity) return;
    const int32_t value = m_rValueEntity->GetValue();
    SignalValuePin(*this, logic_pins::kGetValue, &value);
}

void ZValueInt_Set::OnSetValuePin(int32_t value) {
    for (const TEntityRef<IValueIntSet>& target : m_aValueEntities) {
        if (target) target->SetValue(value, true);
    }
    if (m_rValueEntity) m_rValueEntity->SetValue(value, true);
}

// ---- ZValueInt_EntityProperty ---------------------------------------------------------------------

bool ZValueInt_EntityProperty::PropertyExists() {
    // The id is computed once: a later name does not change it.
    if (m_nPropertyID == 0xFFFFFFFFu) m_nPropertyID = PinIdOf(m_sPropertyName);
    return m_nPropertyID != 0xFFFFFFFFu && HasEntityProperty(m_rEntity, m_nPropertyID);
}

void ZValueInt_EntityProperty::Announce() {
    const TEntityRef<IValueIntGet> self = MakeEntityRef<IValueIntGet>(GetEntityRef(), this);
    m_ValueChanged.Invoke(&self, uint32_t(m_nCached));
}

int32_t ZValueInt_EntityProperty::GetValue() {
    int32_t value = 0;
    if (PropertyExists() && ReadEntityProperty(m_rEntity, m_nPropertyID, value) && value != m_nCached) {
        m_nCached = value;
        Announce();
    }
    return m_nCached;
}

void ZValueInt_EntityProperty::SetValue(int32_t value, bool signal) {
    if (value == m_nCached) return;
    m_nCached = value;
    if (signal) Announce();
    if (PropertyExists()) {
        const ZVariantRef argument(value);
        m_rEntity.SetProperty(m_nPropertyID, &argument, true);
    }
}

// ---- descriptions ---------------------------------------------------------------------------------

namespace {

constinit STypeNameBuffer s_IntName("ZValueInt");
constinit STypeNameBuffer s_BasicName("ZValueInt_Basic");
constinit STypeNameBuffer s_ChangedName("ZValueInt_Changed");
constinit STypeNameBuffer s_PollName("ZValueInt_Poll");
constinit STypeNameBuffer s_SetName("ZValueInt_Set");
constinit STypeNameBuffer s_PropertyName("ZValueInt_EntityProperty");

} // namespace

void DescribeIntValueTypes(TArray<ZTypeInfo*>& out) {
    using I = ZValueInt;
    out.PushBack(TLogicClass<I>(s_IntName)
                     .Implements<IValueIntGet>()
                     .Implements<IValueIntSet>()
                     .Implements<IValueIntSaveable>()
                     .Property<&I::m_nValue, &I::Publish>("m_nValue", 1)
                     .Property<&I::m_bSetValueAlwaysTriggerChangedEvent>("m_bSetValueAlwaysTriggerChangedEvent", 1)
                     .Done());
    using B = ZValueInt_Basic;
    out.PushBack(TLogicClass<B>(s_BasicName)
                     .Implements<IValueIntGet>()
                     .Implements<IValueIntSet>()
                     .Implements<IValueIntSaveable>()
                     .Property<&B::m_nValue, &B::Publish>("m_nValue", 1)
                     .Property<&B::m_bSignalsInEditMode>("m_bSignalsInEditMode", 1)
                     .Property<&B::m_bSetValueAlwaysTriggerChangedEvent>("m_bSetValueAlwaysTriggerChangedEvent", 1)
                     .Pin("SetValue", MakePinHandler(&B::OnSetValuePin))
                     .Done());
    using C = ZValueInt_Changed;
    out.PushBack(TLogicClass<C>(s_ChangedName)
                     .PropertyWithOld<&C::m_rValueEntity, &C::OnValueEntityChanged>("m_rValueEntity", 1)
                     .Property<&C::m_bSignalsInEditMode>("m_bSignalsInEditMode", 1)
                     .Done());
    using P = ZValueInt_Poll;
    out.PushBack(TLogicClass<P>(s_PollName)
                     .Property<&P::m_rValueEntity>("m_rValueEntity", 1)
                     .Pin("Get", MakePinHandler(&P::OnGetPin))
                     .Done());
    using S = ZValueInt_Set;
    out.PushBack(TLogicClass<S>(s_SetName)
                     .Property<&S::m_aValueEntities>("m_aValueEntities", 1)
                     .Property<&S::m_rValueEntity>("m_rValueEntity", 1)
                     .Pin("SetValue", MakePinHandler(&S::OnSetValuePin))
                     .Done());
    using E = ZValueInt_EntityProperty;
    out.PushBack(TLogicClass<E>(s_PropertyName)
                     .Implements<IValueIntGet>()
                     .Implements<IValueIntSet>()
                     .Property<&E::m_rEntity>("m_rEntity", 1)
                     .Property<&E::m_sPropertyName>("m_sPropertyName", 1)
                     .Done());
}
