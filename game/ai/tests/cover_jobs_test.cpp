// The byte influence and cover influence jobs.
#include <gtest/gtest.h>

#include <deque>

#include "game/ai/ZGridCoverJobs.h"
#include "game/ai/tests/GridJobTestSupport.h"
#include "game/markup/MarkupTypes.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/entity/NativeEntityType.h"
#include "runtime/entity/ZEntitySlotTable.h"

using gridjobtest::HandGrid;

namespace {

class CoverJobs : public gridjobtest::GridJobTest {};

} // namespace

TEST_F(CoverJobs, ByteInfluenceAddsWrappingWithinACylinderOrASphere) {
    // 0 at the position; 1 at 2 m horizontally and 1 m up; 2 at exactly 3 m (3D); 3 behind 2.
    Activate(HandGrid(0, 0, 1, 16, 0, {{0, 0, 0, {1, 2}}, {2, 0, 1, {0}}, {0, 3, 0, {0, 3}}, {0, 3.5f, 0, {2}}}));
    SAddByteInfluenceInput request;
    request.m_vPosition = float4(0, 0, 0, 1);
    request.m_fRadius = 3.0f;
    request.m_nAmount = -1;
    const ZGridJobHandle sphere = StartGridAddByteInfluenceJob(request);
    ASSERT_TRUE(RunToEnd(sphere));
    const ZGridByteField* field = static_cast<ZGridByteFieldRef*>(sphere.GetResult())->Get();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Get(0), 255); // 0 - 1 wraps
    EXPECT_EQ(field->Get(1), 255);
    EXPECT_EQ(field->Get(2), 0); // exactly at the radius: outside the sphere
    EXPECT_EQ(field->Get(3), 0);
    // With a height tolerance: a cylinder, its bounds inside; the same field gains again.
    request.m_pField.Assign(const_cast<ZGridByteField*>(field));
    request.m_fHeightTolerance = 1.0f;
    request.m_nAmount = 3;
    ZGridAddByteInfluenceJob cylinder(request);
    ExecuteToEnd(cylinder);
    EXPECT_EQ(field->Get(0), 2);
    EXPECT_EQ(field->Get(1), 2); // 1 m up: at the tolerance
    EXPECT_EQ(field->Get(2), 3); // at the horizontal radius
    EXPECT_EQ(field->Get(3), 0);
    // Nothing near the position: no field.
    request.m_pField.Reset();
    request.m_vPosition = float4(100, 100, 0, 1);
    ZGridAddByteInfluenceJob nowhere(request);
    EXPECT_EQ(ExecuteToEnd(nowhere), 1);
    EXPECT_FALSE(nowhere.m_Input.m_pField);
}

TEST_F(CoverJobs, CoverInfluenceMarksWaypointsWithAPlaneShieldingThemFromTheThreat) {
    ZScopedTestApplication application;
    ASSERT_TRUE(CreateEntitySlotTable());
    RegisterGameMarkupModuleTypes();
    SNativeEntityType type;
    ASSERT_TRUE(BuildNativeEntityType(&GetCoverPlaneTypeInfo(), nullptr, type));
    {
        std::deque<ZCoverPlane> planes;
        auto plane = [&](float y, bool enabled) -> ZCoverPlane& {
            ZCoverPlane& p = planes.emplace_back(SEntityConstructionArgs::ForType(type.m_pType));
            p.m_fCoverLength = 4.0f;
            p.m_bNPCShootOverCover = true;
            p.Init();
            p.Start();
            p.SetWorldPosition(SVector3{0, y, 0});
            p.SetCoverEnabled(enabled);
            return p;
        };
        ZCoverPlane& facing = plane(0, true);       // the threat behind it at y = -10
        ZCoverPlane& disabled = plane(0, false);
        ZCoverPlane& wrongSide = plane(-20, true);  // the threat in front of it
        Activate(HandGrid(0, 0, 1, 16, 0, {{0, 1, 0, {}}, {5, 1, 0, {}}, {9, 1, 0, {}}, {3, 3, 0, {}}}));
        SGridNodeCoverList lists[3];
        lists[0].m_aCovers[0] = facing.GetEntityRef();
        lists[0].m_nCount = 1;
        lists[1].m_aCovers[0] = wrongSide.GetEntityRef();
        lists[1].m_aCovers[1] = disabled.GetEntityRef();
        lists[1].m_aCovers[2] = facing.GetEntityRef();
        lists[1].m_nCount = 3; // one of several shields
        lists[2].m_aCovers[0] = disabled.GetEntityRef();
        lists[2].m_nCount = 1;
        SCoverInfluenceInput request;
        request.m_pCoverLists = lists;
        request.m_nCoverListCount = 3; // waypoint 3 lies beyond the table: no cover
        request.m_vThreat = float4(0, -10, 0, 1);
        const ZGridJobHandle handle = StartGridCoverInfluenceJob(request);
        ASSERT_TRUE(RunToEnd(handle));
        const ZGridFloatField* field = FieldResult(handle);
        EXPECT_EQ(field->m_field[0], 1.0f);
        EXPECT_EQ(field->m_field[1], 1.0f);
        EXPECT_EQ(field->m_field[2], 0.0f);
        EXPECT_EQ(field->m_field[3], 0.0f);
        manager.SetActiveGrid(nullptr);
    }
    type.Reset();
    DestroyEntitySlotTable();
}
