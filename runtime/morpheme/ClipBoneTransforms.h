#pragma once
// What clip players share when they turn a sampled transform buffer of a clip's rig into local
// transforms of a character's bones: a bone driven by a clip channel takes that channel in engine
// units, with the clip rig's joints that lie between the channel and the channel of the bone's
// parent folded in (a character rig may skip joints the clip rig has).
#include <cstdint>

#include "runtime/core/math/SMatrix.h"

namespace platform {
struct AnimRigDef;
struct AnimTransformBuffer;
} // namespace platform

// The local transform of a bone whose clip channel is `channel` and whose parent's clip channel is
// `parentChannel` (-1 for a bone without parent): the channel in engine units (rotation with w
// negated and renormalised, position x 0.01), then each clip-rig ancestor b of the channel up to the
// parent's channel (never channel 0, and stopping at -1) composed in as its parent. False, with out
// untouched, when such an ancestor is unused in the buffer: the bone then keeps its bind transform.
bool ComputeClipBoneLocalTransform(const platform::AnimTransformBuffer& buffer, const platform::AnimRigDef& clipRig,
                                   int32_t channel, int32_t parentChannel, SQV& out);
