#include "game/ai/ZAIAreaStore.h"

#include <algorithm>
#include <cmath>

#include "platform/os/DebugOutput.h"
#include "runtime/core/math/Overlap.h"

namespace {

constexpr float kTiny = 0.000244140625f; // 2^-12
constexpr float kInfinity = 1e38f;

float Dot3(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool InBounds(const float4& lo, const float4& hi, const float4& p) {
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

// The slab test of a segment (origin o, vector v, both relative to a box's centre in its axes)
// against half extents h, in fractions of v: the entry axis is one whose near value is the
// largest and not above the other axes' far values; the exit is the smallest far value not below
// the entry. False when no axis qualifies.
bool SlabTest(const float4& o, const float4& v, const float4& h, float& entry, float& exit, int32_t& entryAxis) {
    float nearValue[3], farValue[3];
    for (int32_t i = 0; i < 3; ++i) {
        const float component = v[i];
        const float sign = component < 0.0f ? -1.0f : 1.0f;
        const float magnitude = std::fabs(component);
        if (magnitude > 0.0f) {
            nearValue[i] = (-h[i] - sign * o[i]) / magnitude;
            farValue[i] = (h[i] - sign * o[i]) / magnitude;
        } else if (std::fabs(o[i]) <= h[i]) {
            nearValue[i] = -kInfinity; // parallel to the slab and inside it
            farValue[i] = kInfinity;
        } else {
            nearValue[i] = kInfinity; // parallel and outside: never in
            farValue[i] = -kInfinity;
        }
    }
    for (int32_t k = 0; k < 3; ++k) {
        bool largest = true;
        for (int32_t j = 0; j < 3 && largest; ++j) {
            if (nearValue[j] > nearValue[k]) largest = false;
            if (j != k && nearValue[k] > farValue[j]) largest = false;
        }
        if (!largest) continue;
        entry = nearValue[k];
        entryAxis = k;
        exit = kInfinity;
        for (int32_t j = 0; j < 3; ++j) {
            if (farValue[j] >= entry && farValue[j] < exit) exit = farValue[j];
        }
        return true;
    }
    return false;
}

// Whether the segment may meet the axis-aligned bounds: its origin inside them, or the entry
// axis's near or far value within the segment.
bool SegmentMayHitBounds(const float4& lo, const float4& hi, const SAIAreaSegment& segment) {
    if (InBounds(lo, hi, segment.m_vOrigin)) return true;
    const float4 centre = (lo + hi) * 0.5f;
    const float4 half = (hi - lo) * 0.5f;
    float entry, exit;
    int32_t axis;
    if (!SlabTest(segment.m_vOrigin - centre, segment.m_vVector, half, entry, exit, axis)) return false;
    return (entry >= 0.0f && entry <= 1.0f) || (exit >= 0.0f && exit <= 1.0f);
}

void AddInterval(SAIAreaIntervalSet& set, float start, float end) {
    if (!(start < set.m_fRangeMax) || !(end > set.m_fRangeMin)) return;
    set.m_aIntervals.PushBack(SAIAreaInterval{std::max(start, set.m_fRangeMin), std::min(end, set.m_fRangeMax)});
}

bool ShapeContainsLocal(const SAIAreaShapeVolume& shape, const float4& local) {
    if (!InBounds(shape.m_vLocalMin, shape.m_vLocalMax, local)) return false;
    const float4 outside = shape.m_vLocalMin - float4(1, 1, 1, 0);
    const uint32_t n = shape.m_aOutline.Size();
    uint32_t crossings = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const SAIAreaOutlinePoint& a = shape.m_aOutline[i];
        const SAIAreaOutlinePoint& b = shape.m_aOutline[(i + 1) % n];
        if (SegmentsIntersect2D(local, outside, float4(a.x, a.y, 0, 0), float4(b.x, b.y, 0, 0))) ++crossings;
    }
    return (crossings & 1) != 0;
}

SAIAreaNode* FindIn(SAIAreaNode& node, int32_t id) {
    if (node.m_nId == id) return &node;
    for (SAIAreaNode& child : node.m_aChildren) {
        if (SAIAreaNode* found = FindIn(child, id)) return found;
    }
    return nullptr;
}

bool SubtreeHolds(const SAIAreaNode& subtree, const SAIAreaNode* node) {
    if (&subtree == node) return true;
    for (const SAIAreaNode& child : subtree.m_aChildren) {
        if (SubtreeHolds(child, node)) return true;
    }
    return false;
}

void SetDepths(SAIAreaNode& node, int32_t depth) {
    node.m_nDepth = depth;
    for (SAIAreaNode& child : node.m_aChildren) SetDepths(child, depth + 1);
}

// The index of the child (by address) in the list, or the list's size.
uint32_t IndexOf(const TArray<SAIAreaNode>& list, const SAIAreaNode* node) {
    for (uint32_t i = 0; i < list.Size(); ++i) {
        if (&list[i] == node) return i;
    }
    return list.Size();
}

} // namespace

float4 SAIAreaShapeVolume::ToLocal(const float4& world) const {
    const float4 d = world - m_vOrigin;
    return float4(Dot3(m_aRows[0], d), Dot3(m_aRows[1], d), Dot3(m_aRows[2], d), 1.0f);
}

SAIAreaSegment SAIAreaSegment::Between(const float4& from, const float4& to) {
    SAIAreaSegment segment;
    segment.m_vOrigin = float4(from.x, from.y, from.z, 1.0f);
    segment.m_vVector = float4(to.x - from.x, to.y - from.y, to.z - from.z, 0.0f);
    segment.m_fLength = std::sqrt(Dot3(segment.m_vVector, segment.m_vVector));
    if (segment.m_fLength > 0.0f) segment.m_vDirection = segment.m_vVector * (1.0f / segment.m_fLength);
    return segment;
}

void SAIAreaIntervalSet::Merge() {
    std::sort(m_aIntervals.begin(), m_aIntervals.end(),
              [](const SAIAreaInterval& a, const SAIAreaInterval& b) { return a.m_fStart < b.m_fStart; });
    m_aScratch.Reset();
    for (const SAIAreaInterval& interval : m_aIntervals) {
        if (!m_aScratch.IsEmpty() && !(interval.m_fStart > m_aScratch.Back().m_fEnd)) {
            m_aScratch.Back().m_fEnd = std::max(m_aScratch.Back().m_fEnd, interval.m_fEnd);
        } else {
            m_aScratch.PushBack(interval);
        }
    }
    m_aIntervals.Swap(m_aScratch);
}

void SAIAreaIntervalSet::Intersect(const SAIAreaIntervalSet& other) {
    m_aScratch.Reset();
    uint32_t i = 0, j = 0;
    while (i < m_aIntervals.Size() && j < other.m_aIntervals.Size()) {
        const SAIAreaInterval& a = m_aIntervals[i];
        const SAIAreaInterval& b = other.m_aIntervals[j];
        const float start = std::max(a.m_fStart, b.m_fStart), end = std::min(a.m_fEnd, b.m_fEnd);
        if (start < end) m_aScratch.PushBack(SAIAreaInterval{start, end});
        if (!(b.m_fEnd > a.m_fEnd)) {
            ++j;
        } else {
            ++i;
        }
    }
    m_aIntervals.Swap(m_aScratch);
}

namespace AIFramework::Private {

ZAIAreaStore::~ZAIAreaStore() { DeleteObject(m_pRoot); }

SAIAreaNode* ZAIAreaStore::FindArea(int32_t id) {
    if (m_pRoot != nullptr) {
        if (SAIAreaNode* found = FindIn(*m_pRoot, id)) return found;
    }
    for (SAIAreaNode& orphan : m_aOrphans) {
        if (SAIAreaNode* found = FindIn(orphan, id)) return found;
    }
    return nullptr;
}

void ZAIAreaStore::AddArea(int32_t id, int32_t parentId) {
    if (id == parentId) {
        DeleteObject(m_pRoot);
        m_pRoot = NewObject<SAIAreaNode>();
        m_pRoot->m_nId = m_pRoot->m_nParentId = id;
    } else {
        SAIAreaNode node;
        node.m_nId = id;
        node.m_nParentId = parentId;
        if (SAIAreaNode* parent = FindArea(parentId)) {
            node.m_nDepth = parent->m_nDepth + 1;
            parent->m_aChildren.PushBack(std::move(node));
        } else {
            m_aOrphans.PushBack(std::move(node));
        }
    }
    ReattachOrphans();
}

void ZAIAreaStore::ReattachOrphans() {
    for (uint32_t i = 0; i < m_aOrphans.Size();) {
        SAIAreaNode* parent = FindArea(m_aOrphans[i].m_nParentId);
        if (parent == nullptr) {
            ++i;
            continue;
        }
        if (SubtreeHolds(m_aOrphans[i], parent)) {
            // Its parent is one of its own descendants: attaching it would make a cycle.
            platform::DebugOutputF("ZAIAreaStore: area %d stays unattached: its parent %d lies below it\n",
                                   m_aOrphans[i].m_nId, m_aOrphans[i].m_nParentId);
            ++i;
            continue;
        }
        SetDepths(m_aOrphans[i], parent->m_nDepth + 1);
        parent->m_aChildren.PushBack(std::move(m_aOrphans[i]));
        if (i + 1 < m_aOrphans.Size()) m_aOrphans[i] = std::move(m_aOrphans.Back());
        m_aOrphans.PopBack();
    }
}

void ZAIAreaStore::RemoveArea(int32_t id) {
    SAIAreaNode* node = FindArea(id);
    if (node == nullptr) return;
    // The children wait as orphans, with their subtrees and depths as they are.
    TArray<SAIAreaNode> children(std::move(node->m_aChildren));
    node->m_aChildren.Reset();
    if (node == m_pRoot) {
        DeleteObject(m_pRoot);
        m_pRoot = nullptr;
    } else if (SAIAreaNode* parent = FindArea(node->m_nParentId); parent != nullptr &&
                                                                  IndexOf(parent->m_aChildren, node) < parent->m_aChildren.Size()) {
        parent->m_aChildren.EraseAt(parent->m_aChildren.Data() + IndexOf(parent->m_aChildren, node));
    } else if (const uint32_t at = IndexOf(m_aOrphans, node); at < m_aOrphans.Size()) {
        m_aOrphans.EraseAt(m_aOrphans.Data() + at);
    }
    for (SAIAreaNode& child : children) m_aOrphans.PushBack(std::move(child));
}

bool ZAIAreaStore::ConfigureVolumes(int32_t id, const TArray<SAIAreaBoxVolume>& boxes,
                                    const TArray<SAIAreaSphereVolume>& spheres, const TArray<SAIAreaShapeVolume>& shapes) {
    SAIAreaNode* node = FindArea(id);
    if (node == nullptr) return false;
    node->m_aBoxes = boxes;
    node->m_aBoxInverses.Reset();
    for (const SAIAreaBoxVolume& box : boxes) {
        const SMatrix transform(box.m_vXAxis, box.m_vYAxis, box.m_vZAxis, box.m_vCentre);
        SMatrix inverse;
        MatrixInverse(inverse, transform);
        node->m_aBoxInverses.PushBack(inverse);
    }
    node->m_aSpheres = spheres;
    node->m_aShapes = shapes;
    UpdateBounds(id);
    return true;
}

void ZAIAreaStore::UpdateBounds(int32_t id) {
    SAIAreaNode* node = FindArea(id);
    if (node == nullptr) return;
    bool any = false;
    float4 lo, hi;
    auto join = [&](const float4& a, const float4& b) {
        lo = any ? float4(_mm_min_ps(lo, a)) : a;
        hi = any ? float4(_mm_max_ps(hi, b)) : b;
        any = true;
    };
    for (const SAIAreaBoxVolume& box : node->m_aBoxes) {
        const float4 extent = float4(vmath::Abs(box.m_vXAxis * box.m_vHalfExtents.x)) +
                              float4(vmath::Abs(box.m_vYAxis * box.m_vHalfExtents.y)) +
                              float4(vmath::Abs(box.m_vZAxis * box.m_vHalfExtents.z));
        join(box.m_vCentre - extent, box.m_vCentre + extent);
    }
    for (const SAIAreaSphereVolume& sphere : node->m_aSpheres) {
        const float4 r(sphere.m_fRadius, sphere.m_fRadius, sphere.m_fRadius, 0.0f);
        join(sphere.m_vCentre - r, sphere.m_vCentre + r);
    }
    for (const SAIAreaShapeVolume& shape : node->m_aShapes) join(shape.m_vWorldMin, shape.m_vWorldMax);
    if (!any) {
        lo = float4(-kInfinity, -kInfinity, -kInfinity, 1.0f);
        hi = float4(kInfinity, kInfinity, kInfinity, 1.0f);
    }
    node->m_vBoundsMin = lo;
    node->m_vBoundsMax = hi;
}

bool ZAIAreaStore::ContainsPoint(const SAIAreaNode& node, const float4& p) {
    if (!InBounds(node.m_vBoundsMin, node.m_vBoundsMax, p)) return false;
    if (!node.HasVolumes()) return true;
    for (const SAIAreaSphereVolume& sphere : node.m_aSpheres) {
        const float4 d = p - sphere.m_vCentre;
        if (Dot3(d, d) <= sphere.m_fRadius * sphere.m_fRadius) return true;
    }
    for (const SAIAreaBoxVolume& box : node.m_aBoxes) {
        const float4 d = p - box.m_vCentre;
        if (std::fabs(Dot3(d, box.m_vXAxis)) <= box.m_vHalfExtents.x && std::fabs(Dot3(d, box.m_vYAxis)) <= box.m_vHalfExtents.y &&
            std::fabs(Dot3(d, box.m_vZAxis)) <= box.m_vHalfExtents.z)
            return true;
    }
    for (const SAIAreaShapeVolume& shape : node.m_aShapes) {
        if (ShapeContainsLocal(shape, shape.ToLocal(p))) return true;
    }
    return false;
}

uint32_t ZAIAreaStore::CollectOverlapping(const SAIAreaNode& node, const float4& lo, const float4& hi, TArray<SAIAreaPathEntry>& out) {
    uint32_t appended = 0;
    for (const SAIAreaNode& child : node.m_aChildren) {
        const float4& a = child.m_vBoundsMin;
        const float4& b = child.m_vBoundsMax;
        if (b.x < lo.x || b.y < lo.y || b.z < lo.z || a.x > hi.x || a.y > hi.y || a.z > hi.z) continue;
        const uint32_t at = out.Size();
        out.PushBack(SAIAreaPathEntry{child.m_nId, int16_t(child.m_nDepth), 0});
        const uint32_t below = CollectOverlapping(child, lo, hi, out);
        out[at].m_nSubtreeCount = int16_t(below);
        appended += 1 + below;
    }
    return appended;
}

uint32_t ZAIAreaStore::CollectContaining(const SAIAreaNode& node, const float4& point, TArray<SAIAreaPathEntry>& out) {
    uint32_t appended = 0;
    for (const SAIAreaNode& child : node.m_aChildren) {
        if (!ContainsPoint(child, point)) continue;
        const uint32_t at = out.Size();
        out.PushBack(SAIAreaPathEntry{child.m_nId, int16_t(child.m_nDepth), 0});
        const uint32_t below = CollectContaining(child, point, out);
        out[at].m_nSubtreeCount = int16_t(below);
        appended += 1 + below;
    }
    return appended;
}

SAIAreaNode* ZAIAreaStore::CandidateNode(const TArray<SAIAreaNode*>& stack, const TArray<SAIAreaPathEntry>& candidates, uint32_t k) {
    if (stack.IsEmpty()) return FindArea(candidates[0].m_nId);
    for (SAIAreaNode& child : stack.Back()->m_aChildren) {
        if (child.m_nId == candidates[k].m_nId) return &child;
    }
    return nullptr;
}

bool ZAIAreaStore::FilterByPoint(const TArray<SAIAreaPathEntry>& candidates, const float4& point, TArray<SAIAreaPathEntry>& out) {
    m_aNodeStack.Reset();
    m_aIndexStack.Reset();
    out.Reset();
    for (uint32_t k = 0; k < candidates.Size(); ++k) {
        const SAIAreaPathEntry& entry = candidates[k];
        SAIAreaNode* node = CandidateNode(m_aNodeStack, candidates, k);
        if (node != nullptr && ContainsPoint(*node, point)) {
            m_aNodeStack.PushBack(node);
            m_aIndexStack.PushBack(int32_t(out.Size()));
            out.PushBack(SAIAreaPathEntry{entry.m_nId, entry.m_nDepth, 0});
        } else {
            k += entry.m_nSubtreeCount > 0 ? uint32_t(entry.m_nSubtreeCount) : 0;
        }
        const int32_t nextDepth = k + 1 < candidates.Size() ? candidates[k + 1].m_nDepth : 0;
        while (int32_t(m_aIndexStack.Size()) > nextDepth) {
            const int32_t at = m_aIndexStack.Back();
            out[uint32_t(at)].m_nSubtreeCount = int16_t(int32_t(out.Size()) - at - 1);
            m_aIndexStack.PopBack();
            m_aNodeStack.PopBack();
        }
    }
    return !out.IsEmpty();
}

void ZAIAreaStore::CollectIntervals(const SAIAreaNode& node, const SAIAreaSegment& segment) {
    SAIAreaIntervalSet& set = m_CurrentSet;
    const float length = segment.m_fLength;
    if (!node.HasVolumes()) {
        const float start = std::max(set.m_fRangeMin, 0.0f), end = std::min(set.m_fRangeMax, length);
        if (start < end) set.m_aIntervals.PushBack(SAIAreaInterval{start, end});
        return;
    }
    for (uint32_t i = 0; i < node.m_aBoxes.Size() && i < node.m_aBoxInverses.Size(); ++i) {
        const SMatrix& inverse = node.m_aBoxInverses[i];
        float entry, exit;
        int32_t axis;
        if (SlabTest(TransformPoint(inverse, segment.m_vOrigin), TransformDirection(inverse, segment.m_vVector),
                     node.m_aBoxes[i].m_vHalfExtents, entry, exit, axis))
            AddInterval(set, entry * length, exit * length);
    }
    if (!(std::fabs(length) > kTiny)) return;
    for (const SAIAreaSphereVolume& sphere : node.m_aSpheres) {
        const float along = Dot3(sphere.m_vCentre - segment.m_vOrigin, segment.m_vDirection);
        const float4 closest = segment.m_vOrigin + segment.m_vDirection * along - sphere.m_vCentre;
        const float q = Dot3(closest, closest);
        if (q > sphere.m_fRadius * sphere.m_fRadius) continue;
        const float half = std::sqrt(sphere.m_fRadius * sphere.m_fRadius - q);
        AddInterval(set, along - half, along + half);
    }
    for (const SAIAreaShapeVolume& shape : node.m_aShapes) {
        if (!SegmentMayHitBounds(shape.m_vWorldMin, shape.m_vWorldMax, segment)) continue;
        const float4 start = shape.ToLocal(segment.m_vOrigin);
        const float4 end = shape.ToLocal(segment.m_vOrigin + segment.m_vVector);
        const float dx = end.x - start.x, dy = end.y - start.y;
        const uint32_t n = shape.m_aOutline.Size();
        float first = 2.0f;
        uint32_t crossings = 0;
        for (uint32_t e = 0; e < n; ++e) {
            const SAIAreaOutlinePoint& a = shape.m_aOutline[e];
            const SAIAreaOutlinePoint& b = shape.m_aOutline[(e + 1) % n];
            const float ex = b.x - a.x, ey = b.y - a.y;
            const float denominator = dx * ey - dy * ex;
            if (denominator == 0.0f) continue;
            const float qx = a.x - start.x, qy = a.y - start.y;
            const float t = (qx * ey - qy * ex) / denominator;
            const float u = (qx * dy - qy * dx) / denominator;
            if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f) continue;
            ++crossings;
            first = std::min(first, t);
        }
        if (crossings == 0) continue;
        if (ShapeContainsLocal(shape, start)) {
            AddInterval(set, 0.0f, first * length);
        } else {
            AddInterval(set, first * length, length);
        }
    }
}

void ZAIAreaStore::CollectAlongSegment(const TArray<SAIAreaPathEntry>& candidates, const SAIAreaSegment& segment, TArray<int32_t>& out) {
    m_aPathNodeStack.Reset();
    m_aLevelSets.Reset();
    if (candidates.IsEmpty()) return;
    const int32_t baseDepth = candidates[0].m_nDepth;
    const bool point = !(std::fabs(segment.m_fLength) > kTiny);
    for (uint32_t k = 0; k < candidates.Size(); ++k) {
        const SAIAreaPathEntry& entry = candidates[k];
        SAIAreaNode* node = CandidateNode(m_aPathNodeStack, candidates, k);
        bool kept = false;
        if (node != nullptr && point) {
            // A point: held by an area without volumes, or by one of its boxes (within its bounds).
            bool inBox = false;
            for (const SAIAreaBoxVolume& box : node->m_aBoxes) {
                const float4 d = segment.m_vOrigin - box.m_vCentre;
                inBox = inBox || (std::fabs(Dot3(d, box.m_vXAxis)) <= box.m_vHalfExtents.x &&
                                  std::fabs(Dot3(d, box.m_vYAxis)) <= box.m_vHalfExtents.y &&
                                  std::fabs(Dot3(d, box.m_vZAxis)) <= box.m_vHalfExtents.z);
            }
            kept = InBounds(node->m_vBoundsMin, node->m_vBoundsMax, segment.m_vOrigin) && (!node->HasVolumes() || inBox);
            if (kept) {
                m_aPathNodeStack.PushBack(node);
                m_aLevelSets.PushBack(SAIAreaIntervalSet{});
            }
        } else if (node != nullptr) {
            m_CurrentSet.m_fRangeMin = 0.0f;
            m_CurrentSet.m_fRangeMax = segment.m_fLength;
            m_CurrentSet.m_aIntervals.Reset();
            if (SegmentMayHitBounds(node->m_vBoundsMin, node->m_vBoundsMax, segment)) CollectIntervals(*node, segment);
            m_CurrentSet.Merge();
            if (!m_aLevelSets.IsEmpty()) m_CurrentSet.Intersect(m_aLevelSets.Back());
            kept = !m_CurrentSet.m_aIntervals.IsEmpty();
            if (kept) {
                m_aPathNodeStack.PushBack(node);
                SAIAreaIntervalSet& level = *m_aLevelSets.PushBack(SAIAreaIntervalSet{});
                level.m_fRangeMin = m_CurrentSet.m_fRangeMin;
                level.m_fRangeMax = m_CurrentSet.m_fRangeMax;
                level.m_aIntervals = m_CurrentSet.m_aIntervals;
            }
        }
        if (kept) {
            out.PushBack(entry.m_nId);
        } else {
            k += entry.m_nSubtreeCount > 0 ? uint32_t(entry.m_nSubtreeCount) : 0;
        }
        const int32_t nextDepth = k + 1 < candidates.Size() ? candidates[k + 1].m_nDepth - baseDepth : 0;
        while (int32_t(m_aLevelSets.Size()) > nextDepth) {
            m_aLevelSets.PopBack();
            m_aPathNodeStack.PopBack();
        }
    }
}

} // namespace AIFramework::Private
