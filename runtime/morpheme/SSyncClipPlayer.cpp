#include "runtime/morpheme/SSyncClipPlayer.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/morpheme/ZAnimationLibrary.h"

using platform::AnimVec4;

namespace {

constexpr float kEpsilon = 1.0f / 4096.0f;

float ReduceBelowOne(float v) {
    if (!std::isfinite(v)) return 0.0f;
    while (v > 1.0f) v -= 1.0f;
    return v;
}

// The position (fraction) of an event index and fraction on a track's own events.
float TrackPosition(const SSyncClipTrack& track, uint32_t index, float fraction) {
    const platform::AnimSyncEventTrack& sync = track.m_SyncTrack;
    if (sync.m_nEventCount == 0) return 0.0f;
    const platform::AnimSyncEvent& e = sync.GetEvent(index % sync.m_nEventCount);
    return ReduceBelowOne(e.m_fStart + e.m_fDuration * fraction);
}

AnimVec4 NormalizeOrIdentity(const AnimVec4& q) { return platform::AnimQuatNormalize(q); }

} // namespace

void SSyncClipTrack::Clear() {
    m_SyncTrack.Clear();
    m_fPreviousTime = m_fPreviousFraction = m_fCurrentFraction = m_fFractionDelta = m_fClipDuration = 0.0f;
    m_nClip = 0xFFFF;
    m_nLooping = 1;
    m_nLooped = 0;
}

SSyncClipPlayer::~SSyncClipPlayer() { MemFree(m_pBlended); }

void SSyncClipPlayer::InitPlayer() {
    MemFree(m_pBlended);
    m_pBlended = nullptr;
    m_nBlendedCapacity = m_nBlendedCount = 0;
    for (SSyncClipTrack& track : m_aTracks) track.Clear();
    m_fBlendBound = 0.0f;
    m_fWeight = 0.0f;
    m_fTarget = 1.0f;
    m_nCurrentFoot = 0;
    m_nEventIndex = 0;
    m_fEventFraction = -0.0f;
    m_nNewest = 0;
    m_nLooped = 0;
}

uint32_t SSyncClipPlayer::LeastCommonMultiple(uint32_t a, uint32_t b) {
    if (a == 0 || b == 0) return 0;
    uint32_t x = a, y = b;
    while (y != 0) x = std::exchange(y, x % y);
    return a / x * b;
}

bool SSyncClipPlayer::EnsureStarted(const SLibraryBlock& library) {
    const uint16_t c = library.m_nDefaultClip;
    const SLibraryClipRecord* clip = library.GetClip(c);
    if (c == 0xFFFF || clip == nullptr) return false;
    for (SSyncClipTrack& track : m_aTracks) {
        if (track.m_nClip != 0xFFFF) continue;
        track.m_fPreviousTime = track.m_fPreviousFraction = track.m_fCurrentFraction = 0.0f;
        track.m_nClip = c;
        track.m_nLooping = 1;
        track.m_fClipDuration = clip->m_fDuration;
        BuildSyncTrack(*clip, track.m_SyncTrack, 0, 0);
    }
    return true;
}

void SSyncClipPlayer::SwitchClip(const SLibraryBlock& library, uint16_t clipIndex, bool looping) {
    const SLibraryClipRecord* clip = library.GetClip(clipIndex);
    if (clip == nullptr) return;
    platform::AnimSyncEventTrack probe;
    BuildSyncTrack(*clip, probe, 0, 0);
    const uint32_t d = probe.m_nEventCount;
    const uint32_t e = LeastCommonMultiple(Newest().m_SyncTrack.m_nEventCount, d);
    SSyncClipTrack& track = Other();
    track.m_fPreviousTime = track.m_fPreviousFraction = track.m_fCurrentFraction = track.m_fFractionDelta = 0.0f;
    track.m_nClip = clipIndex;
    track.m_nLooping = looping ? 1 : 0;
    track.m_fClipDuration = clip->m_fDuration;
    const uint32_t start = e != 0 && d != 0 ? m_nEventIndex % e % d : 0;
    BuildSyncTrack(*clip, track.m_SyncTrack, int32_t(start), m_nCurrentFoot);
    if (m_nNewest == 1) {
        m_fTarget = 1.0f;
        m_fWeight = m_fBlendBound = 0.0f;
    } else {
        m_fTarget = 0.0f;
        m_fWeight = m_fBlendBound = 1.0f;
    }
    m_nNewest ^= 1;
}

