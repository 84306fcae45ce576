#include "runtime/morpheme/LibraryClipRecords.h"

#include <cmath>

#include "platform/anim/AnimSource.h"
#include "platform/anim/AnimTransformBuffer.h"
#include "runtime/core/math/Quaternion.h"
#include "system/morpheme/MorphemeNetworkRuntime.h"
#include "system/morpheme/ZAnimSourceOKV.h"

bool SLibraryTransitionRecord::HasSource(uint16_t clip) const {
    for (uint32_t i = 0; i < m_nSourceCount && m_pIndices != nullptr; ++i) {
        if (m_pIndices[i] == clip) return true;
    }
    return false;
}

bool SLibraryTransitionRecord::HasTarget(uint16_t clip) const {
    for (uint32_t i = 0; i < m_nTargetCount && m_pIndices != nullptr; ++i) {
        if (m_pIndices[m_nSourceCount + i] == clip) return true;
    }
    return false;
}

void SampleClipPose(const SLibraryClipRecord& clip, float fraction, platform::AnimTransformBuffer& buffer) {
    buffer.Clear();
    if (clip.m_pSource != nullptr) clip.m_pSource->Sample(fraction * clip.m_fDuration, &buffer);
}

void SampleClipTrajectory(const SLibraryClipRecord& clip, float fraction, platform::AnimVec4& rotation,
                          platform::AnimVec4& translation) {
    platform::AnimTransform t;
    const float f = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
    if (clip.m_pTrajectory == nullptr || !clip.m_pTrajectory->SampleTrajectory(f * clip.m_fDuration, &t)) {
        rotation = platform::kAnimQuatIdentity;
        translation = platform::kAnimVecZero;
        return;
    }
    rotation = t.m_Rotation;
    translation = t.m_Translation;
    if ((clip.m_nFlags & CLIP_MIRRORED) != 0) {
        rotation.z = -rotation.z;
        translation.x = -translation.x;
    }
}

bool GetClipSyncTrack(const SLibraryClipRecord& clip, platform::AnimEventTrackInfo& out) {
    const SAnimEventTrack* track = clip.m_pSyncTrack;
    if (track == nullptr || track->m_pEvents == nullptr) return false;
    out = platform::AnimEventTrackInfo{track->m_pName != nullptr ? track->m_pName : "", track->m_nEventCount, sizeof(SAnimEvent),
                                       reinterpret_cast<const uint8_t*>(track->m_pEvents)};
    return true;
}

void BuildSyncTrack(const SLibraryClipRecord& clip, platform::AnimSyncEventTrack& track, int32_t start, int32_t foot) {
    platform::AnimEventTrackInfo events;
    if (!GetClipSyncTrack(clip, events)) {
        track.SetupDefault();
        return;
    }
    track.Setup(events, 0.0f, 1.0f, true);
    const int32_t count = int32_t(track.m_nEventCount);
    int32_t value = start;
    if (foot != 0) {
        if ((clip.m_nFlags & CLIP_MIRRORED) != 0) {
            if (foot == SYNC_EVENT_LEFT_FOOT) {
                foot = SYNC_EVENT_RIGHT_FOOT;
            } else if (foot == SYNC_EVENT_RIGHT_FOOT) {
                foot = SYNC_EVENT_LEFT_FOOT;
            }
        }
        for (int32_t k = 0; k < count; ++k) {
            if ((int32_t(track.m_aEvents[k].m_nUserData) & ~1) == foot) {
                value = ((k - start) % count + count) % count;
                break;
            }
        }
    }
    track.m_nStartEvent = uint32_t(((value % count) + count) % count);
}

SMatrix GetClipEndMatrix(const SLibraryClipRecord& clip, const SMatrix& world) {
    platform::AnimVec4 rotation, translation;
    SampleClipTrajectory(clip, 1.0f, rotation, translation);
    const SQV end = ConvertAnimTransformToEngine(platform::AnimTransform{rotation, translation});
    SMatrix local;
    SMatrix::FromQuaternionTranslation(local, end);
    local.XAxis.w = local.YAxis.w = local.ZAxis.w = 0.0f;
    local.Trans.w = 1.0f;
    SMatrix out;
    MatrixMultiplyAffine(out, local, world);
    return out;
}

float4 GetClipEndForward(const SLibraryClipRecord& clip, const SMatrix& world) {
    const SMatrix end = GetClipEndMatrix(clip, world);
    const float4 y = end.YAxis;
    const float length = std::sqrt(y.x * y.x + y.y * y.y + y.z * y.z);
    return length > 0.0f ? float4(y.x / length, y.y / length, y.z / length, 0.0f) : float4::Zero();
}
