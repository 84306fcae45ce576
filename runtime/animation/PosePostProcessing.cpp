#include "runtime/animation/PosePostProcessing.h"

#include <cmath>
#include <cstring>

#include "runtime/core/math/Quaternion.h"
#include "runtime/core/memory/MemoryManager.h"

namespace {

constexpr float kPi = 3.1415927f;
const float4 kAxisX(1.0f, 0.0f, 0.0f, 0.0f);
const float4 kAxisY(0.0f, 1.0f, 0.0f, 0.0f);
const float4 kAxisZ(0.0f, 0.0f, 1.0f, 0.0f);

// Twist table positions (see the default table).
struct STwistPositions {
    uint32_t m_nUpperArm, m_nForearm, m_nThigh; // first positions of the three limb groups
};
constexpr STwistPositions kSides[2] = {{23, 27, 8}, {48, 52, 15}};

float4 Normalize3(const float4& v) { return vmath::Normalize3(vmath::ClearW(v)); }
float Dot3(const float4& a, const float4& b) { return vmath::Lane0(vmath::Dot3(a, b)); }
float4 Mul(const float4& a, const float4& b) {
    float4 r;
    QuaternionMultiply(r, a, b);
    return r;
}
float4 AxisAngle(const float4& axis, float angle) {
    const float s = std::sin(angle * 0.5f), c = std::cos(angle * 0.5f);
    return float4(axis.x * s, axis.y * s, axis.z * s, c);
}
float4 ShortestArc(const float4& from, const float4& to) {
    float4 r;
    QuaternionFromTwoVectors(r, from, to);
    return r;
}
bool IsFinite(const float4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w); }
float4 Slerp(const float4& a, const float4& b, float t) {
    float4 r;
    QuaternionSlerp(r, a, b, float4::Splat(t));
    return BoneRenormalize(r);
}

class ZTwistBones {
public:
    ZTwistBones(const SPostProcessConfig& c) : m_Config(c) {}

    int32_t Bone(uint32_t position) const {
        const uint16_t id = m_Config.m_pTwistTable[position];
        if (id == 0xFFFF || id >= m_Config.m_nIdTableSize) return -1;
        const uint16_t index = m_Config.m_pIdTable[id];
        return index != 0xFFFF && index < m_Config.m_nBoneCount ? int32_t(index) : -1;
    }
    const SQV* Reference(int32_t bone) const {
        return uint32_t(bone) < m_Config.m_nReferenceCount ? &m_Config.m_pReference[bone] : nullptr;
    }
    SQV& Entry(int32_t bone) const { return m_Config.m_pEntries[bone]; }

    void Reset() {
        for (const STwistPositions& side : kSides) {
            ResetPair(side.m_nUpperArm, side.m_nUpperArm + 1);
            ResetPair(side.m_nThigh, side.m_nThigh + 1);
            ResetPair(side.m_nForearm, side.m_nForearm + 1);
            for (uint32_t p : {side.m_nUpperArm + 2, side.m_nUpperArm + 3, side.m_nForearm + 2, side.m_nForearm + 3,
                               side.m_nThigh + 2, side.m_nThigh + 3}) {
                const int32_t b = Bone(p);
                if (b < 0) continue;
                const SQV* ref = Reference(b);
                Entry(b).Rotation = float4(0.0f, 0.0f, 0.0f, 1.0f);
                if (ref != nullptr) Entry(b).Translation = ref->Translation;
            }
        }
    }

    void Forearm(int32_t s) {
        const uint32_t at = kSides[s].m_nForearm;
        const int32_t forearm = Bone(at), twist = Bone(at + 1), hand = Bone(at + 4);
        if (forearm < 0 || hand < 0 || twist < 0) return;
        const float theta = ComputeForearmTwistAngle(Entry(hand).Rotation, s);
        const float4 u = Normalize3(BoneRotate(Entry(forearm).Rotation, Entry(hand).Translation));
        Entry(twist).Rotation = Mul(Entry(twist).Rotation, AxisAngle(u, theta / 4.0f));
        for (uint32_t p : {at + 2, at + 3}) {
            const int32_t b = Bone(p);
            if (b >= 0) Entry(b).Rotation = Mul(Entry(b).Rotation, AxisAngle(kAxisX, theta / 4.0f));
        }
    }

