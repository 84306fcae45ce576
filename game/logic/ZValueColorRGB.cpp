#include "game/logic/ZValueColorRGB.h"

#include "game/logic/LogicClassBuilder.h"
#include "game/logic/ZValueEntityManager.h"
#include "runtime/core/statictables/StaticColors.h"

// ---- ZValueColorRGB -------------------------------------------------------------------------------

ZValueColorRGB::~ZValueColorRGB() {
    if (ZValueEntityManager* manager = ZValueEntityManager::GetInstance()) {
        manager->EraseChanged(ZValueEntityManager::FAMILY_COLOR, GetEntityRefDirect());
    }
}

void ZValueColorRGB::SetValue(const SColorRGB& value, bool signal) {
    m_Value = value;
    if (signal) Publish();
}

void ZValueColorRGB::Publish() {
    const TEntityRef<IValueColorRGBGet> self = MakeEntityRef<IValueColorRGBGet>(GetEntityRef(), this);
    m_ValueChanged.Invoke(&self);
    if (ZValueEntityManager* manager = ZValueEntityManager::GetInstance()) {
        manager->InsertChanged(ZValueEntityManager::FAMILY_COLOR, GetEntityRef());
    }
}

// ---- ZValueColorRGB_Changed -----------------------------------------------------------------------

void ZValueColorRGB_Changed::Activate(uint32_t priority) {
    ZEntityImpl::Activate(priority);
    RegisterLogicOneShot(*this, FrameUpdateDelegate(this, &ZValueColorRGB_Changed::OnStartWatching), eUpdateMode_Always);
}

void ZValueColorRGB_Changed::OnStartWatching(const SGameUpdateEvent&) {
    m_bStarted = true;
    Resubscribe();
}

void ZValueColorRGB_Changed::SendColor(const SColorRGB* color) {
    if (MaySignalValueOutputs(*this, m_bSignalsInEditMode)) SignalValuePin(*this, logic_pins::kOnValue, color);
}

void ZValueColorRGB_Changed::Resubscribe() {
    m_Subscription.Unsubscribe();
    if (!m_bStarted || !m_rValueEntity) return;
    m_Subscription.Subscribe(m_rValueEntity, ValueColorRGBChangedEvent::Delegate(this, &ZValueColorRGB_Changed::OnSourceChanged));
    SendColor(&m_rValueEntity->GetValue());
}

void ZValueColorRGB_Changed::OnValueEntityChanged(const TEntityRef<IValueColorRGBGet>&) { Resubscribe(); }

void ZValueColorRGB_Changed::OnSourceChanged(const TEntityRef<IValueColorRGBGet>* sender) {
    if (sender != nullptr && *sender) SendColor(&(*sender)->GetValue());
}

// ---- poll, set ------------------------------------------------------------------------------------

void ZValueColorRGB_Poll::OnPollPin() {
    if (m_rValueEntity) SignalValuePin(*this, logic_pins::kPollValue, &m_rValueEntity->GetValue());
}

void ZValueColorRGB_Set::OnSetValuePin(const SColorRGB& value) {
    const SColorRGB copy = value; // a target may change the sender's colour
    for (const TEntityRef<IValueColorRGBSet>& target : m_aValueEntities) {
        if (target) target->SetValue(copy, true);
    }
}

// ---- ZValueColorRGB_Selector ----------------------------------------------------------------------

void ZValueColorRGB_Selector::Init() {
    ZEntityImpl::Init();
    if (m_rSelectedIndex) Reattach();
}

const SColorRGB& ZValueColorRGB_Selector::GetValue() {
    if (!m_rSelectedIndex || m_aValues.IsEmpty()) return g_DefaultColorWhite;
    const int32_t last = int32_t(m_aValues.Size()) - 1;
    int32_t i = m_rSelectedIndex->GetValue();
    i = i < 0 ? 0 : (i > last ? last : i);
    return m_aValues[uint32_t(i)];
}

void ZValueColorRGB_Selector::Reattach() {
    m_Subscription.Subscribe(m_rSelectedIndex, ValueIntChangedEvent::Delegate(this, &ZValueColorRGB_Selector::OnIndexChanged));
    OnIndexChanged(nullptr, 0);
}

