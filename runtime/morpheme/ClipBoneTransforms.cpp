#include "runtime/morpheme/ClipBoneTransforms.h"

#include "platform/anim/AnimRigDef.h"
#include "platform/anim/AnimTransformBuffer.h"
#include "runtime/animation/BoneTransforms.h"
#include "system/morpheme/MorphemeNetworkRuntime.h"

bool ComputeClipBoneLocalTransform(const platform::AnimTransformBuffer& buffer, const platform::AnimRigDef& clipRig,
                                   int32_t channel, int32_t parentChannel, SQV& out) {
    SQV result = ConvertAnimTransformToEngine(buffer.GetTransform(uint32_t(channel)));
    const uint32_t channels = clipRig.GetChannelCount() < buffer.m_nChannelCount ? clipRig.GetChannelCount() : buffer.m_nChannelCount;
    int32_t b = clipRig.GetParent(uint32_t(channel));
    // Parents lie below their children's index, so the walk ends.
    while (b != parentChannel && b != -1 && b != 0) {
        if (uint32_t(b) >= channels || !buffer.IsUsed(uint32_t(b))) return false;
        result = BoneCompose(result, ConvertAnimTransformToEngine(buffer.GetTransform(uint32_t(b))));
        b = clipRig.GetParent(uint32_t(b));
    }
    out = result;
    return true;
}
