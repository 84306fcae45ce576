#include "runtime/morpheme/PoseBufferUtilities.h"

#include <cmath>

#include "platform/anim/AnimRigDef.h"
#include "platform/anim/AnimTransformBuffer.h"
#include "runtime/animation/ZAnimationRig.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/morpheme/AnimationResourceRecords.h"

using platform::AnimCompose;
using platform::AnimInverse;
using platform::AnimQuatMultiply;
using platform::AnimQuatNormalize;
using platform::AnimTransform;
using platform::AnimVec4;

namespace {

AnimTransform Local(const platform::AnimTransformBuffer& b, uint32_t c) { return b.GetTransform(c); }

AnimTransform CharacterTransform(uint32_t bone, const platform::AnimRigDef& rig, const platform::AnimTransformBuffer& buffer) {
    AnimVec4 t, q;
    GetBoneCharacterTransform(bone, rig, buffer, t, q);
    return AnimTransform{q, t};
}

AnimTransform Reflect(const AnimTransform& t) {
    return AnimTransform{{t.m_Rotation.x, -t.m_Rotation.y, -t.m_Rotation.z, t.m_Rotation.w},
                         {-t.m_Translation.x, t.m_Translation.y, t.m_Translation.z, 0.0f}};
}

constexpr int32_t kHandAttacherId = 77; // l_hand_attacher
const AnimVec4 kHalfTurnY{0.0f, 1.0f, 0.0f, 0.0f};

} // namespace

void GetBoneCharacterTransform(uint32_t bone, const platform::AnimRigDef& rig, const platform::AnimTransformBuffer& buffer,
                               AnimVec4& outTranslation, AnimVec4& outRotation) {
    const uint32_t n = rig.GetChannelCount() < buffer.m_nChannelCount ? rig.GetChannelCount() : buffer.m_nChannelCount;
    if (bone >= n) {
        outTranslation = platform::kAnimVecZero;
        outRotation = platform::kAnimQuatIdentity;
        return;
    }
    AnimTransform x = Local(buffer, bone);
    for (int32_t p = rig.GetParent(bone); p > 0 && uint32_t(p) < n; p = rig.GetParent(uint32_t(p))) {
        x = AnimCompose(Local(buffer, uint32_t(p)), x);
    }
    outTranslation = x.m_Translation;
    outRotation = AnimQuatNormalize(x.m_Rotation);
}

void MakeDifferencePose(platform::AnimTransformBuffer& a, const platform::AnimTransformBuffer& b, int32_t mode) {
    const uint32_t n = a.m_nChannelCount < b.m_nChannelCount ? a.m_nChannelCount : b.m_nChannelCount;
    for (uint32_t i = 0; i < n; ++i) {
        if (!a.IsUsed(i) || !b.IsUsed(i)) {
            a.m_pWeights[i] = 0.0f;
            continue;
        }
        if (mode == 2) {
            a.m_pRotations[i] = platform::kAnimQuatIdentity;
        } else {
            a.m_pRotations[i] = AnimQuatMultiply(a.m_pRotations[i], platform::AnimQuatConjugate(b.m_pRotations[i]));
        }
        if (mode == 1) {
            a.m_pTranslations[i] = platform::kAnimVecZero;
        } else {
            a.m_pTranslations[i] = platform::AnimSub(a.m_pTranslations[i], b.m_pTranslations[i]);
        }
    }
}

void MirrorPose(platform::AnimTransformBuffer& out, const platform::AnimTransformBuffer& in, const platform::AnimRigDef& rig,
                const uint16_t* mirrorMap, const ZAnimationRig* boneData) {
    const uint32_t n = rig.GetChannelCount() < in.m_nChannelCount ? rig.GetChannelCount() : in.m_nChannelCount;
    if (n == 0 || out.m_nChannelCount < n) return;
    TArray<AnimTransform> reference;
    reference.Resize(n);
    const AnimTransform* bind = rig.GetBindPose();
    const int32_t attacher = GetRigChannelOfGlobalId(&rig, kHandAttacherId);
    for (uint32_t k = 0; k < n; ++k) {
        const int32_t p = rig.GetParent(k);
        reference[k] = p >= 0 ? AnimCompose(reference[uint32_t(p)], bind[k]) : bind[k];
        if (int32_t(k) == attacher) reference[k].m_Rotation = AnimQuatMultiply(reference[k].m_Rotation, kHalfTurnY);
    }
    if (boneData != nullptr) {
        const uint32_t bones = boneData->GetBoneCount();
        TArray<AnimTransform> model;
        model.Resize(bones);
        const SQV* entries = boneData->m_BindPose.GetEntries();
        for (uint32_t i = 0; i < bones; ++i) {
            const AnimTransform local{{entries[i].Rotation.x, entries[i].Rotation.y, entries[i].Rotation.z, -entries[i].Rotation.w},
                                      {entries[i].Translation.x * 100.0f, entries[i].Translation.y * 100.0f,
                                       entries[i].Translation.z * 100.0f, 0.0f}};
            const int32_t p = boneData->m_aParents[i];
            model[i] = p >= 0 && uint32_t(p) < i ? AnimCompose(model[uint32_t(p)], local) : local;
            const int32_t id = i < boneData->m_aGlobalIds.Size() ? boneData->m_aGlobalIds[i] : -1;
            if (id == kHandAttacherId) model[i].m_Rotation = AnimQuatMultiply(model[i].m_Rotation, kHalfTurnY);
            const int32_t channel = GetRigChannelOfGlobalId(&rig, id);
            if (channel >= 0 && uint32_t(channel) < n) reference[uint32_t(channel)] = model[i];
        }
    }
    out.CopyFrom(in);
    out.SetTransform(0, platform::AnimTransformIdentity());
    for (uint32_t i = 1; i < n; ++i) {
        if (mirrorMap == nullptr || mirrorMap[i] == 0xFFFF) continue;
        const uint32_t j = mirrorMap[i] & 0xFFF;
        if (j >= n) continue;
        const int32_t pi = rig.GetParent(i), pj = rig.GetParent(j);
        const AnimTransform parentI = pi >= 0 ? reference[uint32_t(pi)] : platform::AnimTransformIdentity();
        const AnimTransform parentJ = pj >= 0 ? reference[uint32_t(pj)] : platform::AnimTransformIdentity();
        const AnimTransform change = AnimCompose(AnimCompose(parentI, Local(in, i)), AnimInverse(reference[i]));
        AnimTransform result = AnimCompose(AnimCompose(AnimInverse(parentJ), Reflect(change)), reference[j]);
        result.m_Rotation = AnimQuatNormalize(result.m_Rotation);
        out.SetTransform(j, result);
        out.m_pWeights[j] = in.m_pWeights[i] > 0.0f ? 1.0f : 0.0f;
    }
}

