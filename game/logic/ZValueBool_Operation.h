#pragma once
// The bool operations: a list of bool conditions (operands) combined into one bool by one of six
// rules (EvaluateBoolRule).
//
//   ZValueBool_Operation         listens to its operands, recomputes when one changes and publishes
//                                its result to its own listeners (and the changed bool set);
//   ZValueBool_Operation_Signal  the same, and also sends OnTrue, OnFalse and OnValue;
//   ZValueBool_OperationRecalc   keeps nothing: evaluates its operands whenever it is read.
//
// An operand whose entity does not implement IBoolCondition is unbound: it counts towards the
// number of operands but is never read.
//
// A result that does not change is not published again, except through ForceUpdateValue. The held
// false of a new operation counts as published, so the first recompute publishes only a true
// result. Cycles of operations are bounded: a listening operation that is reached again while it
// recomputes recomputes once more afterwards, at most kMaxRecomputeRounds times in a row; a
// recalculating operation reached again while it evaluates reads as false. So recalculation over a
// cycle of conditions always ends.
#include <cstdint>

#include "game/logic/LogicEntity.h"
#include "runtime/core/containers/TArray.h"

// The result of the rule over the operands, read in order until the result is decided:
//   0 all bound operands true    1 none true    2 any true    3 any false
//   4 all bound operands equal to the first bound one    5 exactly one true
// Without operands the result is valueOnNoOperators, and so for an unknown rule. With operands
// that are all unbound, rules 0, 1 and 4 give true, rules 2, 3 and 5 false.
bool EvaluateBoolRule(int32_t rule, const TArray<TEntityRef<IBoolCondition>>& operands, bool valueOnNoOperators);

// The six rules as an enumeration of its own for each class (Tag) that names them.
template <typename Tag>
struct TBoolRules {
    enum EEvaluationType : int32_t {
        eAll = 0,
        eNone = 1,
        eAny = 2,
        eAnyFalse = 3,
        eAllEqual = 4,
        eExactlyOne = 5,
    };
};

// The listening operations. Self gives each class its own evaluation enumeration.
template <typename Self>
class TValueBoolOperationBase : public ZEntityImpl,
                                public IBoolCondition,
                                public IBoolConditionListener,
                                public TBoolRules<Self> {
public:
    using typename TBoolRules<Self>::EEvaluationType;
    using TBoolRules<Self>::eAll;

    // Flags of the operation's state.
    static constexpr uint8_t kPublished = 0x1;
    static constexpr uint8_t kSubscribed = 0x2;
    static constexpr int32_t kMaxRecomputeRounds = 8;

    explicit TValueBoolOperationBase(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~TValueBoolOperationBase() override;

    void PostInit() override;

    bool GetValue() override { return m_bValue; }
    bool GetDependencies(TArray<TEntityRef<IBoolCondition>>& dependencies) override;
    void ReadValue(bool& value) override { value = m_bValue; }
    void WriteValue(const bool& value) override;
    void OnConditionChanged(const TEntityRef<IBoolCondition>&, bool) override { Recompute(); }

    void OnValuesChanged(const TArray<TEntityRef<IBoolCondition>>& old);
    void OnRuleChanged() { Recompute(); }
    void OnForceUpdateValuePin();
    void Recompute();

    TArray<TEntityRef<IBoolCondition>> m_aValues;
    EEvaluationType m_eEvaluation = eAll;
    bool m_bValue = false;
    bool m_bValueOnNoOperators = false;

protected:
    // Whether the class sends outputs, and under which edit-mode rule.
    virtual bool SendsOutputs() const { return false; }
    virtual bool SignalsInEditMode() const { return false; }
    void Subscribe();
    void Unsubscribe(const TArray<TEntityRef<IBoolCondition>>& operands);

    uint8_t m_nFlags = kPublished;
    bool m_bEvaluating = false;
    bool m_bRecomputeAgain = false;
};

class ZValueBool_Operation final : public TValueBoolOperationBase<ZValueBool_Operation> {
    VANTOR_LOGIC_ENTITY(ZValueBool_Operation)
public:
    explicit ZValueBool_Operation(const SEntityConstructionArgs& args) : TValueBoolOperationBase(args) {}
};

class ZValueBool_Operation_Signal final : public TValueBoolOperationBase<ZValueBool_Operation_Signal> {
    VANTOR_LOGIC_ENTITY(ZValueBool_Operation_Signal)
public:
    explicit ZValueBool_Operation_Signal(const SEntityConstructionArgs& args) : TValueBoolOperationBase(args) {}
    ~ZValueBool_Operation_Signal() override;

    void Init() override;
    void Deinit() override;
    // Level start: as ForceUpdateValue.
    void OnNamedGameEvent(uint32_t) override { OnForceUpdateValuePin(); }
    void OnFireOnLevelStartChanged();

    bool m_bSignalsInEditMode = false;
    bool m_bFireOnLevelStart = false;

private:
    ZLevelStartMembership m_LevelStart;
    bool SendsOutputs() const override { return true; }
    bool SignalsInEditMode() const override { return m_bSignalsInEditMode; }
};

class ZValueBool_OperationRecalc final : public ZEntityImpl,
                                         public IBoolCondition,
                                         public TBoolRules<ZValueBool_OperationRecalc> {
    VANTOR_LOGIC_ENTITY(ZValueBool_OperationRecalc)
public:
    explicit ZValueBool_OperationRecalc(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    // Evaluates the rule now; false when reached again while it evaluates (a cycle).
    bool GetValue() override;
    bool GetDependencies(TArray<TEntityRef<IBoolCondition>>& dependencies) override;
    void ReadValue(bool&) override {}
    void WriteValue(const bool&) override {}

    TArray<TEntityRef<IBoolCondition>> m_aValues;
    EEvaluationType m_eEvaluation = eAll;
    bool m_bValueOnNoOperators = false;

private:
    bool m_bEvaluating = false;
};

void DescribeBoolOperationTypes(TArray<ZTypeInfo*>& out);
