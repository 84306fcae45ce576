#include "game/logic/ZValueFloat.h"

#include "game/logic/LogicClassBuilder.h"
#include "game/logic/ZValueEntityManager.h"
#include "runtime/testlogic/ZValueFloatManager.h"

void NotifyFloatChanged(ZEntityImpl& entity, IValueFloat* value) {
    if (ZValueFloatManager* manager = ZValueFloatManager::GetInstance()) {
        manager->NotifyValueChanged(MakeEntityRef(entity.GetEntityRef(), value));
    }
}

namespace {

// A float value that goes takes its listeners' registrations with it.
void DropFloatListeners(const ZEntityRef& value) {
    if (ZValueFloatManager* manager = ZValueFloatManager::GetInstance()) manager->RemoveValue(value);
}

} // namespace

// ---- the holders ----------------------------------------------------------------------------------

template <typename Self, bool kOutputs>
TValueFloatHolder<Self, kOutputs>::~TValueFloatHolder() {
    if (ZValueEntityManager* manager = ZValueEntityManager::GetInstance()) {
        manager->EraseChanged(ZValueEntityManager::FAMILY_FLOAT, GetEntityRefDirect());
    }
    DropFloatListeners(GetEntityRefDirect());
}

template <typename Self, bool kOutputs>
void TValueFloatHolder<Self, kOutputs>::SetValue(float value, bool signal) {
    if (!FloatsDiffer(value, m_fValue) && !m_bSetValueAlwaysTriggerChangedEvent) return;
    m_fValue = value;
    if (signal) Publish();
}

template <typename Self, bool kOutputs>
void TValueFloatHolder<Self, kOutputs>::Publish() {
    if constexpr (kOutputs) {
        if (MaySignalValueOutputs(*this, m_bSignalsInEditMode)) {
            const float copy = m_fValue;
            SignalValuePin(*this, logic_pins::kOnValue, &copy);
        }
    }
    NotifyFloatChanged(*this, this);
    if (ZValueEntityManager* manager = ZValueEntityManager::GetInstance()) {
        manager->InsertChanged(ZValueEntityManager::FAMILY_FLOAT, GetEntityRef());
    }
}

template class TValueFloatHolder<ZValueFloat, false>;
template class TValueFloatHolder<ZValueFloat_Basic, true>;

// ---- ZValueFloat_Get ------------------------------------------------------------------------------

void ZValueFloat_Get::PostInit() {
    ZEntityImpl::PostInit();
    StartStep();
}

void ZValueFloat_Get::Deinit() {
    ZEntityImpl::Deinit();
    Unregister(m_rValueEntity.GetEntityRef());
}

void ZValueFloat_Get::Unregister(const ZEntityRef& source) {
    if (!m_bRegistered) return;
    if (ZValueFloatManager* manager = ZValueFloatManager::GetInstance()) {
        manager->RemoveListener(source, GetEntityRefDirect());
    }
    m_bRegistered = false;
}

void ZValueFloat_Get::Send(float value) {
    if (MaySignalValueOutputs(*this, m_bSignalsInEditMode)) SignalValuePin(*this, logic_pins::kOnValue, &value);
}

void ZValueFloat_Get::StartStep() {
    if (m_bRegistered) return;
    float value = 0.0f;
    if (m_rValueEntity) {
        if (ZValueFloatManager* manager = ZValueFloatManager::GetInstance()) {
            manager->AddListener(m_rValueEntity.GetEntityRef(), MakeEntityRef<IValueFloatListener>(GetEntityRef(), this));
            m_bRegistered = true;
        }
        value = m_rValueEntity->GetValue();
    }
    Send(value);
}

void ZValueFloat_Get::OnValueEntityChanged(const TEntityRef<IValueFloat>& old) {
    if (old) Unregister(old.GetEntityRef());
    m_bRegistered = false;
    StartStep();
}

void ZValueFloat_Get::OnValueChanged(const TEntityRef<IValueFloat>& value) {
    // Only when something listens to the output.
    if (!HasOutputPinConnections(logic_pins::kOnValue) || !value) return;
    Send(value->GetValue());
}

// ---- poll, set ------------------------------------------------------------------------------------

void ZValueFloat_Poll::OnPollPin() {
    if (!m_rValueEntity) return;
    const float value = m_rValueEntity->GetValue();
    SignalValuePin(*this, logic_pins::kPollValue, &value);
}

void ZValueFloat_Set::OnSetValuePin(float value) {
    for (const TEntityRef<IValueFloat>& target : m_aValueEntities) {
        if (target) target->SetValue(value, true);
    }
    if (m_rValueEntity) m_rValueEntity->SetValue(value, true);
}

// ---- ZValueFloat_Selector -------------------------------------------------------------------------

ZValueFloat_Selector::~ZValueFloat_Selector() { DropFloatListeners(GetEntityRefDirect()); }

void ZValueFloat_Selector::Init() {
    ZEntityImpl::Init();
    if (m_rSelectedIndex) Reattach();
}

float ZValueFloat_Selector::GetValue() {
    ZReentryGuard guard(m_bReading);
    if (!guard.Entered() || !m_rSelectedIndex || m_aValues.IsEmpty()) return 0.0f;
    const int32_t last = int32_t(m_aValues.Size()) - 1;
    int32_t i = m_rSelectedIndex->GetValue();
    i = i < 0 ? 0 : (i > last ? last : i);
    const TEntityRef<IValueFloat>& entry = m_aValues[uint32_t(i)];
    return entry ? entry->GetValue() : 0.0f;
}

