#pragma once
// Functions on the runtime's transform buffers (local poses of a network rig) with the rig that
// owns them: a channel's character-space transform, difference poses, mirroring, two-bone chains
// and swapping two bones. Conventions are the runtime's (AnimMath.h).
#include <cstdint>

#include "platform/anim/AnimMath.h"

namespace platform {
struct AnimRigDef;
struct AnimTransformBuffer;
} // namespace platform

class ZAnimationRig;

// The channel's transform relative to the root channel (channel 0 applied only when it is the
// channel itself); the rotation normalised.
void GetBoneCharacterTransform(uint32_t bone, const platform::AnimRigDef& rig, const platform::AnimTransformBuffer& buffer,
                               platform::AnimVec4& outTranslation, platform::AnimVec4& outRotation);
// a becomes a relative to b: mode 0 rotation and translation, 1 rotation only (translation 0), 2
// translation only (rotation identity); channels either pose does not use lose their weight in a.
void MakeDifferencePose(platform::AnimTransformBuffer& a, const platform::AnimTransformBuffer& b, int32_t mode);
// Mirrors the input through x = 0 onto each channel's mirror partner, around the rig's bind pose
// in character space (or, for the bones a bone data rig has, its bind pose).
void MirrorPose(platform::AnimTransformBuffer& out, const platform::AnimTransformBuffer& in, const platform::AnimRigDef& rig,
                const uint16_t* mirrorMap, const ZAnimationRig* boneData);
// Two-bone IK on the end channel, its parent and grandparent, to a character-space target.
void SolveTwoBoneChain(const platform::AnimRigDef& rig, platform::AnimTransformBuffer& buffer,
                       const platform::AnimVec4& targetTranslation, const platform::AnimVec4& targetRotation, uint32_t endBone);
// Channels f and s trade their character-space placement (a and b their parents).
void SwapBones(const platform::AnimRigDef& rig, platform::AnimTransformBuffer& buffer, uint32_t a, uint32_t f, uint32_t b,
               uint32_t s);
