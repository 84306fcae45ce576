// The AI area tree: orphans and roots, removal, volumes and bounds, point and segment queries.
#include <gtest/gtest.h>

#include <vector>

#include "game/ai/ZAIAreaStore.h"
#include "platform/os/DebugOutputCapture.h"

using AIFramework::Private::ZAIAreaStore;

namespace {

SAIAreaBoxVolume Box(float x, float y, float z, float hx, float hy, float hz) {
    SAIAreaBoxVolume box;
    box.m_vCentre = float4(x, y, z, 1);
    box.m_vHalfExtents = float4(hx, hy, hz, 0);
    return box;
}

SAIAreaSphereVolume Sphere(float x, float y, float z, float r) { return SAIAreaSphereVolume{float4(x, y, z, 1), r}; }

void SetVolumes(ZAIAreaStore& store, int32_t id, std::vector<SAIAreaBoxVolume> boxes, std::vector<SAIAreaSphereVolume> spheres = {},
                std::vector<SAIAreaShapeVolume> shapes = {}) {
    TArray<SAIAreaBoxVolume> b;
    TArray<SAIAreaSphereVolume> s;
    TArray<SAIAreaShapeVolume> h;
    for (const auto& v : boxes) b.PushBack(v);
    for (const auto& v : spheres) s.PushBack(v);
    for (const auto& v : shapes) h.PushBack(v);
    ASSERT_TRUE(store.ConfigureVolumes(id, b, s, h));
}

std::vector<int32_t> Ids(const TArray<SAIAreaPathEntry>& entries) {
    std::vector<int32_t> ids;
    for (const SAIAreaPathEntry& e : entries) ids.push_back(e.m_nId);
    return ids;
}

// The root's entry followed by the overlapping areas below it.
TArray<SAIAreaPathEntry> Overlapping(ZAIAreaStore& store, const float4& lo, const float4& hi) {
    TArray<SAIAreaPathEntry> list;
    list.PushBack(SAIAreaPathEntry{store.GetRoot()->m_nId, 0, 0});
    list[0].m_nSubtreeCount = int16_t(store.CollectOverlapping(*store.GetRoot(), lo, hi, list));
    return list;
}

} // namespace

TEST(AIAreaTree, ChildrenAddedBeforeTheirParentWaitAndAreAttachedWithTheirDepths) {
    ZAIAreaStore store;
    store.AddArea(1, 1); // the root
    store.AddArea(3, 2); // 2 does not exist yet
    store.AddArea(4, 3); // below the orphan
    EXPECT_EQ(store.GetOrphans().Size(), 1u);
    EXPECT_EQ(store.FindArea(4)->m_nDepth, 1);
    store.AddArea(2, 1);
    EXPECT_TRUE(store.GetOrphans().IsEmpty());
    EXPECT_EQ(store.FindArea(2)->m_nDepth, 1);
    EXPECT_EQ(store.FindArea(3)->m_nDepth, 2);
    EXPECT_EQ(store.FindArea(4)->m_nDepth, 3);
    // Removing 3 leaves 4 waiting; adding it again takes 4 back.
    store.RemoveArea(3);
    EXPECT_EQ(store.FindArea(3), nullptr);
    ASSERT_EQ(store.GetOrphans().Size(), 1u);
    EXPECT_EQ(store.GetOrphans()[0].m_nId, 4);
    store.RemoveArea(99); // unknown: nothing
    store.AddArea(3, 2);
    EXPECT_EQ(store.FindArea(4)->m_nDepth, 3);
    EXPECT_TRUE(store.GetOrphans().IsEmpty());
    // A second root replaces the first with everything below it.
    store.AddArea(7, 7);
    EXPECT_EQ(store.GetRoot()->m_nId, 7);
    EXPECT_EQ(store.FindArea(3), nullptr);
}

TEST(AIAreaTree, AnAreaIsNeverAttachedBelowItsOwnDescendant) {
    ZAIAreaStore store;
    store.AddArea(1, 1);
    store.AddArea(5, 6); // waits for 6
    platform::DebugOutputCapture capture;
    store.AddArea(6, 5); // 6 goes below 5; 5's parent is now its own child
    ASSERT_EQ(store.GetOrphans().Size(), 1u);
    EXPECT_EQ(store.GetOrphans()[0].m_nId, 5);
    ASSERT_EQ(store.GetOrphans()[0].m_aChildren.Size(), 1u);
    EXPECT_EQ(store.GetOrphans()[0].m_aChildren[0].m_nId, 6);
    EXPECT_TRUE(store.GetOrphans()[0].m_aChildren[0].m_aChildren.IsEmpty());
    EXPECT_NE(capture.Text().find("stays unattached"), std::string::npos);
    // Adding more areas leaves the pair as it is.
    store.AddArea(2, 1);
    EXPECT_EQ(store.GetOrphans().Size(), 1u);
}

