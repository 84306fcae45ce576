#pragma once
// Integer comparison and arithmetic:
//   ZValueInt_Evaluation       a bool condition: one integer source compared with a constant
//   ZValueInt_Comparator       a bool condition: two integer sources compared
//   ZValueInt_Comparator_Poll  compares two sources when asked and answers with signals
//   ZValueInt_Operation        adds, subtracts, multiplies or divides two sources into a target
//
// Comparison codes (each class has its own enumeration with the same six values): 0 a == b,
// 1 a != b, 2 a < b, 3 a <= b, 4 a > b, 5 a >= b; any other value is never true.
//
// Arithmetic is 32-bit two's complement (sums, differences and products keep the low 32 bits);
// quotients are truncated toward zero. Dividing by zero writes nothing and signals DivideByZero.
// The one quotient without a 32-bit value, -2147483648 / -1, gives -2147483648 (the wrapped
// result), so no division can trap.
#include <cstdint>

#include "game/logic/LogicEntity.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/testlogic/IValueInt.h"

// The six comparison codes as an enumeration of its own for each class (Tag) that names them.
template <typename Tag>
struct TIntComparisonCodes {
    enum EEvaluationType : int32_t { EQUAL = 0, NOT_EQUAL = 1, LESS = 2, LESS_OR_EQUAL = 3, GREATER = 4, GREATER_OR_EQUAL = 5 };
};

// The comparison of a with b by the code (false for an unknown code).
bool CompareInt(int32_t code, int32_t a, int32_t b);

// The four operations, with the results stated above; Divide answers false (and leaves result
// alone) when b is 0.
int32_t AddInt(int32_t a, int32_t b);
int32_t SubtractInt(int32_t a, int32_t b);
int32_t MultiplyInt(int32_t a, int32_t b);
bool DivideInt(int32_t a, int32_t b, int32_t& result);

class ZValueInt_Evaluation : public ZEntityImpl, public IBoolCondition, public TIntComparisonCodes<ZValueInt_Evaluation> {
    VANTOR_LOGIC_ENTITY(ZValueInt_Evaluation)
public:
    static constexpr uint8_t kEvaluated = 0x1;
    static constexpr uint8_t kStarted = 0x2;

    explicit ZValueInt_Evaluation(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZValueInt_Evaluation() override;

    void PostInit() override;

    bool GetValue() override { return m_bValue; }
    void ReadValue(bool& value) override { value = m_bValue; }
    void WriteValue(const bool& value) override { m_bValue = value; }

    void OnValueIntChanged(const TEntityRef<IValueIntGet>& old);
    void OnSourceChanged(const TEntityRef<IValueIntGet>*, uint32_t) { Evaluate(); }
    void Evaluate();

    TEntityRef<IValueIntGet> m_rValueInt;
    EEvaluationType m_eEvaluation = EQUAL;
    int32_t m_nCompareTo = 0;
    bool m_bValue = false;

private:
    uint8_t m_nState = 0;
    bool m_bEvaluating = false;
    TValueChangeSubscription<IValueIntGet> m_Subscription;
};

class ZValueInt_Comparator : public ZEntityImpl, public IBoolCondition, public TIntComparisonCodes<ZValueInt_Comparator> {
    VANTOR_LOGIC_ENTITY(ZValueInt_Comparator)
public:
    static constexpr uint8_t kEvaluated = 0x1;
    static constexpr uint8_t kStarted = 0x2;

    explicit ZValueInt_Comparator(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void PostInit() override;

    bool GetValue() override { return m_bValue; }
    // Never saved.
    void ReadValue(bool&) override {}
    void WriteValue(const bool&) override {}

    void OnFirstChanged(const TEntityRef<IValueIntGet>& old);
    void OnSecondChanged(const TEntityRef<IValueIntGet>& old);
    void OnSourceChanged(const TEntityRef<IValueIntGet>*, uint32_t) { Evaluate(); }
    void Evaluate();

    TEntityRef<IValueIntGet> m_rFirstValueInt;
    TEntityRef<IValueIntGet> m_rSecondValueInt;
    EEvaluationType m_eEvaluation = EQUAL;
    bool m_bValue = false;

private:
    uint8_t m_nState = 0;
    bool m_bEvaluating = false;
    TValueChangeSubscription<IValueIntGet> m_First;
    TValueChangeSubscription<IValueIntGet> m_Second;
};

class ZValueInt_Comparator_Poll : public ZEntityImpl, public TIntComparisonCodes<ZValueInt_Comparator_Poll> {
    VANTOR_LOGIC_ENTITY(ZValueInt_Comparator_Poll)
public:

    explicit ZValueInt_Comparator_Poll(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void OnGetPin();

    TEntityRef<IValueIntGet> m_rFirstValueInt;
    TEntityRef<IValueIntGet> m_rSecondValueInt;
    EEvaluationType m_eEvaluation = EQUAL;
};

class ZValueInt_Operation : public ZEntityImpl {
    VANTOR_LOGIC_ENTITY(ZValueInt_Operation)
public:
    explicit ZValueInt_Operation(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void OnAddPin();
    void OnSubtractPin();
    void OnMultiplyPin();
    void OnDividePin();

    TEntityRef<IValueIntGet> m_rValue1;
    TEntityRef<IValueIntGet> m_rValue2;
    TEntityRef<IValueIntSet> m_rResult;

private:
    bool HasOperands() const { return m_rValue1 && m_rValue2 && m_rResult; }
    void Write(int32_t result);
};

void DescribeIntOperationTypes(TArray<ZTypeInfo*>& out);