void SolveTwoBoneChain(const platform::AnimRigDef& rig, platform::AnimTransformBuffer& buffer, const AnimVec4& target,
                       const AnimVec4& targetRotation, uint32_t endBone) {
    const uint32_t n = rig.GetChannelCount() < buffer.m_nChannelCount ? rig.GetChannelCount() : buffer.m_nChannelCount;
    if (endBone >= n) return;
    const int32_t m = rig.GetParent(endBone);
    if (m < 0) return;
    const int32_t r = rig.GetParent(uint32_t(m));
    if (r < 0) return;
    const AnimTransform root = CharacterTransform(uint32_t(r), rig, buffer);
    const AnimVec4 d = platform::AnimSub(target, root.m_Translation);
    const float l = platform::AnimLength3(d);
    const float l1 = platform::AnimLength3(buffer.m_pTranslations[endBone]);
    const float l2 = platform::AnimLength3(buffer.m_pTranslations[m]);
    float bend;
    if (l >= l1 + l2) {
        bend = 0.0f;
    } else if (l >= std::fabs(l2 - l1)) {
        bend = 3.1415927f - std::acos(platform::AnimClamp((l1 * l1 + l2 * l2 - l * l) / (2.0f * l1 * l2), -1.0f, 1.0f));
    } else {
        bend = 3.1415927f;
    }
    buffer.m_pRotations[m] = AnimVec4{0.0f, 0.0f, std::sin(-bend * 0.5f), std::cos(-bend * 0.5f)};
    const AnimTransform end = CharacterTransform(endBone, rig, buffer);
    const AnimVec4 inverse = platform::AnimQuatConjugate(root.m_Rotation);
    const AnimVec4 from = platform::AnimRotate(inverse, platform::AnimSub(end.m_Translation, root.m_Translation));
    AnimVec4 to = platform::AnimRotate(inverse, d);
    const float toLength = platform::AnimLength3(to);
    to = toLength > 0.0f ? platform::AnimScale(to, 1.0f / toLength) : AnimVec4{1.0f, 0.0f, 0.0f, 0.0f};
    const float fromLength = platform::AnimLength3(from);
    AnimVec4 arc = platform::kAnimQuatIdentity;
    if (fromLength * 1.0f >= 1.19209e-7f) arc = platform::AnimQuatFromTwoVectors(platform::AnimScale(from, 1.0f / fromLength), to);
    buffer.m_pRotations[r] = AnimQuatNormalize(AnimQuatMultiply(buffer.m_pRotations[r], AnimQuatNormalize(arc)));
    const AnimTransform endNow = CharacterTransform(endBone, rig, buffer);
    buffer.m_pRotations[endBone] = AnimQuatNormalize(AnimQuatMultiply(
        buffer.m_pRotations[endBone], AnimQuatMultiply(platform::AnimQuatConjugate(endNow.m_Rotation), targetRotation)));
}

void SwapBones(const platform::AnimRigDef& rig, platform::AnimTransformBuffer& buffer, uint32_t a, uint32_t f, uint32_t b,
               uint32_t s) {
    const uint32_t n = rig.GetChannelCount() < buffer.m_nChannelCount ? rig.GetChannelCount() : buffer.m_nChannelCount;
    if (a >= n || f >= n || b >= n || s >= n) return;
    const AnimTransform ta = CharacterTransform(a, rig, buffer), tf = CharacterTransform(f, rig, buffer);
    const AnimTransform tb = CharacterTransform(b, rig, buffer), ts = CharacterTransform(s, rig, buffer);
    AnimTransform newF = AnimCompose(AnimInverse(ta), ts);
    AnimTransform newS = AnimCompose(AnimInverse(tb), tf);
    newF.m_Rotation = AnimQuatNormalize(newF.m_Rotation);
    newS.m_Rotation = AnimQuatNormalize(newS.m_Rotation);
    buffer.SetTransform(f, newF);
    buffer.SetTransform(s, newS);
}
