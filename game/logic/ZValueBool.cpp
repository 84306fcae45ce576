#include "game/logic/ZValueBool.h"

#include "game/logic/LogicClassBuilder.h"
#include "runtime/entity/EntityRefTypes.h"
#include "runtime/entity/ZBoolConditionManager.h"

namespace {

ZValueEntityManager* Manager() { return ZValueEntityManager::GetInstance(); }

void LeaveChangedBools(const ZEntityRef& entity) {
    if (ZValueEntityManager* manager = Manager()) manager->EraseChanged(ZValueEntityManager::FAMILY_BOOL, entity);
}

} // namespace

// ---- ZValueBool ---------------------------------------------------------------------------------

ZValueBool::~ZValueBool() { LeaveChangedBools(GetEntityRefDirect()); }

void ZValueBool::SetValue(bool value, bool notify) {
    if (value == m_bValue) return;
    m_bValue = value;
    if (notify) PublishBool(*this, this, &m_bValue, false, false);
}

void ZValueBool::Toggle() {
    m_bValue = !m_bValue;
    PublishBool(*this, this, &m_bValue, false, false);
}

void ZValueBool::OnValuePropertySet() { PublishBool(*this, this, &m_bValue, false, false); }

// ---- ZValueBoolBasic ----------------------------------------------------------------------------

ZValueBoolBasic::~ZValueBoolBasic() {
    LeaveChangedBools(GetEntityRefDirect());
    m_LevelStart.Update(*this, false);
}

void ZValueBoolBasic::PostInit() {
    ZEntityImpl::PostInit();
    // The first signal goes out whatever the level state: only the global switch applies.
    if (m_bFireOnInit) SignalBoolOutputs(*this, &m_bValue);
    if (m_bFireOnLevelStart) m_LevelStart.Update(*this, true);
}

void ZValueBoolBasic::Deinit() {
    ZEntityImpl::Deinit();
    m_LevelStart.Update(*this, false);
}

void ZValueBoolBasic::OnNamedGameEvent(uint32_t) { PublishWithOutputs(); }

void ZValueBoolBasic::PublishWithOutputs() { PublishBool(*this, this, &m_bValue, true, m_bSignalsInEditMode); }

void ZValueBoolBasic::SetValue(bool value, bool notify) {
    if (value != m_bValue) {
        m_bValue = value;
        if (notify) PublishWithOutputs();
    } else if (notify && m_bAlwaysSignalOnSet && MaySignalValueOutputs(*this, m_bSignalsInEditMode)) {
        SignalBoolOutputs(*this, &m_bValue);
    }
}

void ZValueBoolBasic::SetFromPin(bool value) { SetValue(value, true); }

void ZValueBoolBasic::Toggle() {
    m_bValue = !m_bValue;
    PublishWithOutputs();
}

void ZValueBoolBasic::OnValuePropertySet() { PublishWithOutputs(); }

// ---- ZValueBool_Set -----------------------------------------------------------------------------

void ZValueBool_Set::SetAll(bool value) {
    for (const TEntityRef<IBoolCondition>& target : m_aValueEntities) {
        if (target) target->SetValue(value, true);
    }
    if (m_rValueEntity) m_rValueEntity->SetValue(value, true);
}

void ZValueBool_Set::OnTogglePin() {
    for (const TEntityRef<IBoolCondition>& target : m_aValueEntities) {
        if (target) target->Toggle();
    }
    if (m_rValueEntity) m_rValueEntity->Toggle();
}

// ---- ZValueBool_Poll ----------------------------------------------------------------------------

void ZValueBool_Poll::OnGetPin() {
    if (!m_rValueEntity) return;
    const bool value = m_rValueEntity->GetValue();
    SignalOutputPin(value ? logic_pins::kGetTrue : logic_pins::kGetFalse);
    SignalValuePin(*this, logic_pins::kGetValue, &value);
}

// ---- ZValueBool_Get -----------------------------------------------------------------------------

ZValueBool_Get::~ZValueBool_Get() {
    m_LevelStart.Update(*this, false);
    m_Source.Unsubscribe(*this, this);
}

void ZValueBool_Get::Subscribe() {
    m_Source.Subscribe(m_rValueEntity, *this, this);
    Handle(m_rValueEntity ? m_rValueEntity->GetValue() : false);
}

void ZValueBool_Get::PostInit() {
    ZEntityImpl::PostInit();
    if (m_bFireOnLevelStart) m_LevelStart.Update(*this, true);
    Subscribe();
}

