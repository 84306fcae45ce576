#pragma once
// Transform buffers: one local transform (translation, rotation) and one used weight per rig
// channel, plus a list of float values. A channel whose weight is not above 0 holds no data.
//
// Buffers come from process-wide pools, one per block size, under one lock; a block for n
// channels and b float values takes ((8n + b) x 4 + ((4n + 116) rounded down to 16) + 127) rounded
// down to 128 bytes, 128-byte aligned. A pool grows by chunks of eight buffers and never shrinks
// until AnimReleaseBufferPools.
#include <cstddef>
#include <cstdint>

#include "platform/anim/AnimMath.h"

namespace platform {

struct AnimTransformBuffer {
    uint32_t m_nChannelCount;
    uint32_t m_nFloatCount;
    uint32_t m_nBlockSize;
    uint32_t m_nFlags;
    AnimVec4* m_pTranslations;
    AnimVec4* m_pRotations;
    float* m_pWeights;
    float* m_pFloats;
    void* m_pPool; // the pool the block came from

    // Every channel: identity transform, weight 0; floats 0.
    void Clear();
    // Copies channels, weights and floats of another buffer of the same channel count.
    void CopyFrom(const AnimTransformBuffer& other);
    AnimTransform GetTransform(uint32_t channel) const {
        return AnimTransform{m_pRotations[channel], m_pTranslations[channel]};
    }
    void SetTransform(uint32_t channel, const AnimTransform& t) {
        m_pRotations[channel] = t.m_Rotation;
        m_pTranslations[channel] = t.m_Translation;
    }
    bool IsUsed(uint32_t channel) const { return m_pWeights[channel] > 0.0f; }
};

// The block size of a buffer (see above).
size_t AnimTransformBufferBlockSize(uint32_t channelCount, uint32_t floatCount);

// A cleared buffer from the pool of its size, or null when memory ran out.
AnimTransformBuffer* AnimAcquireTransformBuffer(uint32_t channelCount, uint32_t floatCount);
void AnimReleaseTransformBuffer(AnimTransformBuffer* buffer);

// Bytes handed out by the pools so far (process-wide counter) and buffers in use now.
uint64_t AnimTransformBufferBytesHandedOut();
int64_t AnimTransformBuffersInUse();

// Frees every pool; only when no buffer is in use (the mediator's destruction). False otherwise.
bool AnimReleaseBufferPools();

} // namespace platform
