#include "game/logic/ZStateControllerEntity.h"

#include "game/logic/LogicClassBuilder.h"

namespace logic_pins {
inline constexpr uint32_t kOnCurrent = Crc32Of("OnCurrent");
inline constexpr uint32_t kOnNotCurrent = Crc32Of("OnNotCurrent");
inline constexpr uint32_t kOnNext = Crc32Of("OnNext");
static_assert(kOnCurrent == 0xAC61B818u && kOnNotCurrent == 0x9E116735u && kOnNext == 0xEC97B028u);
static_assert(Crc32Of("OnWrap") == 0x448270C9u && Crc32Of("NextState") == 0x8316B99Du &&
              Crc32Of("PreviousState") == 0x7AC6AED4u && Crc32Of("InitialState") == 0x6D237251u &&
              Crc32Of("SetCurrent") == 0x0165DC55u && Crc32Of("SetNext") == 0x5E6394ACu);
} // namespace logic_pins

// ---- ZStateControllerEntity -----------------------------------------------------------------------

ZStateControllerEntity::~ZStateControllerEntity() {
    if ((m_nFlags & kSubscribed) != 0) RemoveBoolListener(m_rEnableCondition, *this, this);
    if (ZValueEntityManager* manager = ZValueEntityManager::GetInstance()) {
        manager->EraseChanged(ZValueEntityManager::FAMILY_STATE_CONTROLLER, GetEntityRefDirect());
    }
}

void ZStateControllerEntity::PostInit() {
    ZEntityImpl::PostInit();
    // Always saved, whether or not it changes.
    if (ZValueEntityManager* manager = ZValueEntityManager::GetInstance()) {
        manager->InsertChanged(ZValueEntityManager::FAMILY_STATE_CONTROLLER, GetEntityRef());
    }
    BindEnableCondition(m_rEnableCondition);
    InitialiseStates();
}

void ZStateControllerEntity::Deinit() {
    ZEntityImpl::Deinit();
    if ((m_nFlags & kSubscribed) != 0) {
        RemoveBoolListener(m_rEnableCondition, *this, this);
        m_nFlags &= ~kSubscribed;
    }
    // The states stay, but no longer reach this controller.
    for (const TEntityRef<ZStateEntity>& state : m_States) {
        if (state && state->GetController() == this) state->SetController(nullptr);
    }
}

int32_t ZStateControllerEntity::GetCurrentIndex() const {
    if (m_pCurrent == nullptr) return -1;
    for (uint32_t i = 0; i < m_States.Size(); ++i) {
        if (m_States[i].GetRawPointer() == m_pCurrent) return int32_t(i);
    }
    return -1;
}

int32_t ZStateControllerEntity::GetInitialIndex() const {
    const int32_t n = int32_t(m_States.Size());
    return m_nInitialStateIndex < 0 || m_nInitialStateIndex >= n ? 0 : m_nInitialStateIndex;
}

void ZStateControllerEntity::GoToState(ZStateEntity* state) {
    // The loop guard.
    const int64_t now = GetLogicGameTime();
    if (now == m_nLastTransitionTime && m_nbCheckForInfiniteLoops) {
        if (++m_nTransitionCount >= kMaxTransitionsPerTick) return;
    } else {
        m_nLastTransitionTime = now;
        m_nTransitionCount = 0;
    }
    if (m_nTransitionDepth >= kMaxNestedTransitions) return;
    struct SDepth {
        uint32_t& m_rDepth;
        explicit SDepth(uint32_t& depth) : m_rDepth(depth) { ++m_rDepth; }
        ~SDepth() { --m_rDepth; }
    } depth(m_nTransitionDepth);

    ZStateEntity* target = nullptr;
    for (const TEntityRef<ZStateEntity>& listed : m_States) {
        if (state != nullptr && listed.GetRawPointer() == state) {
            target = state;
            break;
        }
    }
    if (m_pCurrent != nullptr && m_pCurrent == state) return;
    ZStateEntity* old = m_pCurrent;
    if (old != nullptr) old->m_bIsCurrent = false;
    if (IsEnabled() && target != nullptr) target->m_bIsCurrent = true;
    if (old != nullptr) old->SetCurrentWithNotification(false);
    m_pCurrent = target;
    m_rCurrent = target != nullptr ? target->GetEntityRef() : ZEntityRef();
    if (IsEnabled() && target != nullptr) target->SetCurrentWithNotification(true);
}

