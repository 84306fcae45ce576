#include "runtime/animation/BoneTransforms.h"

#include <new>

#include "runtime/animation/ZAnimationBonePose.h"
#include "runtime/core/math/Quaternion.h"
#include "runtime/core/memory/MemoryManager.h"

namespace {

// Temporary storage: on the stack for up to N elements, else from the default allocator.
template <typename T, uint32_t N>
class TScratch {
public:
    explicit TScratch(uint32_t count) : m_pData(count <= N ? m_aLocal : static_cast<T*>(MemAllocAligned(sizeof(T) * count, 16))) {}
    ~TScratch() {
        if (m_pData != m_aLocal) MemFree(m_pData);
    }
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;
    T& operator[](uint32_t i) { return m_pData[i]; }
    T* Data() { return m_pData; }

private:
    alignas(16) T m_aLocal[N];
    T* m_pData;
};

} // namespace

float4 BoneRotate(const float4& q, const float4& v) {
    const __m128 u = vmath::ClearW(q);
    const __m128 vv = vmath::ClearW(v);
    const __m128 w2 = vmath::Splat(2.0f * q.w);
    __m128 r = _mm_add_ps(vv, _mm_mul_ps(w2, vmath::Cross(vv, u)));
    r = _mm_add_ps(r, _mm_mul_ps(vmath::Splat(2.0f), vmath::Cross(u, vmath::Cross(u, vv))));
    return r;
}

SQV BoneCompose(const SQV& a, const SQV& b) {
    SQV r;
    QuaternionMultiply(r.Rotation, a.Rotation, b.Rotation);
    r.Translation = vmath::ClearW(BoneRotate(b.Rotation, a.Translation) + b.Translation);
    return r;
}

SQV BoneInverse(const SQV& a) {
    SQV r;
    const __m128 conj = _mm_xor_ps(a.Rotation, _mm_castsi128_ps(_mm_setr_epi32(int(0x80000000u), int(0x80000000u),
                                                                               int(0x80000000u), 0)));
    r.Rotation = _mm_mul_ps(conj, vmath::RcpRefined(vmath::Dot4(a.Rotation, a.Rotation)));
    r.Translation = -BoneRotate(r.Rotation, a.Translation);
    r.Translation = vmath::ClearW(r.Translation);
    return r;
}

float4 BoneRenormalize(const float4& q) { return vmath::Normalize4(q); }

SMatrix BoneEntryMatrix(const SQV& entry) {
    SMatrix m;
    __m128 x, y, z;
    vmath::QuaternionToRows(entry.Rotation, x, y, z);
    m.XAxis = x;
    m.YAxis = y;
    m.ZAxis = z;
    m.Trans = vmath::WithW1(entry.Translation);
    return m;
}

SQV& GetBoneModelTransform(SQV& out, const SQV* entries, int32_t index, const int32_t* parents) {
    out = entries[index];
    for (int32_t p = parents[index]; p >= 1; p = parents[p]) out = BoneCompose(out, entries[p]);
    out.Rotation = BoneRenormalize(out.Rotation);
    return out;
}

SMatrix& GetBoneModelSpaceMatrix(SMatrix& out, int32_t index, const SQV* entries, const int32_t* parents) {
    if (entries == nullptr || index == -1) {
        out = SMatrix::Identity();
        return out;
    }
    SQV t = entries[index];
    for (int32_t p = parents[index]; p >= 1; p = parents[p]) t = BoneCompose(t, entries[p]);
    out = BoneEntryMatrix(t);
    return out;
}

SMatrix& GetBoneModelMatrix(SMatrix& out, int32_t index, const SQV* entries, const int32_t* parents, const SMatrix& world) {
    if (entries == nullptr || index == -1) {
        out = SMatrix::Identity();
        return out;
    }
    SMatrix model;
    GetBoneModelSpaceMatrix(model, index, entries, parents);
    MatrixMultiplyAffine(out, world, model);
    return out;
}

void BlendBonePoses(SQV* out, const SQV* a, const SQV* b, float weight, uint32_t count) {
    const float4 t = float4::Splat(weight);
    for (uint32_t i = 0; i < count; ++i) {
        float4 q;
        QuaternionSlerp(q, a[i].Rotation, b[i].Rotation, t);
        out[i].Rotation = BoneRenormalize(q);
        out[i].Translation = a[i].Translation + (b[i].Translation - a[i].Translation) * t;
    }
}

void PoseLocalToModel(uint32_t count, SQV* out, const SQV* source, const int32_t* parents) {
    for (uint32_t i = 0; i < count; ++i) out[i] = source[i];
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t p = parents[i];
        if (p >= 1) out[i] = BoneCompose(out[i], out[p]);
    }
}

