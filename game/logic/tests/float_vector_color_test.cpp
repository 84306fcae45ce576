// Float values with the float value manager, vector and colour values, swizzles and the condition
// stack.
#include "LogicTestSupport.h"

#include <cmath>

#include "game/logic/ZConditionStack.h"
#include "game/logic/ZValueBool.h"
#include "game/logic/ZValueColorRGB.h"
#include "game/logic/ZValueFloat.h"
#include "game/logic/ZValueInt.h"
#include "game/logic/ZValueVector.h"
#include "runtime/core/statictables/StaticColors.h"

using namespace logic_test;

namespace {

class ValueFamilyTest : public LogicTest {};

} // namespace

TEST_F(ValueFamilyTest, FloatsCompareWithoutToleranceAndANaNChangesNothing) {
    auto value = Float(1.0f);
    auto follower = Make<ZValueFloat_Get>();
    follower->m_rValueEntity = value->GetEntityRef();
    Listen(*follower, "OnValue");
    Start(*follower);
    ASSERT_EQ(recorder->m_aSignals.size(), 1u) << "the start step sends once";
    value->SetValue(NAN, true);
    EXPECT_EQ(value->m_fValue, 1.0f) << "NaN does not differ";
    value->SetValue(0.5f, true);
    value->SetValue(0.5f, true);
    ASSERT_EQ(recorder->m_aSignals.size(), 2u);
    EXPECT_EQ(recorder->m_aSignals[1].m_fValue, 0.5f);
    EXPECT_TRUE(values->IsChanged(ZValueEntityManager::FAMILY_FLOAT, value->GetEntityRef()));
    // Once NaN is stored (through the property setter), no later set differs from it.
    ASSERT_TRUE(Set(*value, "m_fValue", NAN));
    value->SetValue(2.0f, true);
    EXPECT_TRUE(std::isnan(value->m_fValue));
    value->m_bSetValueAlwaysTriggerChangedEvent = true;
    value->SetValue(2.0f, true);
    EXPECT_EQ(value->m_fValue, 2.0f);
}

TEST_F(ValueFamilyTest, ABasicFloatSignalsBeforeItsListenersHear) {
    auto value = Make<ZValueFloat_Basic>();
    Start(*value);
    auto follower = Make<ZValueFloat_Get>();
    follower->m_rValueEntity = value->GetEntityRef();
    Start(*follower);
    Listen(*value, "OnValue");
    Listen(*follower, "OnValue");
    Pin(*value, "SetValue", 3.0f);
    ASSERT_EQ(recorder->m_aSignals.size(), 2u);
    EXPECT_NE(recorder->m_aSignals[0].m_pData, &value->m_fValue) << "a copy";
    EXPECT_EQ(recorder->m_aSignals[0].m_fValue, 3.0f);
}

TEST_F(ValueFamilyTest, AFloatFollowerWithoutConnectionsIgnoresChangesAndLetsGoWhenItGoes) {
    auto value = Float(1.0f);
    auto follower = Make<ZValueFloat_Get>();
    follower->m_rValueEntity = value->GetEntityRef();
    Start(*follower);
    ASSERT_TRUE(follower->IsRegistered());
    value->SetValue(2.0f, true); // no connection: nothing to do
    follower.reset();
    EXPECT_EQ(floats->GetListeners(value->GetEntityRef()), nullptr);
    // A value that goes drops its listeners.
    auto other = Make<ZValueFloat_Get>();
    other->m_rValueEntity = value->GetEntityRef();
    Start(*other);
    const ZEntityRef ref = value->GetEntityRef();
    value.reset();
    EXPECT_EQ(floats->GetListeners(ref), nullptr);
}

