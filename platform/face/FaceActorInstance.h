#pragma once
// A facial-animation actor instance: the plays running on one character's face and the per-target
// weights they give as the instance is updated to a time.
//
// A play runs an animation of the actor (its own, or of a mounted set) from a start time: the
// animation's time at the first update after the play began is the start time, and it moves on
// with the updates' times (times the rate). Before the animation's start time a play gives
// nothing (a start time before the animation's start delays it); past its end a looping play goes
// on from its start, another one ends. A play fades in over its blend-in time from where it
// began, and a play that does not loop fades out over its blend-out time before its end. Each
// update adds, for every play and every curve whose target the actor has, the curve's value times
// the play's weight times its fade to the target's weight; the host reads the weights and clears
// them before the next update.
//
// Every operation takes the actor's lock. Instances are destroyed before their actor.
#include <cstdint>

#include "platform/face/FaceActor.h"

namespace platform {

// The parameters of a play: a weight and a rate (both 1 for an ordinary play), the blend-in and
// blend-out times (seconds) and the start time (seconds, the animation's time).
struct FacePlayParams {
    float m_fWeight = 1.0f;
    float m_fRate = 1.0f;
    float m_fBlendIn = 0.0f;
    float m_fBlendOut = 0.0f;
    float m_fStartTime = 0.0f;
};

class FaceActorInstance {
public:
    // An instance of the actor; null when the runtime is not started or memory ran out.
    static FaceActorInstance* Create(FaceActor* actor);
    static void Destroy(FaceActorInstance* instance);

    // The actor (null once the actor went first).
    FaceActor* GetActor() const { return m_pActor; }

    // Starts the animation (one of the actor's groups, or of a set mounted into it); a non-zero
    // slot replaces the play that runs in that slot. The play's handle (0 and up), or -1 when the
    // animation is null, its set is not mounted or memory ran out.
    int32_t Play(const FaceAnimation* animation, const FacePlayParams& params, bool loop, int32_t slot);
    // Stops the play; false when no play has the handle.
    bool Stop(int32_t handle);
    void StopAll();
    // Stops the plays of the set's animations (the set is being unmounted).
    void StopAnimationsOf(const FaceAnimSet* set);
    // Whether a play is running.
    bool HasPlays();
    bool IsPlaying(int32_t handle);

    // Moves every play to the time (seconds) and adds its curves to the target weights; plays that
    // ended are dropped.
    void Update(double time);
    // The accumulated weight of target i (0 for an index out of range).
    float GetTargetWeight(uint32_t i);
    uint32_t GetTargetCount() const { return m_aWeights.Size(); }
    void ClearWeights();

private:
    friend class FaceActor;
    friend void FaceDestroyActor(FaceActor*);

    struct SPlay {
        int32_t m_nHandle = -1;
        int32_t m_nSlot = 0;
        const FaceAnimation* m_pAnimation = nullptr;
        FacePlayParams m_Params;
        bool m_bLoop = false;
        bool m_bAnchored = false;
        double m_dAnchor = 0.0; // the update time at which the play began
        FaceArray<int32_t> m_aTargets; // the actor's target of each curve, -1 none
    };

    FaceActorInstance() = default;
    ~FaceActorInstance() = default;
    // The play's contribution at the time; false once it has ended.
    bool Evaluate(SPlay& play, double time);

    FaceActor* m_pActor = nullptr;
    FaceArray<SPlay> m_aPlays;
    FaceArray<float> m_aWeights;
    int32_t m_nNextHandle = 0;
};

} // namespace platform
