// Visibility and scene-structure conditions: the value entity manager's watch list, room changes
// and logical parents.
#include "LogicTestSupport.h"

#include "game/logic/ZGeomVisibleCondition.h"
#include "game/logic/ZValueBool.h"

using namespace logic_test;

namespace {

class SceneConditionTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        // The room manager comes after the value entity manager registered: its first frame
        // update listens to it.
        values->UnregisterFromEngine();
        SetRoomManager(nullptr);
        values->RegisterWithEngine();
        SetRoomManager(rooms.get());
        for (int i = 0; i < 4; ++i) rooms->AddRoom(SRoom{});
        ASSERT_TRUE(BuildNativeEntityType(GetTypeInfo(TypeOf<ZRenderableEntity>()), nullptr, renderableType));
    }
    void TearDown() override {
        renderableType.Reset();
        LogicTest::TearDown();
    }
    std::unique_ptr<ZRenderableEntity> Renderable(int32_t room) {
        auto e = std::make_unique<ZRenderableEntity>(SEntityConstructionArgs::ForType(renderableType.m_pType));
        e->m_nRoomIndex = room;
        return e;
    }

    SNativeEntityType renderableType;
};

} // namespace

TEST_F(SceneConditionTest, VisibleWhileOneRenderableIsInAVisibleRoom) {
    auto a = Renderable(0), b = Renderable(1);
    rooms->SetRoomVisible(0, true);
    auto condition = Make<ZGeomVisibleCondition>();
    condition->m_aRenderables.PushBack(Ref<ZRenderableEntity>(*a));
    condition->m_aRenderables.PushBack(Ref<ZRenderableEntity>(*condition)); // no renderable: not watched
    condition->m_aRenderables.PushBack(Ref<ZRenderableEntity>(*b));
    auto follower = Make<ZValueBool_Get>();
    follower->m_rValueEntity = condition->GetEntityRef();
    Start(*follower);
    Listen(*follower, "OnValue");
    Init(*condition);
    Activate(*condition);
    EXPECT_TRUE(condition->m_bValue);
    EXPECT_EQ(values->GetWatches().Size(), 2u);
    // In one frame room 0 hides and room 1 shows: still true after the frame's pass.
    rooms->SetRoomVisible(0, false);
    rooms->SetRoomVisible(1, true);
    Frame();
    EXPECT_TRUE(condition->m_bValue);
    EXPECT_EQ(recorder->Count("OnValue"), 1u);
    rooms->SetRoomVisible(1, false);
    Frame();
    EXPECT_FALSE(condition->m_bValue);
    EXPECT_EQ(recorder->Count("OnValue"), 2u);
    activation->UnregisterEntity(condition.get(), 28);
    EXPECT_TRUE(values->GetWatches().IsEmpty()) << "deactivated: no watches left";
}

TEST_F(SceneConditionTest, ARoomChangeIsReportedOnlyWhenTheVisibilityChanges) {
    auto a = Renderable(0);
    rooms->SetRoomVisible(0, true);
    rooms->SetRoomVisible(2, true);
    int calls = 0;
    struct SCounter {
        int* m_pCount;
        void On(const SValueWatchEntry&) { ++*m_pCount; }
    } counter{&calls};
    const ValueWatchDelegate listener(&counter, &SCounter::On);
    values->AddWatch(a->GetEntityRef(), a.get(), listener);
    values->AddWatch(a->GetEntityRef(), a.get(), listener);
    EXPECT_EQ(values->GetWatches().Size(), 1u) << "a second watch joins the entry";
    rooms->MoveToRoom(*a, 2);
    rooms->FlushRoomChanges();
    Frame();
    EXPECT_EQ(calls, 0) << "visible before and after";
    rooms->MoveToRoom(*a, 3);
    Frame();
    EXPECT_EQ(calls, 0) << "the room is read again only at the room-change event";
    rooms->FlushRoomChanges();
    Frame();
    EXPECT_EQ(calls, 2) << "both listeners";
    values->RemoveWatch(a->GetEntityRef(), listener);
    EXPECT_EQ(values->GetWatches().Size(), 1u);
    values->RemoveWatch(a->GetEntityRef(), listener);
    EXPECT_TRUE(values->GetWatches().IsEmpty());
}

TEST_F(SceneConditionTest, ASceneStructureConditionFollowsTheNearestEnclosingCondition) {
    auto root = Make<ZValueBoolBasic>();
    auto middle = Make<ZValueBool_Set>(); // no condition: skipped
    auto inner = Make<ZSceneStructureCondition>();
    auto nested = Make<ZSceneStructureCondition>();
    ZEntityRef::SetLogicalParent(middle->GetEntityRef(), root->GetEntityRef());
    ZEntityRef::SetLogicalParent(inner->GetEntityRef(), middle->GetEntityRef());
    ZEntityRef::SetLogicalParent(nested->GetEntityRef(), inner->GetEntityRef());
    Start(*root);
    Listen(*inner, "OnFalse");
    Start(*inner);
    Start(*nested);
    EXPECT_EQ(inner->GetSource().GetEntityRef(), root->GetEntityRef());
    EXPECT_EQ(nested->GetSource().GetEntityRef(), inner->GetEntityRef());
    EXPECT_EQ(recorder->Count("OnFalse"), 1u);
    Listen(*nested, "OnTrue");
    Pin(*root, "SetTrue");
    EXPECT_TRUE(nested->GetValue());
    EXPECT_EQ(recorder->Count("OnTrue"), 1u) << "through the inner condition";
    // Without any enclosing condition: false, sent once.
    auto alone = Make<ZSceneStructureCondition>();
    Listen(*alone, "OnFalse");
    Start(*alone);
    EXPECT_EQ(recorder->Count("OnFalse"), 2u);
    EXPECT_FALSE(alone->GetValue());
}