void ZValueBool_Get::Deinit() {
    ZEntityImpl::Deinit();
    m_LevelStart.Update(*this, false);
    m_Source.Unsubscribe(*this, this);
}

void ZValueBool_Get::OnNamedGameEvent(uint32_t) { Handle(GetValue()); }

bool ZValueBool_Get::GetValue() {
    // Followers that follow each other in a cycle read as false once the read comes round.
    ZReentryGuard guard(m_bReading);
    if (!guard.Entered() || !m_rValueEntity) return false;
    return m_rValueEntity->GetValue();
}

bool ZValueBool_Get::GetDependencies(TArray<TEntityRef<IBoolCondition>>& dependencies) {
    return AppendDependency(m_rValueEntity, dependencies);
}

void ZValueBool_Get::OnConditionChanged(const TEntityRef<IBoolCondition>&, bool value) { Handle(value); }

void ZValueBool_Get::Handle(bool value) {
    // A cycle of followers that reaches this one again ends here.
    ZReentryGuard guard(m_bHandling);
    if (!guard.Entered()) return;
    if (m_rValueEntity) value = GetValue();
    if (MaySignalValueOutputs(*this, m_bSignalsInEditMode)) SignalBoolOutputs(*this, &value);
    if (m_rValueEntity) value = GetValue();
    NotifyBoolListeners(*this, this, value);
}

void ZValueBool_Get::OnValueEntityChanged(const TEntityRef<IBoolCondition>&) {
    m_Source.Unsubscribe(*this, this);
    Subscribe();
}

void ZValueBool_Get::OnFireOnLevelStartChanged() { m_LevelStart.Update(*this, m_bFireOnLevelStart); }

// ---- ZValueBool_Proxy ---------------------------------------------------------------------------

ZValueBool_Proxy::~ZValueBool_Proxy() {
    m_Source.Unsubscribe(*this, this);
    LeaveChangedBools(GetEntityRefDirect());
}

void ZValueBool_Proxy::PostInit() {
    ZEntityImpl::PostInit();
    Rebind();
    // Always saved, whether or not it changes.
    if (ZValueEntityManager* manager = Manager()) manager->InsertChanged(ZValueEntityManager::FAMILY_BOOL, GetEntityRef());
}

void ZValueBool_Proxy::Deinit() {
    ZEntityImpl::Deinit();
    m_Source.Unsubscribe(*this, this);
}

bool ZValueBool_Proxy::GetDependencies(TArray<TEntityRef<IBoolCondition>>& dependencies) {
    return AppendDependency(m_rValueEntity, dependencies);
}

void ZValueBool_Proxy::OnConditionChanged(const TEntityRef<IBoolCondition>&, bool value) { Handle(value); }

void ZValueBool_Proxy::Handle(bool value) {
    ZReentryGuard guard(m_bHandling);
    if (!guard.Entered()) return;
    if (m_rValueEntity) value = m_rValueEntity->GetValue();
    if (MaySignalValueOutputs(*this, m_bSignalsInEditMode)) SignalBoolOutputs(*this, &value);
    if (m_rValueEntity) value = m_rValueEntity->GetValue();
    m_bValue = value;
    NotifyBoolListeners(*this, this, m_bValue);
}

void ZValueBool_Proxy::Rebind() {
    m_Source.Unsubscribe(*this, this);
    m_Source.Subscribe(m_rValueEntity, *this, this);
    Handle(m_rValueEntity ? m_rValueEntity->GetValue() : false);
}

void ZValueBool_Proxy::OnValueEntityChanged(const TEntityRef<IBoolCondition>&) { Rebind(); }

void ZValueBool_Proxy::OnGetConditionPin() {
    const ZVariantRef argument(TypeOf<TEntityRef<IBoolCondition>>(), &m_rValueEntity);
    SignalOutputPin(Crc32Of("OnGetCondition"), &argument);
}

void ZValueBool_Proxy::OnSetConditionPin(const ZVariantRef* argument, uint32_t) {
    ZEntityRef entity;
    if (!EntityRefFromArgument(argument, entity)) return;
    m_rValueEntity = entity;
    Rebind();
}

void ZValueBool_Proxy::OnSetValuePin(bool value) {
    if (m_rValueEntity) m_rValueEntity->SetValue(value, true);
}

void ZValueBool_Proxy::OnTogglePin() {
    if (m_rValueEntity) m_rValueEntity->Toggle();
}

// ---- ZValueBool_EntityProperty --------------------------------------------------------------------

void ZValueBool_EntityProperty::PostInit() {
    ZEntityImpl::PostInit();
    m_nPropertyID = PinIdOf(m_sPropertyName);
}

