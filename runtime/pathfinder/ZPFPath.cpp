#include "runtime/pathfinder/ZPFPath.h"

#include <cmath>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/pathfinder/PathfinderPaths.h"

namespace {

float Distance3(const SPFLocation& a, const SPFLocation& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

float PathfinderPolygonCost(const ZPFPolygonHandle& handle) {
    platform::NavLockScope lock(PathfinderKit());
    platform::NavPolygon* p = handle.GetPolygon();
    return p != nullptr ? float(p->Cost()) : 1.0f;
}

ZPFPath::ZPFPath(TArray<SPFLocation>&& points, TArray<ZPFPolygonHandle>&& corridor)
    : m_aPoints(std::move(points)), m_aCorridor(std::move(corridor)) {
    m_aCorridorCosts.Reserve(m_aCorridor.Size());
    for (const ZPFPolygonHandle& h : m_aCorridor) m_aCorridorCosts.PushBack(PathfinderPolygonCost(h));
    for (uint32_t i = 1; i < m_aPoints.Size(); ++i) m_fLength += Distance3(m_aPoints[i - 1], m_aPoints[i]);
}

void ZPFPath::Release() {
    if (m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) DeletePathfinderPath(this);
}

void DeletePathfinderPath(ZPFPath* path) {
    if (path == nullptr) return;
    path->~ZPFPath();
    MemFreeAnyChecked(path);
}

ZPFPath* NewPathfinderPath(TArray<SPFLocation>&& points, TArray<ZPFPolygonHandle>&& corridor) {
    void* block = MemAllocAligned(sizeof(ZPFPath), alignof(ZPFPath) < 16 ? 16 : alignof(ZPFPath));
    if (block == nullptr) return nullptr;
    return new (block) ZPFPath(std::move(points), std::move(corridor));
}

void ZPFPath::Append(ZPFPath* other) {
    if (other == nullptr) return;
    if (other->m_aPoints.Size() > 1) {
        const uint32_t n = m_aPoints.Size();
        m_aPoints.Reserve(n + n / 4 + 1 > n + other->m_aPoints.Size() - 1 ? n + n / 4 + 1 : n + other->m_aPoints.Size() - 1);
        for (uint32_t i = 1; i < other->m_aPoints.Size(); ++i) m_aPoints.PushBack(other->m_aPoints[i]);
    }
    if (!other->m_aCorridor.IsEmpty()) {
        for (uint32_t i = 0; i < other->m_aCorridor.Size(); ++i) {
            m_aCorridor.PushBack(other->m_aCorridor[i]);
            m_aCorridorCosts.PushBack(i < other->m_aCorridorCosts.Size() ? other->m_aCorridorCosts[i] : 1.0f);
        }
    }
    m_fLength += other->m_fLength;
    other->Release();
}

SPFLocation ZPFPath::GetLocationAtDistance(float distance) const {
    const uint32_t n = m_aPoints.Size();
    if (n == 0) return SPFLocation();
    float c = distance;
    for (uint32_t i = 1; i < n; ++i) {
        const float len = Distance3(m_aPoints[i - 1], m_aPoints[i]);
        if (c < len) {
            const SPFLocation& a = m_aPoints[i - 1];
            const SPFLocation& b = m_aPoints[i];
            // The fast reciprocal estimate of the length, as the walk needs no more precision.
            const float reciprocal = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(len)));
            const float t = c * reciprocal;
            const SVector3 q{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
            SPFLocation result = a;
            SPFLocation from = b;
            PathfinderQueryPath(result, from, q, nullptr, 0xFFFF);
            return result;
        }
        c -= len;
    }
    return m_aPoints[n - 1];
}

int32_t ZPFPath::FindNextPointIndex(const float4& x) const {
    float best = 1e38f;
    int32_t result = 0;
    auto d2 = [&](const SPFLocation& p) {
        const float dx = p.x - x.x, dy = p.y - x.y, dz = p.z - x.z;
        return dx * dx + dy * dy + dz * dz;
    };
    for (uint32_t i = 1; i < m_aPoints.Size(); ++i) {
        const float before = d2(m_aPoints[i - 1]);
        if (before < best) {
            result = int32_t(i);
            best = before;
        } else if (const float at = d2(m_aPoints[i]); at < best) {
            result = int32_t(i);
            best = at;
        }
    }
    return result;
}

void ZPFPath::AddPoint(const float4& position) {
    SPFLocation l;
    l.x = position.x;
    l.y = position.y;
    l.z = position.z;
    m_aPoints.PushBack(std::move(l));
}
