#include "system/morpheme/ZNamedPose.h"

#include <cmath>
#include <cstring>

#include "runtime/core/memory/MemoryManager.h"
#include "system/morpheme/MorphemeNetworkRuntime.h"

namespace {

int16_t QuantiseUnit(float v) {
    if (!std::isfinite(v)) return 0;
    const float c = v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
    return int16_t(std::lround(c * 32767.0f));
}

} // namespace

void SNamedPose::Decode(uint32_t i, float4& rotation, float4& translation, float4& scale, uint16_t& bone) const {
    const SNamedPoseEntry& e = GetEntry(i);
    float q[4];
    float d = 0.0f;
    for (int k = 0; k < 4; ++k) {
        q[k] = float(e.m_aRotation[k]) / 32767.0f;
        d += q[k] * q[k];
    }
    const float r = d > 0.0f ? 1.0f / std::sqrt(d) : 0.0f;
    rotation = d > 0.0f ? float4(q[0] * r, q[1] * r, q[2] * r, q[3] * r) : float4(0.0f, 0.0f, 0.0f, 1.0f);
    float v[3];
    UnpackVector32(e.m_nTranslation, v);
    translation = float4(v[0], v[1], v[2], 0.0f);
    UnpackVector32(e.m_nScale, v);
    scale = float4(v[0], v[1], v[2], 0.0f);
    bone = e.m_nBone;
}

SNamedPose* CreateNamedPose(const char* name, uint32_t nameLength, const uint8_t* entryRecords, const uint8_t* boneRecords,
                            uint32_t count) {
    const size_t entriesAt = sizeof(SNamedPose);
    const size_t nameAt = entriesAt + size_t(count) * sizeof(SNamedPoseEntry);
    auto* pose = static_cast<SNamedPose*>(MemAllocAligned(nameAt + nameLength + 1, 16));
    if (pose == nullptr) return nullptr;
    pose->m_nEntryCount = count;
    pose->m_nNameLength = nameLength;
    pose->m_nEntriesOffset = uint32_t(entriesAt);
    pose->m_nNameOffset = uint32_t(nameAt);
    auto* entries = reinterpret_cast<SNamedPoseEntry*>(reinterpret_cast<uint8_t*>(pose) + entriesAt);
    for (uint32_t i = 0; i < count; ++i) {
        float record[12];
        std::memcpy(record, entryRecords + size_t(i) * 48, sizeof record);
        SNamedPoseEntry& e = entries[i];
        for (int k = 0; k < 4; ++k) e.m_aRotation[k] = QuantiseUnit(record[k]);
        e.m_nTranslation = PackVector32(record + 4);
        e.m_nScale = PackVector32(record + 8);
        uint32_t boneRecord;
        std::memcpy(&boneRecord, boneRecords + size_t(i) * 4, 4);
        e.m_nBone = uint16_t(boneRecord & 0xFFFF);
        e.m_nZero = 0;
    }
    char* text = reinterpret_cast<char*>(pose) + nameAt;
    if (nameLength != 0) std::memcpy(text, name, nameLength);
    text[nameLength] = '\0';
    return pose;
}

const SNamedPose* SNamedPoseLookup::Find(uint32_t key) const {
    const SPair* pairs = Pairs();
    uint32_t lo = 0, hi = m_nPoseCount;
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (pairs[mid].m_nKey < key) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo < m_nPoseCount && pairs[lo].m_nKey == key ? pairs[lo].m_pPose : nullptr;
}

SNamedPoseLookup* CreateNamedPoseLookup(const TMap<uint32_t, SNamedPose*>& poses, const uint32_t* values, uint32_t valueCount) {
    const uint32_t count = uint32_t(poses.Count());
    const size_t posesAt = sizeof(SNamedPoseLookup);
    const size_t valuesAt = posesAt + size_t(count) * sizeof(SNamedPoseLookup::SPair);
    auto* lookup = static_cast<SNamedPoseLookup*>(MemAllocAligned(valuesAt + size_t(valueCount) * 4, 16));
    if (lookup == nullptr) return nullptr;
    lookup->m_nPoseCount = count;
    lookup->m_nValueCount = valueCount;
    lookup->m_nPosesOffset = uint32_t(posesAt);
    lookup->m_nValuesOffset = uint32_t(valuesAt);
    auto* pairs = reinterpret_cast<SNamedPoseLookup::SPair*>(reinterpret_cast<uint8_t*>(lookup) + posesAt);
    uint32_t i = 0;
    for (auto it = poses.Begin(); it != poses.End(); ++it) pairs[i++] = SNamedPoseLookup::SPair{it->m_key, 0, it->m_value};
    if (valueCount != 0) std::memcpy(reinterpret_cast<uint8_t*>(lookup) + valuesAt, values, size_t(valueCount) * 4);
    return lookup;
}