TEST(AIAreaTree, PointQueriesKeepOnlyAreasWhoseAncestorsHoldThePointToo) {
    ZAIAreaStore store;
    store.AddArea(1, 1); // no volumes: everything
    store.AddArea(2, 1);
    store.AddArea(3, 2);
    store.AddArea(4, 1);
    SetVolumes(store, 2, {Box(0, 0, 0, 5, 5, 5)});
    SetVolumes(store, 3, {Box(8, 0, 0, 2, 2, 2)}, {Sphere(0, 0, 0, 1)}); // partly outside 2
    SetVolumes(store, 4, {}, {Sphere(20, 0, 0, 3)});
    EXPECT_FLOAT_EQ(store.FindArea(3)->m_vBoundsMax.x, 10.0f);
    EXPECT_FLOAT_EQ(store.FindArea(4)->m_vBoundsMin.x, 17.0f);
    EXPECT_TRUE(ZAIAreaStore::ContainsPoint(*store.GetRoot(), float4(1e6f, -1e6f, 0, 1)));
    const TArray<SAIAreaPathEntry> all = Overlapping(store, float4(-100, -100, -100, 1), float4(100, 100, 100, 1));
    EXPECT_EQ(Ids(all), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(all[0].m_nSubtreeCount, 3);
    EXPECT_EQ(all[1].m_nSubtreeCount, 1);
    EXPECT_EQ(Ids(Overlapping(store, float4(15, -1, -1, 1), float4(16, 1, 1, 1))), (std::vector<int32_t>{1}));
    TArray<SAIAreaPathEntry> found;
    // Inside 3's box but outside its parent 2: neither is reported.
    EXPECT_TRUE(store.FilterByPoint(all, float4(9, 0, 0, 1), found));
    EXPECT_EQ(Ids(found), (std::vector<int32_t>{1}));
    EXPECT_EQ(found[0].m_nSubtreeCount, 0);
    EXPECT_TRUE(store.FilterByPoint(all, float4(0.5f, 0, 0, 1), found));
    EXPECT_EQ(Ids(found), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(found[0].m_nSubtreeCount, 2);
    EXPECT_EQ(found[1].m_nSubtreeCount, 1);
    EXPECT_TRUE(store.FilterByPoint(all, float4(21, 0, 0, 1), found));
    EXPECT_EQ(Ids(found), (std::vector<int32_t>{1, 4}));
    TArray<SAIAreaPathEntry> containing;
    containing.PushBack(SAIAreaPathEntry{1, 0, 0});
    EXPECT_EQ(store.CollectContaining(*store.GetRoot(), float4(0.5f, 0, 0, 1), containing), 2u);
}

TEST(AIAreaTree, SegmentsKeepTheAreasTheyPassWithinTheirAncestorsIntervals) {
    // Merged intervals: a box and a sphere of one area as [2, 9] and [3, 5].
    SAIAreaIntervalSet set;
    set.m_aIntervals.PushBack(SAIAreaInterval{3, 5});
    set.m_aIntervals.PushBack(SAIAreaInterval{2, 9});
    set.m_aIntervals.PushBack(SAIAreaInterval{12, 14});
    set.Merge();
    ASSERT_EQ(set.m_aIntervals.Size(), 2u);
    EXPECT_EQ(set.m_aIntervals[0].m_fEnd, 9.0f);
    ZAIAreaStore store;
    store.AddArea(1, 1);
    store.AddArea(2, 1);
    store.AddArea(3, 2);
    store.AddArea(4, 1);
    SetVolumes(store, 2, {Box(5.5f, 0, 0, 3.5f, 1, 1)}, {Sphere(4, 0, 0, 1)}); // x 2 to 9
    SetVolumes(store, 3, {Box(13.5f, 0, 0, 1.5f, 1, 1)});                       // x 12 to 15: outside 2
    SetVolumes(store, 4, {Box(5, 10, 0, 1, 1, 1)});                             // off the segment
    const TArray<SAIAreaPathEntry> all = Overlapping(store, float4(-100, -100, -100, 1), float4(100, 100, 100, 1));
    TArray<int32_t> ids;
    store.CollectAlongSegment(all, SAIAreaSegment::Between(float4(0, 0, 0, 1), float4(20, 0, 0, 1)), ids);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{1, 2}));
    // A segment of length 0 is a point: boxes and areas without volumes hold it, spheres do not.
    SetVolumes(store, 3, {}, {Sphere(4, 0, 0, 1)});
    ids.Reset();
    store.CollectAlongSegment(all, SAIAreaSegment::Between(float4(4, 0, 0, 1), float4(4, 0, 0, 1)), ids);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{1, 2}));
}

TEST(AIAreaTree, OutlinePrismsHoldPointsAndCutSegments) {
    ZAIAreaStore store;
    store.AddArea(1, 1);
    store.AddArea(2, 1);
    SAIAreaShapeVolume shape;
    shape.m_vOrigin = float4(10, 0, 0, 1);
    shape.m_vLocalMin = float4(0, 0, 0, 0);
    shape.m_vLocalMax = float4(4, 4, 3, 0);
    shape.m_vWorldMin = float4(10, 0, 0, 1);
    shape.m_vWorldMax = float4(14, 4, 3, 1);
    for (const auto& p : {std::pair{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}}) shape.m_aOutline.PushBack(SAIAreaOutlinePoint{p.first, p.second, 0});
    SetVolumes(store, 2, {}, {}, {shape});
    EXPECT_TRUE(ZAIAreaStore::ContainsPoint(*store.FindArea(2), float4(12, 2, 1, 1)));
    EXPECT_FALSE(ZAIAreaStore::ContainsPoint(*store.FindArea(2), float4(12, 2, 3.5f, 1)));
    EXPECT_FALSE(ZAIAreaStore::ContainsPoint(*store.FindArea(2), float4(15, 2, 1, 1)));
    const TArray<SAIAreaPathEntry> all = Overlapping(store, float4(-100, -100, -100, 1), float4(100, 100, 100, 1));
    TArray<int32_t> ids;
    store.CollectAlongSegment(all, SAIAreaSegment::Between(float4(5, 2, 1, 1), float4(20, 2, 1, 1)), ids);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{1, 2}));
    ids.Reset();
    store.CollectAlongSegment(all, SAIAreaSegment::Between(float4(5, 6, 1, 1), float4(20, 6, 1, 1)), ids);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{1}));
}
