#pragma once
// Writers of the bone data ("BORG"), select matrix ("SLMX"), bone mask ("BMSK"), clip metadata
// ("ATMD") and anim set variation ("ASVA") resources. The three BIN1 writers register the types
// they write.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/animation/PosePostProcessing.h"

class ZAnimSkeleton;
struct ZAMDTake;

struct SNamedPoseDesc {
    std::string m_sName;
    std::vector<SQV> m_aEntries;          // rotation, translation
    std::vector<uint16_t> m_aBones;       // bone index of each entry
};

struct SBoneDataDesc {
    uint32_t m_nHeaderWord1 = 0;
    std::vector<SAimConstraintRecord> m_aAimConstraints;
    uint32_t m_nUnreadConstraints = 0;    // type 2 records appended after the aims
    std::vector<SNamedPoseDesc> m_aNamedPoses;
    std::vector<uint32_t> m_aLookupData;
};

std::vector<uint8_t> WriteBoneData(const ZAnimSkeleton& skeleton, const SBoneDataDesc& desc);

std::vector<uint8_t> WriteSelectMatrix(float first, float second, int32_t value, const std::vector<int32_t>& entries);
std::vector<uint8_t> WriteBoneMask(const std::vector<float>& weights);
// A take's BIN1 image; resourceReferences: reference numbers to store in the take's custom data
// as a resource pointer (the first one only), -1 for none.
std::vector<uint8_t> WriteAnimationMetadata(const ZAMDTake& take, int32_t customDataReference = -1);

struct SVariationEntryDesc {
    std::string m_sName;
    int32_t m_nAnimationReference;   // number in the resource's reference list
    int32_t m_nBoneMaskReference;    // -1: none
};
std::vector<uint8_t> WriteAnimSetVariation(const std::vector<SVariationEntryDesc>& entries);