void AccumulateBoneVolumeBounds(const SQV* model, const SBoneRecord* volumes, uint32_t count, float4& lo, float4& hi) {
    for (uint32_t i = 0; i < count; ++i) {
        const SBoneRecord& v = volumes[i];
        const float4 centre = BoneRotate(model[i].Rotation, float4(v.m_vCentre[0], v.m_vCentre[1], v.m_vCentre[2], 0.0f)) +
                              float4(vmath::ClearW(model[i].Translation));
        __m128 x, y, z;
        vmath::QuaternionToRows(model[i].Rotation, x, y, z);
        const __m128 half = _mm_add_ps(_mm_add_ps(_mm_mul_ps(vmath::Abs(x), vmath::Splat(v.m_fHalfX)),
                                                  _mm_mul_ps(vmath::Abs(y), vmath::Splat(v.m_fHalfY))),
                                       _mm_mul_ps(vmath::Abs(z), vmath::Splat(v.m_fHalfZ)));
        lo = _mm_min_ps(lo, _mm_sub_ps(centre, half));
        hi = _mm_max_ps(hi, _mm_add_ps(centre, half));
    }
}

void PoseLocalToSkin(uint32_t count, SQV* out, const SQV* source, const SQV* inverseBind, const int32_t* parents) {
    PoseLocalToModel(count, out, source, parents);
    for (uint32_t i = 1; i < count; ++i) out[i] = BoneCompose(inverseBind[i], out[i]);
}

void BuildBoneModelMatrices(SMatrix* out, uint32_t count, const SQV* entries, const int32_t* parents,
                            const SVector3* scales, uint32_t scaleCount) {
    if (count == 0) return;
    out[0] = SMatrix::Identity();
    for (uint32_t i = 1; i < count; ++i) {
        SMatrix local = BoneEntryMatrix(entries[i]);
        if (scales != nullptr && scaleCount != 0 && i < scaleCount) {
            local.XAxis = local.XAxis * float4::Splat(scales[i].x);
            local.YAxis = local.YAxis * float4::Splat(scales[i].y);
            local.ZAxis = local.ZAxis * float4::Splat(scales[i].z);
        }
        const int32_t p = parents[i];
        MatrixMultiplyAffine(out[i], out[p > 0 ? p : 0], local);
    }
    out[0] = BoneEntryMatrix(entries[0]);
}

void BuildSkinningPalette(SSkinningMatrix* out, uint32_t count, const SQV* entries, const SMatrix43* inverseBind,
                          const int32_t* parents, const SVector3* scales, uint32_t scaleCount, uint32_t flags,
                          const SBonePoseOverride* override) {
    if (count == 0) return;
    TScratch<SMatrix, 256> model(count);
    BuildBoneModelMatrices(model.Data(), count, entries, parents, scales, scaleCount);
    if ((flags & 2) != 0 && override != nullptr) {
        SQV reference{override->m_ReferenceRotation, float4::Zero()};
        SQV delta;
        QuaternionMultiply(delta.Rotation, override->m_TargetRotation, BoneInverse(reference).Rotation);
        delta.Translation = float4::Zero();
        const SMatrix rotation = BoneEntryMatrix(delta);
        for (uint32_t b = 0; b < override->m_nBoneCount; ++b) {
            const uint32_t k = override->m_aBones[b];
            if (k >= count) continue;
            model[k].XAxis = rotation.XAxis;
            model[k].YAxis = rotation.YAxis;
            model[k].ZAxis = rotation.ZAxis;
        }
    }
    if ((flags & 1) == 0) return;
    out[0].m_aRows[0] = float4(1, 0, 0, 0);
    out[0].m_aRows[1] = float4(0, 1, 0, 0);
    out[0].m_aRows[2] = float4(0, 0, 1, 0);
    for (uint32_t i = 1; i < count; ++i) {
        SMatrix p;
        MatrixMultiplyAffine(p, model[i], inverseBind[i].ToSMatrix());
        out[i].m_aRows[0] = float4(p.XAxis.x, p.YAxis.x, p.ZAxis.x, p.Trans.x);
        out[i].m_aRows[1] = float4(p.XAxis.y, p.YAxis.y, p.ZAxis.y, p.Trans.y);
        out[i].m_aRows[2] = float4(p.XAxis.z, p.YAxis.z, p.ZAxis.z, p.Trans.z);
    }
}

void BuildSkinningPaletteForPose(SSkinningMatrix* out, uint32_t count, const SMeshSkinDesc& meshSkin,
                                 const ZAnimationBonePose* pose, const SBonePoseOverride* override) {
    if (pose == nullptr || pose->m_nBoneCount == 0 || pose->m_pBuffer == nullptr) return;
    if (count > pose->m_nBoneCount) count = pose->m_nBoneCount;
    if (count > meshSkin.m_nBoneCount) count = meshSkin.m_nBoneCount;
    const SVector3* scales = pose->GetScales();
    uint32_t flags = 1;
    if (scales != nullptr) flags |= 4;
    if (override != nullptr) flags |= 2;
    BuildSkinningPalette(out, count, pose->GetEntries(), meshSkin.m_pInverseBindMatrices, meshSkin.m_pParents, scales,
                         scales != nullptr ? pose->m_nBoneCount : 0, flags, override);
}