bool SSyncClipPlayer::AdvanceSync(float dt, bool& allowed) {
    const SSyncClipTrack& a = m_aTracks[0];
    const SSyncClipTrack& b = m_aTracks[1];
    const uint32_t countA = a.m_SyncTrack.m_nEventCount, countB = b.m_SyncTrack.m_nEventCount;
    if (countA == 0 || countB == 0) return false;
    // The blended track.
    const bool same = a.m_nClip == b.m_nClip;
    const uint32_t count = same ? countA : LeastCommonMultiple(countA, countB);
    if (count > m_nBlendedCapacity) {
        auto* grown = static_cast<SBlendedSyncEvent*>(MemAlloc(sizeof(SBlendedSyncEvent) * count));
        if (grown == nullptr) return false;
        MemFree(m_pBlended);
        m_pBlended = grown;
        m_nBlendedCapacity = uint16_t(count);
    }
    m_nBlendedCount = uint16_t(count);
    float cycle;
    const float w = m_fWeight;
    if (same) {
        for (uint32_t i = 0; i < count; ++i) {
            const platform::AnimSyncEvent& ea = a.m_SyncTrack.GetEvent(i);
            m_pBlended[i] = SBlendedSyncEvent{0.0f, ea.m_fDuration, ea.m_nUserData};
        }
        cycle = a.m_fClipDuration;
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            const platform::AnimSyncEvent& ea = a.m_SyncTrack.GetEvent(i % countA);
            const platform::AnimSyncEvent& eb = b.m_SyncTrack.GetEvent(i % countB);
            m_pBlended[i] = SBlendedSyncEvent{0.0f, ea.m_fDuration + (eb.m_fDuration - ea.m_fDuration) * w,
                                              ea.m_nUserData > eb.m_nUserData ? ea.m_nUserData : eb.m_nUserData};
        }
        const float la = float(count / countA) * a.m_fClipDuration, lb = float(count / countB) * b.m_fClipDuration;
        cycle = la + (lb - la) * w;
    }
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        m_pBlended[i].m_fStart = sum;
        sum += m_pBlended[i].m_fDuration;
    }
    if (std::fabs(sum - 1.0f) > kEpsilon && sum > 0.0f) {
        for (uint32_t i = 0; i < count; ++i) {
            m_pBlended[i].m_fStart /= sum;
            m_pBlended[i].m_fDuration /= sum;
        }
    }
    SBlendedSyncEvent& last = m_pBlended[count - 1];
    if (last.m_fStart > 1.0f) last.m_fStart = 1.0f;
    if (last.m_fDuration < 0.0f) last.m_fDuration = 0.0f;
    last.m_fDuration = 1.0f - last.m_fStart > 0.0f ? 1.0f - last.m_fStart : 0.0f;
    if (!(cycle > 0.0f)) return false;

    // Where the blended position was and where the step takes it.
    const uint32_t e = m_nEventIndex % count;
    m_nEventIndex = e;
    const float oldFraction = m_fEventFraction;
    float f = m_pBlended[e].m_fStart + m_pBlended[e].m_fDuration * oldFraction;
    while (f > 1.0f) f -= 1.0f;
    m_nLooped = 0;
    float h = dt / cycle + f;
    if (!std::isfinite(h)) return false;
    if (h >= 1.0f) {
        h = std::fmod(h, 1.0f);
        m_nLooped = 1;
    }
    uint32_t m = count - 1;
    float o = 1.0f;
    if (h >= m_pBlended[0].m_fStart) {
        for (uint32_t i = 0; i < count; ++i) {
            if (h <= m_pBlended[i].m_fStart + m_pBlended[i].m_fDuration) {
                m = i;
                o = m_pBlended[i].m_fDuration > 0.0f ? (h - m_pBlended[i].m_fStart) / m_pBlended[i].m_fDuration : 0.0f;
                while (o > 1.0f) o -= 1.0f;
                break;
            }
        }
    } else {
        const float duration = m_pBlended[count - 1].m_fDuration;
        o = duration > 0.0f ? (duration - (m_pBlended[0].m_fStart - h)) / duration : 0.0f;
    }
    m_nEventIndex = m;
    m_fEventFraction = o;
    for (SSyncClipTrack& track : m_aTracks) SetTrackPosition(track, e, oldFraction, m, o);
    const uint64_t u = m_pBlended[m].m_nUserData;
    m_nCurrentFoot = int32_t(u & ~uint64_t(1));
    allowed = (u & 1) == 0;
    return m != e;
}

