// Integer values, comparisons and arithmetic.
#include "LogicTestSupport.h"

#include <climits>

#include "game/logic/ZValueBool.h"
#include "game/logic/ZValueInt.h"
#include "game/logic/ZValueInt_Operation.h"

using namespace logic_test;

namespace {

class IntValueTest : public LogicTest {};

} // namespace

TEST_F(IntValueTest, TheOperationsWrapAndDivideTowardZero) {
    struct SCase {
        const char* m_pPin;
        int32_t m_nA, m_nB, m_nExpected;
    };
    const SCase cases[] = {
        {"Divide", 7, -2, -3},           {"Divide", -7, 2, -3},        {"Add", INT_MAX, 1, INT_MIN},
        {"Subtract", INT_MIN, 1, INT_MAX}, {"Multiply", 65536, 65536, 0}, {"Multiply", -3, 4, -12},
        {"Divide", INT_MIN, -1, INT_MIN}, // no 32-bit quotient: the wrapped one, no trap
    };
    for (const SCase& c : cases) {
        auto a = Int(c.m_nA), b = Int(c.m_nB), result = Int(0);
        auto operation = Make<ZValueInt_Operation>();
        operation->m_rValue1 = a->GetEntityRef();
        operation->m_rValue2 = b->GetEntityRef();
        operation->m_rResult = result->GetEntityRef();
        Listen(*operation, "Done");
        recorder->Clear();
        ASSERT_TRUE(Pin(*operation, c.m_pPin));
        EXPECT_EQ(result->m_nValue, c.m_nExpected) << c.m_pPin << " " << c.m_nA << " " << c.m_nB;
        EXPECT_EQ(recorder->Count("Done"), 1u);
    }
}

TEST_F(IntValueTest, DividingByZeroWritesNothingAndSignalsDivideByZero) {
    auto a = Int(7), zero = Int(0), result = Int(42);
    auto operation = Make<ZValueInt_Operation>();
    operation->m_rValue1 = a->GetEntityRef();
    operation->m_rValue2 = zero->GetEntityRef();
    operation->m_rResult = result->GetEntityRef();
    Listen(*operation, "Done");
    Listen(*operation, "DivideByZero");
    Pin(*operation, "Divide");
    EXPECT_EQ(result->m_nValue, 42);
    EXPECT_EQ(recorder->Count("DivideByZero"), 1u);
    EXPECT_EQ(recorder->Count("Done"), 0u);
    // Without a result nothing at all is signalled.
    operation->m_rResult = TEntityRef<IValueIntSet>();
    recorder->Clear();
    Pin(*operation, "Divide");
    Pin(*operation, "Add");
    EXPECT_TRUE(recorder->m_aSignals.empty());
}

TEST_F(IntValueTest, AHolderPublishesToListenersThenTheChangedSetThenItsOutput) {
    auto value = Make<ZValueInt_Basic>();
    auto watcher = Make<ZValueInt_Changed>();
    watcher->m_rValueEntity = value->GetEntityRef();
    Start(*value);
    Listen(*watcher, "OnValue");
    Listen(*value, "OnValue");
    Start(*watcher);
    ASSERT_EQ(recorder->m_aSignals.size(), 1u) << "the watcher sends the value it finds";
    recorder->Clear();
    Pin(*value, "SetValue", int32_t(5));
    ASSERT_EQ(recorder->m_aSignals.size(), 2u);
    EXPECT_EQ(recorder->m_aSignals[0].m_pData == &value->m_nValue, false) << "the watcher's copy first";
    EXPECT_EQ(recorder->m_aSignals[1].m_pData, &value->m_nValue);
    EXPECT_EQ(recorder->m_aSignals[0].m_nValue, 5);
    EXPECT_TRUE(values->IsChanged(ZValueEntityManager::FAMILY_INT, value->GetEntityRef()));
    // The same value again: nothing, unless the always flag is set.
    recorder->Clear();
    Pin(*value, "SetValue", int32_t(5));
    EXPECT_TRUE(recorder->m_aSignals.empty());
    value->m_bSetValueAlwaysTriggerChangedEvent = true;
    Pin(*value, "SetValue", int32_t(5));
    EXPECT_EQ(recorder->m_aSignals.size(), 2u);
}

