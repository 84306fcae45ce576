#pragma once
// IMorphemeCutSequenceAnimatable: what a cut sequence drives. While a sequence drives an entity
// through it, the entity's own frame updates leave it alone and the sequence hands it a clip, a
// time, an incoming-pose weight and a scaling permission each frame.
#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/string/ZString.h"
#include "runtime/resource/ZResourcePtr.h"

class ZSequenceEntity;

// What a sequence passes with SetCutSequenceAnimation.
struct SCutSequenceAnimation {
    ZResourcePtr m_Animation;      // an animation resource ("MJBA")
    float m_fTime = 0.0f;          // seconds
    float m_fIncomingPoseWeight = 0.0f;
    bool m_bAllowScaling = true;
};

class IMorphemeCutSequenceAnimatable {
public:
    virtual ~IMorphemeCutSequenceAnimatable() = default;
    // The text arguments are passed along by the sequences and not read by the animatables.
    virtual void BeginCutSequence(ZSequenceEntity* sequence, const ZString& name) = 0;
    virtual void UpdateCutSequence(ZSequenceEntity* sequence, ZString name) = 0;
    virtual SMatrix43 GetWorldTransform() = 0;
    virtual void SetWorldTransform(const SMatrix43& transform) = 0;
    virtual SMatrix43 GetLocalTransform() = 0;
    virtual void SetLocalTransform(const SMatrix43& transform) = 0;
    virtual void EndCutSequence(ZSequenceEntity* sequence, ZString name) = 0;
    virtual ZEvent<void()>& GetCutSequenceEvent() = 0;
    virtual void StopCutSequence() = 0;
    // False for a sequence other than the driving one.
    virtual bool SetCutSequenceAnimation(ZSequenceEntity* sequence, const SCutSequenceAnimation& animation) = 0;
};
