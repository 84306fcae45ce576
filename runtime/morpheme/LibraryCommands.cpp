// The command lists of an animation library: writing them, and evaluating them into poses.
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/anim/AnimMemory.h"
#include "platform/anim/AnimRigDef.h"
#include "runtime/animation/BoneTransforms.h"
#include "runtime/animation/ZAnimationBonePose.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/morpheme/ClipBoneTransforms.h"
#include "runtime/morpheme/PoseBufferUtilities.h"
#include "runtime/morpheme/ZAnimationLibrary.h"
#include "system/morpheme/MorphemeNetworkRuntime.h"

namespace {

enum ECommandKind : uint16_t {
    COMMAND_SAMPLE = 1,
    COMMAND_BLEND = 2,
    COMMAND_OUTPUT = 3,
    COMMAND_LOOK_AT = 4,
};
constexpr uint16_t kSampleHeader = 0x41;
constexpr uint16_t kBlendHeader = 0x62;
constexpr uint16_t kLookAtHeader = 0x74;
constexpr uint32_t kGrowth = 512;
constexpr uint16_t kNone = ZAnimationLibrary::kNone;

uint16_t Field(const uint8_t* command, uint32_t index) {
    uint16_t value;
    std::memcpy(&value, command + 2 * size_t(index), 2);
    return value;
}
uint32_t KindOf(uint16_t header) { return header & 7u; }
uint32_t SizeOf(uint16_t header) { return (header >> 3) & 0xFFFu; }

// The scratch buffers of one evaluation (heap blocks: job stacks are small).
class ZScratchBuffers {
public:
    ZScratchBuffers(uint32_t channels, uint32_t count) : m_nSize(platform::AnimTransformBufferBlockSize(channels, 0)) {
        m_pBlock = static_cast<uint8_t*>(platform::AnimAllocateAligned(m_nSize * count, 128));
        for (uint32_t i = 0; m_pBlock != nullptr && i < count && i < 4; ++i) {
            m_apBuffers[i] = platform::AnimInitTransformBuffer(m_pBlock + m_nSize * i, channels, 0);
        }
    }
    ~ZScratchBuffers() { platform::AnimFree(m_pBlock); }
    ZScratchBuffers(const ZScratchBuffers&) = delete;
    ZScratchBuffers& operator=(const ZScratchBuffers&) = delete;
    platform::AnimTransformBuffer* operator[](uint32_t i) const { return m_apBuffers[i]; }
    bool IsValid() const { return m_pBlock != nullptr; }

private:
    size_t m_nSize;
    uint8_t* m_pBlock = nullptr;
    platform::AnimTransformBuffer* m_apBuffers[4] = {};
};

} // namespace

uint16_t LibraryFloatToHalf(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000u);
    const uint32_t magnitude = bits & 0x7FFFFFFFu;
    if (magnitude == 0) return sign;
    if ((magnitude >> 23) < 127u - 15u) return uint16_t(sign | 1u); // exponent below -15
    return uint16_t(sign | (((magnitude >> 13) + 0x4000u) & 0x7FFFu));
}

float LibraryHalfToFloat(uint16_t code) {
    if ((code & 0x7FFFu) == 0) return 0.0f;
    const uint32_t bits = (uint32_t(code & 0x8000u) << 16) | ((uint32_t(code & 0x7FFFu) << 13) + 0x38000000u);
    return std::bit_cast<float>(bits);
}

// ---- writing ------------------------------------------------------------------------------------

void ZAnimationLibrary::ResetCommands() {
    m_nUsedBytes = 0;
    m_nCommandCount = 0;
    m_aActorRanges.Resize(0);
    m_nBlendCommands = 0;
    m_Pool.Shrink();
    for (SLibraryClip& clip : m_aClipTable) clip.m_fUsage = 0.0f;
    m_aOutputValues.Resize(0);
    m_nNextOutputSlot = 0;
    m_nFurtherCounter = 0;
}

void ZAnimationLibrary::TruncateCommands(uint32_t usedBytes, uint32_t commandCount) {
    if (usedBytes <= m_nUsedBytes) m_nUsedBytes = usedBytes;
    if (commandCount <= m_nCommandCount) m_nCommandCount = commandCount;
}