    void Limb(uint32_t at, bool thigh, int32_t side) {
        const int32_t limb = Bone(at), twist = Bone(at + 1);
        if (limb < 0 || twist < 0) return;
        if (thigh && Bone(at + 4) < 0) return;
        Entry(twist) = Entry(limb);
        const SQV* ref = Reference(limb);
        const float4 b = ref != nullptr ? ref->Rotation : float4(0.0f, 0.0f, 0.0f, 1.0f);
        const float4 q = Entry(limb).Rotation;
        const float4 g = Normalize3(BoneRotate(b, kAxisX)), l = Normalize3(BoneRotate(q, kAxisX));
        const float4 e = Mul(q, ShortestArc(l, g));
        const float4 G = Normalize3(BoneRotate(b, kAxisY)), E = Normalize3(BoneRotate(e, kAxisY));
        const float m = std::acos(std::fmax(-1.0f, std::fmin(1.0f, Dot3(G, E))));
        const float4 k = vmath::Cross(E, G);
        float theta;
        if (thigh) {
            theta = Dot3(k, k) <= 5.9604645e-8f || k.x >= 0.0f ? m : -m;
        } else {
            theta = k.z >= 0.0f ? m : -m;
            if (side == 1) theta = -theta;
        }
        const float4 n = Normalize3(BoneRotate(Entry(limb).Rotation, kAxisX));
        Entry(twist).Rotation = Mul(Entry(limb).Rotation, AxisAngle(n, 3.0f * theta / 4.0f));
        for (uint32_t p : {at + 2, at + 3}) {
            const int32_t t = Bone(p);
            if (t >= 0) Entry(t).Rotation = Mul(Entry(t).Rotation, AxisAngle(kAxisX, -theta / 4.0f));
        }
    }

private:
    void ResetPair(uint32_t limbPosition, uint32_t twistPosition) {
        const int32_t limb = Bone(limbPosition), twist = Bone(twistPosition);
        if (limb < 0 || twist < 0) return;
        Entry(twist).Rotation = Entry(limb).Rotation;
        if (const SQV* ref = Reference(limb)) Entry(twist).Translation = ref->Translation;
    }

    const SPostProcessConfig& m_Config;
};

// One aim constraint; false when the record names bones outside the pose or is degenerate.
bool SolveAimConstraint(const SAimConstraintRecord& r, SQV* model, uint8_t* marks, const SPostProcessConfig& c) {
    const uint32_t n = c.m_nBoneCount;
    if (r.m_nBone >= n || r.m_nUpBone >= n || r.m_nTargetCount > 2 || r.m_nAimAxis > 2 || r.m_nUpAxis > 2 ||
        r.m_nAimAxis == r.m_nUpAxis) {
        return false;
    }
    for (uint32_t t = 0; t < r.m_nTargetCount; ++t) {
        if (r.m_aTargets[t] >= n) return false;
    }
    // An aim without weight has no target point: the record is skipped.
    float weightSum = 0.0f;
    for (uint32_t t = 0; t < r.m_nTargetCount; ++t) weightSum += r.m_aWeights[t];
    if (!(weightSum != 0.0f) || !std::isfinite(weightSum)) return false;

    const int32_t bone = r.m_nBone;
    const int32_t parent = c.m_pParents[bone];
    const float4 reference = uint32_t(bone) < c.m_nReferenceCount ? c.m_pReference[bone].Translation : float4::Zero();
    if (parent >= 1 && uint32_t(parent) < n) {
        model[bone].Translation = vmath::WithW1(BoneRotate(model[parent].Rotation, reference) + model[parent].Translation);
    } else {
        model[bone].Translation = vmath::WithW1(reference);
    }
    marks[bone] = 1;
    float4 target = float4::Zero();
    for (uint32_t t = 0; t < r.m_nTargetCount; ++t) {
        const SQV& m = model[r.m_aTargets[t]];
        const float4 offset(r.m_aOffsets[t][0], r.m_aOffsets[t][1], r.m_aOffsets[t][2], 0.0f);
        target = target + (BoneRotate(m.Rotation, offset) + float4(vmath::ClearW(m.Translation))) * float4::Splat(r.m_aWeights[t]);
    }
    target = target * float4(vmath::RcpRefined(vmath::Splat(weightSum)));
    const float4 position = vmath::ClearW(model[bone].Translation);
    float4 d = Normalize3(target - position);
    if (r.m_bNegateAim != 0) d = -d;
    const SQV& up = model[r.m_nUpBone];
    float4 u = BoneRotate(up.Rotation, float4(r.m_vUp[0], r.m_vUp[1], r.m_vUp[2], 0.0f));
    if (r.m_bUpIsDirection == 0) u = u + float4(vmath::ClearW(up.Translation)) - position;
    u = u - d * float4::Splat(Dot3(d, u));
    const float tiny = 0.00024414062f;
    if (std::fabs(u.x) <= tiny && std::fabs(u.y) <= tiny && std::fabs(u.z) <= tiny) {
        u = d.x < d.y ? kAxisX : kAxisY;
        u = u - d * float4::Splat(Dot3(d, u));
    }
    u = Normalize3(u);
    if (r.m_bNegateUp != 0) u = -u;
    float4 rows[3];
    rows[r.m_nAimAxis] = vmath::ClearW(d);
    rows[r.m_nUpAxis] = vmath::ClearW(u);
    const uint32_t remaining = 3 - r.m_nAimAxis - r.m_nUpAxis;
    rows[remaining] = vmath::ClearW(vmath::Cross(u, d));
    if (Dot3(vmath::Cross(rows[0], rows[1]), rows[2]) < 0.0f) rows[remaining] = -rows[remaining];
    SMatrix m(rows[0], rows[1], rows[2], float4(0.0f, 0.0f, 0.0f, 1.0f));
    QuaternionFromMatrix(model[bone].Rotation, m);
    return true;
}

} // namespace

