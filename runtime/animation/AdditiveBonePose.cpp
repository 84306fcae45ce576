#include "runtime/animation/AdditiveBonePose.h"

#include <cmath>

#include "runtime/animation/ZAnimationBonePose.h"
#include "runtime/core/math/Quaternion.h"
#include "system/morpheme/MorphemeNetworkRuntime.h"
#include "system/morpheme/ZNamedPose.h"

void EnsurePoseScales(ZAnimationBonePose& pose) {
    if (pose.m_bHasScale) return;
    const uint32_t n = pose.m_nBoneCount;
    pose.m_bHasScale = 1;
    pose.Reserve(n);
    pose.m_nBoneCount = n;
    SVector3* scales = pose.GetScales();
    for (uint32_t i = 0; i < n; ++i) scales[i] = SVector3{1.0f, 1.0f, 1.0f};
}

void ApplyAdditiveBonePose(ZAnimationBonePose& pose, const SNamedPose& additive, float w) {
    SVector3* scales = pose.GetScales();
    SQV* entries = pose.GetEntries();
    const uint32_t n = pose.m_nBoneCount;
    for (uint32_t i = 0; i < additive.m_nEntryCount; ++i) {
        const SNamedPoseEntry& e = additive.GetEntry(i);
        if (e.m_nBone >= n) continue; // 0xFFFF: no bone
        SQV& bone = entries[e.m_nBone];
        // Rotation: axis and half angle of the stored rotation, the angle scaled by the weight.
        const bool zero = e.m_aRotation[0] == 0 && e.m_aRotation[1] == 0 && e.m_aRotation[2] == 0 && e.m_aRotation[3] == 0;
        if (!zero) {
            float q[4];
            for (int k = 0; k < 4; ++k) q[k] = float(e.m_aRotation[k]) / 32767.0f;
            const float sine = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
            if (sine > 0.0f) {
                const float half = std::atan2(sine, q[3]);
                const float s = std::sin(w * half) / sine;
                const float4 r(q[0] * s, q[1] * s, q[2] * s, std::cos(w * half));
                float4 rotated;
                QuaternionMultiply(rotated, r, bone.Rotation);
                bone.Rotation = rotated;
            }
        }
        float v[3];
        UnpackVector32(e.m_nTranslation, v);
        bone.Translation = float4(bone.Translation.x + v[0] * w, bone.Translation.y + v[1] * w, bone.Translation.z + v[2] * w,
                                  bone.Translation.w);
        if (scales == nullptr) continue;
        if (e.m_nScale == 0) {
            v[0] = v[1] = v[2] = 1.0f;
        } else {
            UnpackVector32(e.m_nScale, v);
        }
        SVector3& c = scales[e.m_nBone];
        c = SVector3{((v[0] - 1.0f) * w + 1.0f) * c.x, ((v[1] - 1.0f) * w + 1.0f) * c.y, ((v[2] - 1.0f) * w + 1.0f) * c.z};
    }
}
