// The navigation position finders and path-leg sets, over a navmesh of two islands (columns 0-4
// and 6-11 of 1 m squares, rows 0-7) with a scripted ray query.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/ai/NavigationPositionFinders.h"
#include "game/ai/NavigationRayQuery.h"
#include "game/ai/tests/AIGridTestSupport.h"
#include "runtime/pathfinder/PathfinderLocations.h"
#include "runtime/pathfinder/ZPFPath.h"
#include "runtime/pathfinder/ZPFPathRequest.h"
#include "runtime/reasoninggrid/ReasoningGridQueries.h"

using aitest::AIGridScene;

namespace {

// Records every ray; rays whose end point is listed as blocked hit.
class ZScriptedRays final : public INavigationRayQuery {
public:
    struct SRay {
        float4 from, to;
        uint32_t layer;
    };
    bool RayHits(const float4& from, const float4& to, uint32_t layer) override {
        m_aRays.push_back({from, to, layer});
        return m_bBlockAll || (m_nBlockFirst > 0 && int32_t(m_aRays.size()) <= m_nBlockFirst);
    }
    uint32_t GetQueryLayer() override { return 13; }

    std::vector<SRay> m_aRays;
    bool m_bBlockAll = false;
    int32_t m_nBlockFirst = 0;
};

float4 P(float x, float y, float z = 0.0f) { return float4(x, y, z, 1.0f); }

class PositionFinders : public AIGridScene {
protected:
    void SetUp() override {
        Build(12, 8, [](int x, int) { return x != 5; });
        previous = SetNavigationRayQuery(&rays);
    }
    void TearDown() override {
        SetNavigationRayQuery(previous);
        AIGridScene::TearDown();
    }
    ZScriptedRays rays;
    INavigationRayQuery* previous = nullptr;
};

} // namespace

TEST_F(PositionFinders, TowardsNeedsMoreThanThreeMetresAndAClearRay) {
    SPFLocation out;
    EXPECT_FALSE(FindLocationTowards(P(1, 1), P(3, 3), out)); // 2.8 m: no query at all
    EXPECT_TRUE(rays.m_aRays.empty());
    EXPECT_FALSE(out.m_Handle.IsValid());
    // 4 m away and 5 m above: the offset (4, 0, 2.1), normalised and scaled to 3 m; the navmesh is
    // more than 0.5 m below that point.
    EXPECT_FALSE(FindLocationTowards(P(1, 1), P(5, 1, 5), out));
    ASSERT_EQ(rays.m_aRays.size(), 1u);
    const float length = std::sqrt(16.0f + 2.1f * 2.1f);
    EXPECT_NEAR(rays.m_aRays[0].to.x, 1.0f + 3.0f * 4.0f / length, 1e-5f);
    EXPECT_NEAR(rays.m_aRays[0].to.z, 3.0f * 2.1f / length + 0.1f, 1e-5f);
    EXPECT_NEAR(rays.m_aRays[0].from.z, 1.8f, 1e-6f);
    EXPECT_EQ(rays.m_aRays[0].layer, 0u); // collision layer 0
    EXPECT_FALSE(out.m_Handle.IsValid());
    // On the level: 3 m towards the target.
    ASSERT_TRUE(FindLocationTowards(P(1, 1), P(1, 7.5f), out));
    EXPECT_TRUE(out.m_Handle.IsValid());
    EXPECT_NEAR(out.y, 4.0f, 1e-3f);
    rays.m_bBlockAll = true;
    EXPECT_FALSE(FindLocationTowards(P(1, 1), P(9, 1), out));
    EXPECT_FALSE(out.m_Handle.IsValid());
}

TEST_F(PositionFinders, AroundTriesTheOriginsSideFirstThenAlternatesInEighthTurns) {
    SPFLocation out;
    rays.m_bBlockAll = true;
    EXPECT_FALSE(FindLocationAround(P(2, 6), P(2, 3), 2.0f, 0.0f, 0.0f, false, out));
    ASSERT_EQ(rays.m_aRays.size(), 8u);
    const float expected[8] = {0, -45, 45, -90, 90, -135, 135, -180};
    for (int k = 0; k < 8; ++k) {
        const ZScriptedRays::SRay& ray = rays.m_aRays[size_t(k)];
        EXPECT_EQ(ray.layer, 13u); // the configured query layer
        EXPECT_NEAR(ray.from.z, 0.3f, 1e-6f);
        const float angle = std::atan2(ray.to.y - 3.0f, ray.to.x - 2.0f) * 180.0f / 3.14159265f - 90.0f;
        const float turned = std::remainder(angle - expected[k], 360.0f);
        EXPECT_NEAR(turned, 0.0f, 1e-3f) << k;
        EXPECT_NEAR(std::hypot(ray.to.x - 2.0f, ray.to.y - 3.0f), 2.0f, 1e-5f);
    }
    // The first candidate the ray reaches and the navmesh holds.
    rays.m_aRays.clear();
    rays.m_bBlockAll = false;
    rays.m_nBlockFirst = 2;
    ASSERT_TRUE(FindLocationAround(P(2, 6), P(2, 3), 2.0f, 0.0f, 0.0f, false, out));
    EXPECT_EQ(rays.m_aRays.size(), 3u);
    EXPECT_NEAR(out.x, 2.0f - 2.0f * std::sin(0.78539819f), 0.31f); // +45 degrees: turned left of up
    EXPECT_NEAR(out.y, 3.0f + 2.0f * std::cos(0.78539819f), 0.31f);
    // A given direction replaces the origin's; a zero distance asks for a place near the target.
    rays.m_nBlockFirst = 0;
    ASSERT_TRUE(FindLocationAround(P(2, 6), P(2, 3), 1.5f, 1.0f, 0.0f, false, out));
    EXPECT_NEAR(out.x, 3.5f, 0.31f);
    ASSERT_TRUE(FindLocationAround(P(2, 6), P(2, 3), 0.0f, 0.0f, 0.0f, false, out));
    EXPECT_NEAR(out.x, 2.0f, 0.5f);
}

