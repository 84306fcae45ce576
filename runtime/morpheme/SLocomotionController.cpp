#include "runtime/morpheme/SLocomotionController.h"

#include <cmath>

#include "runtime/core/math/Quaternion.h"
#include "runtime/morpheme/ZAnimationLibrary.h"
#include "system/crowds/QuaternionFastSlerp.h"
#include "system/morpheme/MorphemeNetworkRuntime.h"

namespace {

constexpr float kEpsilon = 1.0f / 4096.0f;
constexpr float kNoScore = -1e38f;
constexpr float kPi = 3.14159265f;
constexpr float kFadeRate = 2.857143f;         // 1 / 0.35 s
constexpr float kTurnInPlaceRate = 0.05235988f; // radians a second
constexpr uint32_t kMaxCandidates = 16;

float Dot3(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length2(const float4& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float4 Normalized3(const float4& v) {
    const float l = std::sqrt(Dot3(v, v));
    return l > 0.0f ? float4(v.x / l, v.y / l, v.z / l, 0.0f) : float4::Zero();
}
// The angle from a to b in the horizontal plane, signed.
float HorizontalAngle(const float4& a, const float4& b) { return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y); }
float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

SMatrix MatrixOf(const float4& rotation, const float4& translation) {
    SMatrix m;
    SMatrix::FromQuaternionTranslation(m, SQV{rotation, float4(translation.x, translation.y, translation.z, 1.0f)});
    m.XAxis.w = m.YAxis.w = m.ZAxis.w = 0.0f;
    m.Trans.w = 1.0f;
    return m;
}

} // namespace

SLocomotionController::SLocomotionController() { m_OverlayTrack.Clear(); }

float SLocomotionController::OverlayWeight() const {
    const float duration = m_OverlayTrack.m_fClipDuration;
    if (m_fOverlayWeight <= 0.0f || m_OverlayTrack.m_nClip == 0xFFFF || duration <= 0.0f) return 0.0f;
    const float r = m_fOverlayBlendTime / duration;
    const float p = m_OverlayTrack.m_fCurrentFraction;
    if (p < r) return m_fOverlayWeight * p / r;
    if (p > 1.0f - r && r > kEpsilon) return m_fOverlayWeight * (1.0f - (p - (1.0f - r)) / r);
    return m_fOverlayWeight;
}

float SLocomotionController::DirectSwitchRotationScale(const SLibraryClipRecord& clip, const SMatrix& world) const {
    const float4 r = world.YAxis;
    const float4 s = GetClipEndForward(clip, world);
    const float sign = Sign(clip.m_fAverageTurnRate);
    float u = HorizontalAngle(r, s);
    if (sign != 0.0f && sign != Sign(u)) u += 2.0f * kPi * sign;
    if (!(std::fabs(u) > kEpsilon)) return 1.0f;
    float v = HorizontalAngle(r, m_Facing);
    if (v > 0.0f && sign != 1.0f) v -= 2.0f * kPi;
    if (v < 0.0f && sign != -1.0f) v += 2.0f * kPi;
    const float scale = v / u;
    return scale < m_fMinimumRotationScale ? m_fMinimumRotationScale : (scale > m_fMaximumRotationScale ? m_fMaximumRotationScale : scale);
}

void SLocomotionController::Resynchronise() {
    SSyncClipPlayer& p = m_Player;
    const SSyncClipTrack& newest = p.Newest();
    SSyncClipTrack& copy = p.Other();
    copy.m_SyncTrack = newest.m_SyncTrack;
    copy.m_nClip = newest.m_nClip;
    copy.m_nLooping = newest.m_nLooping;
    copy.m_fClipDuration = newest.m_fClipDuration;
    copy.m_fPreviousTime = copy.m_fPreviousFraction = copy.m_fCurrentFraction = copy.m_fFractionDelta = 0.0f;
    const bool wasA = p.m_nNewest == 1;
    p.m_fTarget = wasA ? 1.0f : 0.0f;
    p.m_nNewest ^= 1;
    p.m_fWeight = p.m_fBlendBound = wasA ? 0.0f : 1.0f;
}

void SLocomotionController::AdvanceLocomotion(float4& outRotation, float4& outTranslation, const SLibraryBlock& library,
                                              const SMatrix& world, float dt) {
    m_RootRotation = float4(0.0f, 0.0f, 0.0f, 1.0f);
    m_RootTranslation = float4(0.0f, 0.0f, 0.0f, 1.0f);
    // The overlay plays once.
    if (m_fOverlayWeight > 0.0f) {
        const float c = m_OverlayTrack.m_fClipDuration > 0.0f ? dt / m_OverlayTrack.m_fClipDuration : 0.0f;
        m_OverlayTrack.m_fPreviousFraction = m_OverlayTrack.m_fCurrentFraction;
        m_OverlayTrack.m_fFractionDelta = c;
        m_OverlayTrack.m_fCurrentFraction += c;
        SSyncClipPlayer::WrapFraction(m_OverlayTrack);
        if (m_OverlayTrack.m_nLooped != 0) m_fOverlayWeight = 0.0f;
    }
    SSyncClipPlayer& p = m_Player;
    if (p.EnsureStarted(library)) {
        const bool targetSet = m_TargetPosition.w > 0.0f;
        bool allowed = true;
        const bool changed = p.AdvanceSync(dt, allowed);
        // The cross-fade runs at 1/0.35 a second and ends with the step it began in at the latest.
        float c = p.m_fEventFraction < 0.0f ? 0.0f : (p.m_fEventFraction > 1.0f ? 1.0f : p.m_fEventFraction);
        if (p.m_nNewest == 1) c = 1.0f - c;
        p.m_fBlendBound = c;
        if (p.m_fWeight != p.m_fTarget) {
            if (p.m_fWeight > p.m_fTarget) {
                const float w = p.m_fWeight - kFadeRate * dt;
                p.m_fWeight = std::fmin(w > p.m_fTarget ? w : p.m_fTarget, c);
            } else {
                const float w = p.m_fWeight + kFadeRate * dt;
                p.m_fWeight = std::fmax(w < p.m_fTarget ? w : p.m_fTarget, c);
            }
        }
        if (changed) {
            bool switched = false;
            if (allowed) {
                uint16_t f = m_nPendingTarget;
                if (f == 0xFFFF) f = SelectNextClip(world, library, targetSet, allowed);
                const uint16_t cur = p.Newest().m_nClip;
                const SLibraryClipRecord* current = library.GetClip(cur);
                if (f != cur && f != 0xFFFF && allowed && current != nullptr && library.GetClip(f) != nullptr) {
                    const SLibraryTransitionRecord* through = nullptr;
                    bool blocked = false;
                    if (f != m_nPendingTarget) {
                        float best = kNoScore;
                        for (uint64_t t = 0; t < library.m_nTransitionCount; ++t) {
                            const float score = ScoreTransition(library.m_pTransitions[t], *current, f, world);
                            if (score > best) {
                                best = score;
                                through = &library.m_pTransitions[t];
                            }
                        }
                        if (through != nullptr && p.m_nCurrentFoot != SYNC_EVENT_ANY &&
                            p.m_nCurrentFoot != through->m_nFirstSyncUserData) {
                            blocked = true; // the transition cannot start on this foot
                        } else if (through == nullptr) {
                            uint16_t transition = 0xFFFF, intermediate = 0xFFFF;
                            if (FindTwoStepTransition(world, f, library, transition, intermediate) &&
                                transition < library.m_nTransitionCount) {
                                through = &library.m_pTransitions[transition];
                                f = intermediate;
                            }
                        }
                    }
                    if (!blocked) {
                        if (through == nullptr) {
                            const SLibraryClipRecord& clip = *library.GetClip(f);
                            m_nPendingTarget = 0xFFFF;
                            p.SwitchClip(library, f, true);
                            m_fMaximumTurnRate = clip.m_fMaximumTurnRate;
                            m_fMaximumSpeed = clip.m_fMaximumSpeed;
                            m_fRotationScale = DirectSwitchRotationScale(clip, world);
                        } else {
                            m_nPendingTarget = f;
                            p.SwitchClip(library, through->m_Clip.m_nLibraryIndex, false);
                            m_fMaximumTurnRate = through->m_Clip.m_fMaximumTurnRate;
                            m_fMaximumSpeed = through->m_Clip.m_fMaximumSpeed;
                        }
                        switched = true;
                    }
                }
            }
            if (!switched) Resynchronise();
        }
        p.TrajectoryDelta(library, m_fRotationScale, m_RootRotation, m_RootTranslation);
        // The overlay's root motion is blended in by its weight.
        const float a = OverlayWeight();
        const SLibraryClipRecord* overlay = library.GetClip(m_OverlayTrack.m_nClip);
        if (a > 0.0f && overlay != nullptr && overlay->m_pTrajectory != nullptr) {
            platform::AnimVec4 r, t;
            SSyncClipPlayer::TrackTrajectoryDelta(m_OverlayTrack, library, 1.0f, r, t);
            const platform::AnimVec4 engine = platform::AnimQuatNormalize({r.x, r.y, r.z, -r.w});
            float4 blended;
            FastQuaternionSlerp(blended, m_RootRotation, float4(engine.x, engine.y, engine.z, engine.w), a);
            m_RootRotation = blended;
            const float4 overlayTranslation(t.x * 0.01f, t.y * 0.01f, t.z * 0.01f, 1.0f);
            m_RootTranslation = m_RootTranslation + (overlayTranslation - m_RootTranslation) * a;
            m_RootTranslation.w = 1.0f;
        }
        // Near the target the step is corrected towards it.
        if (targetSet) {
            const float4 toTarget = m_TargetPosition - world.Trans;
            const float distance = Length2(toTarget);
            if (distance <= m_fApproachRadius && distance > m_fStopDistance) {
                SMatrix moved;
                MatrixMultiplyAffine(moved, MatrixOf(m_RootRotation, m_RootTranslation), world);
                float4 h = m_TargetPosition - moved.Trans;
                h.z = h.w = 0.0f;
                const float left = Length2(h) - m_fStopDistance;
                if (left > 0.0f) {
                    float s = Length2(m_RootTranslation) * m_fApproachFactor;
                    const float m = m_fMaximumSpeed <= kEpsilon ? 0.01f : 0.02f;
                    s = std::fmax(s, m * dt);
                    s = std::fmin(s, left);
                    if (s > 0.0f) {
                        // The root translation is in the character's space: the world direction
                        // to the target is turned into it.
                        const float4 direction = Normalized3(h);
                        const float4 local(Dot3(direction, world.XAxis), Dot3(direction, world.YAxis), 0.0f, 0.0f);
                        const float4 unit = Normalized3(local);
                        m_RootTranslation.x += unit.x * s;
                        m_RootTranslation.y += unit.y * s;
                    }
                }
            }
        }
        // A clip that does not turn lets the character turn in place towards the facing.
        if (m_fMaximumTurnRate < kEpsilon) {
            const float4 y = world.YAxis;
            const float angle = std::atan2(y.x * m_Facing.y - y.y * m_Facing.x, y.x * m_Facing.x + y.y * m_Facing.y);
            if (std::fabs(angle) > kEpsilon) {
                const float limit = kTurnInPlaceRate * dt;
                const float l = std::fabs(angle) < limit ? angle : (angle > 0.0f ? limit : -limit);
                float4 turned;
                QuaternionMultiply(turned, m_RootRotation, float4(0.0f, 0.0f, std::sin(-l * 0.5f), std::cos(-l * 0.5f)));
                m_RootRotation = turned;
            }
        }
    }
    outRotation = m_RootRotation;
    outTranslation = m_RootTranslation;
}

uint16_t SLocomotionController::SelectNextClip(const SMatrix& world, const SLibraryBlock& library, bool targetSet, bool& allowed) {
    SSyncClipPlayer& p = m_Player;
    uint32_t j = 0;
    float unused = 0.0f;
    SSyncClipPlayer::GetTrackEventPosition(p.Newest(), j, unused);
    const SSyncClipTrack& other = p.Other();
    const uint32_t k = other.m_SyncTrack.m_nStartEvent, n = other.m_SyncTrack.m_nEventCount;
    const SLibraryClipRecord* c = library.GetClip(p.Newest().m_nClip);
    if (c != nullptr && (c->m_nFlags & CLIP_START_FROM_BEGINNING) != 0 && c->m_nGait == m_nDesiredGait &&
        c->m_nSpeed == m_nDesiredSpeed && n != 0 && (j + k) % n != 0) {
        allowed = false;
        return 0xFFFF;
    }
    uint16_t candidates[kMaxCandidates];
    float scores[kMaxCandidates];
    uint32_t count = 0;
    float best = kNoScore;
    const float4 position = world.Trans;
    for (uint64_t i = 0; i < library.m_nAnimationClipCount && i < library.m_nClipCount; ++i) {
        const SLibraryClipRecord& clip = library.m_pClips[i];
        if (clip.m_nGait != m_nDesiredGait) continue;
        if (targetSet ? clip.m_nSpeed > m_nDesiredSpeed : clip.m_nSpeed != m_nDesiredSpeed) continue;
        const SMatrix end = GetClipEndMatrix(clip, world);
        float score = Dot3(end.YAxis, m_Facing);
        if (targetSet) {
            const float whole = Length2(m_TargetPosition - position);
            score += whole > 0.0f ? 1.0f - Length2(m_TargetPosition - end.Trans) / whole : 0.0f;
        } else if (m_nDesiredSpeed != 0) {
            float4 moved = end.Trans - position;
            moved.w = 0.0f;
            score += Dot3(Normalized3(moved), m_Heading);
        }
        if (score > best + 0.001f) {
            count = 0;
            best = score;
        } else if (score < best - 0.001f) {
            continue;
        } else if (score > best) {
            best = score;
        }
        if (count < kMaxCandidates) {
            candidates[count] = uint16_t(i);
            scores[count] = score;
            ++count;
        }
    }
    if (count == 0) return 0xFFFF;
    if (count == 1) return candidates[0];
    float top = kNoScore;
    for (uint32_t i = 0; i < count; ++i) {
        const SLibraryClipRecord& clip = library.m_pClips[candidates[i]];
        if (clip.m_nFirstSyncUserData == p.m_nCurrentFoot) scores[i] += 0.03f;
        if ((m_nDesiredGait == 3 || m_nDesiredGait == 4 || m_nDesiredGait == 5) && m_nDesiredSpeed == 0 &&
            candidates[i] == p.Newest().m_nClip) {
            scores[i] += 0.01f;
        }
        if (scores[i] > top) top = scores[i];
    }
    uint16_t kept[kMaxCandidates];
    uint32_t keptCount = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const bool equal = top != 0.0f ? std::fabs(scores[i] / top - 1.0f) <= kEpsilon : std::fabs(scores[i]) <= kEpsilon;
        if (equal) kept[keptCount++] = candidates[i];
    }
    if (keptCount == 0) return candidates[0];
    // The controller's own generator chooses among equals.
    const uint32_t x1 = m_nRandomState * 69069u + 1u;
    const uint32_t x2 = x1 * 69069u + 1u;
    m_nRandomState = x2;
    return kept[((x2 & 0xFFFF0000u) | (x1 >> 16)) % keptCount];
}

