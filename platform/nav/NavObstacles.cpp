// Box obstacles of the navigation kit: created, removed and changed at any time under the kit
// lock, applied to the polygons they touch by the next Update.
#include <algorithm>
#include <cmath>

#include "platform/nav/NavMath.h"
#include "platform/nav/NavObstacle.h"

namespace platform {

using namespace navmath;

bool NavObstacleIsImpassable(const NavObstacleParams& params) {
    if (params.blockageMask != 0xFFFFFFFFu) return false;
    if (params.kind == 3) return true;
    const float p = params.penalty;
    return params.kind == 0 && (p < 0.0f || !(p < 15.0f));
}

uint32_t NavPenaltyBits(float penalty) {
    if (!(penalty < 15.0f)) return 15;
    const float rounded = std::nearbyint(penalty);
    return rounded < 1.0f ? 1u : (rounded > 14.0f ? 14u : uint32_t(rounded));
}

namespace {

bool Finite(const NavVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Separating-axis test of a convex planar polygon (local) against a box (local centre, axes,
// half extents). Touching counts as overlapping.
bool PolygonTouchesBox(const NavPolygon& p, const NavVec3& centre, const NavVec3 axes[3], const float half[3]) {
    auto separated = [&](const NavVec3& axis) {
        const float len2 = Dot(axis, axis);
        if (len2 < 1e-12f) return false;
        float lo = 1e30f, hi = -1e30f;
        for (uint32_t i = 0; i < p.vertexCount; ++i) {
            const float d = Dot(p.Vertex(i), axis);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        const float c = Dot(centre, axis);
        const float r = half[0] * std::fabs(Dot(axes[0], axis)) + half[1] * std::fabs(Dot(axes[1], axis)) +
                        half[2] * std::fabs(Dot(axes[2], axis));
        return hi < c - r || lo > c + r;
    };
    for (int i = 0; i < 3; ++i) {
        if (separated(axes[i])) return false;
    }
    const NavVec3 v0 = p.Vertex(0);
    const NavVec3 normal = Cross(Sub(p.Vertex(1), v0), Sub(p.Vertex(p.normalVertex), v0));
    if (separated(normal)) return false;
    for (uint32_t k = 0; k < p.vertexCount; ++k) {
        const NavVec3 edge = Sub(p.Vertex((k + 1) % p.vertexCount), p.Vertex(k));
        for (int i = 0; i < 3; ++i) {
            if (separated(Cross(edge, axes[i]))) return false;
        }
    }
    return true;
}

} // namespace

NavObstacleHandle* NavSystem::CreateBoxObstacle(const NavVec3& centre, const float rotationWXYZ[4], const NavVec3& extents,
                                                const NavObstacleParams& params) {
    NavLockScope lock(this);
    if (!m_pWorld || !Finite(centre) || !Finite(extents) || extents.x < 0 || extents.y < 0 || extents.z < 0) return nullptr;
    float q[4] = {rotationWXYZ[0], rotationWXYZ[1], rotationWXYZ[2], rotationWXYZ[3]};
    const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (!(len > 1e-6f) || !std::isfinite(len)) return nullptr;
    for (float& c : q) c /= len;
    auto* obstacle = HeapNew<NavObstacle>();
    auto* handle = HeapNew<NavObstacleHandle>(NavObstacleHandle{obstacle, 1});
    if (obstacle == nullptr || handle == nullptr) {
        HeapDelete(obstacle);
        HeapDelete(handle);
        return nullptr;
    }
    obstacle->centre = centre;
    obstacle->halfExtents = Scale(extents, 0.5f);
    for (int i = 0; i < 4; ++i) obstacle->rotation[i] = q[i];
    float m[3][3];
    QuaternionToMatrix(q, m);
    for (int i = 0; i < 3; ++i)
        for (int r = 0; r < 3; ++r) obstacle->axes[i][r] = m[r][i]; // column i: box axis i
    obstacle->params = params;
    NavVec3 reach{0, 0, 0};
    const float h[3] = {obstacle->halfExtents.x, obstacle->halfExtents.y, obstacle->halfExtents.z};
    for (int i = 0; i < 3; ++i) {
        reach.x += std::fabs(obstacle->axes[i][0]) * h[i];
        reach.y += std::fabs(obstacle->axes[i][1]) * h[i];
        reach.z += std::fabs(obstacle->axes[i][2]) * h[i];
    }
    obstacle->worldMin = Sub(centre, reach);
    obstacle->worldMax = Add(centre, reach);
    obstacle->handle = handle;
    m_aObstacles.push_back(obstacle);
    m_aDirtyBoxes.push_back({obstacle->worldMin, obstacle->worldMax});
    return handle;
}

void NavSystem::RemoveBoxObstacle(NavObstacleHandle* handle) {
    NavLockScope lock(this);
    if (handle == nullptr || handle->target == nullptr) return;
    NavObstacle* obstacle = handle->target;
    m_aDirtyBoxes.push_back({obstacle->worldMin, obstacle->worldMax});
    m_aObstacles.erase(std::find(m_aObstacles.begin(), m_aObstacles.end(), obstacle));
    handle->target = nullptr;
    HeapDelete(obstacle);
}

bool NavSystem::IsObstacleLive(const NavObstacleHandle* handle) {
    NavLockScope lock(this);
    return handle != nullptr && handle->target != nullptr;
}

void NavSystem::CopyObstacleHandle(NavObstacleHandle* handle) {
    NavLockScope lock(this);
    if (handle != nullptr) ++handle->count;
}

void NavSystem::ReleaseObstacleHandle(NavObstacleHandle* handle) {
    NavLockScope lock(this);
    if (handle == nullptr || --handle->count != 0) return;
    if (handle->target != nullptr) handle->target->handle = nullptr;
    HeapDelete(handle);
}

bool NavSystem::SetObstaclePenalty(NavObstacleHandle* handle, float penalty) {
    NavLockScope lock(this);
    if (handle == nullptr || handle->target == nullptr) return false;
    handle->target->params.penalty = penalty;
    m_aDirtyBoxes.push_back({handle->target->worldMin, handle->target->worldMax});
    return true;
}

bool NavSystem::GetObstacleParams(const NavObstacleHandle* handle, NavObstacleParams* out) {
    NavLockScope lock(this);
    if (handle == nullptr || handle->target == nullptr) return false;
    *out = handle->target->params;
    return true;
}

bool NavSystem::GetObstacleBox(const NavObstacleHandle* handle, NavVec3* centre, float rotationWXYZ[4], NavVec3* extents) {
    NavLockScope lock(this);
    if (handle == nullptr || handle->target == nullptr) return false;
    const NavObstacle& o = *handle->target;
    if (centre != nullptr) *centre = o.centre;
    if (rotationWXYZ != nullptr) {
        for (int i = 0; i < 4; ++i) rotationWXYZ[i] = o.rotation[i];
    }
    if (extents != nullptr) *extents = Scale(o.halfExtents, 2.0f);
    return true;
}

void NavSystem::ApplyObstacles() {
    if (!m_pWorld) return;
    struct LocalBox {
        const NavObstacle* obstacle;
        NavVec3 centre, axes[3];
        float half[3];
        NavVec3 min, max; // local bounds
    };
    std::vector<LocalBox> boxes;
    for (NavMeshSpace* space : m_pWorld->spaces) {
        // Which polygons to recompute: all of a new space, else those under a changed box.
        std::vector<std::pair<NavVec3, NavVec3>> regions;
        const bool all = space->obstaclesDirty;
        if (!all) {
            for (const DirtyBox& d : m_aDirtyBoxes) {
                if (d.max.x < space->worldMin.x || d.min.x > space->worldMax.x || d.max.y < space->worldMin.y ||
                    d.min.y > space->worldMax.y || d.max.z < space->worldMin.z || d.min.z > space->worldMax.z)
                    continue;
                NavVec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
                for (int c = 0; c < 8; ++c) {
                    const NavVec3 w{(c & 1) ? d.max.x : d.min.x, (c & 2) ? d.max.y : d.min.y, (c & 4) ? d.max.z : d.min.z};
                    lo = Min(lo, space->ToLocal(w));
                    hi = Max(hi, space->ToLocal(w));
                }
                regions.push_back({lo, hi});
            }
            if (regions.empty()) continue;
        }
        space->obstaclesDirty = false;
        boxes.clear();
        for (const NavObstacle* o : m_aObstacles) {
            LocalBox b;
            b.obstacle = o;
            b.centre = space->ToLocal(o->centre);
            b.min = {1e30f, 1e30f, 1e30f};
            b.max = {-1e30f, -1e30f, -1e30f};
            for (int i = 0; i < 3; ++i) {
                b.axes[i] = Multiply(space->worldToLocal, NavVec3{o->axes[i][0], o->axes[i][1], o->axes[i][2]});
            }
            b.half[0] = o->halfExtents.x;
            b.half[1] = o->halfExtents.y;
            b.half[2] = o->halfExtents.z;
            NavVec3 reach{0, 0, 0};
            for (int i = 0; i < 3; ++i) {
                reach.x += std::fabs(b.axes[i].x) * b.half[i];
                reach.y += std::fabs(b.axes[i].y) * b.half[i];
                reach.z += std::fabs(b.axes[i].z) * b.half[i];
            }
            b.min = Sub(b.centre, reach);
            b.max = Add(b.centre, reach);
            boxes.push_back(b);
        }
        auto recompute = [&](NavPolygon& p) {
            p.obstacleFlags = 0;
            p.obstaclePenalty = 1;
            p.impassable = 0;
            for (const LocalBox& b : boxes) {
                if (b.max.x < p.boundsMin.x || b.min.x > p.boundsMax.x || b.max.y < p.boundsMin.y ||
                    b.min.y > p.boundsMax.y || b.max.z < p.boundsMin.z || b.min.z > p.boundsMax.z)
                    continue;
                if (!PolygonTouchesBox(p, b.centre, b.axes, b.half)) continue;
                p.obstacleFlags |= b.obstacle->params.blockageMask;
                p.obstaclePenalty = std::max<uint32_t>(p.obstaclePenalty, NavPenaltyBits(b.obstacle->params.penalty));
                if (NavObstacleIsImpassable(b.obstacle->params)) p.impassable = 1;
            }
        };
        for (auto& g : space->graphs) {
            if (all) {
                for (NavPolygon& p : g->polygons) recompute(p);
                continue;
            }
            for (const auto& [lo, hi] : regions) {
                for (NavPolygon& p : g->polygons) {
                    if (hi.x < p.boundsMin.x || lo.x > p.boundsMax.x || hi.y < p.boundsMin.y || lo.y > p.boundsMax.y ||
                        hi.z < p.boundsMin.z || lo.z > p.boundsMax.z)
                        continue;
                    recompute(p);
                }
            }
        }
    }
    m_aDirtyBoxes.clear();
}

} // namespace platform
