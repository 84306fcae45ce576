#pragma once
// The AI area tree: AI areas are named volumes (rooms, zones, a whole level) that may nest, each
// made of boxes, spheres and outline prisms. The store keeps them in one tree per AI environment,
// by gameplay concept id, and answers which areas contain a point, overlap a box or lie along a
// segment.
//
// An area whose parent does not exist yet waits as an orphan (with its subtree) until an area
// with that id is added. An area that would be attached below itself (its parent id names one of
// its own descendants) stays an orphan: the tree never holds a cycle.
//
// Area lists are pre-order lists of SAIAreaPathEntry (id, depth, number of following entries in
// the entry's subtree). Queries reuse the store's scratch lists and are not re-entrant. The store
// is used by the AI update's thread only.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SMatrix.h"

struct SAIAreaBoxVolume {
    float4 m_vXAxis = float4(1, 0, 0, 0);
    float4 m_vYAxis = float4(0, 1, 0, 0);
    float4 m_vZAxis = float4(0, 0, 1, 0);
    float4 m_vCentre = float4(0, 0, 0, 1);
    float4 m_vHalfExtents = float4(0, 0, 0, 0); // along the axes
};

struct SAIAreaSphereVolume {
    float4 m_vCentre = float4(0, 0, 0, 1);
    float m_fRadius = 0.0f;
};

struct SAIAreaOutlinePoint {
    float x = 0.0f, y = 0.0f;
    uint32_t m_nFlags = 0;
};

// An outline in local x and y (closed from the last point to the first), extruded along local z.
struct SAIAreaShapeVolume {
    float4 m_aRows[3] = {float4(1, 0, 0, 0), float4(0, 1, 0, 0), float4(0, 0, 1, 0)}; // world offset -> local
    float4 m_vOrigin = float4(0, 0, 0, 1);
    float4 m_vLocalMin = float4(0, 0, 0, 0);
    float4 m_vLocalMax = float4(0, 0, 0, 0);
    float4 m_vWorldMin = float4(0, 0, 0, 0);
    float4 m_vWorldMax = float4(0, 0, 0, 0);
    TArray<SAIAreaOutlinePoint> m_aOutline;

    float4 ToLocal(const float4& world) const;
};

struct SAIAreaNode {
    int32_t m_nId = 0;
    int32_t m_nParentId = 0; // the root's is its own id
    int32_t m_nDepth = 0;    // root 0; 0 while the area waits for its parent
    float4 m_vBoundsMin = float4(-1e38f, -1e38f, -1e38f, 1);
    float4 m_vBoundsMax = float4(1e38f, 1e38f, 1e38f, 1);
    TArray<SAIAreaNode> m_aChildren;
    TArray<SMatrix> m_aBoxInverses; // one per box: the inverse of the box's transform
    TArray<SAIAreaBoxVolume> m_aBoxes;
    TArray<SAIAreaSphereVolume> m_aSpheres;
    TArray<SAIAreaShapeVolume> m_aShapes;

    bool HasVolumes() const { return !m_aBoxes.IsEmpty() || !m_aSpheres.IsEmpty() || !m_aShapes.IsEmpty(); }
};

struct SAIAreaPathEntry {
    int32_t m_nId = 0;
    int16_t m_nDepth = 0;
    int16_t m_nSubtreeCount = 0;
};
static_assert(sizeof(SAIAreaPathEntry) == 8);

struct SAIAreaSegment {
    float4 m_vOrigin = float4(0, 0, 0, 1);
    float4 m_vVector = float4(0, 0, 0, 0);    // origin to end
    float4 m_vDirection = float4(0, 0, 0, 0); // unit
    float m_fLength = 0.0f;

    static SAIAreaSegment Between(const float4& from, const float4& to);
};

struct SAIAreaInterval {
    float m_fStart = 0.0f;
    float m_fEnd = 0.0f;
};

