#pragma once
// ZAnimationLibrary: a set of animation clip entities for one rig turned into a compact runtime
// block (LibraryClipRecords.h), from which many lightweight characters are animated without a
// network each. Its users (the character controller entity, crowd actors) choose clips and phases
// per character with the locomotion controller, write small command lists into the library each
// frame and let it sample and blend the clips into poses, on job threads over ranges of characters.
// ZAnimationLibraryComposite merges several libraries into one.
//
// Commands (one byte buffer a frame, 16-bit fields, half-float values):
//   1 Sample  (header 0x41, 8 bytes):  output sampling buffer (0xFFFF none), phase, clip index
//   2 Blend   (0x62, 12 bytes):        output pool buffer, weight, command A, command B, mode byte
//   3 Output  (0x43, 8 bytes):         output slot, source command, character record index
//   4 Look at (0x74, 14 bytes):        output pool buffer, target x, y, z (metres), weight, source
// A command is named by the byte offset it starts at; a header's bits 0-2 are its kind, bits 3-14
// its size. Offsets are 16-bit: a frame's commands must end before byte 65535, so commands that
// would pass it are refused (0xFFFF) instead of wrapping onto other commands.
//
// Building, resetting and writing commands run on the main thread; ExecuteCommands runs on job
// threads for disjoint ranges of characters.
#include <cstdint>

#include "platform/anim/AnimTransformBuffer.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/morpheme/AnimationResourceRecords.h"
#include "runtime/morpheme/LibraryClipRecords.h"
#include "runtime/morpheme/ZAnimationClipEntity.h"

class ZAnimationBonePose;

// One clip of the library's table (24 bytes).
struct SLibraryClip {
    ZAnimationClipEntity* m_pClip;
    uint16_t m_nIndex;
    int32_t m_nFrameCount;
    float m_fUsage;      // set to 0 by every reset
    int32_t m_nFirstFrame; // the frame counts of the clips before it
};
static_assert(sizeof(SLibraryClip) == 24 && offsetof(SLibraryClip, m_nIndex) == 8 && offsetof(SLibraryClip, m_nFrameCount) == 12 &&
              offsetof(SLibraryClip, m_fUsage) == 16 && offsetof(SLibraryClip, m_nFirstFrame) == 20);

// What a user gives for each of its characters when commands are executed.
struct SLibraryCharacterRecord {
    const int32_t* m_pChannels; // per output bone: the library rig's channel, negative for none
    const int32_t* m_pParents;  // per output bone: its parent bone, -1 for the root
    const SQV* m_pDefaults;     // per output bone: the local transform it keeps when the clip has none
    const SQV* m_pOffsets;      // per output bone: the transform that turns model into skinning transforms
    uint32_t m_nBoneCount;
};

// Where the outputs go: per output slot, optionally an array of local transforms and optionally a
// pose (which receives skinning transforms).
struct SLibraryOutputs {
    SQV* const* m_ppTransforms = nullptr;
    uint32_t m_nTransformCount = 0;
    ZAnimationBonePose* const* m_ppPoses = nullptr;
    uint32_t m_nPoseCount = 0;
};

// The library's pool of blend buffers: pages of buffers of the rig's channel count, grown on demand
// and shrunk once a frame.
class ZLibraryBufferPool {
public:
    ZLibraryBufferPool() = default;
    ~ZLibraryBufferPool() { ReleasePages(); }
    ZLibraryBufferPool(const ZLibraryBufferPool&) = delete;
    ZLibraryBufferPool& operator=(const ZLibraryBufferPool&) = delete;

    // Releases every page; buffers of the channel count in pages of at least pageBytes (and at least
    // one buffer); one page allocated.
    void Configure(uint32_t pageBytes, uint32_t channels);
    // The next buffer's number (a page is added when needed); 0xFFFF when memory ran out.
    uint16_t Take();
    // Frees the pages beyond those the count needs (the last first); the count and the list start
    // again at 0.
    void Shrink();
    platform::AnimTransformBuffer* Get(uint16_t index) const { return index < m_aHandedOut.Size() ? m_aHandedOut[index] : nullptr; }
    uint32_t GetPageCount() const { return m_aPages.Size(); }
    uint32_t GetBuffersPerPage() const { return m_nBuffersPerPage; }
    uint32_t GetCount() const { return m_nCount; }
    void ReleasePages();

private:
    bool AddPage();

