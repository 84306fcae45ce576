#include "runtime/morpheme/ZAnimationClipEntity.h"

#include <cmath>

#include "platform/anim/AnimEvents.h"
#include "platform/anim/AnimMath.h"
#include "runtime/morpheme/ZAnimationLibrary.h"
#include "system/morpheme/ZAnimSourceOKV.h"

namespace {

// The trajectory sample of the clip at a time, mirrored when asked.
void SampleTrajectory(const platform::AnimSource& source, float time, bool mirrored, platform::AnimVec4& q, platform::AnimVec4& p) {
    platform::AnimTransform t;
    if (!source.SampleTrajectory(time, &t)) t = platform::AnimTransformIdentity();
    q = platform::AnimQuatNormalize(t.m_Rotation);
    p = t.m_Translation;
    p.w = 0.0f;
    if (mirrored) {
        q.z = -q.z;
        p.x = -p.x;
    }
}

float AngleOf(float w) {
    const float c = w < -1.0f ? -1.0f : (w > 1.0f ? 1.0f : w);
    return 2.0f * std::acos(c);
}

} // namespace

void* ZAnimationClipBaseEntity::QueryInterface(TypeID type) {
    if (type == TypeOf<ZAnimationClipBaseEntity>()) return this;
    return ZEntityImpl::QueryInterface(type);
}

ZAnimationClipEntity::~ZAnimationClipEntity() { m_animationResourceID.Release(); }

void* ZAnimationClipEntity::QueryInterface(TypeID type) {
    if (type == TypeOf<ZAnimationClipEntity>()) return this;
    return ZAnimationClipBaseEntity::QueryInterface(type);
}

const platform::AnimSource* ZAnimationClipEntity::GetSource() const {
    const SAnimationResource* record = m_animationResourceID.IsValid() ? m_animationResourceID.GetRawPointer() : nullptr;
    return record != nullptr ? record->GetSource() : nullptr;
}

void ZAnimationClipEntity::UpdateClipMotion() {
    const platform::AnimSource* source = GetSource();
    if (source == nullptr) return;
    m_fDuration = source->GetDuration();
    if (source->m_pType == &g_AnimSourceOKVType) {
        const ZUncompressedAnimSource* inner = ZAnimSourceOKV::FromSource(source)->Inner();
        if (inner != nullptr) m_fFrameRate = inner->m_fFramesPerSecond;
    }
    platform::AnimTransform probe;
    const float d = m_fDuration, f = m_fFrameRate;
    if (!source->SampleTrajectory(0.0f, &probe) || !(d > 0.0f) || !(f > 0.0f)) return;
    const float step = 1.0f / (f * d);
    const float stepSeconds = step * d;
    platform::AnimVec4 q0, p0, q1, p1;
    SampleTrajectory(*source, 0.0f, m_bMirrored, q0, p0);
    platform::AnimVec4 total = platform::kAnimQuatIdentity, sum = platform::kAnimVecZero;
    // Frame by frame; the count is taken from the step so that rounding does not drop the last.
    const uint32_t frames = uint32_t(std::floor(1.0f / step + 1e-4f));
    for (uint32_t k = 1; k <= frames; ++k) {
        const float u = float(k) * step;
        SampleTrajectory(*source, u * d, m_bMirrored, q1, p1);
        const platform::AnimVec4 delta = platform::AnimRotate(platform::AnimQuatConjugate(q0), platform::AnimSub(p1, p0));
        const float speed = platform::AnimLength3(delta) / stepSeconds;
        if (speed > m_fMaximumSpeed) m_fMaximumSpeed = speed;
        const platform::AnimVec4 turn = platform::AnimQuatMultiply(platform::AnimQuatConjugate(q0), q1);
        const float rate = std::fabs(AngleOf(turn.w)) / stepSeconds;
        if (rate > m_fMaximumTurnRate) m_fMaximumTurnRate = rate;
        sum = platform::AnimAdd(sum, delta);
        total = platform::AnimQuatMultiply(total, turn);
        q0 = q1;
        p0 = p1;
    }
    m_fAverageSpeed = platform::AnimLength3(sum) / d * 0.01f;
    if (sum.y > 0.0f) m_fAverageSpeed = -m_fAverageSpeed;
    m_fAverageTurnRate = AngleOf(total.w) / d;
    // Negative when the total turn is positive about z (R.z and R.w of one sign).
    if (std::fabs(total.w) < 1.0f && total.z * total.w > 0.0f) m_fAverageTurnRate = -m_fAverageTurnRate;
}

