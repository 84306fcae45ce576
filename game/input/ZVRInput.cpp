#include "game/input/ZVRInput.h"

#include <cmath>

#include "runtime/core/math/Quaternion.h"

namespace {

ZVRInput* g_pVRInput = nullptr;

const SInterfaceTableEntry s_aInterfaces[] = {
    {ZVRInput::StaticTypeID(), 0},
    {nullptr, 0},
};

const float4 kIdentityRotation(0.0f, 0.0f, 0.0f, 1.0f);

SVRPose IdentityPose() { return SVRPose{kIdentityRotation, float4(0.0f, 0.0f, 0.0f, 1.0f)}; }
SVRPose ZeroPose() { return SVRPose{float4::Zero(), float4::Zero()}; }

float Dot3(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The rotation rows of a quaternion, in the engine's convention.
SMatrix RotationRows(const float4& q) {
    __m128 x, y, z;
    vmath::QuaternionToRows(q, x, y, z);
    return SMatrix(float4(x), float4(y), float4(z), float4(0.0f, 0.0f, 0.0f, 1.0f));
}

// row × the 3x3 part of m (row vectors).
float4 TimesRotation(const float4& row, const SMatrix& m) {
    return float4(row.x * m.XAxis.x + row.y * m.YAxis.x + row.z * m.ZAxis.x,
                  row.x * m.XAxis.y + row.y * m.YAxis.y + row.z * m.ZAxis.y,
                  row.x * m.XAxis.z + row.y * m.YAxis.z + row.z * m.ZAxis.z, 0.0f);
}

// row × the transpose of the 3x3 part of m: the row expressed along m's axes.
float4 TimesRotationTransposed(const float4& row, const SMatrix& m) {
    return float4(Dot3(row, m.XAxis), Dot3(row, m.YAxis), Dot3(row, m.ZAxis), 0.0f);
}

float4 Normalised3(const float4& v) {
    const float length = std::sqrt(Dot3(v, v));
    return length > 0.0f ? float4(v.x / length, v.y / length, v.z / length, 0.0f) : float4::Zero();
}

float4 QuaternionOfRows(const float4& x, const float4& y, const float4& z) {
    float4 q;
    QuaternionFromMatrix(q, SMatrix(x, y, z, float4(0.0f, 0.0f, 0.0f, 1.0f)));
    return q;
}

} // namespace

ZVRInput* GetVRInput() { return g_pVRInput; }

ZVRInput::ZVRInput()
    : m_HeadRaw(IdentityPose()),
      m_HeadWorld(ZeroPose()),
      m_Hand1Raw(IdentityPose()),
      m_Hand1World(ZeroPose()),
      m_Hand1Extra{kIdentityRotation, kIdentityRotation},
      m_Hand2Raw(IdentityPose()),
      m_Hand2World(ZeroPose()),
      m_Hand2Extra{kIdentityRotation, kIdentityRotation},
      m_mVRToWorld(SMatrix::Identity()),
      m_vUnusedC(float4::Zero()) {
    g_pVRInput = this;
}

ZVRInput::~ZVRInput() {
    if (g_pVRInput == this) g_pVRInput = nullptr;
}

ZVariantRef ZVRInput::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

void* ZVRInput::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aInterfaces, type); }

SVRPose* ZVRInput::RawFor(int32_t kind, SVRPose*& world) {
    switch (kind) {
    case eVRTracked_Head: world = &m_HeadWorld; return &m_HeadRaw;
    case eVRTracked_FirstController: world = &m_Hand1World; return &m_Hand1Raw;
    case eVRTracked_SecondController: world = &m_Hand2World; return &m_Hand2Raw;
    default: world = nullptr; return nullptr;
    }
}

void ZVRInput::OnTrackedPose(const SVRPose& pose, int32_t kind) {
    SVRPose* world = nullptr;
    SVRPose* raw = RawFor(kind, world);
    if (raw == nullptr) return;
    raw->m_qRotation = pose.m_qRotation;
    raw->m_vPosition = float4(pose.m_vPosition.x, pose.m_vPosition.y, pose.m_vPosition.z, 1.0f);
    *world = TransformPoseToWorld(*raw);
}