TEST_F(IntValueTest, ASetWithoutSignalStoresWithoutEnteringTheChangedSet) {
    auto value = Int(1);
    value->SetValue(2, false);
    EXPECT_EQ(value->m_nValue, 2);
    EXPECT_FALSE(values->IsChanged(ZValueEntityManager::FAMILY_INT, value->GetEntityRef()));
    value->LoadValue(3);
    EXPECT_TRUE(values->IsChanged(ZValueEntityManager::FAMILY_INT, value->GetEntityRef()));
    const ZEntityRef ref = value->GetEntityRef();
    value.reset();
    EXPECT_FALSE(values->IsChanged(ZValueEntityManager::FAMILY_INT, ref));
}

TEST_F(IntValueTest, AWatcherMovesToANewSourceAndLetsGoWhenEitherGoes) {
    auto first = Int(1), second = Int(2);
    auto watcher = Make<ZValueInt_Changed>();
    watcher->m_rValueEntity = first->GetEntityRef();
    Start(*watcher);
    Listen(*watcher, "OnValue");
    ASSERT_TRUE(Set(*watcher, "m_rValueEntity", Ref<IValueIntGet>(*second)));
    ASSERT_EQ(recorder->m_aSignals.size(), 1u);
    EXPECT_EQ(recorder->m_aSignals[0].m_nValue, 2);
    EXPECT_EQ(first->GetValueChangedEvent().GetListenerCount(), 0u);
    EXPECT_EQ(second->GetValueChangedEvent().GetListenerCount(), 1u);
    watcher.reset();
    EXPECT_EQ(second->GetValueChangedEvent().GetListenerCount(), 0u) << "a watcher that goes removes its listener";
    // A watcher whose source went first touches nothing of it.
    auto late = Make<ZValueInt_Changed>();
    late->m_rValueEntity = first->GetEntityRef();
    Start(*late);
    first.reset();
    late.reset();
}

TEST_F(IntValueTest, PollAndSetReadAndWriteOnRequest) {
    auto a = Int(3), b = Int(0);
    auto poll = Make<ZValueInt_Poll>();
    auto set = Make<ZValueInt_Set>();
    poll->m_rValueEntity = a->GetEntityRef();
    set->m_aValueEntities.PushBack(Ref<IValueIntSet>(*a));
    set->m_aValueEntities.PushBack(Ref<IValueIntSet>(*poll)); // no integer: skipped
    set->m_rValueEntity = b->GetEntityRef();
    Listen(*poll, "GetValue");
    Pin(*set, "SetValue", int32_t(9));
    EXPECT_EQ(a->m_nValue, 9);
    EXPECT_EQ(b->m_nValue, 9);
    Pin(*poll, "Get");
    ASSERT_EQ(recorder->m_aSignals.size(), 1u);
    EXPECT_EQ(recorder->m_aSignals[0].m_nValue, 9);
}

TEST_F(IntValueTest, AnEntityPropertyCachesAndWritesOnlyNewValues) {
    auto target = Int(4);
    auto property = Make<ZValueInt_EntityProperty>();
    property->m_rEntity = target->GetEntityRef();
    property->m_sPropertyName = "m_nValue"_zs;
    int announced = 0;
    struct SCounter {
        int* m_pCount;
        void On(const TEntityRef<IValueIntGet>*, uint32_t) { ++*m_pCount; }
    } counter{&announced};
    property->GetValueChangedEvent().AddListener(ValueIntChangedEvent::Delegate(&counter, &SCounter::On));
    EXPECT_EQ(property->GetValue(), 4);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(property->GetValue(), 4);
    EXPECT_EQ(announced, 1);
    // Setting the cached value does not write the target, even after the target changed.
    target->m_nValue = 8;
    property->SetValue(4, true);
    EXPECT_EQ(target->m_nValue, 8);
    property->SetValue(6, true);
    EXPECT_EQ(target->m_nValue, 6);
    // The name is read once.
    property->m_sPropertyName = "m_bSetValueAlwaysTriggerChangedEvent"_zs;
    target->m_nValue = 7;
    EXPECT_EQ(property->GetValue(), 7);
    auto unknown = Make<ZValueInt_EntityProperty>();
    unknown->m_rEntity = target->GetEntityRef();
    unknown->m_sPropertyName = "m_nNothing"_zs;
    EXPECT_EQ(unknown->GetValue(), 0x7FFFFFFF);
}