bool ZValueBool_EntityProperty::GetValue() {
    bool value = false;
    ReadEntityProperty(m_rEntity, m_nPropertyID, value);
    return value;
}

void ZValueBool_EntityProperty::SetValue(bool value, bool) {
    if (!HasEntityProperty(m_rEntity, m_nPropertyID)) return;
    const ZVariantRef argument(value);
    m_rEntity.SetProperty(m_nPropertyID, &argument, true);
}

void ZValueBool_EntityProperty::Toggle() {
    bool value = false;
    if (!ReadEntityProperty(m_rEntity, m_nPropertyID, value)) return;
    SetValue(!value, true);
}

// ---- ZValueBool_Frame -----------------------------------------------------------------------------

ZValueBool_Frame::~ZValueBool_Frame() {
    m_Source.Unsubscribe(*this, this);
    if (ZValueEntityManager* manager = Manager()) {
        if (m_bQueued) manager->RemoveDeferred(GetEntityRefDirect());
        manager->EraseChanged(ZValueEntityManager::FAMILY_BOOL, GetEntityRefDirect());
    }
}

void ZValueBool_Frame::PostInit() {
    ZEntityImpl::PostInit();
    m_Source.Subscribe(m_rValueEntity, *this, this);
    Queue();
}

void ZValueBool_Frame::Deinit() {
    ZEntityImpl::Deinit();
    m_Source.Unsubscribe(*this, this);
    if (m_bQueued) {
        if (ZValueEntityManager* manager = Manager()) manager->RemoveDeferred(GetEntityRef());
        m_bQueued = false;
    }
}

bool ZValueBool_Frame::GetDependencies(TArray<TEntityRef<IBoolCondition>>& dependencies) {
    return AppendDependency(m_rValueEntity, dependencies);
}

void ZValueBool_Frame::Queue() {
    if (m_bQueued) return;
    ZValueEntityManager* manager = Manager();
    if (manager == nullptr) return;
    manager->QueueDeferred(GetEntityRef(), this);
    m_bQueued = true;
}

void ZValueBool_Frame::EvaluateAtFrameEnd() {
    if (m_rValueEntity) {
        const bool value = m_rValueEntity->GetValue();
        if (value != m_bSampled) {
            m_bSampled = value;
            NotifyBoolListeners(*this, this, m_bSampled);
            if (ZValueEntityManager* manager = Manager()) {
                manager->InsertChanged(ZValueEntityManager::FAMILY_BOOL, GetEntityRef());
            }
        }
    }
    m_bQueued = false;
}

// ---- descriptions ---------------------------------------------------------------------------------

namespace {

constinit STypeNameBuffer s_BoolName("ZValueBool");
constinit STypeNameBuffer s_BasicName("ZValueBoolBasic");
constinit STypeNameBuffer s_SetName("ZValueBool_Set");
constinit STypeNameBuffer s_PollName("ZValueBool_Poll");
constinit STypeNameBuffer s_GetName("ZValueBool_Get");
constinit STypeNameBuffer s_ProxyName("ZValueBool_Proxy");
constinit STypeNameBuffer s_PropertyName("ZValueBool_EntityProperty");
constinit STypeNameBuffer s_FrameName("ZValueBool_Frame");
constinit STypeNameBuffer s_DebugName("ZValueBool_DebugEntity");

constexpr SEnumEntry kPrintDestinations[] = {{"ePrintDestination_Log", 0}, {"ePrintDestination_Screen", 1}};
constinit STypeNameBuffer s_PrintDestinationName("ETargetPrintDestination");
constinit ZEnumTypeInfo s_PrintDestinationType =
    MakeEnumTypeInfo<ZValueBool_DebugEntity::ETargetPrintDestination>(s_PrintDestinationName, kPrintDestinations);

} // namespace