void ZVRInput::OnTrackedExtra(const SVRTrackedExtra& data, int32_t kind) {
    if (kind == eVRTracked_FirstController) m_Hand1Extra = data;
    if (kind == eVRTracked_SecondController) m_Hand2Extra = data;
}

SVRPose ZVRInput::TransformPoseToWorld(const SVRPose& pose) const {
    const SMatrix rows = RotationRows(pose.m_qRotation);
    SVRPose out;
    out.m_qRotation = QuaternionOfRows(TimesRotation(rows.XAxis, m_mVRToWorld), TimesRotation(rows.YAxis, m_mVRToWorld),
                                       TimesRotation(rows.ZAxis, m_mVRToWorld));
    const float4& p = pose.m_vPosition;
    float4 position = m_mVRToWorld.XAxis * p.x + m_mVRToWorld.YAxis * p.y + m_mVRToWorld.ZAxis * p.z + m_mVRToWorld.Trans;
    position.w = 1.0f;
    out.m_vPosition = position;
    return out;
}

float4 ZVRInput::WorldPointToVR(const float4& point) const {
    float4 local = TimesRotationTransposed(point - m_mVRToWorld.Trans, m_mVRToWorld);
    local.w = point.w;
    return local;
}

const SVRPose& ZVRInput::GetRawPose(int32_t which) const {
    return which == eTracked_FirstHand ? m_Hand1Raw : which == eTracked_SecondHand ? m_Hand2Raw : m_HeadRaw;
}

const SVRPose& ZVRInput::GetWorldPose(int32_t which) const {
    return which == eTracked_FirstHand ? m_Hand1World : which == eTracked_SecondHand ? m_Hand2World : m_HeadWorld;
}

SVRPose ZVRInput::GetTrackedPoseInSpace(int32_t which, const SMatrix& transform) const {
    const SVRPose& world = GetWorldPose(which);
    const SMatrix rows = RotationRows(world.m_qRotation);
    SVRPose out;
    out.m_qRotation = QuaternionOfRows(TimesRotationTransposed(rows.XAxis, transform),
                                       TimesRotationTransposed(rows.YAxis, transform),
                                       TimesRotationTransposed(rows.ZAxis, transform));
    float4 position = TimesRotationTransposed(world.m_vPosition - transform.Trans, transform);
    position.w = 1.0f;
    out.m_vPosition = position;
    return out;
}

float4 ZVRInput::GetTrackedAxisX(int32_t which) const { return RotationRows(GetWorldPose(which).m_qRotation).XAxis; }

float4 ZVRInput::GetTrackedAxisY(int32_t which) const { return RotationRows(GetWorldPose(which).m_qRotation).YAxis; }

float4 ZVRInput::GetTrackedBack(int32_t which) const {
    const float4 z = RotationRows(GetWorldPose(which).m_qRotation).ZAxis;
    return float4(-z.x, -z.y, -z.z, 0.0f);
}

float4 ZVRInput::GetAimPoint(const float4& offset) const {
    float4 q;
    QuaternionMultiply(q, m_Hand2World.m_qRotation, offset);
    const float4 z = RotationRows(q).ZAxis;
    const float4 aim = Normalised3(float4(-z.x, -z.y, -z.z, 0.0f));
    float4 point = m_Hand2World.m_vPosition + aim * 1.25f;
    point.w = m_Hand2World.m_vPosition.w;
    return point;
}

float4 ZVRInput::GetHandsDirection(const float4& origin, const float4& reference) const {
    const float4& a = m_Hand1World.m_vPosition;
    const float4& b = m_Hand2World.m_vPosition;
    const float4 toHands((a.x + b.x) * 0.5f - origin.x, (a.y + b.y) * 0.5f - origin.y, 0.0f, 0.0f);
    if (Dot3(toHands, toHands) >= 0.0225f) {
        const float4 direction = Normalised3(toHands);
        const float4 ahead = Normalised3(float4(reference.x, reference.y, 0.0f, 0.0f));
        if (Dot3(direction, ahead) >= 0.0f) return direction;
    }
    return GetTrackedBack(eTracked_Head);
}
