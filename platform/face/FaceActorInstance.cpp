#include "platform/face/FaceActorInstance.h"

#include <cmath>

namespace platform {

FaceActorInstance* FaceActorInstance::Create(FaceActor* actor) {
    if (actor == nullptr || !FaceIsStarted()) return nullptr;
    void* memory = FaceAllocate(sizeof(FaceActorInstance), alignof(FaceActorInstance));
    if (memory == nullptr) return nullptr;
    FaceActorInstance* instance = new (memory) FaceActorInstance();
    std::lock_guard<std::recursive_mutex> lock(actor->m_Lock);
    if (!instance->m_aWeights.Grow(actor->GetTargetCount()) || !actor->m_aInstances.PushBack(instance)) {
        instance->~FaceActorInstance();
        FaceFree(memory);
        return nullptr;
    }
    instance->m_pActor = actor;
    face_detail::CountObject(1);
    return instance;
}

void FaceActorInstance::Destroy(FaceActorInstance* instance) {
    if (instance == nullptr) return;
    if (FaceActor* actor = instance->m_pActor) {
        std::lock_guard<std::recursive_mutex> lock(actor->m_Lock);
        for (uint32_t i = 0; i < actor->m_aInstances.Size(); ++i) {
            if (actor->m_aInstances[i] == instance) {
                actor->m_aInstances.RemoveAt(i);
                break;
            }
        }
        instance->m_aPlays.Clear();
    }
    face_detail::CountObject(-1);
    instance->~FaceActorInstance();
    FaceFree(instance);
}

int32_t FaceActorInstance::Play(const FaceAnimation* animation, const FacePlayParams& params, bool loop, int32_t slot) {
    if (m_pActor == nullptr || animation == nullptr) return -1;
    std::lock_guard<std::recursive_mutex> lock(m_pActor->m_Lock);
    if (animation->m_pSet != nullptr && !m_pActor->HoldsAnimSet(animation->m_pSet)) return -1;
    SPlay play;
    play.m_nHandle = m_nNextHandle;
    play.m_nSlot = slot;
    play.m_pAnimation = animation;
    play.m_Params = params;
    if (!std::isfinite(play.m_Params.m_fWeight)) play.m_Params.m_fWeight = 0.0f;
    if (!std::isfinite(play.m_Params.m_fRate)) play.m_Params.m_fRate = 1.0f;
    if (!std::isfinite(play.m_Params.m_fStartTime)) play.m_Params.m_fStartTime = animation->m_fStartTime;
    play.m_bLoop = loop;
    if (!play.m_aTargets.Grow(animation->m_aCurves.Size())) return -1;
    for (uint32_t c = 0; c < animation->m_aCurves.Size(); ++c) {
        play.m_aTargets[c] = m_pActor->FindTarget(animation->m_aCurves[c].m_Target.CStr());
    }
    if (slot != 0) {
        for (uint32_t i = 0; i < m_aPlays.Size(); ++i) {
            if (m_aPlays[i].m_nSlot == slot) {
                m_aPlays.RemoveAt(i);
                break;
            }
        }
    }
    if (!m_aPlays.PushBack(std::move(play))) return -1;
    m_nNextHandle = m_nNextHandle == INT32_MAX ? 0 : m_nNextHandle + 1;
    return m_aPlays[m_aPlays.Size() - 1].m_nHandle;
}

bool FaceActorInstance::Stop(int32_t handle) {
    if (m_pActor == nullptr || handle < 0) return false;
    std::lock_guard<std::recursive_mutex> lock(m_pActor->m_Lock);
    for (uint32_t i = 0; i < m_aPlays.Size(); ++i) {
        if (m_aPlays[i].m_nHandle == handle) {
            m_aPlays.RemoveAt(i);
            return true;
        }
    }
    return false;
}

void FaceActorInstance::StopAll() {
    if (m_pActor == nullptr) return;
    std::lock_guard<std::recursive_mutex> lock(m_pActor->m_Lock);
    m_aPlays.Clear();
}

void FaceActorInstance::StopAnimationsOf(const FaceAnimSet* set) {
    if (m_pActor == nullptr) return;
    std::lock_guard<std::recursive_mutex> lock(m_pActor->m_Lock);
    for (uint32_t i = m_aPlays.Size(); i-- > 0;) {
        if (m_aPlays[i].m_pAnimation->m_pSet == set) m_aPlays.RemoveAt(i);
    }
}

bool FaceActorInstance::HasPlays() {
    if (m_pActor == nullptr) return false;
    std::lock_guard<std::recursive_mutex> lock(m_pActor->m_Lock);
    return !m_aPlays.IsEmpty();
}

bool FaceActorInstance::IsPlaying(int32_t handle) {
    if (m_pActor == nullptr) return false;
    std::lock_guard<std::recursive_mutex> lock(m_pActor->m_Lock);
    for (const SPlay& play : m_aPlays) {
        if (play.m_nHandle == handle) return true;
    }
    return false;
}

bool FaceActorInstance::Evaluate(SPlay& play, double time) {
    const FaceAnimation& animation = *play.m_pAnimation;
    if (!play.m_bAnchored) {
        play.m_bAnchored = true;
        play.m_dAnchor = time;
    }
    const float start = animation.m_fStartTime, end = animation.m_fEndTime, length = end - start;
    const float begin = play.m_Params.m_fStartTime;
    float t = float(double(begin) + (time - play.m_dAnchor) * double(play.m_Params.m_fRate));
    if (!std::isfinite(t)) return false;
    if (t < start) return true; // not yet begun
    // The fade in runs from where the play began (or from the animation's start when it waited).
    const float from = begin > start ? begin : start;
    if (t > end) {
        if (!play.m_bLoop || !(length > 0.0f)) return false;
        t = start + std::fmod(t - start, length);
    }
    float fade = 1.0f;
    const float elapsed = float(double(begin) + (time - play.m_dAnchor) * double(play.m_Params.m_fRate)) - from;
    if (play.m_Params.m_fBlendIn > 0.0f && elapsed < play.m_Params.m_fBlendIn) fade = elapsed / play.m_Params.m_fBlendIn;
    if (!play.m_bLoop && play.m_Params.m_fBlendOut > 0.0f && end - t < play.m_Params.m_fBlendOut) {
        const float out = (end - t) / play.m_Params.m_fBlendOut;
        if (out < fade) fade = out;
    }
    if (fade < 0.0f) fade = 0.0f;
    const float scale = fade * play.m_Params.m_fWeight;
    for (uint32_t c = 0; c < animation.m_aCurves.Size(); ++c) {
        const int32_t target = play.m_aTargets[c];
        if (target < 0 || uint32_t(target) >= m_aWeights.Size()) continue;
        m_aWeights[uint32_t(target)] += animation.m_aCurves[c].Evaluate(t) * scale;
    }
    return true;
}

void FaceActorInstance::Update(double time) {
    if (m_pActor == nullptr) return;
    std::lock_guard<std::recursive_mutex> lock(m_pActor->m_Lock);
    for (uint32_t i = 0; i < m_aPlays.Size();) {
        if (Evaluate(m_aPlays[i], time)) {
            ++i;
        } else {
            m_aPlays.RemoveAt(i);
        }
    }
}

float FaceActorInstance::GetTargetWeight(uint32_t i) {
    if (m_pActor == nullptr) return 0.0f;
    std::lock_guard<std::recursive_mutex> lock(m_pActor->m_Lock);
    return i < m_aWeights.Size() ? m_aWeights[i] : 0.0f;
}

void FaceActorInstance::ClearWeights() {
    if (m_pActor == nullptr) return;
    std::lock_guard<std::recursive_mutex> lock(m_pActor->m_Lock);
    for (float& w : m_aWeights) w = 0.0f;
}

} // namespace platform