void DescribeBoolValueTypes(TArray<ZTypeInfo*>& out) {
    using B = ZValueBool;
    out.PushBack(TLogicClass<B>(s_BoolName)
                     .Implements<IBoolCondition>()
                     .Property<&B::m_bValue, &B::OnValuePropertySet>("m_bValue", 0x81)
                     .Done());

    using Basic = ZValueBoolBasic;
    out.PushBack(TLogicClass<Basic>(s_BasicName)
                     .Implements<IBoolCondition>()
                     .Property<&Basic::m_bAlwaysSignalOnSet>("m_bAlwaysSignalOnSet", 1)
                     .Property<&Basic::m_bSignalsInEditMode>("m_bSignalsInEditMode", 1)
                     .Property<&Basic::m_bFireOnInit>("m_bFireOnInit", 1)
                     .Property<&Basic::m_bFireOnLevelStart>("m_bFireOnLevelStart", 1)
                     .Property<&Basic::m_bValue, &Basic::OnValuePropertySet>("m_bValue", 0x81)
                     .Pin("SetValue", MakePinHandler(&Basic::OnSetValuePin))
                     .Pin("SetTrue", MakePinHandler(&Basic::OnSetTruePin))
                     .Pin("SetFalse", MakePinHandler(&Basic::OnSetFalsePin))
                     .Pin("Toggle", MakePinHandler(&Basic::OnTogglePin))
                     .Done());

    using S = ZValueBool_Set;
    out.PushBack(TLogicClass<S>(s_SetName)
                     .Property<&S::m_rValueEntity>("m_rValueEntity", 1)
                     .Property<&S::m_aValueEntities>("m_aValueEntities", 2)
                     .Pin("SetValue", MakePinHandler(&S::OnSetValuePin))
                     .Pin("SetTrue", MakePinHandler(&S::OnSetTruePin))
                     .Pin("SetFalse", MakePinHandler(&S::OnSetFalsePin))
                     .Pin("Toggle", MakePinHandler(&S::OnTogglePin))
                     .Done());

    using P = ZValueBool_Poll;
    out.PushBack(TLogicClass<P>(s_PollName)
                     .Property<&P::m_rValueEntity>("m_rValueEntity", 0)
                     .Pin("Get", MakePinHandler(&P::OnGetPin))
                     .Done());

    using G = ZValueBool_Get;
    out.PushBack(TLogicClass<G>(s_GetName)
                     .Implements<IBoolCondition>()
                     .Implements<IBoolConditionListener>()
                     .PropertyWithOld<&G::m_rValueEntity, &G::OnValueEntityChanged>("m_rValueEntity", 1)
                     .Property<&G::m_bSignalsInEditMode>("m_bSignalsInEditMode", 1)
                     .Property<&G::m_bFireOnLevelStart, &G::OnFireOnLevelStartChanged>("m_bFireOnLevelStart", 1)
                     .Done());

    using X = ZValueBool_Proxy;
    out.PushBack(TLogicClass<X>(s_ProxyName)
                     .Implements<IBoolCondition>()
                     .Implements<IBoolConditionListener>()
                     .PropertyWithOld<&X::m_rValueEntity, &X::OnValueEntityChanged>("m_rValueEntity", 1)
                     .Property<&X::m_bSignalsInEditMode>("m_bSignalsInEditMode", 1)
                     .Property<&X::m_bFireOnLevelStart>("m_bFireOnLevelStart", 1)
                     .Property<&X::m_bValue>("m_bValue", 1)
                     .Pin("GetCondition", MakePinHandler(&X::OnGetConditionPin))
                     .Pin("SetCondition", MakeStandardPinHandler(&X::OnSetConditionPin, 0))
                     .Pin("SetValue", MakePinHandler(&X::OnSetValuePin))
                     .Pin("SetTrue", MakePinHandler(&X::OnSetTruePin))
                     .Pin("SetFalse", MakePinHandler(&X::OnSetFalsePin))
                     .Pin("Toggle", MakePinHandler(&X::OnTogglePin))
                     .Done());

    using E = ZValueBool_EntityProperty;
    out.PushBack(TLogicClass<E>(s_PropertyName)
                     .Implements<IBoolCondition>()
                     .Property<&E::m_rEntity>("m_rEntity", 1)
                     .Property<&E::m_sPropertyName, &E::OnPropertyNameChanged>("m_sPropertyName", 1)
                     .Done());

    using F = ZValueBool_Frame;
    out.PushBack(TLogicClass<F>(s_FrameName)
                     .Implements<IBoolCondition>()
                     .Implements<IBoolConditionListener>()
                     .Property<&F::m_rValueEntity>("m_rValueEntity", 0)
                     .Done());

    using D = ZValueBool_DebugEntity;
    out.PushBack(TLogicClass<D>(s_DebugName)
                     .Property<&D::m_pDebugTarget>("m_pDebugTarget", 1)
                     .Property<&D::m_ePrintDestination>("m_ePrintDestination", 1)
                     .Property<&D::m_bPrintRecursively>("m_bPrintRecursively", 1)
                     .Property<&D::m_sDebugChannel>("m_sDebugChannel", 1)
                     .Property<&D::m_fScreenDrawDuration>("m_fScreenDrawDuration", 1)
                     .Pin("Print", MakePinHandler(&D::OnPrintPin))
                     .Done());
    out.PushBack(&s_PrintDestinationType);
}
