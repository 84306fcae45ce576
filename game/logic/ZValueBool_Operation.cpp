#include "game/logic/ZValueBool_Operation.h"

#include "game/logic/LogicClassBuilder.h"
#include "game/logic/ZValueEntityManager.h"

bool EvaluateBoolRule(int32_t rule, const TArray<TEntityRef<IBoolCondition>>& operands, bool valueOnNoOperators) {
    if (operands.IsEmpty()) return valueOnNoOperators;
    switch (rule) {
    case 0: // all true
        for (const TEntityRef<IBoolCondition>& operand : operands) {
            if (operand && !operand->GetValue()) return false;
        }
        return true;
    case 1: // none true
        for (const TEntityRef<IBoolCondition>& operand : operands) {
            if (operand && operand->GetValue()) return false;
        }
        return true;
    case 2: // any true
        for (const TEntityRef<IBoolCondition>& operand : operands) {
            if (operand && operand->GetValue()) return true;
        }
        return false;
    case 3: // any false
        for (const TEntityRef<IBoolCondition>& operand : operands) {
            if (operand && !operand->GetValue()) return true;
        }
        return false;
    case 4: { // all equal to the first bound operand
        bool haveFirst = false;
        bool first = false;
        for (const TEntityRef<IBoolCondition>& operand : operands) {
            if (!operand) continue;
            const bool value = operand->GetValue();
            if (!haveFirst) {
                haveFirst = true;
                first = value;
            } else if (value != first) {
                return false;
            }
        }
        return true;
    }
    case 5: { // exactly one true
        bool one = false;
        for (const TEntityRef<IBoolCondition>& operand : operands) {
            if (!operand || !operand->GetValue()) continue;
            if (one) return false;
            one = true;
        }
        return one;
    }
    default:
        return valueOnNoOperators;
    }
}

// ---- the listening operations ----------------------------------------------------------------

template <typename Self>
TValueBoolOperationBase<Self>::~TValueBoolOperationBase() {
    if (ZValueEntityManager* manager = ZValueEntityManager::GetInstance()) {
        manager->EraseChanged(ZValueEntityManager::FAMILY_BOOL, GetEntityRefDirect());
    }
    if ((m_nFlags & kSubscribed) != 0) Unsubscribe(m_aValues);
}

template <typename Self>
void TValueBoolOperationBase<Self>::PostInit() {
    ZEntityImpl::PostInit();
    Subscribe();
}

template <typename Self>
bool TValueBoolOperationBase<Self>::GetDependencies(TArray<TEntityRef<IBoolCondition>>& dependencies) {
    return AppendDependencies(m_aValues, dependencies);
}

template <typename Self>
void TValueBoolOperationBase<Self>::WriteValue(const bool& value) {
    if (value != m_bValue) m_nFlags |= kPublished;
    m_bValue = value;
}

template <typename Self>
void TValueBoolOperationBase<Self>::Subscribe() {
    if ((m_nFlags & kSubscribed) != 0) return;
    if (!m_aValues.IsEmpty()) {
        for (const TEntityRef<IBoolCondition>& operand : m_aValues) AddBoolListener(operand, *this, this);
        m_nFlags |= kSubscribed;
    }
    Recompute();
}

template <typename Self>
void TValueBoolOperationBase<Self>::Unsubscribe(const TArray<TEntityRef<IBoolCondition>>& operands) {
    for (const TEntityRef<IBoolCondition>& operand : operands) RemoveBoolListener(operand, *this, this);
    m_nFlags &= uint8_t(~kSubscribed);
}

template <typename Self>
void TValueBoolOperationBase<Self>::OnValuesChanged(const TArray<TEntityRef<IBoolCondition>>& old) {
    if (!old.IsEmpty() && (m_nFlags & kSubscribed) != 0) Unsubscribe(old);
    m_nFlags &= uint8_t(~kSubscribed);
    Subscribe();
}

template <typename Self>
void TValueBoolOperationBase<Self>::OnForceUpdateValuePin() {
    m_nFlags &= uint8_t(~kPublished);
    Recompute();
}

template <typename Self>
void TValueBoolOperationBase<Self>::Recompute() {
    if (m_bEvaluating) {
        // Reached again through a cycle: once the current round is over.
        m_bRecomputeAgain = true;
        return;
    }
    ZReentryGuard guard(m_bEvaluating);
    for (int32_t round = 0; round < kMaxRecomputeRounds; ++round) {
        m_bRecomputeAgain = false;
        const bool result = EvaluateBoolRule(int32_t(m_eEvaluation), m_aValues, m_bValueOnNoOperators);
        if (result == m_bValue && (m_nFlags & kPublished) != 0) return;
        m_nFlags |= kPublished;
        m_bValue = result;
        PublishBool(*this, this, &m_bValue, SendsOutputs(), SignalsInEditMode());
        if (!m_bRecomputeAgain) return;
    }
}