TEST_F(PositionFinders, TheRingKeepsTheNearestReachableCandidate) {
    SPFLocation out;
    // A target in the gap between the islands: candidates 1 m around it on either side.
    ASSERT_TRUE(FindLocationOnRing(P(1, 4), P(5.5f, 4), false, out));
    EXPECT_TRUE(out.m_Handle.IsValid());
    EXPECT_LT(std::fabs(out.x - 5.5f), 1.01f);
    // Checking sight with every ray blocked finds nothing.
    rays.m_bBlockAll = true;
    EXPECT_FALSE(FindLocationOnRing(P(1, 4), P(5.5f, 4), true, out));
    EXPECT_FALSE(out.m_Handle.IsValid());
    // The same origin and target give no direction: the ring is still tried.
    rays.m_bBlockAll = false;
    EXPECT_TRUE(FindLocationOnRing(P(2, 4), P(2, 4), false, out));
}

TEST_F(PositionFinders, NearTargetTellsWhereItFoundThePlace) {
    SPFLocation out;
    EXPECT_EQ(FindLocationNearTarget(P(1, 1), P(3.2f, 3.2f), false, out), FIND_LOCATION_AT_TARGET);
    EXPECT_NEAR(out.x, 3.2f, 1e-4f);
    EXPECT_EQ(FindLocationNearTarget(P(1, 1), P(5.5f, 3.2f), false, out), FIND_LOCATION_ON_RING);
    rays.m_bBlockAll = true; // the ring's sight and the way from the origin are blocked
    EXPECT_EQ(FindLocationNearTarget(P(1, 1), P(5.5f, 3.2f), true, out), FIND_LOCATION_NOT_FOUND);
    rays.m_bBlockAll = false;
    EXPECT_EQ(FindLocationNearTarget(P(1, 1), P(30, 1), true, out), FIND_LOCATION_TOWARDS);
}

TEST_F(PositionFinders, ReachableNearTakesTheNavmeshAndAFreeWaypoint) {
    SPFLocation location;
    float distance = -1.0f;
    float4 height = float4::Zero();
    // On the navmesh: the location is the position itself.
    ASSERT_TRUE(FindReachableLocationNear(P(2.5f, 2.5f, 0.25f), 1.5f, false, location, distance, height));
    EXPECT_NEAR(location.x, 2.5f, 1e-4f);
    EXPECT_EQ(distance, 1.5f);
    EXPECT_NEAR(height.x, 0.25f, 1e-5f);
    EXPECT_EQ(height.x, height.w);
    // Beside the navmesh: the location is walked to the distance from the position.
    ASSERT_TRUE(FindReachableLocationNear(P(5.5f, 2.5f), 0.4f, false, location, distance, height));
    EXPECT_EQ(distance, 0.0f);
    EXPECT_TRUE(location.m_Handle.IsValid());
    // Its nearest waypoint blocked: refused unless blocked waypoints are ignored.
    auto* validity = NewObject<ZGridByteField>(0);
    grids.SetValidityField(validity);
    validity->Release();
    validity->Set(GridFindNearestWaypoint(P(2.5f, 2.5f)).m_nIndex, 1);
    EXPECT_FALSE(FindReachableLocationNear(P(2.5f, 2.5f), 1.5f, false, location, distance, height));
    EXPECT_TRUE(FindReachableLocationNear(P(2.5f, 2.5f), 1.5f, true, location, distance, height));
    // Far from every navmesh and waypoint: nothing.
    EXPECT_FALSE(FindReachableLocationNear(P(50, 50), 1.0f, true, location, distance, height));
}

TEST_F(PositionFinders, LegSetsJoinThePathsUpToTheFirstLegWithout) {
    auto at = [](float x, float y) {
        SPFLocation l;
        PathfinderProjectLocation(SVector3{x, y, 0.0f}, l, 2.0f);
        return l;
    };
    ZPFPathLegSet legs;
    legs.AddLeg(at(1, 1), at(3, 6));
    legs.AddLeg(at(3, 6), at(8, 6)); // across the gap: no path
    legs.AddLeg(at(8, 6), at(10, 1));
    ASSERT_EQ(legs.GetLegCount(), 3u);
    for (int i = 0; i < 10 && !legs.AreAllDone(); ++i) Frame();
    ASSERT_TRUE(legs.AreAllDone());
    ZPFPath* path = nullptr;
    int32_t count = 0;
    legs.JoinPaths(path, count);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(path, legs.m_aRequests[0]->GetResult()); // the first leg's own path
    EXPECT_NEAR(path->m_aPoints.Back().y, 6.0f, 1e-3f);
    path->Release();

    // Legs that all have paths are joined into the first one.
    legs.Reset();
    EXPECT_EQ(legs.GetLegCount(), 0u);
    legs.AddLeg(at(1, 1), at(3, 6));
    legs.AddLeg(at(3, 6), at(1, 7));
    legs.AddLeg(at(1, 7), at(4, 1));
    for (int i = 0; i < 10 && !legs.AreAllDone(); ++i) Frame();
    ASSERT_TRUE(legs.AreAllDone());
    path = nullptr;
    count = 0;
    legs.JoinPaths(path, count);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_NEAR(path->m_aPoints[0].x, 1.0f, 1e-3f);
    EXPECT_NEAR(path->m_aPoints.Back().x, 4.0f, 1e-3f);
    path->Release();
}