float SLocomotionController::ScoreTransition(const SLibraryTransitionRecord& transition, const SLibraryClipRecord& cur,
                                             uint16_t target, const SMatrix& world) const {
    if (!transition.HasTarget(target) || !transition.HasSource(cur.m_nLibraryIndex)) return kNoScore;
    const int32_t first = transition.m_nFirstSyncUserData;
    const bool footOk = (cur.m_nFlags & CLIP_HAS_ANY_STEP) != 0 || (first == SYNC_EVENT_LEFT_FOOT && (cur.m_nFlags & CLIP_HAS_LEFT_FOOT) != 0) ||
                        (first == SYNC_EVENT_RIGHT_FOOT && (cur.m_nFlags & CLIP_HAS_RIGHT_FOOT) != 0);
    const int32_t foot = m_Player.m_nCurrentFoot;
    if (!((transition.m_bMustAlwaysBeUsed && footOk) || foot == SYNC_EVENT_ANY || foot == first)) return kNoScore;
    platform::AnimVec4 r, t;
    SampleClipTrajectory(transition.m_Clip, 1.0f, r, t);
    const float4 moved = world.XAxis * (t.x * 0.01f) + world.YAxis * (t.y * 0.01f) + world.ZAxis * (t.z * 0.01f);
    const float4 d = Normalized3(moved);
    const platform::AnimVec4 q = platform::AnimQuatNormalize({r.x, r.y, r.z, -r.w});
    SMatrix rotation;
    SMatrix::FromQuaternionTranslation(rotation, SQV{float4(q.x, q.y, q.z, q.w), float4::Zero()});
    const float4 y = rotation.YAxis;
    const float4 forward = Normalized3(world.XAxis * y.x + world.YAxis * y.y + world.ZAxis * y.z);
    return Dot3(d, m_Heading) + Dot3(forward, m_Facing);
}