template class TValueBoolOperationBase<ZValueBool_Operation>;
template class TValueBoolOperationBase<ZValueBool_Operation_Signal>;

// ---- the signal variant ------------------------------------------------------------------------

ZValueBool_Operation_Signal::~ZValueBool_Operation_Signal() { m_LevelStart.Update(*this, false); }

void ZValueBool_Operation_Signal::Init() {
    ZEntityImpl::Init();
    if (m_bFireOnLevelStart) m_LevelStart.Update(*this, true);
}

void ZValueBool_Operation_Signal::Deinit() {
    ZEntityImpl::Deinit();
    m_LevelStart.Update(*this, false);
}

void ZValueBool_Operation_Signal::OnFireOnLevelStartChanged() { m_LevelStart.Update(*this, m_bFireOnLevelStart); }

// ---- the recalculating operation ----------------------------------------------------------------

bool ZValueBool_OperationRecalc::GetValue() {
    ZReentryGuard guard(m_bEvaluating);
    if (!guard.Entered()) return false;
    return EvaluateBoolRule(int32_t(m_eEvaluation), m_aValues, m_bValueOnNoOperators);
}

bool ZValueBool_OperationRecalc::GetDependencies(TArray<TEntityRef<IBoolCondition>>& dependencies) {
    return AppendDependencies(m_aValues, dependencies);
}

// ---- descriptions ---------------------------------------------------------------------------------

namespace {

constinit STypeNameBuffer s_OperationName("ZValueBool_Operation");
constinit STypeNameBuffer s_SignalName("ZValueBool_Operation_Signal");
constinit STypeNameBuffer s_RecalcName("ZValueBool_OperationRecalc");
constinit STypeNameBuffer s_OperationRuleName("ZValueBool_Operation.EEvaluationType");
constinit STypeNameBuffer s_SignalRuleName("ZValueBool_Operation_Signal.EEvaluationType");
constinit STypeNameBuffer s_RecalcRuleName("ZValueBool_OperationRecalc.EEvaluationType");

constexpr SEnumEntry kRules[] = {{"ALL", 0}, {"NONE", 1}, {"ANY", 2}, {"ANY_FALSE", 3}, {"ALL_EQUAL", 4}, {"ONE", 5}};
constinit ZEnumTypeInfo s_OperationRuleType =
    MakeEnumTypeInfo<ZValueBool_Operation::EEvaluationType>(s_OperationRuleName, kRules);
constinit ZEnumTypeInfo s_SignalRuleType =
    MakeEnumTypeInfo<ZValueBool_Operation_Signal::EEvaluationType>(s_SignalRuleName, kRules);
constinit ZEnumTypeInfo s_RecalcRuleType =
    MakeEnumTypeInfo<ZValueBool_OperationRecalc::EEvaluationType>(s_RecalcRuleName, kRules);

template <typename C>
TLogicClass<C> DescribeListening(STypeNameBuffer& name) {
    TLogicClass<C> d(name);
    d.template Implements<IBoolCondition>()
        .template Implements<IBoolConditionListener>()
        .template PropertyWithOld<&C::m_aValues, &C::OnValuesChanged>("m_aValues", 1)
        .template Property<&C::m_eEvaluation, &C::OnRuleChanged>("m_eEvaluation", 1)
        .template Property<&C::m_bValue>("m_bValue", 2)
        .template Property<&C::m_bValueOnNoOperators, &C::OnRuleChanged>("m_bValueOnNoOperators", 2);
    return d;
}

} // namespace

void DescribeBoolOperationTypes(TArray<ZTypeInfo*>& out) {
    out.PushBack(DescribeListening<ZValueBool_Operation>(s_OperationName)
                     .Pin("ForceUpdateValue", MakePinHandler(&ZValueBool_Operation::OnForceUpdateValuePin))
                     .Done());
    using S = ZValueBool_Operation_Signal;
    out.PushBack(DescribeListening<S>(s_SignalName)
                     .Property<&S::m_bSignalsInEditMode>("m_bSignalsInEditMode", 1)
                     .Property<&S::m_bFireOnLevelStart, &S::OnFireOnLevelStartChanged>("m_bFireOnLevelStart", 1)
                     .Pin("ForceUpdateValue", MakePinHandler(&S::OnForceUpdateValuePin))
                     .Done());
    using R = ZValueBool_OperationRecalc;
    out.PushBack(TLogicClass<R>(s_RecalcName)
                     .Implements<IBoolCondition>()
                     .Property<&R::m_aValues>("m_aValues", 1)
                     .Property<&R::m_eEvaluation>("m_eEvaluation", 1)
                     .Property<&R::m_bValueOnNoOperators>("m_bValueOnNoOperators", 2)
                     .Done());
    out.PushBack(&s_OperationRuleType);
    out.PushBack(&s_SignalRuleType);
    out.PushBack(&s_RecalcRuleType);
}
