#include "platform/anim/AnimRigDef.h"

#include <cstring>

namespace platform {

const char* AnimRigDef::GetChannelName(uint32_t channel) const {
    const AnimRigNameTable* table = GetNameTable();
    if (table == nullptr) return "Unknown";
    const auto* indices = AnimWordPointer<const uint32_t>(table->m_pChannelIndices);
    const auto* offsets = AnimWordPointer<const uint32_t>(table->m_pStringOffsets);
    const auto* strings = AnimWordPointer<const char>(table->m_pStrings);
    for (uint32_t e = 0; e < table->m_nEntryCount; ++e) {
        if (indices[e] != channel) continue;
        if (offsets[e] >= table->m_nStringBytes) return "ErrorInStringTableLookup";
        return strings + offsets[e];
    }
    return "Unknown";
}

int32_t AnimRigDef::FindChannel(const char* name) const {
    if (name == nullptr) return -1;
    const AnimRigNameTable* table = GetNameTable();
    if (table == nullptr) return -1;
    const auto* indices = AnimWordPointer<const uint32_t>(table->m_pChannelIndices);
    const auto* offsets = AnimWordPointer<const uint32_t>(table->m_pStringOffsets);
    const auto* strings = AnimWordPointer<const char>(table->m_pStrings);
    for (uint32_t e = 0; e < table->m_nEntryCount; ++e) {
        if (offsets[e] >= table->m_nStringBytes || indices[e] >= m_nChannelCount) continue;
        if (std::strcmp(strings + offsets[e], name) == 0) return int32_t(indices[e]);
    }
    return -1;
}

namespace {

// Checks the located rig as it now stands: every pointer inside the bytes with room for what its
// counts say. Located words may have landed on each other only if a check below fails.
bool ValidateLocatedRig(const AnimRigDef* rig, const AnimDataRange& range) {
    const uint32_t n = rig->m_nChannelCount;
    if (rig->m_nMagic != kAnimRigMagic || n == 0 || n > kAnimMaxChannels) return false;
    const auto* hierarchy = AnimWordPointer<const AnimRigHierarchy>(rig->m_pHierarchy);
    if (!AnimCheckPointer(rig->m_pHierarchy, range, sizeof(AnimRigHierarchy), 8) || hierarchy->m_nCount != n ||
        !AnimCheckPointer(hierarchy->m_pParents, range, size_t(n) * 4, 4)) {
        return false;
    }
    if (!AnimCheckPointer(rig->m_pBindPose, range, size_t(n) * sizeof(AnimTransform), 16)) return false;
    if (rig->m_pRigName != 0 && !range.ContainsText(AnimWordPointer<const char>(rig->m_pRigName))) return false;
    const auto* table = AnimWordPointer<const AnimRigNameTable>(rig->m_pBoneNameTable);
    if (!AnimCheckPointer(rig->m_pBoneNameTable, range, sizeof(AnimRigNameTable), 8)) return false;
    const uint32_t entries = table->m_nEntryCount;
    if (!AnimCheckPointer(table->m_pChannelIndices, range, size_t(entries) * 4, 4, entries != 0) ||
        !AnimCheckPointer(table->m_pStringOffsets, range, size_t(entries) * 4, 4, entries != 0) ||
        !AnimCheckPointer(table->m_pStrings, range, table->m_nStringBytes, 1, table->m_nStringBytes != 0) ||
        entries > range.m_nSize / 4) {
        return false;
    }
    if (table->m_nStringBytes != 0 && AnimWordPointer<const char>(table->m_pStrings)[table->m_nStringBytes - 1] != 0) {
        return false;
    }
    const int32_t* parents = rig->GetParents();
    if (parents[0] != -1) return false;
    for (uint32_t i = 1; i < n; ++i) {
        if (parents[i] < 0 || uint32_t(parents[i]) >= i) return false;
    }
    return true;
}

} // namespace

AnimRigDef* AnimLocateRigDef(void* data, size_t size) {
    if (data == nullptr || size < sizeof(AnimRigDef) || (reinterpret_cast<uintptr_t>(data) & 15) != 0) {
        AnimLog("rig: %zu bytes are too few for a rig header, or the data is not 16-byte aligned", size);
        return nullptr;
    }
    auto* rig = static_cast<AnimRigDef*>(data);
    const uint32_t n = rig->m_nChannelCount;
    if (rig->m_nMagic != kAnimRigMagic || rig->m_nVersion != kAnimRigVersion || n == 0 || n > kAnimMaxChannels ||
        rig->m_nDataSize > size || rig->m_nDataSize < sizeof(AnimRigDef) || rig->m_pHierarchy == 0 || rig->m_pBoneNameTable == 0 || rig->m_pBindPose == 0) {
        AnimLog("rig: not a rig binary of version %u with 1 to %u channels in %zu bytes", kAnimRigVersion,
                kAnimMaxChannels, size);
        return nullptr;
    }
    // Everything stays inside the rig's own byte count.
    const AnimDataRange range{static_cast<const uint8_t*>(data), size_t(rig->m_nDataSize)};
    bool ok = AnimLocateWord(&rig->m_pHierarchy, rig, range, sizeof(AnimRigHierarchy), 8) &&
              AnimLocateWord(&rig->m_pBoneNameTable, rig, range, sizeof(AnimRigNameTable), 8) &&
              AnimLocateArray(&rig->m_pBindPose, rig, range, n, sizeof(AnimTransform), 16) &&
              AnimLocateWord(&rig->m_pRigName, rig, range, 1, 1);
    if (ok) {
        auto* hierarchy = AnimWordPointer<AnimRigHierarchy>(rig->m_pHierarchy);
        ok = AnimLocateArray(&hierarchy->m_pParents, hierarchy, range, n, 4, 4);
    }
    if (ok) {
        auto* table = AnimWordPointer<AnimRigNameTable>(rig->m_pBoneNameTable);
        ok = AnimLocateWord(&table->m_pChannelIndices, table, range, 0, 4) &&
             AnimLocateWord(&table->m_pStringOffsets, table, range, 0, 4) &&
             AnimLocateWord(&table->m_pStrings, table, range, 0, 1);
    }
    rig->m_pGlobalIdToBone = 0;
    rig->m_nGlobalIdCount = 0;
    rig->m_pMirrorMap = 0;
    if (!ok || !ValidateLocatedRig(rig, range)) {
        AnimLog("rig: an offset or a count of the rig binary lies outside its %zu bytes", size);
        return nullptr;
    }
    return rig;
}

void AnimDislocateRigDef(AnimRigDef* rig) {
    if (rig == nullptr) return;
    auto* hierarchy = AnimWordPointer<AnimRigHierarchy>(rig->m_pHierarchy);
    AnimDislocateWord(&hierarchy->m_pParents, hierarchy);
    auto* table = AnimWordPointer<AnimRigNameTable>(rig->m_pBoneNameTable);
    AnimDislocateWord(&table->m_pChannelIndices, table);
    AnimDislocateWord(&table->m_pStringOffsets, table);
    AnimDislocateWord(&table->m_pStrings, table);
    AnimDislocateWord(&rig->m_pHierarchy, rig);
    AnimDislocateWord(&rig->m_pBoneNameTable, rig);
    AnimDislocateWord(&rig->m_pBindPose, rig);
    AnimDislocateWord(&rig->m_pRigName, rig);
    rig->m_pGlobalIdToBone = 0;
    rig->m_nGlobalIdCount = 0;
    rig->m_pMirrorMap = 0;
}

} // namespace platform