void ZStateControllerEntity::OnNextStatePin() {
    const int32_t n = int32_t(m_States.Size());
    if (n == 0) return;
    int32_t i = GetCurrentIndex() + 1;
    if (i >= n) {
        if (m_eWrapMode == eNoWrap) return;
        SignalWrap();
        i = 0;
    }
    GoToState(m_States[uint32_t(i)].GetRawPointer());
}

void ZStateControllerEntity::OnPreviousStatePin() {
    const int32_t n = int32_t(m_States.Size());
    if (n == 0) return;
    int32_t i = GetCurrentIndex() - 1;
    if (i < 0) {
        if (m_eWrapMode == eNoWrap) return;
        SignalWrap();
        i = n - 1;
    }
    GoToState(m_States[uint32_t(i)].GetRawPointer());
}

void ZStateControllerEntity::OnInitialStatePin() {
    if (m_States.IsEmpty()) return;
    GoToState(m_States[uint32_t(GetInitialIndex())].GetRawPointer());
}

void ZStateControllerEntity::InitialiseStates() {
    if ((m_nFlags & kStatesInitialised) != 0) return;
    for (const TEntityRef<ZStateEntity>& state : m_States) {
        if (state) state->SetController(this);
    }
    if (!m_States.IsEmpty()) {
        const uint32_t initial = uint32_t(GetInitialIndex());
        for (uint32_t i = 0; i < m_States.Size(); ++i) {
            if (i != initial && m_States[i]) m_States[i]->m_bIsCurrent = false;
        }
        GoToState(m_States[initial].GetRawPointer());
    }
    m_nFlags |= kStatesInitialised;
}

void ZStateControllerEntity::OnStatesChanged(const TArray<TEntityRef<ZStateEntity>>& old) {
    for (const TEntityRef<ZStateEntity>& state : old) {
        if (state && state->GetController() == this) state->SetController(nullptr);
    }
    m_pCurrent = nullptr;
    m_rCurrent = ZEntityRef();
    m_nFlags &= ~kStatesInitialised;
    InitialiseStates();
}

void ZStateControllerEntity::BindEnableCondition(const TEntityRef<IBoolCondition>& old) {
    if ((m_nFlags & kSubscribed) != 0) {
        RemoveBoolListener(old, *this, this);
        m_nFlags &= ~kSubscribed;
    }
    if (!m_rEnableCondition) {
        HandleEnabled(true);
        return;
    }
    AddBoolListener(m_rEnableCondition, *this, this);
    m_nFlags |= kSubscribed;
    HandleEnabled(m_rEnableCondition->GetValue());
}

void ZStateControllerEntity::OnEnableConditionChanged(const TEntityRef<IBoolCondition>& old) { BindEnableCondition(old); }

void ZStateControllerEntity::HandleEnabled(bool enabled) {
    if (enabled && !IsEnabled()) {
        m_nFlags |= kEnabled;
        if (m_pCurrent != nullptr) m_pCurrent->SetCurrentWithNotification(true);
    } else if (!enabled && IsEnabled()) {
        m_nFlags &= ~kEnabled;
        if (m_pCurrent != nullptr) m_pCurrent->SetCurrentWithNotification(false);
    }
}

void ZStateControllerEntity::GetSaveState(SStateControllerSaveDataStruct& out) const {
    out.m_nIndex = GetCurrentIndex();
    out.m_bEnabled = IsEnabled();
}