TEST_F(IntValueTest, AnEvaluationPublishesItsFirstResultAndThenOnlyChanges) {
    auto source = Int(5);
    auto evaluation = Make<ZValueInt_Evaluation>();
    auto follower = Make<ZValueBool_Get>();
    evaluation->m_rValueInt = source->GetEntityRef();
    evaluation->m_eEvaluation = ZValueInt_Evaluation::LESS_OR_EQUAL;
    evaluation->m_nCompareTo = 5;
    follower->m_rValueEntity = evaluation->GetEntityRef();
    Start(*follower);
    Listen(*follower, "OnValue");
    Start(*evaluation);
    EXPECT_TRUE(evaluation->m_bValue);
    EXPECT_EQ(recorder->Count("OnValue"), 1u);
    EXPECT_TRUE(values->IsChanged(ZValueEntityManager::FAMILY_BOOL, evaluation->GetEntityRef()));
    source->SetValue(4, true); // still <= 5
    EXPECT_EQ(recorder->Count("OnValue"), 1u);
    ASSERT_TRUE(Set(*evaluation, "m_eEvaluation", ZValueInt_Evaluation::GREATER));
    EXPECT_FALSE(evaluation->m_bValue);
    EXPECT_EQ(recorder->Count("OnValue"), 2u);
    // A false first result is published too.
    auto never = Make<ZValueInt_Evaluation>();
    never->m_eEvaluation = ZValueInt_Evaluation::EEvaluationType(9);
    auto neverFollower = Make<ZValueBool_Get>();
    neverFollower->m_rValueEntity = never->GetEntityRef();
    Start(*neverFollower);
    recorder->Clear();
    Listen(*neverFollower, "OnFalse");
    Start(*never);
    EXPECT_EQ(recorder->Count("OnFalse"), 1u);
}

TEST_F(IntValueTest, AComparatorFollowsANewSourceOnlyAtTheNextChange) {
    auto a = Int(1), b = Int(1), c = Int(5);
    auto comparator = Make<ZValueInt_Comparator>();
    comparator->m_rFirstValueInt = a->GetEntityRef();
    comparator->m_rSecondValueInt = b->GetEntityRef();
    Start(*comparator);
    EXPECT_TRUE(comparator->m_bValue);
    ASSERT_TRUE(Set(*comparator, "m_rFirstValueInt", Ref<IValueIntGet>(*c)));
    EXPECT_TRUE(comparator->m_bValue) << "not before a change";
    b->SetValue(2, true);
    EXPECT_FALSE(comparator->m_bValue);
    a->SetValue(7, true);
    EXPECT_FALSE(comparator->m_bValue) << "the old source is no longer followed";
    EXPECT_EQ(a->GetValueChangedEvent().GetListenerCount(), 0u);
    EXPECT_FALSE(values->IsChanged(ZValueEntityManager::FAMILY_BOOL, comparator->GetEntityRef()));
    comparator.reset();
    EXPECT_EQ(c->GetValueChangedEvent().GetListenerCount(), 0u);
}

TEST_F(IntValueTest, APollComparatorAnswersWithSignals) {
    auto a = Int(3);
    auto poll = Make<ZValueInt_Comparator_Poll>();
    poll->m_rFirstValueInt = a->GetEntityRef();
    poll->m_eEvaluation = ZValueInt_Comparator_Poll::EQUAL;
    Listen(*poll, "GetFalse");
    Listen(*poll, "GetValue");
    Pin(*poll, "Get");
    ASSERT_EQ(recorder->m_aSignals.size(), 2u);
    EXPECT_FALSE(recorder->m_aSignals[1].m_bValue) << "one source only: false";
}

TEST(IntArithmetic, ComparisonCodes) {
    EXPECT_TRUE(CompareInt(0, 5, 5));
    EXPECT_TRUE(CompareInt(1, 5, 4));
    EXPECT_TRUE(CompareInt(2, -1, 0));
    EXPECT_TRUE(CompareInt(3, 5, 5));
    EXPECT_FALSE(CompareInt(4, 5, 5));
    EXPECT_TRUE(CompareInt(5, 5, 5));
    EXPECT_FALSE(CompareInt(6, 5, 5));
    EXPECT_FALSE(CompareInt(-1, 5, 5));
    int32_t q = 0;
    EXPECT_FALSE(DivideInt(1, 0, q));
    EXPECT_TRUE(DivideInt(INT_MIN, -1, q));
    EXPECT_EQ(q, INT_MIN);
}