void ZValueColorRGB_Selector::OnSelectedIndexChanged(const TEntityRef<IValueIntGet>&) { Reattach(); }

void ZValueColorRGB_Selector::OnIndexChanged(const TEntityRef<IValueIntGet>*, uint32_t) {
    const TEntityRef<IValueColorRGBGet> self = MakeEntityRef<IValueColorRGBGet>(GetEntityRef(), this);
    m_ValueChanged.Invoke(&self);
}

// ---- ZValueColorRGB_EntityProperty ----------------------------------------------------------------

bool ZValueColorRGB_EntityProperty::PropertyExists() {
    if (m_nPropertyID == 0xFFFFFFFFu) m_nPropertyID = PinIdOf(m_sPropertyName);
    return m_nPropertyID != 0xFFFFFFFFu && HasEntityProperty(m_rEntity, m_nPropertyID);
}

const SColorRGB& ZValueColorRGB_EntityProperty::GetValue() {
    if (PropertyExists()) ReadEntityProperty(m_rEntity, m_nPropertyID, m_Cached);
    return m_Cached;
}

void ZValueColorRGB_EntityProperty::SetValue(const SColorRGB& value, bool signal) {
    const SColorRGB copy = value;
    if (signal) {
        const TEntityRef<IValueColorRGBGet> self = MakeEntityRef<IValueColorRGBGet>(GetEntityRef(), this);
        m_ValueChanged.Invoke(&self);
    }
    if (PropertyExists()) {
        const ZVariantRef argument(copy);
        m_rEntity.SetProperty(m_nPropertyID, &argument, true);
    }
}

// ---- descriptions ---------------------------------------------------------------------------------

namespace {

constinit STypeNameBuffer s_ColorName("ZValueColorRGB");
constinit STypeNameBuffer s_ChangedName("ZValueColorRGB_Changed");
constinit STypeNameBuffer s_PollName("ZValueColorRGB_Poll");
constinit STypeNameBuffer s_SetName("ZValueColorRGB_Set");
constinit STypeNameBuffer s_SelectorName("ZValueColorRGB_Selector");
constinit STypeNameBuffer s_PropertyName("ZValueColorRGB_EntityProperty");

} // namespace

void DescribeColorValueTypes(TArray<ZTypeInfo*>& out) {
    using C = ZValueColorRGB;
    out.PushBack(TLogicClass<C>(s_ColorName)
                     .Implements<IValueColorRGBGet>()
                     .Implements<IValueColorRGBSet>()
                     .Property<&C::m_Value, &C::Publish>("m_Value", 1)
                     .Done());
    using W = ZValueColorRGB_Changed;
    out.PushBack(TLogicClass<W>(s_ChangedName)
                     .PropertyWithOld<&W::m_rValueEntity, &W::OnValueEntityChanged>("m_rValueEntity", 1)
                     .Property<&W::m_bSignalsInEditMode>("m_bSignalsInEditMode", 1)
                     .Done());
    using P = ZValueColorRGB_Poll;
    out.PushBack(TLogicClass<P>(s_PollName)
                     .Property<&P::m_rValueEntity>("m_rValueEntity", 0)
                     .Pin("Poll", MakePinHandler(&P::OnPollPin))
                     .Done());
    using S = ZValueColorRGB_Set;
    out.PushBack(TLogicClass<S>(s_SetName)
                     .Property<&S::m_aValueEntities>("m_aValueEntities", 1)
                     .Pin("SetValue", MakePinHandler(&S::OnSetValuePin))
                     .Done());
    using L = ZValueColorRGB_Selector;
    out.PushBack(TLogicClass<L>(s_SelectorName)
                     .Implements<IValueColorRGBGet>()
                     .PropertyWithOld<&L::m_rSelectedIndex, &L::OnSelectedIndexChanged>("m_rSelectedIndex", 1)
                     .Property<&L::m_aValues>("m_aValues", 2)
                     .Done());
    using E = ZValueColorRGB_EntityProperty;
    out.PushBack(TLogicClass<E>(s_PropertyName)
                     .Implements<IValueColorRGBSet>()
                     .Implements<IValueColorRGBGet>()
                     .Property<&E::m_rEntity>("m_rEntity", 2)
                     .Property<&E::m_sPropertyName>("m_sPropertyName", 2)
                     .Done());
}