uint16_t ZAnimationLibrary::AppendCommand(const void* command) {
    uint16_t header;
    std::memcpy(&header, command, 2);
    const uint32_t size = SizeOf(header);
    // Offsets are 16-bit and 0xFFFF names none: a frame's commands end before byte 65535.
    if (size < 2 || m_nUsedBytes + size >= kMaxCommandBytes) return kNone;
    if (size >= m_nCommandCapacity - m_nUsedBytes) {
        const uint32_t capacity = (m_nCommandCapacity + 127) / 128 * 128 + kGrowth;
        auto* grown = static_cast<uint8_t*>(platform::AnimAllocateAligned(capacity, 128));
        if (grown == nullptr) return kNone;
        std::memset(grown, 0xFF, capacity);
        if (m_pCommands != nullptr) std::memcpy(grown, m_pCommands, m_nUsedBytes);
        platform::AnimFree(m_pCommands);
        m_pCommands = grown;
        m_nCommandCapacity = capacity;
    }
    const uint32_t offset = m_nUsedBytes;
    std::memcpy(m_pCommands + offset, command, size);
    ++m_nCommandCount;
    m_nUsedBytes += size;
    return uint16_t(offset);
}

uint16_t ZAnimationLibrary::AddSample(uint16_t clip, float phase) {
    const uint16_t command[4] = {kSampleHeader, kNone, LibraryFloatToHalf(phase), clip};
    return AppendCommand(command);
}

uint16_t ZAnimationLibrary::AddBlend(uint16_t a, uint16_t b, float weight, uint8_t mode) {
    const uint16_t output = m_Pool.Take();
    ++m_nBlendCommands;
    const uint16_t command[6] = {kBlendHeader, output, LibraryFloatToHalf(weight), a, b, uint16_t(mode)};
    return AppendCommand(command);
}

uint16_t ZAnimationLibrary::AddLookAt(uint16_t source, const float (&target)[4]) {
    const uint16_t output = m_Pool.Take();
    const uint16_t command[7] = {kLookAtHeader,
                                 output,
                                 LibraryFloatToHalf(target[0]),
                                 LibraryFloatToHalf(target[1]),
                                 LibraryFloatToHalf(target[2]),
                                 LibraryFloatToHalf(target[3]),
                                 source};
    return AppendCommand(command);
}

// ---- results ------------------------------------------------------------------------------------

platform::AnimTransformBuffer* ZAnimationLibrary::GetCommandResult(uint16_t offset) const {
    if (offset == kNone || uint32_t(offset) + 2 > m_nUsedBytes) return nullptr;
    const uint8_t* command = m_pCommands + offset;
    const uint16_t output = Field(command, 1);
    if (output == kNone) return nullptr;
    switch (KindOf(Field(command, 0))) {
    case COMMAND_SAMPLE: return GetSamplingBuffer(output);
    case COMMAND_BLEND:
    case COMMAND_LOOK_AT: return m_Pool.Get(output);
    default: return nullptr;
    }
}

void ZAnimationLibrary::SampleClip(const SLibraryClipRecord& clip, float phase, platform::AnimTransformBuffer& buffer,
                                   platform::AnimTransformBuffer& scratch) const {
    SampleClipPose(clip, phase, buffer);
    const uint32_t n = buffer.m_nChannelCount;
    if ((clip.m_nFlags & CLIP_ADDITIVE) != 0) {
        // Relative to the clip's first frame.
        SampleClipPose(clip, 0.0f, scratch);
        for (uint32_t c = 0; c < n; ++c) {
            buffer.m_pRotations[c] = platform::AnimQuatMultiply(buffer.m_pRotations[c], platform::AnimQuatConjugate(scratch.m_pRotations[c]));
            buffer.m_pTranslations[c] = platform::AnimSub(buffer.m_pTranslations[c], scratch.m_pTranslations[c]);
        }
    }
    if (n != 0) buffer.SetTransform(0, platform::AnimTransformIdentity());
    const platform::AnimRigDef* rig = GetRig();
    if ((clip.m_nFlags & CLIP_MIRRORED) != 0 && rig != nullptr && clip.m_pRig != nullptr) {
        const uint16_t* mirror = BuildRigMirrorMap(rig);
        if (mirror != nullptr) {
            scratch.CopyFrom(buffer);
            platform::AnimCompleteUsedChannels(scratch, *clip.m_pRig);
            MirrorPose(buffer, scratch, *clip.m_pRig, mirror, nullptr);
        }
    }
}

platform::AnimTransformBuffer* ZAnimationLibrary::SampleCommand(uint16_t offset, platform::AnimTransformBuffer* buffer) {
    if (m_pCompiled == nullptr) Compile();
    if (buffer == nullptr || m_pCompiled == nullptr || offset == kNone || uint32_t(offset) + 8 > m_nUsedBytes) return nullptr;
    const uint8_t* command = m_pCommands + offset;
    if (KindOf(Field(command, 0)) != COMMAND_SAMPLE) return nullptr;
    const SLibraryClipRecord* clip = m_pCompiled->GetClip(Field(command, 3));
    buffer->Clear();
    if (clip == nullptr) return buffer;
    const platform::AnimRigDef* rig = GetRig();
    ZScratchBuffers scratch(rig != nullptr ? rig->GetChannelCount() : buffer->m_nChannelCount, 1);
    if (scratch[0] != nullptr) SampleClip(*clip, LibraryHalfToFloat(Field(command, 2)), *buffer, *scratch[0]);
    return buffer;
}