TEST_F(ValueFamilyTest, AFloatSelectorClampsItsIndexAndAnnouncesIndexChanges) {
    auto index = Int(7);
    auto a = Float(1.0f), b = Float(2.0f), c = Float(3.0f);
    auto selector = Make<ZValueFloat_Selector>();
    EXPECT_EQ(selector->GetValue(), 0.0f) << "no index source";
    selector->m_rSelectedIndex = index->GetEntityRef();
    EXPECT_EQ(selector->GetValue(), 0.0f) << "no entries";
    selector->m_aValues.PushBack(Ref<IValueFloat>(*a));
    selector->m_aValues.PushBack(Ref<IValueFloat>(*b));
    selector->m_aValues.PushBack(Ref<IValueFloat>(*c));
    Init(*selector);
    EXPECT_EQ(selector->GetValue(), 3.0f);
    index->SetValue(-1, true);
    EXPECT_EQ(selector->GetValue(), 1.0f);
    auto follower = Make<ZValueFloat_Get>();
    follower->m_rValueEntity = selector->GetEntityRef();
    Listen(*follower, "OnValue");
    Start(*follower);
    index->SetValue(1, true);
    ASSERT_EQ(recorder->m_aSignals.size(), 2u);
    EXPECT_EQ(recorder->m_aSignals[1].m_fValue, 2.0f);
    // A selector listed in its own entries reads 0 for itself.
    selector->m_aValues.PushBack(Ref<IValueFloat>(*selector));
    index->SetValue(3, true);
    EXPECT_EQ(selector->GetValue(), 0.0f);
}

TEST_F(ValueFamilyTest, AFloatEntityPropertyAnnouncesNewValuesAndStartsFromTheLargestFloat) {
    auto target = Float(2.0f);
    EXPECT_EQ(Make<ZValueFloat_EntityProperty>()->GetValue(), 3.4028235e38f);
    auto property = Make<ZValueFloat_EntityProperty>();
    property->m_rEntity = target->GetEntityRef();
    property->m_sPropertyName = "m_fValue"_zs;
    auto follower = Make<ZValueFloat_Get>();
    follower->m_rValueEntity = property->GetEntityRef();
    Listen(*follower, "OnValue");
    Start(*follower); // its first read finds a new value, which the property announces
    ASSERT_EQ(recorder->m_aSignals.size(), 2u);
    EXPECT_EQ(recorder->m_aSignals[1].m_fValue, 2.0f);
    EXPECT_EQ(property->GetValue(), 2.0f);
    property->SetValue(2.0f, true);
    EXPECT_EQ(recorder->m_aSignals.size(), 2u) << "the cached value: nothing";
    property->SetValue(4.0f, false);
    EXPECT_EQ(target->m_fValue, 4.0f);
}

TEST_F(ValueFamilyTest, PollAndSetFloats) {
    auto a = Float(0.0f), b = Float(0.0f);
    auto set = Make<ZValueFloat_Set>();
    set->m_aValueEntities.PushBack(Ref<IValueFloat>(*a));
    set->m_rValueEntity = b->GetEntityRef();
    Pin(*set, "SetValue", 1.5f);
    EXPECT_EQ(a->m_fValue, 1.5f);
    EXPECT_EQ(b->m_fValue, 1.5f);
    auto poll = Make<ZValueFloat_Poll>();
    Listen(*poll, "PollValue");
    Pin(*poll, "Poll");
    EXPECT_TRUE(recorder->m_aSignals.empty());
    poll->m_rValueEntity = a->GetEntityRef();
    Pin(*poll, "Poll");
    ASSERT_EQ(recorder->m_aSignals.size(), 1u);
    EXPECT_EQ(recorder->m_aSignals[0].m_fValue, 1.5f);
}

TEST_F(ValueFamilyTest, VectorsAnnounceOnlyRealChangesAndWatchersStartAfterActivation) {
    auto vector = Make<ZValueVector3>();
    vector->m_vValue = SVector3{1, 2, 3};
    auto watcher = Make<ZValueVector3_Changed>();
    auto empty = Make<ZValueVector2_Changed>();
    watcher->m_rValueEntity = vector->GetEntityRef();
    Listen(*watcher, "OnValue");
    Listen(*empty, "OnValue");
    Init(*watcher);
    Init(*empty);
    Activate(*watcher);
    Activate(*empty);
    EXPECT_TRUE(recorder->m_aSignals.empty()) << "nothing before the one-shot call";
    Frame(0, ePlayMode_Stopped); // the call runs in every game-loop state
    ASSERT_EQ(recorder->m_aSignals.size(), 2u);
    EXPECT_EQ(recorder->m_aSignals[0].m_Vector.z, 3.0f);
    EXPECT_EQ(recorder->m_aSignals[1].m_Vector.x, 0.0f) << "no source: the zero vector";
    recorder->Clear();
    vector->SetValue(SVector3{1, 2, 3}, true);
    EXPECT_TRUE(recorder->m_aSignals.empty());
    vector->SetValue(SVector3{1, 2, 4}, true);
    ASSERT_EQ(recorder->m_aSignals.size(), 1u);
    EXPECT_EQ(recorder->m_aSignals[0].m_Vector.z, 4.0f);
    // A vector's own value is neither saved nor entered anywhere.
    EXPECT_EQ(values->GetChangedCount(ZValueEntityManager::FAMILY_FLOAT), 0u);
    activation->UnregisterEntity(watcher.get(), 29);
    activation->UnregisterEntity(empty.get(), 29);
}