bool SLocomotionController::FindTwoStepTransition(const SMatrix& world, uint16_t target, const SLibraryBlock& library,
                                                  uint16_t& transition, uint16_t& intermediate) const {
    const uint16_t b = m_Player.Newest().m_nClip;
    if (b >= library.m_nAnimationClipCount || target >= library.m_nAnimationClipCount || library.m_pTwoStepMap == nullptr) return false;
    if (library.m_pClips[b].m_nGait == library.m_pClips[target].m_nGait) return false;
    const TArray<STwoStepTransition>* list = library.m_pTwoStepMap->FindValue((uint32_t(b) << 16) | target);
    if (list == nullptr || list->IsEmpty()) return false;
    if (list->Size() == 1) {
        transition = (*list)[0].m_nTransition;
        intermediate = (*list)[0].m_nIntermediate;
        return true;
    }
    float best = kNoScore;
    bool found = false;
    for (const STwoStepTransition& entry : *list) {
        if (entry.m_nTransition >= library.m_nTransitionCount) continue;
        const float score = ScoreTransition(library.m_pTransitions[entry.m_nTransition], library.m_pClips[b], entry.m_nIntermediate, world);
        if (score > best) {
            best = score;
            transition = entry.m_nTransition;
            intermediate = entry.m_nIntermediate;
            found = true;
        }
    }
    return found;
}

