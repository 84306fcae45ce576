// Bool operations: the six rules, what the first recompute publishes, forced updates, run-time
// changes, and cycles of operations that end.
#include "LogicTestSupport.h"

#include "game/logic/ZValueBool.h"
#include "game/logic/ZValueBool_Operation.h"

using namespace logic_test;

namespace {

class BoolOperationTest : public LogicTest {
protected:
    // Operands with the values; "u" for an unbound one (an entity that is no bool condition).
    std::vector<std::unique_ptr<ZValueBool>> MakeOperands(const char* values) {
        std::vector<std::unique_ptr<ZValueBool>> out;
        for (const char* c = values; *c != 0; ++c) {
            auto e = Make<ZValueBool>();
            e->m_bValue = *c == '1';
            out.push_back(std::move(e));
        }
        return out;
    }
    TArray<TEntityRef<IBoolCondition>> Refs(const std::vector<std::unique_ptr<ZValueBool>>& operands, const char* values) {
        TArray<TEntityRef<IBoolCondition>> out;
        for (size_t i = 0; i < operands.size(); ++i) {
            if (values[i] == 'u') {
                out.PushBack(Ref<IBoolCondition>(*recorder)); // the recorder is no bool condition
            } else {
                out.PushBack(Ref<IBoolCondition>(*operands[i]));
            }
        }
        return out;
    }
};

} // namespace

TEST_F(BoolOperationTest, TheSixRules) {
    struct SCase {
        const char* m_pOperands;
        int32_t m_nRule;
        bool m_bOnNoOperators;
        bool m_bExpected;
    };
    const SCase cases[] = {
        {"", 0, true, true},     {"", 2, false, false},   {"", 5, true, true},      // no operands
        {"uu", 0, false, true},  {"uu", 1, false, true},  {"uu", 4, false, true},   // all unbound
        {"uu", 2, true, false},  {"uu", 3, true, false},  {"uu", 5, true, false},
        {"111", 0, false, true}, {"101", 0, false, false}, {"000", 1, false, true},
        {"010", 1, false, false}, {"001", 2, false, true}, {"000", 2, false, false},
        {"110", 3, false, true}, {"111", 3, false, false}, {"u00", 4, false, true},
        {"u01", 4, false, false}, {"101", 5, false, false}, {"010", 5, false, true},
        {"1", 6, true, true},    {"1", 6, false, false},  // an unknown rule
    };
    for (const SCase& c : cases) {
        auto operands = MakeOperands(c.m_pOperands);
        EXPECT_EQ(EvaluateBoolRule(c.m_nRule, Refs(operands, c.m_pOperands), c.m_bOnNoOperators), c.m_bExpected)
            << c.m_pOperands << " rule " << c.m_nRule;
    }
}

TEST_F(BoolOperationTest, AFalseFirstResultIsSilentATrueOneIsPublished) {
    auto operands = MakeOperands("10");
    auto silent = Make<ZValueBool_Operation_Signal>();
    auto loud = Make<ZValueBool_Operation_Signal>();
    silent->m_aValues = Refs(operands, "10");
    silent->m_eEvaluation = silent->eAll;
    loud->m_aValues = Refs(operands, "10");
    loud->m_eEvaluation = loud->eAny;
    Listen(*silent, "OnFalse");
    Listen(*loud, "OnTrue");
    Listen(*loud, "OnValue");
    Start(*silent);
    Start(*loud);
    EXPECT_EQ(recorder->Count("OnFalse"), 0u);
    EXPECT_EQ(recorder->Count("OnTrue"), 1u);
    EXPECT_TRUE(values->IsChanged(ZValueEntityManager::FAMILY_BOOL, loud->GetEntityRef()));
    EXPECT_FALSE(values->IsChanged(ZValueEntityManager::FAMILY_BOOL, silent->GetEntityRef()));
    // An operand change that does not change the result publishes nothing; ForceUpdateValue does.
    recorder->Clear();
    operands[1]->SetValue(true, true);
    EXPECT_TRUE(recorder->m_aSignals.empty());
    EXPECT_TRUE(silent->m_bValue) << "all true now";
    Pin(*loud, "ForceUpdateValue");
    EXPECT_EQ(recorder->Count("OnTrue"), 1u);
}

