#include "game/markup/ZCoverPlane.h"

#include <algorithm>
#include <cmath>

namespace {

float Dot3(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float4 Cross3(const float4& a, const float4& b) {
    return float4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}
// The vector normalised (x, y, z; w = 0), or the zero vector for a zero length.
float4 Normalised(const float4& v) {
    const float length = std::sqrt(Dot3(v, v));
    if (!(length > 0.0f)) return float4(0, 0, 0, 0);
    return float4(v.x / length, v.y / length, v.z / length, 0.0f);
}

} // namespace

ZCoverPlane::ZCoverPlane(const SEntityConstructionArgs& args) : ZBoundedEntity(args) {}

ZCoverPlane::~ZCoverPlane() {
    if (m_bListening) RemoveChangeListener(TransformListener(this, &ZCoverPlane::OnOwnTransformChanged));
}

void ZCoverPlane::Init() {
    ZBoundedEntity::Init();
    CacheFrame(GetWorldMatrix());
    if (!m_bListening) {
        AddChangeListener(TransformListener(this, &ZCoverPlane::OnOwnTransformChanged));
        m_bListening = true;
    }
    if (!m_bStartEnabled) m_nStateFlags &= uint8_t(~kStateEnabled);
    if (!m_bRailStartEnabled) m_nStateFlags &= uint8_t(~kStateRail);
}

void ZCoverPlane::Deinit() {
    if (m_bListening) {
        RemoveChangeListener(TransformListener(this, &ZCoverPlane::OnOwnTransformChanged));
        m_bListening = false;
    }
    ZBoundedEntity::Deinit();
}

void ZCoverPlane::Start() {
    MarkBaseHookCalled();
    m_nStateFlags |= kStateStarted;
    CacheFrame(GetWorldMatrix());
    if (!m_bStartEnabled) SetCoverEnabled(false);
    if (!m_bRailStartEnabled) m_nStateFlags &= uint8_t(~kStateRail);
}

void ZCoverPlane::Stop() {
    MarkBaseHookCalled();
    m_nStateFlags &= uint8_t(~kStateStarted);
}

void ZCoverPlane::OnOwnTransformChanged(const ZEntityRef&, const SMatrix43&) { CacheFrame(GetWorldMatrix()); }

void ZCoverPlane::CacheFrame(const SMatrix& world) {
    m_vPosition = float4(world.Trans.x, world.Trans.y, world.Trans.z, 1.0f);
    m_vAxis = float4(world.XAxis.x, world.XAxis.y, world.XAxis.z, 0.0f);
    const float horizontal = std::sqrt(m_vAxis.x * m_vAxis.x + m_vAxis.y * m_vAxis.y);
    m_vNormal = horizontal > 0.0f ? float4(-m_vAxis.y / horizontal, m_vAxis.x / horizontal, 0.0f, 0.0f)
                                  : float4(0, 0, 0, 0);
}

void ZCoverPlane::SetCoverEnabled(bool enabled) {
    if (enabled) {
        m_nStateFlags |= kStateEnabled;
    } else {
        m_nStateFlags &= uint8_t(~(kStateEnabled | kStateSuppressed));
    }
}

float ZCoverPlane::GetCoverHeight() const {
    if (m_eCoverSize == COVERSIZE_HIGH) return 2.0f;
    if (m_eCoverSize == COVERSIZE_MEDIUM) return 1.3f;
    return 1.0f;
}

float ZCoverPlane::FrontDistance(bool peek) const {
    if (m_eCoverSize == COVERSIZE_HIGH) return peek ? 0.5f : 0.3f;
    return peek ? 0.65f : 0.4f;
}

float4 ZCoverPlane::GetEdgePosition(int32_t end) const {
    const float half = (end == 0 ? 0.5f : -0.5f) * m_fCoverLength;
    const float4 p = m_vPosition + m_vAxis * half;
    return float4(p.x, p.y, p.z, 1.0f);
}

void ZCoverPlane::GetCorners(float4 (&corners)[4]) const {
    const float height = GetCoverHeight();
    corners[0] = GetEdgePosition(0);
    corners[1] = float4(corners[0].x, corners[0].y, corners[0].z + height, 1.0f);
    corners[2] = GetEdgePosition(1);
    corners[3] = float4(corners[2].x, corners[2].y, corners[2].z + height, 1.0f);
}

bool ZCoverPlane::IsEndUsable(int32_t end) const {
    const uint8_t flags = end == 0 ? m_nEndFlags : uint8_t(m_nEndFlags >> 4);
    return (flags & kEnd0Open) != 0 && (flags & (kEnd0Step | kEnd0CornerDisabled)) == 0;
}

bool ZCoverPlane::IsCoverSpot() const {
    if ((m_nEndFlags & kEnd0Open) == 0 || (m_nEndFlags & kEnd1Open) == 0) return false;
    if (m_bForceCoverSpot) return true;
    const float x = 2.0f * m_fEndInset * m_vAxis.x, y = 2.0f * m_fEndInset * m_vAxis.y;
    return x * x + y * y <= 0.0625f;
}

bool ZCoverPlane::IsUsable() const {
    const float length = std::sqrt(m_vAxis.x * m_vAxis.x + m_vAxis.y * m_vAxis.y) * m_fCoverLength;
    if (!(length >= 0.79f)) return false;
    return !IsCoverSpot() || m_bCornerLeftEnabled || m_bCornerRightEnabled;
}

bool ZCoverPlane::IsUsableByNPC() const {
    if ((m_nStateFlags & (kStateStarted | kStateEnabled)) != (kStateStarted | kStateEnabled)) return false;
    if (!m_bNPCUseCover || !(m_fCoverLength >= 0.75f)) return false;
    if ((m_eCoverSize != COVERSIZE_LOW || !m_bNPCShootOverCover) && !IsEndUsable(0) && !IsEndUsable(1)) return false;
    return m_eCoverType == COVERTYPE_STANDARD || m_eCoverType == COVERTYPE_ALTERNATIVE;
}

float4 ZCoverPlane::GetCoverPoint(const float4& threat) const {
    const float4 b0 = GetEdgePosition(0), b1 = GetEdgePosition(1);
    const float4 edge = b1 - b0;
    const float lengthSquared = Dot3(edge, edge);
    float4 nearest = b0;
    if (lengthSquared > 0.0f) nearest = b0 + edge * (std::clamp(Dot3(threat - b0, edge), 0.0f, lengthSquared) / lengthSquared);
    const float4 point = nearest + m_vNormal * FrontDistance(false);
    return float4(point.x, point.y, point.z, 1.0f);
}

bool ZCoverPlane::ProvidesCoverFrom(const float4& threat, uint8_t* failedFlag) const {
    if (!IsUsableByNPC()) return false;
    const float4 d = threat - GetCoverPoint(threat);
    const float4 direction = Normalised(d);
    const float along = Dot3(threat - m_vPosition, m_vAxis);
    const bool within = std::fabs(along) <= m_fCoverLength * 0.5f;
    if (m_eCoverSize == COVERSIZE_HIGH && within) return false;
    const int32_t side = along >= 0.0f ? 0 : 1;
    if ((m_eCoverSize == COVERSIZE_MEDIUM || m_eCoverSize == COVERSIZE_HIGH) && !IsEndUsable(side)) return false;
    // Within 60 degrees of straight behind, seen from the cover point.
    const float cosine = std::clamp(-Dot3(m_vNormal, direction), -1.0f, 1.0f);
    if (cosine < 0.49999997f) {
        if (failedFlag != nullptr) *failedFlag = 1;
        return false;
    }
    const float distance = std::sqrt(Dot3(d, d));
    if (!(distance > (within ? 2.0f : 3.0f) && distance < 250.0f)) {
        if (failedFlag != nullptr) *failedFlag = 1;
        return false;
    }
    if (!IsBetweenPeekLimits(GetPeekLimit(threat, side), threat)) return false;
    return IsUsable();
}

bool ZCoverPlane::ProvidesCoverFromAlt(const float4& threat, uint8_t* failedFlag) const {
    if (!IsUsableByNPC()) return false;
    const float4 direction = Normalised(threat - GetCoverPoint(threat));
    if (std::clamp(-Dot3(m_vNormal, direction), -1.0f, 1.0f) < 0.0f) {
        if (failedFlag != nullptr) *failedFlag = 1;
        return false;
    }
    return IsUsable();
}

float4 ZCoverPlane::GetPeekLimit(const float4& threat, int32_t end) const {
    const float4 e = GetEdgePosition(end);
    const float4 l = Normalised(e - threat);
    float4 u(-l.y, l.x, 0.0f, 0.0f);
    float4 r = -m_vAxis;
    if (end != 0) {
        r = m_vAxis;
        u = -u;
    }
    const float4 q0 = e + m_vNormal * FrontDistance(true);
    const float4 c = Cross3(r, l);
    const float cc = Dot3(c, c);
    if (cc < 0.00024414063f) return float4(0, 0, 0, 0);
    const float4 shifted = threat + u * 0.4f;
    const float s = std::clamp(Dot3(Cross3(l, c), shifted - q0) / cc, 0.0f, m_fCoverLength);
    const float4 point = q0 + r * s;
    return float4(point.x, point.y, point.z, 1.0f);
}

bool ZCoverPlane::IsBetweenPeekLimits(const float4& point, const float4& threat) const {
    const float4 g0 = GetPeekLimit(threat, 0), g1 = GetPeekLimit(threat, 1);
    const float4 span = g1 - g0;
    const float g = std::sqrt(Dot3(span, span));
    if (!(g > 0.0f)) return false;
    const float x = Dot3(span, point - g0) / g;
    return x >= -0.01f && x - 0.01f <= g;
}

void ZCoverPlane::Reserve(uint64_t npc) {
    m_nReservationFlags |= kReserved;
    m_nReservedBy = npc;
}

void ZCoverPlane::ReleaseReservation() {
    m_nReservationFlags &= uint8_t(~kReserved);
    m_nReservedBy = kNoReservation;
}