void ZStateControllerEntity::LoadSaveState(const SStateControllerSaveDataStruct& state) {
    for (const TEntityRef<ZStateEntity>& listed : m_States) {
        if (listed) listed->m_bIsCurrent = false;
    }
    if (state.m_nIndex >= 0 && uint32_t(state.m_nIndex) < m_States.Size()) {
        m_pCurrent = m_States[uint32_t(state.m_nIndex)].GetRawPointer();
        m_rCurrent = m_pCurrent != nullptr ? m_pCurrent->GetEntityRef() : ZEntityRef();
    }
    m_nFlags = state.m_bEnabled ? (m_nFlags | kEnabled) : (m_nFlags & ~kEnabled);
    if (IsEnabled() && m_pCurrent != nullptr) m_pCurrent->m_bIsCurrent = true;
}

// ---- ZStateEntity ---------------------------------------------------------------------------------

ZStateControllerEntity* ZStateEntity::GetController() const {
    return m_Controller.GetEntityRef().IsEmpty() ? nullptr : m_pController;
}

void ZStateEntity::SetController(ZStateControllerEntity* controller) {
    m_pController = controller;
    if (controller != nullptr) {
        m_Controller.Assign(controller->GetEntityRef());
    } else {
        m_Controller.Reset();
    }
}

void ZStateEntity::SetCurrentWithNotification(bool current) {
    m_bIsCurrent = current;
    NotifyBoolListeners(*this, this, current);
    if (MaySignalValueOutputs(*this, m_bSignalsInEditMode)) {
        SignalOutputPin(current ? logic_pins::kOnCurrent : logic_pins::kOnNotCurrent);
    }
}

void ZStateEntity::OnSetCurrentPin() {
    if (m_bIsCurrent) return;
    if (ZStateControllerEntity* controller = GetController()) controller->GoToState(this);
}

void ZStateEntity::OnSetNextPin() {
    if (m_bIsCurrent && MaySignalValueOutputs(*this, m_bSignalsInEditMode)) SignalOutputPin(logic_pins::kOnNext);
}

// ---- ZStateProxyEntity ----------------------------------------------------------------------------

ZStateProxyEntity::~ZStateProxyEntity() { m_Link.Unsubscribe(*this, this); }

TEntityRef<IBoolCondition> ZStateProxyEntity::StateCondition() const {
    return MakeEntityRef<IBoolCondition>(m_rState.GetEntityRef(), m_rState.GetRawPointer());
}

void ZStateProxyEntity::PostInit() {
    ZEntityImpl::PostInit();
    m_bStarted = true;
    if (m_rState) {
        m_Link.Subscribe(StateCondition(), *this, this);
        Handle(m_rState->m_bIsCurrent);
    }
}

void ZStateProxyEntity::Deinit() {
    ZEntityImpl::Deinit();
    m_Link.Unsubscribe(*this, this);
}

bool ZStateProxyEntity::GetValue() { return m_rState ? m_rState->m_bIsCurrent : false; }

bool ZStateProxyEntity::GetDependencies(TArray<TEntityRef<IBoolCondition>>& dependencies) {
    return AppendDependency(StateCondition(), dependencies);
}

void ZStateProxyEntity::Handle(bool value) {
    if (MaySignalValueOutputs(*this, m_bSignalsInEditMode)) {
        SignalOutputPin(value ? logic_pins::kOnCurrent : logic_pins::kOnNotCurrent);
    }
    NotifyBoolListeners(*this, this, value);
}

void ZStateProxyEntity::OnSetCurrentPin() {
    if (!m_bDeferChanges) {
        if (m_rState) m_rState->OnSetCurrentPin();
        return;
    }
    RegisterLogicOneShot(*this, FrameUpdateDelegate(this, &ZStateProxyEntity::OnDeferredSetCurrent),
                         eUpdateMode_WhilePlaying);
}

void ZStateProxyEntity::OnSetNextPin() {
    if (!m_bDeferChanges) {
        if (m_rState) m_rState->OnSetNextPin();
        return;
    }
    RegisterLogicOneShot(*this, FrameUpdateDelegate(this, &ZStateProxyEntity::OnDeferredSetNext),
                         eUpdateMode_WhilePlaying);
}

void ZStateProxyEntity::OnDeferredSetCurrent(const SGameUpdateEvent&) {
    if (m_rState) m_rState->OnSetCurrentPin();
}