float ComputeForearmTwistAngle(const float4& handRotation, int32_t side) {
    const float4 a = Normalize3(BoneRotate(handRotation, kAxisX));
    const float4 o = Mul(handRotation, ShortestArc(a, kAxisX));
    const float4 y = Normalize3(BoneRotate(o, kAxisY));
    const float c = std::fmax(-1.0f, std::fmin(1.0f, y.z));
    const bool right = side == 1;
    if (std::fabs(c) > 0.999755859375f) {
        const float4 s = y + kAxisZ;
        const bool upward = Dot3(s, s) >= 0.9995118f;
        return upward ? (right ? 0.0f : kPi) : (right ? kPi : 0.0f);
    }
    const float m = std::acos(c);
    if (right) return y.y <= 0.0f ? -m : m;
    return y.y >= 0.0f ? -(kPi - m) : kPi - m;
}

const uint16_t* GetDefaultStandardTwistTable() {
    static const struct STable {
        uint16_t m_aIds[kStandardTwistTableSize];
        STable() {
            for (uint16_t& id : m_aIds) id = 0xFFFF;
            uint32_t p = 0;
            for (uint16_t id = 0; id <= 14; ++id) m_aIds[p++] = id;
            for (uint16_t id = 16; id <= 22; ++id) m_aIds[p++] = id;
            for (uint16_t id = 24; id <= 59; ++id) m_aIds[p++] = id;
            p = 72;
            for (uint16_t id = 74; id <= 103; ++id) m_aIds[p++] = id;
            m_aIds[102] = 144;
        }
    } s_Table;
    return s_Table.m_aIds;
}

uint32_t MeasureConstraintList(const uint8_t* list, uint32_t available) {
    if (list == nullptr || available < 4) return 0;
    uint32_t count;
    std::memcpy(&count, list, 4);
    uint64_t at = 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (at >= available) return 0;
        const uint8_t type = list[at];
        if (type == 1) {
            at += sizeof(SAimConstraintRecord);
        } else if (type == 2) {
            at += 8;
        } else {
            break; // a record of another type takes no bytes: the ones after it start here too
        }
        if (at > available) return 0;
    }
    return uint32_t(at);
}

