#include "platform/anim/AnimTasks.h"

#include "platform/anim/AnimNetwork.h"
#include "platform/anim/AnimRigDef.h"
#include "platform/anim/AnimSource.h"
#include "platform/anim/AnimTransformBuffer.h"

namespace platform {
namespace {

void ExecuteSample(AnimNetwork& network, const AnimTaskHeader& task) {
    const auto& p = task.Payload<AnimSampleTaskPayload>();
    AnimTransformBuffer* buffer = network.AcquireBuffer();
    if (buffer == nullptr) return;
    if (p.m_pSource != nullptr) p.m_pSource->Sample(p.m_fTime, buffer);
    network.PushBuffer(buffer);
}

void ExecuteBindPose(AnimNetwork& network, const AnimTaskHeader&) {
    AnimTransformBuffer* buffer = network.AcquireBuffer();
    if (buffer == nullptr) return;
    if (const AnimTransform* bind = network.GetDefaultPose()) {
        for (uint32_t c = 0; c < buffer->m_nChannelCount; ++c) {
            buffer->SetTransform(c, bind[c]);
            buffer->m_pWeights[c] = 1.0f;
        }
    }
    network.PushBuffer(buffer);
}

void ExecuteBlend2(AnimNetwork& network, const AnimTaskHeader& task) {
    const float w = task.Payload<AnimBlendTaskPayload>().m_fWeight;
    AnimTransformBuffer* b = network.PopBuffer();
    AnimTransformBuffer* a = network.PopBuffer();
    if (a == nullptr || b == nullptr) {
        network.ReleaseBuffer(b);
        network.ReleaseBuffer(a);
        return;
    }
    for (uint32_t c = 0; c < a->m_nChannelCount; ++c) {
        const bool ua = a->IsUsed(c), ub = b->IsUsed(c);
        if (ua && ub) {
            a->m_pRotations[c] = AnimQuatSlerp(a->m_pRotations[c], b->m_pRotations[c], w);
            a->m_pTranslations[c] = AnimLerp(a->m_pTranslations[c], b->m_pTranslations[c], w);
            a->m_pWeights[c] = a->m_pWeights[c] + (b->m_pWeights[c] - a->m_pWeights[c]) * w;
        } else if (ub) {
            a->m_pRotations[c] = b->m_pRotations[c];
            a->m_pTranslations[c] = b->m_pTranslations[c];
            a->m_pWeights[c] = b->m_pWeights[c];
        }
    }
    for (uint32_t f = 0; f < a->m_nFloatCount; ++f) a->m_pFloats[f] += (b->m_pFloats[f] - a->m_pFloats[f]) * w;
    network.ReleaseBuffer(b);
    network.PushBuffer(a);
}

void ExecuteCopy(AnimNetwork& network, const AnimTaskHeader& task) {
    const AnimTransformBuffer* source = task.Payload<AnimCopyTaskPayload>().m_pSource;
    AnimTransformBuffer* buffer = network.AcquireBuffer();
    if (buffer == nullptr) return;
    if (source != nullptr) buffer->CopyFrom(*source);
    network.PushBuffer(buffer);
}

} // namespace

const AnimTaskType g_AnimTaskSampleSource{1, "SampleSource", &ExecuteSample};
const AnimTaskType g_AnimTaskBindPose{2, "BindPose", &ExecuteBindPose};
const AnimTaskType g_AnimTaskBlend2{3, "Blend2", &ExecuteBlend2};
const AnimTaskType g_AnimTaskCopyBuffer{4, "CopyBuffer", &ExecuteCopy};

} // namespace platform
