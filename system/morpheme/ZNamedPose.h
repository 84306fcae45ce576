#pragma once
// Named poses of bone data resources: a pose stored compactly under a name (rotation as four
// 16-bit values, translation and scale as packed vectors, the bone index), and the lookup of a
// bone data resource's poses by the CRC-32 of their names. Both are one relocatable block from the
// default allocator (offsets inside; MemFree frees them).
#include <cstdint>

#include "runtime/core/containers/TMap.h"
#include "runtime/core/math/SMatrix.h"

struct SNamedPoseEntry {
    int16_t m_aRotation[4];   // x, y, z, w times 32767
    uint32_t m_nTranslation;  // PackVector32
    uint32_t m_nScale;        // PackVector32
    uint16_t m_nBone;
    uint16_t m_nZero;
};
static_assert(sizeof(SNamedPoseEntry) == 20);

struct SNamedPose {
    uint32_t m_nEntryCount;
    uint32_t m_nNameLength;
    uint32_t m_nEntriesOffset; // from the block's start
    uint32_t m_nNameOffset;

    const char* GetName() const { return reinterpret_cast<const char*>(this) + m_nNameOffset; }
    const SNamedPoseEntry& GetEntry(uint32_t i) const {
        return reinterpret_cast<const SNamedPoseEntry*>(reinterpret_cast<const uint8_t*>(this) + m_nEntriesOffset)[i];
    }
    // One entry decoded: rotation (renormalised), translation, scale and bone index.
    void Decode(uint32_t i, float4& rotation, float4& translation, float4& scale, uint16_t& bone) const;
};

// One named pose from a name, count 48-byte pose entry records (rotation as four floats,
// translation as three floats at byte 16, scale as three floats at byte 32) and count 4-byte
// records whose first 16 bits are bone indexes. Null when memory ran out.
SNamedPose* CreateNamedPose(const char* name, uint32_t nameLength, const uint8_t* entryRecords, const uint8_t* boneRecords,
                            uint32_t count);

struct SNamedPoseLookup {
    uint32_t m_nPoseCount;
    uint32_t m_nValueCount;
    uint32_t m_nPosesOffset;   // m_nPoseCount (CRC-32, pose pointer) pairs in key order
    uint32_t m_nValuesOffset;  // m_nValueCount 32-bit values

    struct SPair {
        uint32_t m_nKey;
        uint32_t m_nZero;
        const SNamedPose* m_pPose;
    };
    const SPair* Pairs() const {
        return reinterpret_cast<const SPair*>(reinterpret_cast<const uint8_t*>(this) + m_nPosesOffset);
    }
    const uint32_t* Values() const {
        return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(this) + m_nValuesOffset);
    }
    // The pose of a name's CRC-32, or null.
    const SNamedPose* Find(uint32_t key) const;
};

// The lookup of a bone data resource from its poses by key and its block of 32-bit values.
SNamedPoseLookup* CreateNamedPoseLookup(const TMap<uint32_t, SNamedPose*>& poses, const uint32_t* values, uint32_t valueCount);