bool SSyncClipPlayer::SetTrackPosition(SSyncClipTrack& track, uint32_t oldIndex, float oldFraction, uint32_t newIndex, float newFraction) {
    const float p1 = TrackPosition(track, newIndex, newFraction);
    const float p0 = TrackPosition(track, oldIndex, oldFraction);
    float delta = (p1 - p0) - std::trunc(p1 - p0);
    if (delta < 0.0f) delta += 1.0f;
    if (track.m_nLooping != 0 || p0 > track.m_fPreviousFraction) track.m_fPreviousFraction = p0;
    track.m_fFractionDelta = delta;
    track.m_fPreviousTime = track.m_fPreviousFraction * track.m_fClipDuration;
    track.m_fCurrentFraction = track.m_fPreviousFraction + delta;
    WrapFraction(track);
    return track.m_nLooped != 0;
}

void SSyncClipPlayer::WrapFraction(SSyncClipTrack& track) {
    track.m_nLooped = 0;
    float& c = track.m_fCurrentFraction;
    if (c > 1.0f) {
        if (track.m_nLooping == 0) {
            c = 1.0f;
            track.m_fFractionDelta = 1.0f - track.m_fPreviousFraction;
        } else {
            c -= std::trunc(c);
            track.m_nLooped = 1;
        }
    } else if (c < 0.0f) {
        if (track.m_nLooping != 0) {
            c = (c - std::trunc(c)) + 1.0f;
        } else {
            track.m_fFractionDelta = -track.m_fPreviousFraction;
            c = 0.0f;
        }
    }
}

void SSyncClipPlayer::GetTrackEventPosition(const SSyncClipTrack& track, uint32_t& index, float& fraction) {
    const platform::AnimSyncEventTrack& sync = track.m_SyncTrack;
    const uint32_t n = sync.m_nEventCount;
    index = 0;
    fraction = 0.0f;
    if (n == 0) return;
    const float a = track.m_fCurrentFraction;
    uint32_t k = n - 1;
    if (a >= sync.m_aEvents[0].m_fStart) {
        fraction = 1.0f;
        for (uint32_t i = 0; i < n; ++i) {
            const platform::AnimSyncEvent& e = sync.m_aEvents[i];
            if (a <= e.m_fStart + e.m_fDuration) {
                k = i;
                fraction = e.m_fDuration <= 1e-4f ? 1.0f : (a - e.m_fStart) / e.m_fDuration;
                while (fraction > 1.0f) fraction -= 1.0f;
                break;
            }
        }
    } else {
        const platform::AnimSyncEvent& e = sync.m_aEvents[n - 1];
        fraction = e.m_fDuration > 0.0f ? (e.m_fDuration - (sync.m_aEvents[0].m_fStart - a)) / e.m_fDuration : 0.0f;
    }
    const uint32_t s = sync.m_nStartEvent % n;
    index = k >= s ? k - s : k + n - s;
}