void ZValueFloat_Selector::Reattach() {
    m_Subscription.Subscribe(m_rSelectedIndex, ValueIntChangedEvent::Delegate(this, &ZValueFloat_Selector::OnIndexChanged));
    NotifyFloatChanged(*this, this);
}

void ZValueFloat_Selector::OnSelectedIndexChanged(const TEntityRef<IValueIntGet>&) { Reattach(); }

void ZValueFloat_Selector::OnIndexChanged(const TEntityRef<IValueIntGet>*, uint32_t) { NotifyFloatChanged(*this, this); }

// ---- ZValueFloat_EntityProperty -------------------------------------------------------------------

ZValueFloat_EntityProperty::~ZValueFloat_EntityProperty() { DropFloatListeners(GetEntityRefDirect()); }

void ZValueFloat_EntityProperty::Init() {
    ZEntityImpl::Init();
    m_fCached = kNoValue;
}

bool ZValueFloat_EntityProperty::PropertyExists() {
    if (m_nPropertyID == 0xFFFFFFFFu) m_nPropertyID = PinIdOf(m_sPropertyName);
    return m_nPropertyID != 0xFFFFFFFFu && HasEntityProperty(m_rEntity, m_nPropertyID);
}

float ZValueFloat_EntityProperty::GetValue() {
    float value = 0.0f;
    if (PropertyExists() && ReadEntityProperty(m_rEntity, m_nPropertyID, value) && FloatsDiffer(value, m_fCached)) {
        m_fCached = value;
        NotifyFloatChanged(*this, this);
    }
    return m_fCached;
}

void ZValueFloat_EntityProperty::SetValue(float value, bool signal) {
    if (!FloatsDiffer(value, m_fCached)) return;
    m_fCached = value;
    if (signal) NotifyFloatChanged(*this, this);
    if (PropertyExists()) {
        const ZVariantRef argument(value);
        m_rEntity.SetProperty(m_nPropertyID, &argument, true);
    }
}

// ---- descriptions ---------------------------------------------------------------------------------

namespace {

constinit STypeNameBuffer s_FloatName("ZValueFloat");
constinit STypeNameBuffer s_BasicName("ZValueFloat_Basic");
constinit STypeNameBuffer s_GetName("ZValueFloat_Get");
constinit STypeNameBuffer s_PollName("ZValueFloat_Poll");
constinit STypeNameBuffer s_SetName("ZValueFloat_Set");
constinit STypeNameBuffer s_SelectorName("ZValueFloat_Selector");
constinit STypeNameBuffer s_PropertyName("ZValueFloat_EntityProperty");

} // namespace

void DescribeFloatValueTypes(TArray<ZTypeInfo*>& out) {
    using F = ZValueFloat;
    out.PushBack(TLogicClass<F>(s_FloatName)
                     .Implements<IValueFloat>()
                     .Property<&F::m_fValue, &F::Publish>("m_fValue", 1)
                     .Property<&F::m_bSetValueAlwaysTriggerChangedEvent>("m_bSetValueAlwaysTriggerChangedEvent", 1)
                     .Done());
    using B = ZValueFloat_Basic;
    out.PushBack(TLogicClass<B>(s_BasicName)
                     .Implements<IValueFloat>()
                     .Property<&B::m_fValue, &B::Publish>("m_fValue", 1)
                     .Property<&B::m_bSetValueAlwaysTriggerChangedEvent>("m_bSetValueAlwaysTriggerChangedEvent", 1)
                     .Property<&B::m_bSignalsInEditMode>("m_bSignalsInEditMode", 1)
                     .Pin("SetValue", MakePinHandler(&B::OnSetValuePin))
                     .Done());
    using G = ZValueFloat_Get;
    out.PushBack(TLogicClass<G>(s_GetName)
                     .Implements<IValueFloatListener>()
                     .PropertyWithOld<&G::m_rValueEntity, &G::OnValueEntityChanged>("m_rValueEntity", 1)
                     .Property<&G::m_bSignalsInEditMode>("m_bSignalsInEditMode", 1)
                     .Done());
    using P = ZValueFloat_Poll;
    out.PushBack(TLogicClass<P>(s_PollName)
                     .Property<&P::m_rValueEntity>("m_rValueEntity", 0)
                     .Pin("Poll", MakePinHandler(&P::OnPollPin))
                     .Done());
    using S = ZValueFloat_Set;
    out.PushBack(TLogicClass<S>(s_SetName)
                     .Property<&S::m_aValueEntities>("m_aValueEntities", 1)
                     .Property<&S::m_rValueEntity>("m_rValueEntity", 1)
                     .Pin("SetValue", MakePinHandler(&S::OnSetValuePin))
                     .Done());
    using L = ZValueFloat_Selector;
    out.PushBack(TLogicClass<L>(s_SelectorName)
                     .Implements<IValueFloat>()
                     .PropertyWithOld<&L::m_rSelectedIndex, &L::OnSelectedIndexChanged>("m_rSelectedIndex", 1)
                     .Property<&L::m_aValues>("m_aValues", 2)
                     .Done());
    using E = ZValueFloat_EntityProperty;
    out.PushBack(TLogicClass<E>(s_PropertyName)
                     .Implements<IValueFloat>()
                     .Property<&E::m_rEntity>("m_rEntity", 1)
                     .Property<&E::m_sPropertyName>("m_sPropertyName", 1)
                     .Done());
}