struct SAIAreaIntervalSet {
    float m_fRangeMin = 0.0f;
    float m_fRangeMax = 0.0f;
    TArray<SAIAreaInterval> m_aIntervals;
    TArray<SAIAreaInterval> m_aScratch;

    // Sorted by start, overlapping and touching intervals joined.
    void Merge();
    // This set and other (both sorted and disjoint): the parts both cover.
    void Intersect(const SAIAreaIntervalSet& other);
};

namespace AIFramework::Private {

class ZAIAreaStore {
public:
    ZAIAreaStore() = default;
    ~ZAIAreaStore();
    ZAIAreaStore(const ZAIAreaStore&) = delete;
    ZAIAreaStore& operator=(const ZAIAreaStore&) = delete;

    // An area whose parent id is its own id becomes the root (a previous root goes with its whole
    // subtree); another goes below its parent, or waits as an orphan. Then orphans whose parent
    // exists now are attached.
    void AddArea(int32_t id, int32_t parentId);
    // The area goes; its children (with their subtrees) wait as orphans. Unknown ids are ignored.
    void RemoveArea(int32_t id);
    // The framework's replacement of an area's volumes: the lists copied, the box inverses made,
    // then UpdateBounds. False for an unknown id.
    bool ConfigureVolumes(int32_t id, const TArray<SAIAreaBoxVolume>& boxes, const TArray<SAIAreaSphereVolume>& spheres,
                          const TArray<SAIAreaShapeVolume>& shapes);
    // The union of the area's volumes' bounds; everything for an area without volumes.
    void UpdateBounds(int32_t id);
    // Depth-first through the tree, then through each orphan's subtree; null when absent.
    SAIAreaNode* FindArea(int32_t id);

    // The descendants of node whose bounds overlap [lo, hi], in pre-order; returns how many were
    // appended (the caller appends node's own entry first and stores the count in it).
    uint32_t CollectOverlapping(const SAIAreaNode& node, const float4& lo, const float4& hi, TArray<SAIAreaPathEntry>& out);
    // The same for the descendants that contain the point.
    uint32_t CollectContaining(const SAIAreaNode& node, const float4& point, TArray<SAIAreaPathEntry>& out);
    // The candidates (a pre-order list from the root) whose areas, and all their ancestors in the
    // list, contain the point; true when any do.
    bool FilterByPoint(const TArray<SAIAreaPathEntry>& candidates, const float4& point, TArray<SAIAreaPathEntry>& out);
    // The ids of the candidates whose areas the segment passes through within the parts of it that
    // lie in all their ancestors in the list. A segment of length 0 (2^-12 or less) is a point:
    // only box volumes and areas without volumes can hold it.
    void CollectAlongSegment(const TArray<SAIAreaPathEntry>& candidates, const SAIAreaSegment& segment, TArray<int32_t>& out);

    static bool ContainsPoint(const SAIAreaNode& node, const float4& point);

    SAIAreaNode* GetRoot() const { return m_pRoot; }
    const TArray<SAIAreaNode>& GetOrphans() const { return m_aOrphans; }

private:
    void ReattachOrphans();
    // The node of a candidate entry below the top of the node stack (or the first entry's node).
    SAIAreaNode* CandidateNode(const TArray<SAIAreaNode*>& stack, const TArray<SAIAreaPathEntry>& candidates, uint32_t k);
    // The parts of the segment within the node's volumes into the current set.
    void CollectIntervals(const SAIAreaNode& node, const SAIAreaSegment& segment);

    SAIAreaNode* m_pRoot = nullptr;
    TArray<SAIAreaNode> m_aOrphans;
    TArray<SAIAreaNode*> m_aNodeStack;
    TArray<int32_t> m_aIndexStack;
    SAIAreaIntervalSet m_CurrentSet;
    TArray<SAIAreaNode*> m_aPathNodeStack;
    TArray<SAIAreaIntervalSet> m_aLevelSets;
};

} // namespace AIFramework::Private