TEST_F(BoolOperationTest, RunTimeChangesRecomputeAtOnce) {
    auto operands = MakeOperands("100");
    auto operation = Make<ZValueBool_Operation>();
    operation->m_aValues = Refs(operands, "100");
    operation->m_eEvaluation = operation->eAny;
    Start(*operation);
    ASSERT_TRUE(operation->m_bValue);
    ASSERT_TRUE(Set(*operation, "m_eEvaluation", ZValueBool_Operation::eAll));
    EXPECT_FALSE(operation->m_bValue);
    // A new operand list: the old operands are no longer followed.
    TArray<TEntityRef<IBoolCondition>> second;
    second.PushBack(Ref<IBoolCondition>(*operands[1]));
    ASSERT_TRUE(Set(*operation, "m_aValues", second));
    EXPECT_EQ(conditions->GetListeners(Ref<IBoolCondition>(*operands[0])), nullptr);
    operands[1]->SetValue(true, true);
    EXPECT_TRUE(operation->m_bValue);
    ASSERT_TRUE(Set(*operation, "m_aValues", TArray<TEntityRef<IBoolCondition>>()));
    ASSERT_TRUE(Set(*operation, "m_bValueOnNoOperators", true));
    EXPECT_TRUE(operation->m_bValue);
    operation.reset();
    EXPECT_EQ(conditions->GetConditionCount(), 0u) << "a destroyed operation leaves no listener behind";
}

TEST_F(BoolOperationTest, ARestoredResultIsKeptUntilAnOperandChanges) {
    auto operands = MakeOperands("1");
    auto operation = Make<ZValueBool_Operation>();
    operation->m_aValues = Refs(operands, "1");
    Start(*operation);
    ASSERT_TRUE(operation->m_bValue);
    operation->WriteValue(false);
    EXPECT_FALSE(operation->GetValue());
    operands[0]->Toggle();
    operands[0]->Toggle();
    EXPECT_TRUE(operation->GetValue());
}

TEST_F(BoolOperationTest, RecalculationOverACycleOfConditionsEnds) {
    // Two recalculating operations that read each other.
    auto a = Make<ZValueBool_OperationRecalc>(), b = Make<ZValueBool_OperationRecalc>();
    a->m_aValues.PushBack(Ref<IBoolCondition>(*b));
    b->m_aValues.PushBack(Ref<IBoolCondition>(*a));
    a->m_eEvaluation = a->eNone;
    EXPECT_TRUE(a->GetValue()) << "b reads a again, which answers false: none is true";
    // Two listening operations that follow each other, one the inverse of the other: each change
    // comes round once and stops.
    auto source = MakeOperands("0");
    auto x = Make<ZValueBool_Operation>(), y = Make<ZValueBool_Operation>();
    x->m_aValues = Refs(source, "0");
    x->m_aValues.PushBack(Ref<IBoolCondition>(*y));
    x->m_eEvaluation = x->eAny;
    y->m_aValues.PushBack(Ref<IBoolCondition>(*x));
    y->m_eEvaluation = y->eNone;
    Start(*x);
    Start(*y);
    source[0]->SetValue(true, true);
    EXPECT_TRUE(x->GetValue());
    EXPECT_FALSE(y->GetValue());
}

TEST_F(BoolOperationTest, TheSignalVariantRepublishesAtLevelStart) {
    auto operands = MakeOperands("0");
    auto operation = Make<ZValueBool_Operation_Signal>();
    operation->m_aValues = Refs(operands, "0");
    operation->m_bFireOnLevelStart = true;
    Listen(*operation, "OnFalse");
    Start(*operation);
    EXPECT_EQ(recorder->Count("OnFalse"), 0u);
    events->RaiseEvent(eNamedGameEvent_SceneStarting);
    EXPECT_EQ(recorder->Count("OnFalse"), 1u);
    ASSERT_TRUE(Set(*operation, "m_bFireOnLevelStart", false));
    EXPECT_EQ(events->GetListenerCount(eNamedGameEvent_SceneStarting), 0u);
}
