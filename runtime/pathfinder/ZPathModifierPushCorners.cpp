#include "runtime/pathfinder/ZPathModifierPushCorners.h"

#include <algorithm>
#include <cmath>

#include "runtime/pathfinder/PathfinderLocations.h"
#include "runtime/pathfinder/PathfinderPaths.h"
#include "runtime/pathfinder/ZPFPath.h"

namespace {

float Dot2(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y; }

// The reciprocal square root estimate refined once: the directions need no more precision.
float FastInverseSqrt(float x) {
    const float e = vmath::RsqrtEstimateScalar(x);
    return e * (1.5f - 0.5f * x * e * e);
}

SVector3 ToVector3(const float4& v) { return {v.x, v.y, v.z}; }

void AssignPath(ZPFPath*& slot, ZPFPath* path) {
    if (path != nullptr) path->AddRef();
    if (slot != nullptr) slot->Release();
    slot = path;
}

// Outgoing direction (x and y of the vector over its 3D length) and slope from a to b; a zero
// length counts as 1.
void DirectionAndSlope(const float4& a, const float4& b, float4& direction, float& slope) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length == 0.0f) length = 1.0f;
    direction = float4(dx / length, dy / length, 0.0f, 0.0f);
    slope = dz / length;
}

} // namespace

// ---- ZPathModifierPushCorners --------------------------------------------------------------------

ZPathModifierPushCorners::~ZPathModifierPushCorners() {
    AssignPath(m_pInputPath, nullptr);
    AssignPath(m_pOutputPath, nullptr);
}

void ZPathModifierPushCorners::SetInputPath(ZPFPath* path) { AssignPath(m_pInputPath, path); }

void ZPathModifierPushCorners::Reset() {
    m_bResult = false;
    m_aRecords.Reset();
    AssignPath(m_pInputPath, nullptr);
    AssignPath(m_pOutputPath, nullptr);
}

bool ZPathModifierPushCorners::Modify() {
    if (m_pInputPath == nullptr || m_pInputPath->m_aPoints.IsEmpty()) return false;
    m_fFlatCornerCosine = std::cos(m_fFlatCornerAngle * 0.017453292f);
    m_fSteepCornerCosine = std::cos(m_fSteepCornerAngle * 0.017453292f);
    BuildCorners();
    ComputeCornerPushes();
    ApplyCornerPushes();
    const uint32_t n = m_aRecords.Size();
    if (n > 1) {
        TArray<float4> points;
        points.PushBack(m_aRecords[0].m_vOutputPoint);
        for (uint32_t i = 1; i + 1 < n; ++i) {
            const SPushCornerRecord& r = m_aRecords[i];
            if (!m_bOutputOnlyMarkedPoints || (r.m_nFlags & (PUSH_CORNER_CORNER | PUSH_CORNER_STEEP | PUSH_CORNER_WALL)) != 0)
                points.PushBack(r.m_vOutputPoint);
        }
        points.PushBack(m_aRecords[n - 1].m_vOutputPoint);
        ZPFPath* output = PathfinderCreatePathFromPoints(points);
        AssignPath(m_pOutputPath, output);
        if (output != nullptr) output->Release();
    }
    m_bResult = m_pOutputPath != nullptr;
    return m_bResult;
}

void ZPathModifierPushCorners::BuildCorners() {
    m_aRecords.Reset();
    const TArray<SPFLocation>& points = m_pInputPath->m_aPoints;
    const uint32_t n = points.Size();
    auto add = [&](const SPFLocation& p) {
        SPushCornerRecord* r = m_aRecords.EmplaceBack();
        r->m_vPosition = float4(p.x, p.y, p.z, 1.0f);
        r->m_Location = p;
    };
    add(points[0]);
    if (m_bUseBendDetection) {
        uint32_t kept = 0;
        for (uint32_t w = 2; w < n; ++w) {
            const uint32_t o = w - 1;
            const float4 k = points[kept].GetPosition4();
            float4 kw = points[w].GetPosition4() - k, ko = points[o].GetPosition4() - k;
            kw = kw * FastInverseSqrt(std::max(kw.x * kw.x + kw.y * kw.y + kw.z * kw.z, 1e-30f));
            ko = ko * FastInverseSqrt(std::max(ko.x * ko.x + ko.y * ko.y + ko.z * ko.z, 1e-30f));
            if (kw.x * ko.x + kw.y * ko.y + kw.z * ko.z < 0.9999f) {
                add(points[o]);
                kept = o;
            }
        }
    } else {
        uint32_t kept = 0;
        for (uint32_t m = 1; m + 1 < n; ++m) {
            const float dx = points[m].x - points[kept].x, dy = points[m].y - points[kept].y, dz = points[m].z - points[kept].z;
            if (dx * dx + dy * dy + dz * dz > 0.2f) {
                add(points[m]);
                kept = m;
            }
        }
    }
    if (n > 1) add(points[n - 1]);
}