    uint32_t m_nPageBytes = 0;
    uint32_t m_nBuffersPerPage = 0;
    uint32_t m_nBufferSize = 0;
    uint32_t m_nChannels = 0;
    TArray<uint8_t*> m_aPages;
    TArray<platform::AnimTransformBuffer*> m_aHandedOut;
    uint32_t m_nCount = 0;
};

class ZAnimationLibrary : public ZEntityImpl {
public:
    static constexpr uint16_t kNone = 0xFFFF;
    static constexpr uint32_t kMaxCommandBytes = 0xFFFF; // offsets below it; 0xFFFF names none

    explicit ZAnimationLibrary(const SEntityConstructionArgs& args);
    ~ZAnimationLibrary() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZAnimationLibrary>(), this); }
    void* QueryInterface(TypeID type) override;
    void Deinit() override;

    // ---- building -------------------------------------------------------------------------------
    // True once built; builds when the rig and every clip of the three lists are installed.
    bool IsReady();
    void Build();
    // The compiled block from the clip table (and the two-step map).
    void Compile();
    // Frees what Build made; nothing when it was never built.
    void ReleaseBuilt();
    bool IsBuilt() const { return m_bReady; }

    uint32_t GetClipCount() const;
    uint16_t GetClipIndex(const ZAnimationClipEntity* clip) const;
    uint16_t GetRuntimeClipIndex(const ZAnimationClipEntity* clip) const;
    // Adds a clip at run time (its owner word kept with it) and recompiles.
    void AddRuntimeClip(uint64_t owner, ZAnimationClipEntity* clip);
    void UnregisterRuntimeClip(const ZAnimationClipEntity* clip);
    const TArray<SLibraryClip>& GetClipTable() const { return m_aClipTable; }
    const SLibraryBlock* GetCompiledBlock() const { return m_pCompiled; }
    const platform::AnimRigDef* GetRig() const;
    uint32_t GetSamplingBufferCount() const { return m_aSamplingBuffers.Size(); }
    platform::AnimTransformBuffer* GetSamplingBuffer(uint16_t index) const;
    const ZLibraryBufferPool& GetPool() const { return m_Pool; }
    // Counts a use of the sampling buffers (the block is made when Build has not made it).
    void UseSamplingBuffers();

    // ---- commands ---------------------------------------------------------------------------
    // Called by every user at the start of a frame before it writes commands.
    void ResetCommands();
    // Copies the command (its header gives its size) into the buffer, which grows by 512-byte
    // steps; its offset, or 0xFFFF (nothing written) when the frame's commands would reach 65535
    // bytes or memory ran out.
    uint16_t AppendCommand(const void* command);
    uint16_t AddSample(uint16_t clip, float phase);
    uint16_t AddBlend(uint16_t a, uint16_t b, float weight, uint8_t mode);
    // target: x, y, z in metres and the weight.
    uint16_t AddLookAt(uint16_t source, const float (&target)[4]);
    // Evaluates the commands of characters first to end - 1 (their actor ranges).
    void ExecuteCommands(const SLibraryCharacterRecord* records, uint32_t recordCount, const SLibraryOutputs& outputs,
                         uint32_t first, uint32_t end);
    // The buffer a command wrote: the sampling buffer of a Sample, the pool buffer of a Blend or
    // Look at; null for none and other kinds.
    platform::AnimTransformBuffer* GetCommandResult(uint16_t offset) const;
    // For a Sample command: samples it into the buffer and returns it (the block compiled first when
    // it is missing); null for other kinds.
    platform::AnimTransformBuffer* SampleCommand(uint16_t offset, platform::AnimTransformBuffer* buffer);

    // The command buffer and what the users write beside it.
    const uint8_t* GetCommandBytes() const { return m_pCommands; }
    uint32_t GetUsedCommandBytes() const { return m_nUsedBytes; }
    uint32_t GetCommandCapacity() const { return m_nCommandCapacity; }
    uint32_t GetCommandCount() const { return m_nCommandCount; }
    struct SActorRange {
        uint16_t m_nFirst;
        uint16_t m_nEnd;
    };
    TArray<SActorRange>& GetActorRanges() { return m_aActorRanges; }
    TArray<uint16_t>& GetOutputValues() { return m_aOutputValues; }
    int16_t TakeOutputSlot() { return m_nNextOutputSlot++; }
    int32_t GetBlendCommandCount() const { return m_nBlendCommands; }
    // Puts the used bytes and the command count back (a user drops commands it could not finish).
    void TruncateCommands(uint32_t usedBytes, uint32_t commandCount);

    // Clips added at run time, with their owner words.
    struct SRuntimeClip {
        uint64_t m_nOwner;
        ZAnimationClipEntity* m_pClip;
    };
    const TArray<SRuntimeClip>& GetRuntimeClips() const { return m_aRuntimeClips; }

    static TypeID StaticTypeID() { return TypeOf<ZAnimationLibrary>(); }

    // ---- properties -------------------------------------------------------------------------
    TEntityRef<ZAnimationClipEntity> m_defaultClip;
    TArray<TEntityRef<ZAnimationClipEntity>> m_animationClips;
    TArray<TEntityRef<ZTransitionClipEntity>> m_transitionClips;
    TArray<TEntityRef<ZAnimationClipEntity>> m_partialAnimationClips;
    TResourcePtr<SAnimationRigResource> m_rigResourceID;
    uint32_t m_maxSamplingBuffers = 0;
    uint32_t m_pageKiloByteSize = 0;
    uint32_t m_maxLODForFractionalSampling = 0;