uint16_t SLocomotionController::EmitCommands(ZAnimationLibrary& library, uint16_t record, uint32_t detailLevel, uint32_t blendDetailLimit) {
    const SSyncClipPlayer& p = m_Player;
    const SSyncClipTrack& a = p.m_aTracks[0];
    const SSyncClipTrack& b = p.m_aTracks[1];
    if (a.m_nClip == 0xFFFF || b.m_nClip == 0xFFFF) return 0xFFFF;
    // What this character writes is taken back as a whole when it does not fit.
    const uint32_t usedBefore = library.GetUsedCommandBytes(), countBefore = library.GetCommandCount();
    const uint32_t valuesBefore = library.GetOutputValues().Size();
    library.GetActorRanges().PushBack(ZAnimationLibrary::SActorRange{uint16_t(usedBefore), 0});
    bool failed = false;
    auto check = [&failed](uint16_t offset) {
        if (offset == 0xFFFF) failed = true;
        return offset;
    };
    auto sample = [&](const SSyncClipTrack& track) {
        return check(library.AddSample(track.m_nClip, track.m_fCurrentFraction < 1.0f ? track.m_fCurrentFraction : 1.0f));
    };
    uint16_t result;
    const float w = p.m_fWeight;
    if (blendDetailLimit < detailLevel) {
        result = sample(w > 0.5f ? b : a);
    } else if ((a.m_nClip == b.m_nClip && a.m_fCurrentFraction == b.m_fCurrentFraction) || w <= 0.0f) {
        result = sample(a);
    } else if (w >= 1.0f) {
        result = sample(b);
    } else {
        const uint16_t first = sample(a);
        const uint16_t second = sample(b);
        result = check(library.AddBlend(first, second, w, 0));
    }
    if (m_nExtraClipEnabled != 0) {
        const uint16_t extra = check(library.AddSample(m_nExtraClip, m_fExtraClipPhase));
        result = check(library.AddBlend(result, extra, m_fExtraClipWeight, 0));
    }
    const float overlay = OverlayWeight();
    const TArray<SLibraryClip>& table = library.GetClipTable();
    if (overlay > 0.0f && m_OverlayTrack.m_nClip < table.Size() && table[m_OverlayTrack.m_nClip].m_pClip != nullptr) {
        const float fraction = m_OverlayTrack.m_fCurrentFraction < 1.0f ? m_OverlayTrack.m_fCurrentFraction : 1.0f;
        const uint16_t over = check(library.AddSample(m_OverlayTrack.m_nClip, fraction));
        result = check(library.AddBlend(result, over, overlay, uint8_t(table[m_OverlayTrack.m_nClip].m_pClip->m_eAnimBlendMode)));
    }
    if (m_aLookAt[3] > 0.0f) {
        result = check(library.AddLookAt(result, m_aLookAt));
        m_aLookAt[3] = 0.0f;
    }
    const int16_t slot = library.TakeOutputSlot();
    const uint16_t output[4] = {0x43, uint16_t(slot), result, record};
    const uint16_t offset = failed ? uint16_t(0xFFFF) : check(library.AppendCommand(output));
    if (failed) {
        library.TruncateCommands(usedBefore, countBefore);
        library.GetActorRanges().PopBack();
        library.GetOutputValues().Resize(valuesBefore);
        return 0xFFFF; // the slot taken stays unused

    }
    library.GetOutputValues().PushBack(record);
    library.GetActorRanges().Back().m_nEnd = uint16_t(library.GetUsedCommandBytes());
    return offset;
}