void PostProcessPose(const SPostProcessConfig& c) {
    const uint32_t n = c.m_nBoneCount;
    if ((c.m_nFlags & POSTPROCESS_TWIST) != 0 && c.m_pIdTable != nullptr && c.m_pTwistTable != nullptr) {
        ZTwistBones twist(c);
        twist.Reset();
        twist.Forearm(1);
        twist.Forearm(0);
        twist.Limb(kSides[1].m_nThigh, true, 1);
        twist.Limb(kSides[0].m_nThigh, true, 0);
        twist.Limb(kSides[1].m_nUpperArm, false, 1);
        twist.Limb(kSides[0].m_nUpperArm, false, 0);
    }
    if (n == 0) {
        if (c.m_pBoundsMin != nullptr) *c.m_pBoundsMin = float4::Splat(1e38f);
        if (c.m_pBoundsMax != nullptr) *c.m_pBoundsMax = float4::Splat(-1e38f);
        return;
    }
    SQV local[128];
    uint8_t localMarks[128];
    SQV* model = n <= 128 ? local : static_cast<SQV*>(MemAllocAligned(sizeof(SQV) * n, 16));
    uint8_t* marks = n <= 128 ? localMarks : static_cast<uint8_t*>(MemAlloc(n));
    std::memset(marks, 0, n);
    model[0] = SQV{float4(0.0f, 0.0f, 0.0f, 1.0f), float4(0.0f, 0.0f, 0.0f, 1.0f)};
    for (uint32_t i = 1; i < n; ++i) {
        const int32_t p = c.m_pParents[i];
        model[i] = BoneCompose(c.m_pEntries[i], model[p >= 1 && uint32_t(p) < i ? p : 0]);
        model[i].Translation = vmath::WithW1(model[i].Translation);
    }
    model[0] = c.m_pEntries[0];
    if ((c.m_nFlags & POSTPROCESS_CONSTRAINTS) != 0 && c.m_pConstraints != nullptr) {
        uint32_t count;
        std::memcpy(&count, c.m_pConstraints, 4);
        const uint8_t* at = c.m_pConstraints + 4;
        for (uint32_t i = 0; i < count; ++i) {
            if (at[0] == 1) {
                SAimConstraintRecord record;
                std::memcpy(&record, at, sizeof record);
                SolveAimConstraint(record, model, marks, c);
                at += sizeof(SAimConstraintRecord);
            } else if (at[0] == 2) {
                at += 8;
            } else {
                break; // takes no bytes: every later record is the same
            }
        }
        for (uint32_t i = 1; i < n; ++i) {
            const int32_t p = c.m_pParents[i];
            if (p >= 1 && uint32_t(p) < n && marks[i] == 0 && marks[p] == 1) marks[i] = 2;
        }
    }
    if (c.m_pBoundsMin != nullptr && c.m_pBoundsMax != nullptr && c.m_pBoneRecords != nullptr) {
        float4 lo = float4::Splat(1e38f), hi = float4::Splat(-1e38f);
        AccumulateBoneVolumeBounds(model, c.m_pBoneRecords, n, lo, hi);
        *c.m_pBoundsMin = lo;
        *c.m_pBoundsMax = hi;
    }
    // Marked bones get local entries back from their model transforms. Bone 0 counts as the
    // identity here, as it did in the model pass, so a bone under it keeps its solved transform.
    for (uint32_t i = 1; i < n; ++i) {
        if (marks[i] == 0) continue;
        const int32_t p = c.m_pParents[i];
        if (p < 0 || uint32_t(p) >= n) continue;
        SQV e = p == 0 ? model[i] : BoneCompose(model[i], BoneInverse(model[p]));
        e.Rotation = BoneRenormalize(e.Rotation);
        e.Translation = vmath::WithW1(e.Translation);
        c.m_pEntries[i] = e;
    }
    if (model != local) MemFree(model);
    if (marks != localMarks) MemFree(marks);
}

void SolveTwoBoneIK(const SQV& target, int32_t endIndex, SQV* entries, const int32_t* parents, int32_t negativeHinge,
                    float bendLimit, float weight, float twistDegrees) {
    if (endIndex < 1) return;
    const int32_t middle = parents[endIndex];
    if (middle < 1) return;
    const int32_t upper = parents[middle];
    if (upper < 0) return;
    SQV u;
    GetBoneModelTransform(u, entries, upper, parents);
    const float4 f = vmath::ClearW(target.Translation - u.Translation);
    const float d = std::sqrt(Dot3(f, f));
    const float a = std::sqrt(Dot3(entries[middle].Translation, entries[middle].Translation));
    const float b = std::sqrt(Dot3(entries[endIndex].Translation, entries[endIndex].Translation));
    float bend;
    if (d >= a + b) {
        bend = 0.0f;
    } else if (d >= std::fabs(a - b)) {
        const float cosine = std::fmax(-1.0f, std::fmin(1.0f, (d * d - (a * a + b * b)) / (-2.0f * a * b)));
        bend = kPi - std::acos(cosine);
    } else {
        bend = kPi;
    }
    const float limited = std::fmax(kPi - bendLimit, bend);
    const float4 axis = negativeHinge != 0 ? float4(0.0f, 0.0f, -1.0f, 0.0f) : kAxisZ;
    entries[middle].Rotation = Slerp(entries[middle].Rotation, AxisAngle(axis, limited), weight);

    SQV e;
    GetBoneModelTransform(e, entries, endIndex, parents);
    const float4 v = vmath::ClearW(e.Translation - u.Translation);
    const float4 inverse = BoneInverse(SQV{u.Rotation, float4::Zero()}).Rotation;
    const float4 n = Normalize3(BoneRotate(inverse, v));
    const float4 t = Normalize3(BoneRotate(inverse, f));
    const float4 twist = AxisAngle(n, twistDegrees * 0.017453292f);
    const float4 swung = BoneRenormalize(Mul(Mul(twist, ShortestArc(n, t)), entries[upper].Rotation));
    const float4 upperRotation = Slerp(entries[upper].Rotation, swung, weight);
    if (!IsFinite(upperRotation)) return;
    entries[upper].Rotation = upperRotation;

    GetBoneModelTransform(e, entries, endIndex, parents);
    const float4 goal = BoneRenormalize(Mul(Mul(target.Rotation, BoneInverse(SQV{e.Rotation, float4::Zero()}).Rotation),
                                            entries[endIndex].Rotation));
    const float4 endRotation = Slerp(entries[endIndex].Rotation, goal, weight);
    if (IsFinite(endRotation)) entries[endIndex].Rotation = endRotation;
}