protected:
    // Every clip in index order (the three lists, then the runtime clips).
    template <typename F>
    void ForEachClip(F&& f) const;
    void BuildTransitionMap();
    void FreeCompiled();
    void FreeSamplingBuffers();
    void SampleClip(const SLibraryClipRecord& clip, float phase, platform::AnimTransformBuffer& buffer,
                    platform::AnimTransformBuffer& scratch) const;
    // Turns the head of the buffer (the source's copy) towards the command's target.
    void RunLookAt(const uint8_t* command, platform::AnimTransformBuffer& buffer) const;

    TArray<SRuntimeClip> m_aRuntimeClips;
    bool m_bReady = false;
    uint8_t* m_pCommands = nullptr;
    uint32_t m_nCommandCapacity = 0;
    uint32_t m_nUsedBytes = 0;
    uint32_t m_nCommandCount = 0;
    TArray<SActorRange> m_aActorRanges;
    uint8_t* m_pSamplingBlock = nullptr;
    TArray<platform::AnimTransformBuffer*> m_aSamplingBuffers;
    int16_t m_nSamplingBuffersUsed = 0;
    ZLibraryBufferPool m_Pool;
    TArray<uint16_t> m_aOutputValues;
    int32_t m_nBlendCommands = 0;
    int16_t m_nNextOutputSlot = 0;
    uint32_t m_nFurtherCounter = 0;
    TArray<SLibraryClip> m_aClipTable;
    int32_t m_nStaticClips = 0;
    SLibraryBlock* m_pCompiled = nullptr;
    uint64_t m_nCompiledAlignment = 0;
};

class ZAnimationLibraryComposite : public ZAnimationLibrary {
public:
    explicit ZAnimationLibraryComposite(const SEntityConstructionArgs& args) : ZAnimationLibrary(args) {}

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZAnimationLibraryComposite>(), this); }
    void* QueryInterface(TypeID type) override;
    void Init() override;

    // Fills the four lists from the composite itself and then every library of m_libraries in
    // order, each clip once, in the order it was first met; the default clip from the first source
    // that has one when the composite has none.
    void Merge();

    static TypeID StaticTypeID() { return TypeOf<ZAnimationLibraryComposite>(); }

    TArray<TEntityRef<ZAnimationLibrary>> m_libraries;
};

// Half floats of the commands: writing keeps the sign, a value whose binary exponent is below -15
// (denormals too, zero aside) becomes code 1 with the sign, otherwise the float's bits >> 13 plus
// 0x4000 (the exponent rebiased, the mantissa truncated); reading gives 0 for a code with no bits but
// the sign, else (sign << 31) | ((code & 0x7FFF) << 13) + 0x38000000.
uint16_t LibraryFloatToHalf(float value);
float LibraryHalfToFloat(uint16_t code);