void ZPathModifierPushCorners::ComputeCornerPushes() {
    const uint32_t n = m_aRecords.Size();
    if (n < 2) return;
    SPushCornerRecord* r = m_aRecords.Data();
    DirectionAndSlope(r[0].m_vPosition, r[1].m_vPosition, r[0].m_vOutgoingDirection, r[0].m_fOutgoingSlope);
    r[0].m_vIncomingDirection = float4::Zero();
    r[0].m_fIncomingSlope = 0.0f;
    for (uint32_t i = 1; i + 1 < n; ++i) {
        SPushCornerRecord& c = r[i];
        DirectionAndSlope(c.m_vPosition, r[i + 1].m_vPosition, c.m_vOutgoingDirection, c.m_fOutgoingSlope);
        c.m_vIncomingDirection = r[i - 1].m_vOutgoingDirection;
        c.m_fIncomingSlope = r[i - 1].m_fOutgoingSlope;
        const bool steep = std::fabs(c.m_fOutgoingSlope) > m_fSlopeLimit || std::fabs(c.m_fIncomingSlope) > m_fSlopeLimit;
        if (steep) c.m_nFlags |= PUSH_CORNER_STEEP;
        const float pushDistance = steep ? m_fSteepPushDistance : m_fFlatPushDistance;
        const float d = Dot2(c.m_vIncomingDirection, c.m_vOutgoingDirection);
        if (d < (steep ? m_fSteepCornerCosine : m_fFlatCornerCosine)) {
            c.m_nFlags |= PUSH_CORNER_CORNER;
            const float4 a = c.m_vPosition - c.m_vIncomingDirection;
            const float4 b = c.m_vPosition + c.m_vOutgoingDirection;
            const float4 ab = b - a, ap = c.m_vPosition - a;
            const float len2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
            const float t = len2 > 0.0f ? std::clamp((ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / len2, 0.0f, 1.0f) : 0.0f;
            float4 away = c.m_vPosition - (a + ab * t);
            away.w = 0.0f;
            const float away2 = away.x * away.x + away.y * away.y + away.z * away.z;
            c.m_vPushDirection = away2 > 0.0f ? away * FastInverseSqrt(away2) : float4::Zero();
            c.SetPushDistance(pushDistance);
        } else if (m_bPullOffWalls) {
            const float radius = 0.65f * pushDistance;
            const SPFClearanceResult clearance = PathfinderTestClearance(c.m_Location, radius);
            if (clearance.m_bOnMesh && !clearance.m_bClear) {
                const float4 on = clearance.m_vPositionOnPolygon, w = clearance.m_vNearestBoundaryPoint;
                const float sx = on.x - w.x, sy = on.y - w.y, sz = on.z - w.z;
                if (sx * sx + sy * sy + sz * sz > 0.05f * 0.05f) {
                    const float4 prev = r[i - 1].m_vPosition, next = r[i + 1].m_vPosition;
                    const float ex = next.x - prev.x, ey = next.y - prev.y;
                    const float e2 = ex * ex + ey * ey;
                    const float t = e2 > 0.0f ? std::clamp(((w.x - prev.x) * ex + (w.y - prev.y) * ey) / e2, 0.0f, 1.0f) : 0.0f;
                    const float qx = prev.x + t * ex, qy = prev.y + t * ey;
                    const float dist = std::sqrt((qx - w.x) * (qx - w.x) + (qy - w.y) * (qy - w.y));
                    const float4 u = dist > 0.0f ? float4((qx - w.x) / dist, (qy - w.y) / dist, 0.0f, 0.0f) : float4::Zero();
                    if (Dot2(c.m_vOutgoingDirection, u) < 0.01f) {
                        SPFLocation moved;
                        if (PathfinderProjectLocation(SVector3{qx, qy, c.m_vPosition.z}, moved, 2.0f)) {
                            c.m_vPosition = float4(moved.x, moved.y, moved.z, 1.0f);
                            c.m_Location = moved;
                        }
                        c.m_vPushDirection = u;
                        c.SetPushDistance(radius - dist);
                        c.m_nFlags |= PUSH_CORNER_CORNER | PUSH_CORNER_WALL;
                    }
                } else {
                    c.SetPushDistance(radius);
                    c.m_nFlags |= PUSH_CORNER_WALL;
                }
            }
        }
    }
    SPushCornerRecord& last = r[n - 1];
    last.m_vIncomingDirection = r[n - 2].m_vOutgoingDirection;
    last.m_fIncomingSlope = r[n - 2].m_fOutgoingSlope;
    last.m_vOutgoingDirection = float4::Zero();
    last.m_fOutgoingSlope = 0.0f;
    if (m_bDropStraightPoints) {
        for (uint32_t i = n - 2; i >= 1 && i < m_aRecords.Size(); --i) {
            SPushCornerRecord& c = m_aRecords[i];
            if ((c.m_nFlags & (PUSH_CORNER_CORNER | PUSH_CORNER_STEEP)) == 0 &&
                Dot2(c.m_vOutgoingDirection, c.m_vIncomingDirection) > 0.9999f)
                m_aRecords.EraseAt(&c);
        }
    }
}

void ZPathModifierPushCorners::ApplyCornerPushes() {
    const uint32_t n = m_aRecords.Size();
    if (n == 0) return;
    // Carry pass.
    float carried = 0.0f;
    float4 lastPush = float4::Zero();
    for (uint32_t i = 0; i < n; ++i) {
        SPushCornerRecord& r = m_aRecords[i];
        if ((r.m_nFlags & PUSH_CORNER_CORNER) != 0) {
            if ((r.m_nFlags & PUSH_CORNER_WALL) != 0) {
                if (Dot2(lastPush, r.m_vPushDirection) < 0.5f) lastPush = r.m_vPushDirection;
                else if (!(r.PushDistance() > carried)) r.SetPushDistance(carried);
            } else {
                lastPush = r.m_vPushDirection;
            }
            carried = r.PushDistance();
            r.m_vOutputPoint = r.m_vPosition + r.m_vPushDirection * r.PushDistance();
            continue;
        }
        if (r.PushDistance() > 0.1f) carried = r.PushDistance();
        if ((r.m_nFlags & PUSH_CORNER_STEEP) != 0) carried = std::min(carried, m_fSteepPushDistance);
        if (i + 1 < n) {
            float4 side(r.m_vOutgoingDirection.y, -r.m_vOutgoingDirection.x, 0.0f, 0.0f);
            if (Dot2(side, lastPush) < 0.0f) side = -side;
            r.m_vPushDirection = side;
            r.SetPushDistance(carried);
            r.m_vOutputPoint = r.m_vPosition + side * carried;
        } else {
            r.SetPushDistance(0.0f);
            r.m_vOutputPoint = r.m_vPosition;
        }
    }
    auto reproject = [](SPushCornerRecord& r) {
        r.m_OutputLocation = SPFLocation();
        PathfinderProjectLocation(ToVector3(r.m_vOutputPoint), r.m_OutputLocation, 2.0f);
    };
    auto recompute = [](SPushCornerRecord& r) {
        r.m_vOutputPoint = r.m_vPosition + r.m_vPushDirection * r.PushDistance();
        r.m_vOutputPoint.w = 1.0f;
    };
    m_aRecords[0].m_vOutputPoint.w = 1.0f;
    reproject(m_aRecords[0]);
    reproject(m_aRecords[n - 1]);
    // Check pass.
    for (uint32_t i = 1; i + 1 < n; ++i) {
        SPushCornerRecord& r = m_aRecords[i];
        const float kept = r.PushDistance();
        bool good = false;
        for (int32_t attempt = 0; attempt < 4; ++attempt) {
            reproject(r);
            if (!m_bValidatePushes) {
                good = true;
                break;
            }
            SPFLocation end;
            if (r.m_OutputLocation.m_Handle.IsValid() &&
                PathfinderQueryPath(end, r.m_Location, ToVector3(r.m_vOutputPoint), nullptr, 0xFFFF)) {
                good = true;
                break;
            }
            r.SetPushDistance(r.PushDistance() * 0.5f);
            recompute(r);
            r.m_nRetryCount = attempt;
        }
        if (!good) {
            r.SetPushDistance(kept);
            r.m_vPushDirection = -r.m_vPushDirection;
        }
    }
    // Segment pass.
    if (m_bValidatePushes) {
        for (uint32_t k = 0; k + 1 < n; ++k) {
            SPushCornerRecord& a = m_aRecords[k];
            SPushCornerRecord& b = m_aRecords[k + 1];
            bool reached = false;
            for (int32_t attempt = 0; attempt < 4 && !reached; ++attempt) {
                SPFLocation start = k == 0 ? a.m_Location : a.m_OutputLocation;
                SPFLocation end;
                if (PathfinderQueryPath(end, start, ToVector3(b.m_vOutputPoint), nullptr, 0xFFFF)) {
                    reached = true;
                    break;
                }
                bool changed = false;
                for (SPushCornerRecord* r : {&a, &b}) {
                    if (r == &a && k < 1) continue;
                    if (r->m_nRetryCount < 4 && r->PushDistance() > 0.0f) {
                        r->SetPushDistance(r->PushDistance() * 0.5f);
                        recompute(*r);
                        ++r->m_nRetryCount;
                        reproject(*r);
                        changed = true;
                    }
                }
                if (!changed) break;
            }
            if (!reached) {
                for (SPushCornerRecord* r : {&a, &b}) {
                    r->SetPushDistance(0.0f);
                    r->m_vOutputPoint = r->m_vPosition;
                    r->m_OutputLocation = r->m_Location;
                }
            }
        }
    }
    // Close pass.
    for (uint32_t i = m_aRecords.Size() - 1; i-- > 1;) {
        const float4 d = m_aRecords[i].m_vOutputPoint - m_aRecords[i - 1].m_vOutputPoint;
        if (d.x * d.x + d.y * d.y + d.z * d.z < 0.05f) m_aRecords.EraseAt(&m_aRecords[i]);
    }
}

// ---- ZPathModifierPushCornersAlt -----------------------------------------------------------------

void ZPathModifierPushCornersAlt::SetInputPath(ZPFPath* path) { AssignPath(m_pInputPath, path); }

void ZPathModifierPushCornersAlt::Reset() {
    m_bResult = false;
    m_aRecords.Reset();
    AssignPath(m_pInputPath, nullptr);
    AssignPath(m_pOutputPath, nullptr);
}

bool ZPathModifierPushCornersAlt::Modify() {
    if (m_pInputPath == nullptr || m_pInputPath->m_aPoints.IsEmpty()) return true;
    (void)m_bUnused;
    m_aRecords.Reset();
    const TArray<SPFLocation>& points = m_pInputPath->m_aPoints;
    const uint32_t n = points.Size();
    auto add = [&](const SPFLocation& p) {
        SPushCornerAltRecord* r = m_aRecords.EmplaceBack();
        r->m_vPosition = float4(p.x, p.y, p.z, 1.0f);
        r->m_Location = p;
    };
    if (n >= 2) {
        add(points[0]);
        for (uint32_t i = 1; i + 1 < n; ++i) {
            const float dx = points[i].x - points[i - 1].x, dy = points[i].y - points[i - 1].y, dz = points[i].z - points[i - 1].z;
            if (dx * dx + dy * dy + dz * dz > 0.05f) add(points[i]);
        }
        add(points[n - 1]);
    }
    TArray<float4> positions;
    for (const SPushCornerAltRecord& r : m_aRecords) positions.PushBack(r.m_vPosition);
    ZPFPath* output = PathfinderCreatePathFromPoints(positions);
    AssignPath(m_pOutputPath, output);
    if (output != nullptr) output->Release();
    m_bResult = m_pOutputPath != nullptr;
    return m_bResult;
}
