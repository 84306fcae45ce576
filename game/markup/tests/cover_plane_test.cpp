// The cover plane's cover tests against threats, its geometry and its reservation.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "game/markup/MarkupTypes.h"
#include "game/markup/ZCoverPlane.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/entity/NativeEntityType.h"
#include "runtime/entity/ZEntitySlotTable.h"

namespace {

class CoverPlane : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateEntitySlotTable());
        RegisterGameMarkupModuleTypes();
        ASSERT_TRUE(BuildNativeEntityType(&GetCoverPlaneTypeInfo(), nullptr, type));
    }
    void TearDown() override {
        planes.clear();
        type.Reset();
        DestroyEntitySlotTable();
    }

    // A started plane at the origin along +x (normal +y: the threat is expected at -y).
    ZCoverPlane& Plane(ZCoverPlane::ECoverSize size, float length, bool shootOver, uint8_t endFlags) {
        ZCoverPlane& plane = planes.emplace_back(SEntityConstructionArgs::ForType(type.m_pType));
        plane.m_eCoverSize = size;
        plane.m_fCoverLength = length;
        plane.m_bNPCShootOverCover = shootOver;
        plane.Init();
        plane.Start();
        plane.m_nEndFlags = endFlags;
        return plane;
    }

    ZScopedTestApplication application;
    SNativeEntityType type;
    std::deque<ZCoverPlane> planes;
};

constexpr float kDegrees = 3.14159265f / 180.0f;

TEST_F(CoverPlane, ProvidesCoverFromCases) {
    using P = ZCoverPlane;
    const uint8_t end1Usable = P::kEnd1Open;
    struct SCase {
        const char* name;
        P::ECoverSize size;
        float length;
        bool shootOver;
        uint8_t ends;
        float4 threat;
        bool covers;
        bool flagged;
    };
    const float c = 0.4f; // the cover point's distance in front of a low or medium plane
    const SCase cases[] = {
        {"low, shot over, ends closed, 10 m behind", P::COVERSIZE_LOW, 4, true, 0, float4(0, -10, 0, 1), true, false},
        {"high: the threat lies within its extent", P::COVERSIZE_HIGH, 4, true, 0, float4(0, -10, 0, 1), false, false},
        {"low, not shot over, no usable end", P::COVERSIZE_LOW, 4, false, 0, float4(0, -10, 0, 1), false, false},
        {"medium beyond its closed end 0", P::COVERSIZE_MEDIUM, 4, false, end1Usable, float4(5, -10, 0, 1), false, false},
        {"medium beyond its usable end 1", P::COVERSIZE_MEDIUM, 4, false, end1Usable, float4(-5, -10, 0, 1), true, false},
        {"61 degrees off the back", P::COVERSIZE_LOW, 40, true, 0,
         float4(0, c - 10 * std::cos(61 * kDegrees), 10 * std::sin(61 * kDegrees), 1), false, true},
        {"59 degrees off the back", P::COVERSIZE_LOW, 40, true, 0,
         float4(0, c - 10 * std::cos(59 * kDegrees), 10 * std::sin(59 * kDegrees), 1), true, false},
        {"1.5 m away within the extent", P::COVERSIZE_LOW, 4, true, 0, float4(0, c - 1.5f, 0, 1), false, true},
        {"2.5 m away within the extent", P::COVERSIZE_LOW, 4, true, 0, float4(0, c - 2.5f, 0, 1), true, false},
        {"2.5 m away beyond an end", P::COVERSIZE_LOW, 4, true, 0,
         float4(2 + 2.5f * std::sin(30 * kDegrees), c - 2.5f * std::cos(30 * kDegrees), 0, 1), false, true},
        {"250 m away", P::COVERSIZE_LOW, 4, true, 0, float4(0, c - 250, 0, 1), false, true},
        {"at the cover point", P::COVERSIZE_LOW, 4, true, 0, float4(0, c, 0, 1), false, true},
        {"in front of the plane", P::COVERSIZE_LOW, 4, true, 0, float4(0, 10, 0, 1), false, true},
    };
    for (const SCase& test : cases) {
        const ZCoverPlane& plane = Plane(test.size, test.length, test.shootOver, test.ends);
        uint8_t flag = 0;
        EXPECT_EQ(plane.ProvidesCoverFrom(test.threat, &flag), test.covers) << test.name;
        EXPECT_EQ(flag, test.flagged ? 1 : 0) << test.name;
        EXPECT_EQ(plane.ProvidesCoverFrom(test.threat), test.covers) << test.name; // no flag to write
    }
}