TEST_F(ValueFamilyTest, VectorPollAndSet) {
    auto a = Make<ZValueVector2>(), b = Make<ZValueVector2>();
    auto set = Make<ZValueVector2_Set>();
    set->m_aValueEntities.PushBack(Ref<IValueVector2Set>(*a));
    set->m_rValueEntity = b->GetEntityRef();
    Pin(*set, "SetValue", SVector2{5, 6});
    EXPECT_EQ(b->m_vValue.y, 6.0f);
    auto poll = Make<ZValueVector2_Poll>();
    poll->m_rValueEntity = a->GetEntityRef();
    Listen(*poll, "GetValue");
    Pin(*poll, "Get");
    ASSERT_EQ(recorder->m_aSignals.size(), 1u);
    EXPECT_EQ(recorder->m_aSignals[0].m_Vector.x, 5.0f);
}

TEST_F(ValueFamilyTest, AColourIsAnnouncedOnEverySetAndItsWatcherFollowsItsSource) {
    auto color = Make<ZValueColorRGB>();
    auto other = Make<ZValueColorRGB>();
    other->m_Value = SColorRGB{0, 0, 1};
    auto watcher = Make<ZValueColorRGB_Changed>();
    watcher->m_rValueEntity = color->GetEntityRef();
    Listen(*watcher, "OnValue");
    Init(*watcher);
    Activate(*watcher);
    Frame();
    ASSERT_EQ(recorder->m_aSignals.size(), 1u);
    EXPECT_EQ(recorder->m_aSignals[0].m_pData, &color->m_Value) << "the source's stored colour";
    color->SetValue(color->m_Value, true);
    EXPECT_EQ(recorder->m_aSignals.size(), 2u) << "no comparison";
    EXPECT_TRUE(values->IsChanged(ZValueEntityManager::FAMILY_COLOR, color->GetEntityRef()));
    ASSERT_TRUE(Set(*watcher, "m_rValueEntity", Ref<IValueColorRGBGet>(*other)));
    ASSERT_EQ(recorder->m_aSignals.size(), 3u) << "the new source's colour at once";
    EXPECT_EQ(recorder->m_aSignals[2].m_Color.b, 1.0f);
    color->SetValue(SColorRGB{1, 0, 0}, true);
    EXPECT_EQ(recorder->m_aSignals.size(), 3u);
    const ZEntityRef ref = color->GetEntityRef();
    color.reset();
    EXPECT_FALSE(values->IsChanged(ZValueEntityManager::FAMILY_COLOR, ref));
    activation->UnregisterEntity(watcher.get(), 29);
    watcher.reset();
    EXPECT_EQ(other->GetValueChangedEvent().GetListenerCount(), 0u);
}

TEST_F(ValueFamilyTest, AColourSelectorAnswersWhiteWithNothingToChoose) {
    auto index = Int(5);
    auto selector = Make<ZValueColorRGB_Selector>();
    EXPECT_EQ(&selector->GetValue(), &g_DefaultColorWhite);
    selector->m_rSelectedIndex = index->GetEntityRef();
    EXPECT_EQ(selector->GetValue().r, 1.0f);
    selector->m_aValues.PushBack(SColorRGB{0.1f, 0, 0});
    selector->m_aValues.PushBack(SColorRGB{0.2f, 0, 0});
    selector->m_aValues.PushBack(SColorRGB{0.3f, 0, 0});
    Init(*selector);
    EXPECT_EQ(selector->GetValue().r, 0.3f);
    int announced = 0;
    struct SCounter {
        int* m_pCount;
        void On(const TEntityRef<IValueColorRGBGet>*) { ++*m_pCount; }
    } counter{&announced};
    selector->GetValueChangedEvent().AddListener(ValueColorRGBChangedEvent::Delegate(&counter, &SCounter::On));
    index->SetValue(0, true);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(selector->GetValue().r, 0.1f);
}