// ---- evaluating ---------------------------------------------------------------------------------

void ZAnimationLibrary::RunLookAt(const uint8_t* command, platform::AnimTransformBuffer& buffer) const {
    platform::AnimTransformBuffer* output = &buffer;
    const platform::AnimRigDef* rig = GetRig();
    if (rig == nullptr) return;
    platform::AnimCompleteUsedChannels(*output, *rig);
    const int32_t head = rig->FindChannelNoCase("Head");
    if (head < 0 || uint32_t(head) >= output->m_nChannelCount) return;
    const float weight = LibraryHalfToFloat(Field(command, 5));
    // The head's character-space transform, from the head up to the root.
    platform::AnimVec4 position = platform::kAnimVecZero, rotation = platform::kAnimQuatIdentity;
    for (int32_t c = head; c >= 0; c = rig->GetParent(uint32_t(c))) {
        if (!output->IsUsed(uint32_t(c))) {
            output->SetTransform(uint32_t(c), rig->GetBindPose()[c]);
            output->m_pWeights[c] = 1.0f;
        }
        const platform::AnimVec4 q = output->m_pRotations[c];
        position = platform::AnimAdd(platform::AnimRotate(q, position), output->m_pTranslations[c]);
        rotation = platform::AnimQuatMultiply(q, rotation);
    }
    const platform::AnimVec4 inverse = platform::AnimQuatConjugate(platform::AnimQuatNormalize(rotation));
    // The target is in metres, the buffer in centimetres.
    const platform::AnimVec4 target{LibraryHalfToFloat(Field(command, 2)) * 100.0f, LibraryHalfToFloat(Field(command, 3)) * 100.0f,
                                    LibraryHalfToFloat(Field(command, 4)) * 100.0f, 0.0f};
    platform::AnimVec4 d = platform::AnimSub(target, position);
    const float length = platform::AnimLength3(d);
    d = length > 0.0f ? platform::AnimScale(d, 1.0f / length) : platform::AnimVec4{1.0f, 0.0f, 0.0f, 0.0f};
    d = platform::AnimRotate(inverse, d);
    d.y = std::fabs(d.y); // a target behind the head is looked at from the front
    const float l2 = platform::AnimLength3(d);
    d = l2 > 0.0f ? platform::AnimScale(d, 1.0f / l2) : platform::AnimVec4{0.0f, 1.0f, 0.0f, 0.0f};
    const platform::AnimVec4 turn = platform::AnimQuatFromTwoVectors({0.0f, 1.0f, 0.0f, 0.0f}, d);
    const platform::AnimVec4 before = output->m_pRotations[head];
    const platform::AnimVec4 turned = platform::AnimQuatMultiply(before, turn);
    output->m_pRotations[head] = platform::AnimQuatSlerp(turned, before, 1.0f - weight);
}