void SSyncClipPlayer::TrackTrajectoryDelta(const SSyncClipTrack& track, const SLibraryBlock& library, float rotationScale,
                                           AnimVec4& rotation, AnimVec4& translation) {
    rotation = platform::kAnimQuatIdentity;
    translation = platform::kAnimVecZero;
    const SLibraryClipRecord* clip = library.GetClip(track.m_nClip);
    if (clip == nullptr) return;
    AnimVec4 q0, t0, q1, t1;
    SampleClipTrajectory(*clip, track.m_fPreviousFraction, q0, t0);
    SampleClipTrajectory(*clip, track.m_fCurrentFraction, q1, t1);
    const AnimVec4 c0 = platform::AnimQuatConjugate(q0);
    if (track.m_nLooped == 0) {
        translation = platform::AnimRotate(c0, platform::AnimSub(t1, t0));
        rotation = platform::AnimQuatMultiply(c0, q1);
    } else {
        AnimVec4 qs, ts, qe, te;
        SampleClipTrajectory(*clip, 0.0f, qs, ts);
        SampleClipTrajectory(*clip, 1.0f, qe, te);
        const AnimVec4 cs = platform::AnimQuatConjugate(qs);
        translation = platform::AnimAdd(platform::AnimRotate(c0, platform::AnimSub(te, t0)), platform::AnimRotate(cs, platform::AnimSub(t1, ts)));
        rotation = platform::AnimQuatMultiply(platform::AnimQuatMultiply(cs, q1), platform::AnimQuatMultiply(c0, qe));
    }
    translation.w = 0.0f;
    rotation = NormalizeOrIdentity(rotation);
    if (rotationScale != 1.0f && rotation.w > -1.0f && rotation.w < 1.0f) {
        const float half = std::acos(rotation.w);
        const float sine = std::sin(half);
        AnimVec4 axis{rotation.x / sine, rotation.y / sine, rotation.z / sine, 0.0f};
        const float length = platform::AnimLength3(axis);
        axis = length > 0.0f ? platform::AnimScale(axis, 1.0f / length) : AnimVec4{1.0f, 0.0f, 0.0f, 0.0f};
        const float s = std::sin(rotationScale * half);
        rotation = NormalizeOrIdentity({axis.x * s, axis.y * s, axis.z * s, std::cos(rotationScale * half)});
    }
}

void SSyncClipPlayer::TrajectoryDelta(const SLibraryBlock& library, float rotationScale, float4& outRotation, float4& outTranslation) const {
    const SSyncClipTrack& a = m_aTracks[0];
    const SSyncClipTrack& b = m_aTracks[1];
    const bool same = a.m_nClip == b.m_nClip && std::fabs(a.m_fCurrentFraction - b.m_fCurrentFraction) <= kEpsilon;
    AnimVec4 rotation, translation;
    if (m_fWeight <= 0.0f) {
        TrackTrajectoryDelta(a, library, rotationScale, rotation, translation);
    } else if (m_fWeight >= 1.0f) {
        TrackTrajectoryDelta(b, library, rotationScale, rotation, translation);
    } else if (same) {
        TrackTrajectoryDelta(Newest(), library, rotationScale, rotation, translation);
    } else {
        AnimVec4 qa, ta, qb, tb;
        TrackTrajectoryDelta(a, library, rotationScale, qa, ta);
        TrackTrajectoryDelta(b, library, rotationScale, qb, tb);
        const float w = m_fWeight;
        float d = platform::AnimDot4(qa, qb);
        if (d < 0.0f) {
            qb = platform::AnimScale(qb, -1.0f);
            d = -d;
        }
        float wa = 1.0f - w, wb = w;
        if (d < 0.95f) {
            const float t = std::acos(d), s = std::sin(t);
            wa = std::sin((1.0f - w) * t) / s;
            wb = std::sin(w * t) / s;
        }
        rotation = NormalizeOrIdentity(platform::AnimAdd(platform::AnimScale(qa, wa), platform::AnimScale(qb, wb)));
        translation = platform::AnimLerp(ta, tb, w);
    }
    const AnimVec4 engine = NormalizeOrIdentity(platform::AnimQuatConjugate(rotation));
    outRotation = float4(engine.x, engine.y, engine.z, engine.w);
    outTranslation = float4(translation.x * 0.01f, translation.y * 0.01f, translation.z * 0.01f, 1.0f);
}

uint32_t SSyncClipPlayer::CollectTrackEvents(const SSyncClipTrack& track, const ZAnimationLibrary& library, platform::AnimEvent* out,
                                             uint32_t capacity, uint32_t count) {
    if (track.m_nClip == 0xFFFF || track.m_nClip >= library.GetClipTable().Size()) return 0;
    const ZAnimationClipEntity* clip = library.GetClipTable()[track.m_nClip].m_pClip;
    if (clip == nullptr) return 0;
    // The window of the last step: from the fraction before it, over its length.
    const uint32_t n = clip->CountEventsInWindow(track.m_fPreviousFraction, track.m_fFractionDelta, nullptr, 0);
    if (n > 0 && out != nullptr && count <= capacity && capacity - count >= n) {
        clip->CountEventsInWindow(track.m_fPreviousFraction, track.m_fFractionDelta, out + count, n);
    }
    return n;
}
