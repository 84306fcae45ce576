#pragma once
// The rig binary: one skeleton of the runtime (channel 0 is the character's root and trajectory
// channel), used in place from its resource bytes.
//
// Layout (little-endian; offsets are stored relative to the record that holds them and become
// pointers when the rig is located):
//   0  u32 magic "ARIG" (kAnimRigMagic)         4  u32 channel count n (1 to 4095)
//   8  u32 format version (1)                  12  u32 reserved
//  16  offset -> hierarchy {u32 count (= n), u32 0, offset (from the hierarchy) -> n i32 parents}
//  24  u64 byte size of the whole binary
//  32  offset -> bone-name table {u32 entry count, u32 string bytes, offsets (from the table) ->
//      entry-count u32 channel indices, entry-count u32 string offsets, the string bytes}
//  40  offset -> n bind-pose transforms (rotation, translation; 16-byte aligned)
//  48  offset -> the rig's name (zero-terminated)
//  56  global-bone table of the host (pointer, written by the host after install; 0 stored)
//  64  u32 its entry count                     68  u32 reserved
//  72  u64 reserved                            80  mirror map cache (pointer; 0 at install)
// Parents: channel 0 has -1, every other channel a parent below its own index. The string bytes
// end with a zero byte.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/anim/AnimMath.h"
#include "platform/anim/AnimMemory.h"

namespace platform {

inline constexpr uint32_t kAnimRigMagic = 0x47495241u; // "ARIG"
inline constexpr uint32_t kAnimRigVersion = 1;
inline constexpr uint32_t kAnimMaxChannels = 4095;

struct AnimRigHierarchy {
    uint32_t m_nCount;
    uint32_t m_nReserved;
    uint64_t m_pParents; // int32_t[]
};

struct AnimRigNameTable {
    uint32_t m_nEntryCount;
    uint32_t m_nStringBytes;
    uint64_t m_pChannelIndices; // uint32_t[]
    uint64_t m_pStringOffsets;  // uint32_t[]
    uint64_t m_pStrings;        // char[]
};

struct AnimRigDef {
    uint32_t m_nMagic;
    uint32_t m_nChannelCount;
    uint32_t m_nVersion;
    uint32_t m_nReserved0;
    uint64_t m_pHierarchy;
    uint64_t m_nDataSize;
    uint64_t m_pBoneNameTable;
    uint64_t m_pBindPose;
    uint64_t m_pRigName;
    uint64_t m_pGlobalIdToBone;
    uint32_t m_nGlobalIdCount;
    uint32_t m_nReserved1;
    uint64_t m_nReserved2;
    uint64_t m_pMirrorMap;

    uint32_t GetChannelCount() const { return m_nChannelCount; }
    const int32_t* GetParents() const {
        return AnimWordPointer<const int32_t>(AnimWordPointer<const AnimRigHierarchy>(m_pHierarchy)->m_pParents);
    }
    int32_t GetParent(uint32_t channel) const { return channel < m_nChannelCount ? GetParents()[channel] : -1; }
    const AnimTransform* GetBindPose() const { return AnimWordPointer<const AnimTransform>(m_pBindPose); }
    const AnimRigNameTable* GetNameTable() const { return AnimWordPointer<const AnimRigNameTable>(m_pBoneNameTable); }
    const char* GetName() const { return m_pRigName != 0 ? AnimWordPointer<const char>(m_pRigName) : ""; }

    // The name of channel i: the text of the first table entry for i; "ErrorInStringTableLookup"
    // when that entry's offset is outside the string bytes; "Unknown" when no entry names i.
    const char* GetChannelName(uint32_t channel) const;
    // The first channel whose name is the text (byte for byte), else -1.
    int32_t FindChannel(const char* name) const;

    // The mirror map cache (the host builds and publishes it, Part of the host's node layer).
    std::atomic<uint64_t>& MirrorMapWord() { return *reinterpret_cast<std::atomic<uint64_t>*>(&m_pMirrorMap); }
};
static_assert(sizeof(AnimRigDef) == 88);
static_assert(offsetof(AnimRigDef, m_pHierarchy) == 16 && offsetof(AnimRigDef, m_pBoneNameTable) == 32 &&
              offsetof(AnimRigDef, m_pBindPose) == 40 && offsetof(AnimRigDef, m_pRigName) == 48 &&
              offsetof(AnimRigDef, m_pGlobalIdToBone) == 56 && offsetof(AnimRigDef, m_nGlobalIdCount) == 64 &&
              offsetof(AnimRigDef, m_pMirrorMap) == 80);
static_assert(offsetof(AnimRigHierarchy, m_pParents) == 8);
static_assert(offsetof(AnimRigNameTable, m_pChannelIndices) == 8 && offsetof(AnimRigNameTable, m_pStringOffsets) == 16 &&
              offsetof(AnimRigNameTable, m_pStrings) == 24);

// Checks the binary of `size` bytes (16-byte aligned) and turns its offsets into pointers; the
// host's table and the mirror map word are set to 0. Null (with a message to the log hook) when
// anything lies outside the bytes or breaks the layout; the bytes are then of no further use.
AnimRigDef* AnimLocateRigDef(void* data, size_t size);
// Turns the pointers back into offsets (the global table and mirror map words are cleared).
void AnimDislocateRigDef(AnimRigDef* rig);

} // namespace platform
