#pragma once
// Transform tasks: the records nodes append to their network's task buffer during an update, run
// in order afterwards over the network's transform stack of 32 buffers.
//
// A task record: its type (whose Execute runs it), the id of the node that queued it, a word with
// the task kind (bits 0-15) and the whole record's size in bytes (bits 16-31), then the type's
// payload. Records are 16-byte aligned and follow each other directly.
#include <cstddef>
#include <cstdint>

namespace platform {

class AnimNetwork;
struct AnimSource;
struct AnimTransformBuffer;

struct AnimTaskHeader;

struct AnimTaskType {
    uint16_t m_nKind;
    const char* m_pName;
    void (*m_pExecute)(AnimNetwork& network, const AnimTaskHeader& task);
};

struct AnimTaskHeader {
    const AnimTaskType* m_pType;
    uint32_t m_nNodeId;
    uint32_t m_nKindAndSize;

    uint32_t GetKind() const { return m_nKindAndSize & 0xFFFF; }
    uint32_t GetSize() const { return m_nKindAndSize >> 16; }
    template <typename T>
    const T& Payload() const {
        return *reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(this) + sizeof(AnimTaskHeader));
    }
};
static_assert(sizeof(AnimTaskHeader) == 16);

inline constexpr uint32_t kAnimTransformStackDepth = 32;

// The kit's tasks.
struct AnimSampleTaskPayload {
    const AnimSource* m_pSource;
    float m_fTime;
    uint32_t m_nReserved;
};
struct AnimBlendTaskPayload {
    float m_fWeight;
    uint32_t m_nReserved;
};
struct AnimCopyTaskPayload {
    const AnimTransformBuffer* m_pSource;
};

extern const AnimTaskType g_AnimTaskSampleSource; // kind 1: pushes the source sampled at a time
extern const AnimTaskType g_AnimTaskBindPose;     // kind 2: pushes the rig's bind pose
extern const AnimTaskType g_AnimTaskBlend2;       // kind 3: pops two, pushes their blend
extern const AnimTaskType g_AnimTaskCopyBuffer;   // kind 4: pushes a copy of a buffer

} // namespace platform