TEST_F(ValueFamilyTest, ColourPollSetAndEntityProperty) {
    auto target = Make<ZValueColorRGB>();
    auto property = Make<ZValueColorRGB_EntityProperty>();
    property->m_rEntity = target->GetEntityRef();
    property->m_sPropertyName = "m_Value"_zs;
    auto set = Make<ZValueColorRGB_Set>();
    set->m_aValueEntities.PushBack(Ref<IValueColorRGBSet>(*property));
    Pin(*set, "SetValue", SColorRGB{0.5f, 0.25f, 1});
    EXPECT_EQ(target->m_Value.g, 0.25f);
    property->SetValue(target->m_Value, false);
    EXPECT_EQ(property->GetValue().b, 1.0f);
    auto poll = Make<ZValueColorRGB_Poll>();
    poll->m_rValueEntity = property->GetEntityRef();
    Listen(*poll, "PollValue");
    Pin(*poll, "Poll");
    ASSERT_EQ(recorder->m_aSignals.size(), 1u);
    EXPECT_EQ(recorder->m_aSignals[0].m_Color.r, 0.5f);
}

TEST_F(ValueFamilyTest, SwizzlesSplitAndBuildVectors) {
    auto x = Float(0), y = Float(0), z = Float(0);
    auto split = Make<ZSwizzleVectorToFloat>();
    split->m_aValueXEntities.PushBack(Ref<IValueFloat>(*x));
    split->m_aValueYEntities.PushBack(Ref<IValueFloat>(*y));
    split->m_aValueZEntities.PushBack(Ref<IValueFloat>(*z));
    Listen(*split, "Done");
    z->m_fValue = 9;
    Pin(*split, "Vector2", SVector2{1, 2});
    EXPECT_EQ(x->m_fValue, 1.0f);
    EXPECT_EQ(z->m_fValue, 9.0f) << "a Vector2 leaves Z alone";
    Pin(*split, "ColorRGB", SColorRGB{4, 5, 6});
    EXPECT_EQ(z->m_fValue, 6.0f);
    Pin(*split, "ColorRGB", SColorRGB{4, 5, 6}); // the targets hold it already: Done all the same
    EXPECT_EQ(recorder->Count("Done"), 3u);

    auto build = Make<ZSwizzleFloatToVector>();
    build->m_rValueYEntity = y->GetEntityRef();
    Listen(*build, "Vector2");
    Listen(*build, "ColorRGB");
    Pin(*build, "ConstructVector2");
    ASSERT_EQ(recorder->Count("Vector2"), 1u);
    EXPECT_EQ(recorder->Of("Vector2")[0].m_Vector.x, 0.0f);
    EXPECT_EQ(recorder->Of("Vector2")[0].m_Vector.y, 5.0f);
    Pin(*build, "ConstructColorRGB");
    EXPECT_EQ(recorder->Of("ColorRGB")[0].m_Color.g, 5.0f);
}

TEST_F(ValueFamilyTest, TheConditionStackSignalsTheFirstTrueOfTheFirstTen) {
    std::vector<std::unique_ptr<ZValueBool>> conditions;
    auto stack = Make<ZConditionStack>();
    for (int i = 0; i < 12; ++i) {
        conditions.push_back(Make<ZValueBool>());
        stack->m_aConditions.PushBack(Ref<IBoolCondition>(*conditions.back()));
    }
    Listen(*stack, "Default");
    Listen(*stack, "Condition2");
    Listen(*stack, "Condition5");
    conditions[10]->m_bValue = true; // the eleventh is never tested
    Pin(*stack, "Check");
    EXPECT_EQ(recorder->Count("Default"), 1u);
    conditions[2]->m_bValue = true;
    conditions[5]->m_bValue = true;
    Pin(*stack, "Check");
    EXPECT_EQ(recorder->Count("Condition2"), 1u);
    EXPECT_EQ(recorder->Count("Condition5"), 0u);
}
