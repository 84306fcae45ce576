#include "game/logic/ZValueInt_Operation.h"

#include "game/logic/LogicClassBuilder.h"
#include "game/logic/ZValueEntityManager.h"

namespace logic_pins {
inline constexpr uint32_t kDivideByZero = Crc32Of("DivideByZero");
static_assert(kDivideByZero == 0x796B4517u && Crc32Of("Add") == 0xC5573507u && Crc32Of("Subtract") == 0xD82E78DFu &&
              Crc32Of("Multiply") == 0xE8C0431Du && Crc32Of("Divide") == 0x8432C87Eu);
} // namespace logic_pins

bool CompareInt(int32_t code, int32_t a, int32_t b) {
    switch (code) {
    case 0: return a == b;
    case 1: return a != b;
    case 2: return a < b;
    case 3: return a <= b;
    case 4: return a > b;
    case 5: return a >= b;
    default: return false;
    }
}

int32_t AddInt(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t SubtractInt(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t MultiplyInt(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

bool DivideInt(int32_t a, int32_t b, int32_t& result) {
    if (b == 0) return false;
    // The quotient -2^31 / -1 does not fit: its wrapped value, as the other operations wrap.
    result = (b == -1) ? SubtractInt(0, a) : a / b;
    return true;
}

// ---- ZValueInt_Evaluation -------------------------------------------------------------------------

ZValueInt_Evaluation::~ZValueInt_Evaluation() {
    if (ZValueEntityManager* manager = ZValueEntityManager::GetInstance()) {
        manager->EraseChanged(ZValueEntityManager::FAMILY_BOOL, GetEntityRefDirect());
    }
}

void ZValueInt_Evaluation::PostInit() {
    ZEntityImpl::PostInit();
    m_nState |= kStarted;
    m_Subscription.Subscribe(m_rValueInt, ValueIntChangedEvent::Delegate(this, &ZValueInt_Evaluation::OnSourceChanged));
    Evaluate();
}

void ZValueInt_Evaluation::OnValueIntChanged(const TEntityRef<IValueIntGet>&) {
    m_Subscription.Unsubscribe();
    if ((m_nState & kStarted) == 0) return;
    m_Subscription.Subscribe(m_rValueInt, ValueIntChangedEvent::Delegate(this, &ZValueInt_Evaluation::OnSourceChanged));
    Evaluate();
}

void ZValueInt_Evaluation::Evaluate() {
    ZReentryGuard guard(m_bEvaluating);
    if (!guard.Entered()) return;
    const bool result = m_rValueInt && CompareInt(int32_t(m_eEvaluation), m_rValueInt->GetValue(), m_nCompareTo);
    if (result == m_bValue && (m_nState & kEvaluated) != 0) return;
    m_nState |= kEvaluated;
    m_bValue = result;
    NotifyBoolListeners(*this, this, m_bValue);
    if (ZValueEntityManager* manager = ZValueEntityManager::GetInstance()) {
        manager->InsertChanged(ZValueEntityManager::FAMILY_BOOL, GetEntityRef());
    }
}

// ---- ZValueInt_Comparator -------------------------------------------------------------------------

void ZValueInt_Comparator::PostInit() {
    ZEntityImpl::PostInit();
    m_nState |= kStarted;
    m_First.Subscribe(m_rFirstValueInt, ValueIntChangedEvent::Delegate(this, &ZValueInt_Comparator::OnSourceChanged));
    m_Second.Subscribe(m_rSecondValueInt, ValueIntChangedEvent::Delegate(this, &ZValueInt_Comparator::OnSourceChanged));
    Evaluate();
}

void ZValueInt_Comparator::OnFirstChanged(const TEntityRef<IValueIntGet>&) {
    m_First.Unsubscribe();
    if ((m_nState & kStarted) != 0) {
        m_First.Subscribe(m_rFirstValueInt, ValueIntChangedEvent::Delegate(this, &ZValueInt_Comparator::OnSourceChanged));
    }
}

void ZValueInt_Comparator::OnSecondChanged(const TEntityRef<IValueIntGet>&) {
    m_Second.Unsubscribe();
    if ((m_nState & kStarted) != 0) {
        m_Second.Subscribe(m_rSecondValueInt, ValueIntChangedEvent::Delegate(this, &ZValueInt_Comparator::OnSourceChanged));
    }
}

void ZValueInt_Comparator::Evaluate() {
    ZReentryGuard guard(m_bEvaluating);
    if (!guard.Entered()) return;
    bool result = false;
    if (m_rFirstValueInt && m_rSecondValueInt) {
        const int32_t a = m_rFirstValueInt->GetValue();
        const int32_t b = m_rSecondValueInt->GetValue();
        result = CompareInt(int32_t(m_eEvaluation), a, b);
    }
    if (result == m_bValue && (m_nState & kEvaluated) != 0) return;
    m_nState |= kEvaluated;
    m_bValue = result;
    NotifyBoolListeners(*this, this, m_bValue);
}

// ---- ZValueInt_Comparator_Poll --------------------------------------------------------------------

void ZValueInt_Comparator_Poll::OnGetPin() {
    bool result = false;
    if (m_rFirstValueInt && m_rSecondValueInt) {
        const int32_t a = m_rFirstValueInt->GetValue();
        const int32_t b = m_rSecondValueInt->GetValue();
        result = CompareInt(int32_t(m_eEvaluation), a, b);
    }
    SignalOutputPin(result ? logic_pins::kGetTrue : logic_pins::kGetFalse);
    SignalValuePin(*this, logic_pins::kGetValue, &result);
}

// ---- ZValueInt_Operation --------------------------------------------------------------------------

void ZValueInt_Operation::Write(int32_t result) {
    m_rResult->SetValue(result, true);
    SignalOutputPin(logic_pins::kDone);
}

void ZValueInt_Operation::OnAddPin() {
    if (!HasOperands()) return;
    const int32_t b = m_rValue2->GetValue();
    const int32_t a = m_rValue1->GetValue();
    Write(AddInt(a, b));
}

void ZValueInt_Operation::OnSubtractPin() {
    if (!HasOperands()) return;
    const int32_t b = m_rValue2->GetValue();
    const int32_t a = m_rValue1->GetValue();
    Write(SubtractInt(a, b));
}

void ZValueInt_Operation::OnMultiplyPin() {
    if (!HasOperands()) return;
    const int32_t b = m_rValue2->GetValue();
    const int32_t a = m_rValue1->GetValue();
    Write(MultiplyInt(a, b));
}

void ZValueInt_Operation::OnDividePin() {
    if (!HasOperands()) return;
    int32_t quotient = 0;
    if (m_rValue2->GetValue() != 0) {
        const int32_t a = m_rValue1->GetValue();
        // Read again, as the divisor; a source whose reading changes it may give 0 now.
        if (DivideInt(a, m_rValue2->GetValue(), quotient)) {
            Write(quotient);
            return;
        }
    }
    SignalOutputPin(logic_pins::kDivideByZero);
}

// ---- descriptions ---------------------------------------------------------------------------------

namespace {

constinit STypeNameBuffer s_EvaluationName("ZValueInt_Evaluation");
constinit STypeNameBuffer s_ComparatorName("ZValueInt_Comparator");
constinit STypeNameBuffer s_PollName("ZValueInt_Comparator_Poll");
constinit STypeNameBuffer s_OperationName("ZValueInt_Operation");
constinit STypeNameBuffer s_EvaluationCodeName("ZValueInt_Evaluation.EEvaluationType");
constinit STypeNameBuffer s_ComparatorCodeName("ZValueInt_Comparator.EEvaluationType");
constinit STypeNameBuffer s_PollCodeName("ZValueInt_Comparator_Poll.EEvaluationType");

constexpr SEnumEntry kCodes[] = {{"EQUAL", 0},   {"NOT_EQUAL", 1}, {"LESS", 2},
                                 {"LESS_OR_EQUAL", 3}, {"GREATER", 4}, {"GREATER_OR_EQUAL", 5}};
constinit ZEnumTypeInfo s_EvaluationCodeType =
    MakeEnumTypeInfo<ZValueInt_Evaluation::EEvaluationType>(s_EvaluationCodeName, kCodes);
constinit ZEnumTypeInfo s_ComparatorCodeType =
    MakeEnumTypeInfo<ZValueInt_Comparator::EEvaluationType>(s_ComparatorCodeName, kCodes);
constinit ZEnumTypeInfo s_PollCodeType = MakeEnumTypeInfo<ZValueInt_Comparator_Poll::EEvaluationType>(s_PollCodeName, kCodes);

} // namespace

void DescribeIntOperationTypes(TArray<ZTypeInfo*>& out) {
    using E = ZValueInt_Evaluation;
    out.PushBack(TLogicClass<E>(s_EvaluationName)
                     .Implements<IBoolCondition>()
                     .PropertyWithOld<&E::m_rValueInt, &E::OnValueIntChanged>("m_rValueInt", 1)
                     .Property<&E::m_eEvaluation, &E::Evaluate>("m_eEvaluation", 1)
                     .Property<&E::m_nCompareTo, &E::Evaluate>("m_nCompareTo", 1)
                     .Property<&E::m_bValue>("m_bValue", 2)
                     .Done());
    using C = ZValueInt_Comparator;
    out.PushBack(TLogicClass<C>(s_ComparatorName)
                     .Implements<IBoolCondition>()
                     .PropertyWithOld<&C::m_rFirstValueInt, &C::OnFirstChanged>("m_rFirstValueInt", 1)
                     .PropertyWithOld<&C::m_rSecondValueInt, &C::OnSecondChanged>("m_rSecondValueInt", 1)
                     .Property<&C::m_eEvaluation, &C::Evaluate>("m_eEvaluation", 1)
                     .Property<&C::m_bValue>("m_bValue", 2)
                     .Done());
    using P = ZValueInt_Comparator_Poll;
    out.PushBack(TLogicClass<P>(s_PollName)
                     .Property<&P::m_rFirstValueInt>("m_rFirstValueInt", 1)
                     .Property<&P::m_rSecondValueInt>("m_rSecondValueInt", 1)
                     .Property<&P::m_eEvaluation>("m_eEvaluation", 1)
                     .Pin("Get", MakePinHandler(&P::OnGetPin))
                     .Done());
    using O = ZValueInt_Operation;
    out.PushBack(TLogicClass<O>(s_OperationName)
                     .Property<&O::m_rValue1>("m_rValue1", 1)
                     .Property<&O::m_rValue2>("m_rValue2", 1)
                     .Property<&O::m_rResult>("m_rResult", 1)
                     .Pin("Add", MakePinHandler(&O::OnAddPin))
                     .Pin("Subtract", MakePinHandler(&O::OnSubtractPin))
                     .Pin("Multiply", MakePinHandler(&O::OnMultiplyPin))
                     .Pin("Divide", MakePinHandler(&O::OnDividePin))
                     .Done());
    out.PushBack(&s_EvaluationCodeType);
    out.PushBack(&s_ComparatorCodeType);
    out.PushBack(&s_PollCodeType);
}