void ZAnimationLibrary::ExecuteCommands(const SLibraryCharacterRecord* records, uint32_t recordCount, const SLibraryOutputs& outputs,
                                        uint32_t first, uint32_t end) {
    if (!m_bReady || first >= end || end > m_aActorRanges.Size()) return;
    if (m_pCompiled == nullptr) Compile();
    const platform::AnimRigDef* rig = GetRig();
    if (m_pCompiled == nullptr || rig == nullptr) return;
    const uint32_t channels = rig->GetChannelCount();
    // Scratch 1 and 2 for the sources of a Blend, 3 for the additive and mirror steps of sampling.
    ZScratchBuffers scratch(channels, 3);
    if (!scratch.IsValid()) return;
    const uint32_t slots = outputs.m_nTransformCount > outputs.m_nPoseCount ? outputs.m_nTransformCount : outputs.m_nPoseCount;
    TArray<uint8_t> written;
    written.Resize(slots);
    for (uint8_t& w : written) w = 0;
    TArray<SQV> locals;

    auto resultOf = [&](uint16_t offset, platform::AnimTransformBuffer* into) -> platform::AnimTransformBuffer* {
        if (platform::AnimTransformBuffer* result = GetCommandResult(offset)) return result;
        into->Clear();
        if (offset != kNone && uint32_t(offset) + 8 <= m_nUsedBytes && KindOf(Field(m_pCommands + offset, 0)) == COMMAND_SAMPLE) {
            const uint8_t* sample = m_pCommands + offset;
            if (const SLibraryClipRecord* clip = m_pCompiled->GetClip(Field(sample, 3))) {
                SampleClip(*clip, LibraryHalfToFloat(Field(sample, 2)), *into, *scratch[2]);
            }
        }
        return into;
    };

    uint32_t at = m_aActorRanges[first].m_nFirst;
    const uint32_t stop = m_aActorRanges[end - 1].m_nEnd < m_nUsedBytes ? m_aActorRanges[end - 1].m_nEnd : m_nUsedBytes;
    while (at + 2 <= stop) {
        const uint8_t* command = m_pCommands + at;
        const uint16_t header = Field(command, 0);
        const uint32_t size = SizeOf(header);
        if (size < 2 || at + size > stop) break;
        switch (KindOf(header)) {
        case COMMAND_SAMPLE: {
            const uint16_t output = Field(command, 1), clipIndex = Field(command, 3);
            platform::AnimTransformBuffer* buffer = GetSamplingBuffer(output);
            const SLibraryClipRecord* clip = m_pCompiled->GetClip(clipIndex);
            if (output != kNone && clipIndex != kNone && buffer != nullptr && clip != nullptr) {
                SampleClip(*clip, LibraryHalfToFloat(Field(command, 2)), *buffer, *scratch[2]);
            }
            break;
        }
        case COMMAND_BLEND: {
            platform::AnimTransformBuffer* output = m_Pool.Get(Field(command, 1));
            if (output == nullptr || size < 11) break;
            const platform::AnimTransformBuffer* a = resultOf(Field(command, 3), scratch[0]);
            const platform::AnimTransformBuffer* b = resultOf(Field(command, 4), scratch[1]);
            platform::AnimBlendTransformBuffers(*output, *a, *b, LibraryHalfToFloat(Field(command, 2)), command[10]);
            break;
        }
        case COMMAND_LOOK_AT: {
            if (size < 14) break;
            platform::AnimTransformBuffer* output = m_Pool.Get(Field(command, 1));
            if (output == nullptr) break;
            const platform::AnimTransformBuffer* source = resultOf(Field(command, 6), scratch[0]);
            output->CopyFrom(*source);
            RunLookAt(command, *output);
            break;
        }
        case COMMAND_OUTPUT: {
            const uint16_t slot = Field(command, 1), recordIndex = Field(command, 3);
            if (slot < slots && written[slot] != 0) break; // one output per slot
            if (slot < slots) written[slot] = 1;
            if (recordIndex >= recordCount || records == nullptr) break;
            const SLibraryCharacterRecord& record = records[recordIndex];
            platform::AnimTransformBuffer* source = resultOf(Field(command, 2), scratch[0]);
            // Unused channels take the bind pose; translations lose their w; the root is the identity.
            platform::AnimCompleteUsedChannels(*source, *rig);
            for (uint32_t c = 0; c < source->m_nChannelCount; ++c) source->m_pTranslations[c].w = 0.0f;
            if (source->m_nChannelCount != 0) source->SetTransform(0, platform::AnimTransformIdentity());
            const uint32_t bones = record.m_nBoneCount;
            SQV* targets = slot < outputs.m_nTransformCount && outputs.m_ppTransforms != nullptr ? outputs.m_ppTransforms[slot] : nullptr;
            if (targets == nullptr) {
                locals.Resize(bones);
                if (bones != 0) std::memcpy(static_cast<void*>(locals.Data()), record.m_pDefaults, sizeof(SQV) * bones);
                targets = locals.Data();
            }
            for (uint32_t i = 0; i < bones; ++i) {
                const int32_t ch = record.m_pChannels[i];
                if (ch < 0 || uint32_t(ch) >= source->m_nChannelCount || !source->IsUsed(uint32_t(ch))) continue;
                const int32_t parent = record.m_pParents[i];
                const int32_t parentChannel = parent >= 0 && uint32_t(parent) < bones ? record.m_pChannels[parent] : -1;
                ComputeClipBoneLocalTransform(*source, *rig, ch, parentChannel, targets[i]);
            }
            ZAnimationBonePose* pose = slot < outputs.m_nPoseCount && outputs.m_ppPoses != nullptr ? outputs.m_ppPoses[slot] : nullptr;
            if (pose != nullptr && bones != 0) {
                pose->Reserve(bones);
                pose->m_nBoneCount = bones;
                PoseLocalToSkin(bones, pose->GetEntries(), targets, record.m_pOffsets, record.m_pParents);
            }
            break;
        }
        default: break; // unknown kinds are skipped
        }
        at += size;
    }
}