TEST_F(CoverPlane, OnlyStartedEnabledPlanesForNPCsGiveCoverAndTheAlternativeTestIsLooser) {
    ZCoverPlane& plane = Plane(ZCoverPlane::COVERSIZE_LOW, 4, true, 0);
    const float4 behind(0, -10, 0, 1);
    const float4 wide(0, 0.4f - 10 * std::cos(80 * kDegrees), 10 * std::sin(80 * kDegrees), 1); // 80 degrees off
    const float4 front(0, 10, 0, 1);
    EXPECT_TRUE(plane.ProvidesCoverFrom(behind));
    EXPECT_FALSE(plane.ProvidesCoverFrom(wide));
    uint8_t flag = 0;
    EXPECT_TRUE(plane.ProvidesCoverFromAlt(wide, &flag));
    EXPECT_EQ(flag, 0);
    EXPECT_FALSE(plane.ProvidesCoverFromAlt(front, &flag));
    EXPECT_EQ(flag, 1);
    plane.SetCoverEnabled(false);
    EXPECT_FALSE(plane.ProvidesCoverFrom(behind));
    EXPECT_FALSE(plane.ProvidesCoverFromAlt(behind));
    plane.SetCoverEnabled(true);
    plane.Stop();
    EXPECT_FALSE(plane.ProvidesCoverFrom(behind));
    plane.Start();
    plane.m_bNPCUseCover = false;
    EXPECT_FALSE(plane.ProvidesCoverFrom(behind));
    plane.m_bNPCUseCover = true;
    plane.m_eCoverType = ZCoverPlane::COVERTYPE_HERO_ONLY;
    EXPECT_FALSE(plane.ProvidesCoverFrom(behind));
    // A plane that is too short for anybody.
    EXPECT_FALSE(Plane(ZCoverPlane::COVERSIZE_LOW, 0.78f, true, 0).ProvidesCoverFrom(behind));
}

TEST_F(CoverPlane, GeometryFollowsTheTransformAndTheSize) {
    ZCoverPlane& plane = Plane(ZCoverPlane::COVERSIZE_MEDIUM, 4, false, 0);
    // Far beyond end 1: that end's bottom pushed out by 0.4 m (0.3 m for the high size).
    float4 point = plane.GetCoverPoint(float4(-50, -3, 0, 1));
    EXPECT_FLOAT_EQ(point.x, -2.0f);
    EXPECT_FLOAT_EQ(point.y, 0.4f);
    plane.m_eCoverSize = ZCoverPlane::COVERSIZE_HIGH;
    point = plane.GetCoverPoint(float4(-50, -3, 0, 1));
    EXPECT_FLOAT_EQ(point.y, 0.3f);
    float4 corners[4];
    plane.GetCorners(corners);
    EXPECT_FLOAT_EQ(corners[1].z, 2.0f);
    EXPECT_FLOAT_EQ(corners[2].x, -2.0f);
    // Turned a quarter about up and moved: the cached frame follows the transform.
    SMatrix world(float4(0, 1, 0, 0), float4(-1, 0, 0, 0), float4(0, 0, 1, 0), float4(5, 6, 1, 1));
    plane.SetWorldMatrix(world);
    EXPECT_FLOAT_EQ(plane.m_vPosition.x, 5.0f);
    EXPECT_FLOAT_EQ(plane.m_vNormal.x, -1.0f);
    EXPECT_NEAR(plane.m_vNormal.y, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(plane.GetEdgePosition(0).y, 8.0f);
    // Peek limits never leave the plane's length from their end.
    const float4 limit = plane.GetPeekLimit(float4(30, 6, 1, 1), 0);
    EXPECT_GE(limit.y, 4.0f - 1e-4f);
    EXPECT_LE(limit.y, 8.0f + 1e-4f);
}

TEST_F(CoverPlane, AReservationNamesOneNPC) {
    ZCoverPlane& plane = Plane(ZCoverPlane::COVERSIZE_LOW, 4, true, 0);
    EXPECT_FALSE(plane.IsReserved());
    EXPECT_EQ(plane.GetReservingNPC(), ZCoverPlane::kNoReservation);
    EXPECT_TRUE(plane.IsAvailableTo(7));
    plane.Reserve(7);
    EXPECT_EQ(plane.m_nReservationFlags & 1, 1);
    EXPECT_TRUE(plane.IsAvailableTo(7));
    EXPECT_FALSE(plane.IsAvailableTo(8));
    plane.ReleaseReservation();
    EXPECT_TRUE(plane.IsAvailableTo(8));
    EXPECT_EQ(plane.GetReservingNPC(), ZCoverPlane::kNoReservation);
}

} // namespace