void ZAnimationClipEntity::FillClipRecord(SLibraryClipRecord& record, uint16_t index) const {
    const platform::AnimSource* source = GetSource();
    if (source == nullptr) return;
    const SAnimationResource* resource = m_animationResourceID.GetRawPointer();
    record.m_nLibraryIndex = index;
    record.m_pSource = source;
    record.m_pRig = resource->m_pRigDef;
    record.m_pSyncTrack = nullptr;
    record.m_nSyncEventCount = 0;
    const SAnimEventTrackSet* tracks = GetAnimSourceEventTracks(source);
    const int32_t sync = source->GetSyncTrack();
    if (tracks != nullptr && sync >= 0 && uint32_t(sync) < tracks->m_nTrackCount && tracks->m_ppTracks[sync] != nullptr) {
        record.m_pSyncTrack = tracks->m_ppTracks[sync];
        record.m_nSyncEventCount = uint16_t(record.m_pSyncTrack->m_nEventCount > 0xFFFF ? 0xFFFF : record.m_pSyncTrack->m_nEventCount);
    }
    platform::AnimTransform probe;
    record.m_pTrajectory = source->SampleTrajectory(0.0f, &probe) ? source : nullptr;
    record.m_pReserved = nullptr;
    record.m_pName = m_sAnimName.CStr();
    record.m_fFrameRate = m_fFrameRate;
    record.m_fDuration = m_fDuration;
    record.m_nGait = m_gait;
    record.m_nSpeed = m_speed;
    uint8_t flags = 0;
    if (m_bIsEnabled) flags |= CLIP_ENABLED;
    if (m_bStartFromBeginning) flags |= CLIP_START_FROM_BEGINNING;
    if (m_eAnimBlendMode == 2 || m_eAnimBlendMode == 3) flags |= CLIP_ADDITIVE;
    if (m_bMirrored) flags |= CLIP_MIRRORED;
    if (m_bCanBeUsedAsIntermediateAnimation) flags |= CLIP_INTERMEDIATE;
    record.m_nFirstSyncUserData = 0;
    if (record.m_pSyncTrack != nullptr && record.m_pSyncTrack->m_pEvents != nullptr) {
        for (uint32_t e = 0; e < record.m_nSyncEventCount; ++e) {
            const int32_t data = int32_t(record.m_pSyncTrack->m_pEvents[e].m_nEventID);
            if (e == 0) record.m_nFirstSyncUserData = data;
            if (data == SYNC_EVENT_LEFT_FOOT) flags |= CLIP_HAS_LEFT_FOOT;
            if (data == SYNC_EVENT_RIGHT_FOOT) flags |= CLIP_HAS_RIGHT_FOOT;
            if (data == SYNC_EVENT_ANY) flags |= CLIP_HAS_ANY_STEP;
        }
    }
    record.m_nFlags = flags;
    record.m_fAverageSpeed = m_fAverageSpeed;
    record.m_fMaximumSpeed = m_fMaximumSpeed;
    record.m_fAverageTurnRate = m_fAverageTurnRate;
    record.m_fMaximumTurnRate = m_fMaximumTurnRate;
}

uint32_t ZAnimationClipEntity::CountEventsInWindow(float from, float delta, platform::AnimEvent* out, uint32_t capacity) const {
    const platform::AnimSource* source = GetSource();
    return source != nullptr ? platform::AnimFindSourceEventsInWindow(*source, from, delta, true, out, capacity) : 0;
}

// ---- transitions --------------------------------------------------------------------------------

void* ZTransitionClipEntity::QueryInterface(TypeID type) {
    if (type == TypeOf<ZTransitionClipEntity>()) return this;
    return ZAnimationClipEntity::QueryInterface(type);
}

template <typename F>
void ZTransitionClipEntity::ForEachGaitClip(const ZAnimationLibrary& library, const TArray<TEntityRef<ZAnimationClipEntity>>& clips,
                                            const TArray<SGaitTransitionEntry>& gaits, F&& f) const {
    if (gaits.IsEmpty()) return;
    for (const SLibraryClip& entry : library.GetClipTable()) {
        const ZAnimationClipEntity* clip = entry.m_pClip;
        if (clip == nullptr) continue;
        bool listed = false;
        for (const TEntityRef<ZAnimationClipEntity>& c : clips) listed = listed || c.GetRawPointer() == clip;
        if (!listed && gaits.Contains(SGaitTransitionEntry{clip->m_gait, clip->m_speed})) f(*clip);
    }
}

void ZTransitionClipEntity::FillTransitionRecord(const ZAnimationLibrary& library, SLibraryTransitionRecord& record,
                                                 uint16_t index) const {
    uint32_t sources = m_sourceClips.Size(), targets = m_targetClips.Size();
    ForEachGaitClip(library, m_sourceClips, m_SourceGaits, [&](const ZAnimationClipEntity&) { ++sources; });
    ForEachGaitClip(library, m_targetClips, m_TargetGaits, [&](const ZAnimationClipEntity&) { ++targets; });
    record.m_bMustAlwaysBeUsed = m_bMustAlwaysBeUsed;
    record.m_nSourceCount = uint8_t(sources > 255 ? 255 : sources);
    record.m_nTargetCount = uint8_t(targets > 255 ? 255 : targets);
    record.m_pIndices = nullptr;
    FillClipRecord(record.m_Clip, index);
    record.m_nFirstSyncUserData = int16_t(record.m_Clip.m_nFirstSyncUserData);
}

void ZTransitionClipEntity::GetIndexListSize(const ZAnimationLibrary& library, uint32_t& size, uint32_t& alignment) const {
    uint32_t sources = m_sourceClips.Size(), targets = m_targetClips.Size();
    ForEachGaitClip(library, m_sourceClips, m_SourceGaits, [&](const ZAnimationClipEntity&) { ++sources; });
    ForEachGaitClip(library, m_targetClips, m_TargetGaits, [&](const ZAnimationClipEntity&) { ++targets; });
    // The record counts each list in a byte.
    size = 2 * ((sources > 255 ? 255 : sources) + (targets > 255 ? 255 : targets));
    alignment = 4;
}

uint16_t* ZTransitionClipEntity::WriteIndexList(const ZAnimationLibrary& library, uint16_t* out) const {
    auto write = [&](const TArray<TEntityRef<ZAnimationClipEntity>>& clips, const TArray<SGaitTransitionEntry>& gaits) {
        uint32_t written = 0;
        for (const TEntityRef<ZAnimationClipEntity>& clip : clips) {
            if (written++ < 255) *out++ = library.GetClipIndex(clip.GetRawPointer());
        }
        ForEachGaitClip(library, clips, gaits, [&](const ZAnimationClipEntity& clip) {
            if (written++ < 255) *out++ = library.GetClipIndex(&clip);
        });
    };
    write(m_sourceClips, m_SourceGaits);
    write(m_targetClips, m_TargetGaits);
    return out;
}