void ZStateProxyEntity::OnDeferredSetNext(const SGameUpdateEvent&) {
    if (m_rState) m_rState->OnSetNextPin();
}

// ---- descriptions ---------------------------------------------------------------------------------

namespace {

constinit STypeNameBuffer s_ControllerName("ZStateControllerEntity");
constinit STypeNameBuffer s_StateName("ZStateEntity");
constinit STypeNameBuffer s_ControllerProxyName("ZStateControllerProxyEntity");
constinit STypeNameBuffer s_StateSetName("ZStateSetEntity");
constinit STypeNameBuffer s_StateProxyName("ZStateProxyEntity");
constinit STypeNameBuffer s_WrapModeName("ZStateControllerEntity.WrapMode");
constexpr SEnumEntry kWrapModes[] = {{"WRAP_AROUND", 0}, {"NO_WRAP", 1}};
constinit ZEnumTypeInfo s_WrapModeType = MakeEnumTypeInfo<ZStateControllerEntity::WrapMode>(s_WrapModeName, kWrapModes);

} // namespace

void DescribeStateControllerTypes(TArray<ZTypeInfo*>& out) {
    using C = ZStateControllerEntity;
    out.PushBack(TLogicClass<C>(s_ControllerName)
                     .Implements<IBoolConditionListener>()
                     .PropertyWithOld<&C::m_rEnableCondition, &C::OnEnableConditionChanged>("m_rEnableCondition", 1)
                     .PropertyWithOld<&C::m_States, &C::OnStatesChanged>("m_States", 2)
                     .Property<&C::m_nInitialStateIndex>("m_nInitialStateIndex", 1)
                     .Property<&C::m_eWrapMode>("m_eWrapMode", 1)
                     .Property<&C::m_nbCheckForInfiniteLoops>("m_nbCheckForInfiniteLoops", 1)
                     .Pin("NextState", MakePinHandler(&C::OnNextStatePin))
                     .Pin("PreviousState", MakePinHandler(&C::OnPreviousStatePin))
                     .Pin("InitialState", MakePinHandler(&C::OnInitialStatePin))
                     .Done());
    using S = ZStateEntity;
    out.PushBack(TLogicClass<S>(s_StateName)
                     .Implements<IBoolCondition>()
                     .Property<&S::m_bIsCurrent>("m_bIsCurrent", 1)
                     .Property<&S::m_bSignalsInEditMode>("m_bSignalsInEditMode", 1)
                     .Pin("SetCurrent", MakePinHandler(&S::OnSetCurrentPin))
                     .Pin("SetNext", MakePinHandler(&S::OnSetNextPin))
                     .Done());
    using CP = ZStateControllerProxyEntity;
    out.PushBack(TLogicClass<CP>(s_ControllerProxyName)
                     .Property<&CP::m_rOriginal>("m_rOriginal", 1)
                     .Pin("NextState", MakePinHandler(&CP::OnNextStatePin))
                     .Pin("PreviousState", MakePinHandler(&CP::OnPreviousStatePin))
                     .Pin("InitialState", MakePinHandler(&CP::OnInitialStatePin))
                     .Done());
    using SS = ZStateSetEntity;
    out.PushBack(TLogicClass<SS>(s_StateSetName)
                     .Property<&SS::m_rState>("m_rState", 1)
                     .Pin("SetCurrent", MakePinHandler(&SS::OnSetCurrentPin))
                     .Done());
    using SP = ZStateProxyEntity;
    out.PushBack(TLogicClass<SP>(s_StateProxyName)
                     .Implements<IBoolCondition>()
                     .Implements<IBoolConditionListener>()
                     .Property<&SP::m_rState>("m_rState", 1)
                     .Property<&SP::m_bSignalsInEditMode>("m_bSignalsInEditMode", 1)
                     .Property<&SP::m_bDeferChanges>("m_bDeferChanges", 1)
                     .Pin("SetCurrent", MakePinHandler(&SP::OnSetCurrentPin))
                     .Pin("SetNext", MakePinHandler(&SP::OnSetNextPin))
                     .Done());
    out.PushBack(&s_WrapModeType);
}
