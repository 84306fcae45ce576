#pragma once
// ZAnimationRig: the engine's description of one skeleton. Bone names and global ids, the primary
// and the alternate hierarchy (clavicles under spine2), the bind pose in both, the inverse bind
// matrices and transforms, and a table from global bone id to bone index. One rig lives in every
// installed bone data resource; it listens to the global bone registry's resets and registers its
// names again.
#include <atomic>
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "runtime/animation/ZAnimationBonePose.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/string/ZString.h"

class ZGlobalBoneRegistry;

class ZAnimationRig {
public:
    static constexpr uint32_t kStandardSlotCount = 172;

    ZAnimationRig();
    virtual ~ZAnimationRig();
    ZAnimationRig(const ZAnimationRig&) = delete;
    ZAnimationRig& operator=(const ZAnimationRig&) = delete;

    // Sets the rig up from a bone data resource's arrays (records may be written: classes and
    // limb volumes). localBindPose may be null.
    void Init(SBoneRecord* records, const SQV* localBindPose, const SMatrix43* inverseBindMatrices, uint32_t count);

    // The table from global id to bone index (0xFFFF: the rig lacks the bone), rebuilt when dirty.
    struct SIdTable {
        const uint16_t* m_pBegin;
        const uint16_t* m_pEnd;
        uint16_t Find(int32_t id) const {
            return id >= 0 && id < int32_t(m_pEnd - m_pBegin) ? m_pBegin[id] : uint16_t(0xFFFF);
        }
    };
    SIdTable GetBoneIdToIndexTable();
    // The index of a global id through the table, or -1.
    int32_t GetBoneIndex(int32_t globalId) {
        const uint16_t i = GetBoneIdToIndexTable().Find(globalId);
        return i == 0xFFFF ? -1 : int32_t(i);
    }
    // The bone registry's reset listener: registers the names again and rebuilds the id data.
    void RefreshBoneIds();

    uint32_t GetBoneCount() const { return m_aParents.Size(); }

    TArray<int32_t> m_aParents;
    TArray<int32_t> m_aAltParents;
    ZAnimationBonePose m_BindPose;
    ZAnimationBonePose m_AltBindPose;
    TArray<ZString> m_aBoneNames;
    TArray<int32_t> m_aGlobalIds;
    uint16_t* m_aIdToIndex = nullptr;
    uint32_t m_nIdToIndexSize = 0;
    THashMap<uint32_t, int32_t> m_mapIdToIndex;
    SMatrix43* m_aInverseBindMatrices = nullptr;
    TArray<int32_t> m_aStandardSlots;
    SQV* m_aInverseBindTransforms = nullptr;
    SQV* m_aBindTransforms = nullptr;
    std::atomic<bool> m_bIdTableDirty{false};

private:
    void BuildStandardSlots();
    void ClassifyBodyParts(SBoneRecord* records);
    void FitLimbVolume(SBoneRecord* records, int32_t limb, int32_t twist0, int32_t twist1, int32_t twist2, int32_t next);
    int32_t IndexOfFixedId(int32_t id);

    ZGlobalBoneRegistry* m_pRegistry = nullptr;
    platform::RecursiveMutex m_TableLock;
    uint32_t m_nTransformCount = 0;
};

// Converts the two clavicle entries of a local pose between the primary hierarchy (under the
// neck) and the alternate one (under spine2). map: the rig's m_mapIdToIndex.
void SwitchClavicleHierarchy(SQV* entries, const THashMap<uint32_t, int32_t>& map, bool toNeckSpace);

// The standard bone list's names by position (172 positions; empty names for empty positions).
extern const char* const g_aStandardBoneNames[ZAnimationRig::kStandardSlotCount];

// Global ids of the built-in bones the animation code names.
enum EFixedBoneId : int32_t {
    BONE_GROUND = 0, BONE_PELVIS = 1, BONE_SPINE2 = 4, BONE_NECK = 5, BONE_HEAD = 7, BONE_L_THIGH = 8,
    BONE_L_THIGH_TWIST = 9, BONE_L_THIGH_TWIST1 = 10, BONE_L_THIGH_TWIST2 = 11, BONE_L_CALF = 12, BONE_R_THIGH = 16,
    BONE_R_THIGH_TWIST = 17, BONE_R_THIGH_TWIST1 = 18, BONE_R_THIGH_TWIST2 = 19, BONE_R_CALF = 20,
    BONE_L_CLAVICLE = 24, BONE_L_UPPERARM = 25, BONE_L_UPPERARM_TWIST = 26, BONE_L_UPPERARM_TWIST1 = 27,
    BONE_L_UPPERARM_TWIST2 = 28, BONE_L_FOREARM = 29, BONE_L_FORETWIST = 30, BONE_L_FORETWIST1 = 31,
    BONE_L_FORETWIST2 = 32, BONE_L_HAND = 33, BONE_R_CLAVICLE = 49, BONE_R_UPPERARM = 50, BONE_R_UPPERARM_TWIST = 51,
    BONE_R_UPPERARM_TWIST1 = 52, BONE_R_UPPERARM_TWIST2 = 53, BONE_R_FOREARM = 54, BONE_R_FORETWIST = 55,
    BONE_R_FORETWIST1 = 56, BONE_R_FORETWIST2 = 57, BONE_R_HAND = 58, BONE_L_HAND_ATTACHER = 77,
};
