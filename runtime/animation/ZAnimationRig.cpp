#include "runtime/animation/ZAnimationRig.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "runtime/animation/ZGlobalBoneRegistry.h"
#include "runtime/core/math/Quaternion.h"
#include "runtime/core/memory/MemoryManager.h"

const char* const g_aStandardBoneNames[ZAnimationRig::kStandardSlotCount] = {
    "ground", "pelvis", "l_thigh", "l_calf", "l_foot", "r_thigh", "r_calf", "r_foot", "spine", "l_upperarm", "l_forearm",
    "l_hand", "r_upperarm", "r_forearm", "r_hand", "head", "l_toe0", "r_toe0", "l_clavicle", "r_clavicle", "neck",
    "", "", "spine1", "spine2", "", "", "", "", "", "", "", "neck1",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "l_finger0", "l_finger01", "l_finger02", "l_finger0nub", "l_finger1", "l_finger11", "l_finger12", "l_finger1nub",
    "l_finger2", "l_finger21", "l_finger22", "l_finger2nub", "l_finger3", "l_finger31", "l_finger32", "l_finger3nub",
    "l_finger4", "l_finger41", "l_finger42", "l_finger4nub", "", "", "", "",
    "r_finger0", "r_finger01", "r_finger02", "r_finger0nub", "r_finger1", "r_finger11", "r_finger12", "r_finger1nub",
    "r_finger2", "r_finger21", "r_finger22", "r_finger2nub", "r_finger3", "r_finger31", "r_finger32", "r_finger3nub",
    "r_finger4", "r_finger41", "r_finger42", "r_finger4nub",
};

namespace {

// The process-wide standard id array, built by the first rig that needs it.
std::mutex g_StandardLock;
int32_t* g_pStandardIds = nullptr;

void FillStandardIds(ZGlobalBoneRegistry* registry) {
    for (uint32_t p = 0; p < ZAnimationRig::kStandardSlotCount; ++p) {
        const char* name = g_aStandardBoneNames[p];
        g_pStandardIds[p] = name != nullptr && name[0] != '\0' && registry != nullptr ? registry->GetBoneId(name) : -1;
    }
}

const struct {
    int32_t m_nId;
    uint8_t m_nClass;
} kBodyPartAnchors[] = {{BONE_PELVIS, 1}, {BONE_NECK, 2}, {BONE_HEAD, 3}, {BONE_L_HAND, 4}, {BONE_L_CLAVICLE, 5},
                        {BONE_L_THIGH, 6}, {BONE_L_THIGH_TWIST, 6}, {BONE_R_HAND, 7}, {BONE_R_CLAVICLE, 8},
                        {BONE_R_THIGH, 9}, {BONE_R_THIGH_TWIST, 9}};

// Detail class of the fixed ids 0 to 143.
uint8_t FixedDetailClass(int32_t id) {
    static const int32_t kClass1[] = {5, 6, 7, 13, 21};
    static const int32_t kClass4[] = {10, 11, 18, 19, 27, 28, 31, 32, 34, 37, 38, 40, 41, 43, 44, 46,
                                      47, 52, 53, 56, 57, 59, 62, 63, 65, 66, 68, 69, 71, 72, 141};
    static const int32_t kClass5[] = {14, 15, 22, 23, 35, 36, 39, 42, 45, 48, 60, 61, 64, 67, 70, 73, 74, 75, 78, 79, 142, 143};
    for (int32_t v : kClass1) if (v == id) return 1;
    for (int32_t v : kClass4) if (v == id) return 4;
    for (int32_t v : kClass5) if (v == id) return 5;
    if (id >= 81 && id <= 140) return 5;
    return 0;
}

} // namespace

ZAnimationRig::ZAnimationRig() : m_pRegistry(ZGlobalBoneRegistry::GetInstance()) {
    if (m_pRegistry != nullptr) m_pRegistry->AddResetListener(ZDelegate<void()>(this, &ZAnimationRig::RefreshBoneIds));
}

ZAnimationRig::~ZAnimationRig() {
    if (m_pRegistry != nullptr) m_pRegistry->RemoveResetListener(ZDelegate<void()>(this, &ZAnimationRig::RefreshBoneIds));
    MemFree(m_aIdToIndex);
    MemFree(m_aInverseBindMatrices);
    MemFree(m_aInverseBindTransforms);
    MemFree(m_aBindTransforms);
}

int32_t ZAnimationRig::IndexOfFixedId(int32_t id) { return GetBoneIndex(id); }

void ZAnimationRig::Init(SBoneRecord* records, const SQV* localBindPose, const SMatrix43* inverseBindMatrices, uint32_t count) {
    // 1. Transform arrays.
    if (m_nTransformCount != count) {
        MemFree(m_aInverseBindMatrices);
        MemFree(m_aInverseBindTransforms);
        MemFree(m_aBindTransforms);
        m_aInverseBindMatrices = static_cast<SMatrix43*>(MemAllocAligned(sizeof(SMatrix43) * (count + 1), 16));
        m_aInverseBindTransforms = static_cast<SQV*>(MemAllocAligned(sizeof(SQV) * (count + 1), 16));
        m_aBindTransforms = static_cast<SQV*>(MemAllocAligned(sizeof(SQV) * (count + 1), 16));
        m_nTransformCount = count;
    }
    for (uint32_t i = 0; i < count; ++i) {
        m_aInverseBindMatrices[i] = inverseBindMatrices != nullptr ? inverseBindMatrices[i] : SMatrix43::FromSMatrix(SMatrix::Identity());
        const SMatrix m = m_aInverseBindMatrices[i].ToSMatrix();
        float4 q;
        QuaternionFromMatrix(q, m);
        m_aInverseBindTransforms[i] = SQV{q, vmath::ClearW(m.Trans)};
        m_aBindTransforms[i] = BoneInverse(m_aInverseBindTransforms[i]);
    }
    // 2. Parents.
    m_aParents.Resize(count);
    for (uint32_t i = 0; i < count; ++i) m_aParents[i] = records[i].m_nParent;
    // 3. Bind pose.
    m_BindPose.Reserve(count);
    m_BindPose.m_nBoneCount = count;
    if (localBindPose != nullptr) std::memcpy(m_BindPose.GetEntries(), localBindPose, sizeof(SQV) * count);
    m_BindPose.m_bBoundsValid = 0;
    m_BindPose.ComputeBounds(m_aParents.Data(), records);
    // 4. Names (spaces become underscores).
    m_aBoneNames.Resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const ZString name = ZString::FromCStringN(records[i].m_szName, int32_t(sizeof records[i].m_szName));
        m_aBoneNames[i] = name.ReplaceChar(' ', '_');
    }
    // 5. Global ids.
    if (m_pRegistry != nullptr) {
        m_pRegistry->RegisterBoneNames(*this, count);
    } else {
        m_aGlobalIds.Resize(count, -1);
    }
    // 6. Id data and standard slots.
    RefreshBoneIds();
    // 7. Twist re-parenting: the first twist bone becomes a sibling of its limb bone.
    const int32_t pairs[][2] = {{BONE_L_UPPERARM, BONE_L_UPPERARM_TWIST}, {BONE_R_UPPERARM, BONE_R_UPPERARM_TWIST},
                                {BONE_L_THIGH, BONE_L_THIGH_TWIST}, {BONE_R_THIGH, BONE_R_THIGH_TWIST}};
    for (const auto& pair : pairs) {
        const int32_t limb = IndexOfFixedId(pair[0]), twist = IndexOfFixedId(pair[1]);
        if (limb >= 0 && twist >= 0) m_aParents[uint32_t(twist)] = m_aParents[uint32_t(limb)];
    }
    // 8. Body part and detail classes.
    ClassifyBodyParts(records);
    // 9. Limb volumes, right side then left.
    FitLimbVolume(records, BONE_R_UPPERARM, BONE_R_UPPERARM_TWIST, BONE_R_UPPERARM_TWIST1, BONE_R_UPPERARM_TWIST2, BONE_R_FOREARM);
    FitLimbVolume(records, BONE_R_FOREARM, BONE_R_FORETWIST, BONE_R_FORETWIST1, BONE_R_FORETWIST2, BONE_R_HAND);
    FitLimbVolume(records, BONE_R_THIGH, BONE_R_THIGH_TWIST, BONE_R_THIGH_TWIST1, BONE_R_THIGH_TWIST2, BONE_R_CALF);
    FitLimbVolume(records, BONE_L_UPPERARM, BONE_L_UPPERARM_TWIST, BONE_L_UPPERARM_TWIST1, BONE_L_UPPERARM_TWIST2, BONE_L_FOREARM);
    FitLimbVolume(records, BONE_L_FOREARM, BONE_L_FORETWIST, BONE_L_FORETWIST1, BONE_L_FORETWIST2, BONE_L_HAND);
    FitLimbVolume(records, BONE_L_THIGH, BONE_L_THIGH_TWIST, BONE_L_THIGH_TWIST1, BONE_L_THIGH_TWIST2, BONE_L_CALF);
    // 10, 11. Alternate hierarchy and bind pose.
    m_AltBindPose.Reserve(count);
    m_AltBindPose.m_nBoneCount = count;
    m_AltBindPose.m_bBoundsValid = 0;
    m_aAltParents = m_aParents;
    if (count != 0) std::memcpy(m_AltBindPose.GetEntries(), m_BindPose.GetEntries(), sizeof(SQV) * count);
    const int32_t lClavicle = IndexOfFixedId(BONE_L_CLAVICLE), rClavicle = IndexOfFixedId(BONE_R_CLAVICLE);
    const int32_t spine2 = IndexOfFixedId(BONE_SPINE2), neck = IndexOfFixedId(BONE_NECK);
    if (lClavicle >= 0 && rClavicle >= 0 && spine2 >= 0 && neck >= 0) {
        const SQV& neckEntry = m_BindPose.GetEntries()[neck];
        for (int32_t clavicle : {lClavicle, rClavicle}) {
            m_AltBindPose.GetEntries()[clavicle] = BoneCompose(m_BindPose.GetEntries()[clavicle], neckEntry);
            m_aAltParents[uint32_t(clavicle)] = spine2;
        }
    }
    // 12. Bounds of the alternate bind pose.
    m_AltBindPose.ComputeBounds(m_aAltParents.Data(), records);
    // 13.
    m_bIdTableDirty.store(true, std::memory_order_release);
}

ZAnimationRig::SIdTable ZAnimationRig::GetBoneIdToIndexTable() {
    if (m_bIdTableDirty.load(std::memory_order_acquire)) {
        platform::ScopedLock<platform::RecursiveMutex> lock(m_TableLock);
        if (m_bIdTableDirty.load(std::memory_order_relaxed)) {
            int32_t largest = 0;
            for (int32_t id : m_aGlobalIds) largest = id > largest ? id : largest;
            const uint32_t size = uint32_t(largest) + 2;
            if (size != m_nIdToIndexSize) {
                MemFree(m_aIdToIndex);
                m_aIdToIndex = static_cast<uint16_t*>(MemAlloc(sizeof(uint16_t) * size));
                m_nIdToIndexSize = size;
            }
            // Every rebuild starts from an empty table, so ids the rig no longer has (after a
            // registry reset) do not keep their old index.
            for (uint32_t i = 0; i < size; ++i) m_aIdToIndex[i] = 0xFFFF;
            for (uint32_t i = 0; i < m_aGlobalIds.Size(); ++i) {
                if (m_aGlobalIds[i] >= 0) m_aIdToIndex[m_aGlobalIds[i]] = uint16_t(i);
            }
            m_bIdTableDirty.store(false, std::memory_order_release);
        }
    }
    return SIdTable{m_aIdToIndex, m_aIdToIndex + m_nIdToIndexSize};
}

void ZAnimationRig::RefreshBoneIds() {
    {
        std::lock_guard<std::mutex> lock(g_StandardLock);
        if (g_pStandardIds != nullptr) FillStandardIds(m_pRegistry);
    }
    const uint32_t count = m_aBoneNames.Size();
    m_aGlobalIds.Resize(count);
    m_mapIdToIndex.Clear();
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t id = m_pRegistry != nullptr ? m_pRegistry->GetBoneId(m_aBoneNames[i].CStr(), m_aBoneNames[i].Length()) : -1;
        if (id >= 0) m_mapIdToIndex.Insert(uint32_t(id), int32_t(i));
        m_aGlobalIds[i] = id;
    }
    m_bIdTableDirty.store(true, std::memory_order_release);
    BuildStandardSlots();
}

void ZAnimationRig::BuildStandardSlots() {
    int32_t ids[kStandardSlotCount];
    {
        std::lock_guard<std::mutex> lock(g_StandardLock);
        if (g_pStandardIds == nullptr) {
            g_pStandardIds = new int32_t[kStandardSlotCount];
            FillStandardIds(m_pRegistry);
        }
        std::memcpy(ids, g_pStandardIds, sizeof ids);
    }
    const uint32_t count = GetBoneCount() > m_aBoneNames.Size() ? GetBoneCount() : m_aBoneNames.Size();
    m_aStandardSlots.Resize(0);
    m_aStandardSlots.Resize(count + 1, -1);
    const SIdTable table = GetBoneIdToIndexTable();
    for (uint32_t p = 0; p < kStandardSlotCount; ++p) {
        const uint16_t b = table.Find(ids[p]);
        if (ids[p] != -1 && b != 0xFFFF && b < count) m_aStandardSlots[b] = int32_t(p);
    }
    m_aStandardSlots[count] = -2;
}

void ZAnimationRig::ClassifyBodyParts(SBoneRecord* records) {
    const uint32_t count = GetBoneCount();
    if (count == 0) return;
    TArray<int32_t> marks;
    marks.Resize(count, -1);
    bool anyAnchor = false;
    for (const auto& anchor : kBodyPartAnchors) {
        const int32_t b = IndexOfFixedId(anchor.m_nId);
        if (b >= 0 && uint32_t(b) < count) {
            marks[uint32_t(b)] = anchor.m_nClass;
            anyAnchor = true;
        }
    }
    records[0].m_nBodyPartClass = 0;
    for (uint32_t j = 1; j < count; ++j) {
        uint8_t cls = 0;
        if (anyAnchor) {
            int32_t b = int32_t(j);
            for (uint32_t step = 0; step <= count && b >= 0; ++step) {
                if (marks[uint32_t(b)] >= 0) {
                    cls = uint8_t(marks[uint32_t(b)]);
                    break;
                }
                if (b == 0) break;
                const int32_t p = m_aParents[uint32_t(b)];
                b = p >= 0 && uint32_t(p) < count ? p : -1;
            }
        }
        records[j].m_nBodyPartClass = cls;
    }
    const int32_t head = IndexOfFixedId(BONE_HEAD);
    if (head >= 0 && uint32_t(head) < count) records[head].m_nBodyPartClass = 2;
    for (uint32_t j = 0; j < count; ++j) {
        const int32_t id = m_aGlobalIds[j];
        records[j].m_nDetailClass = id >= 0 && id < int32_t(ZGlobalBoneRegistry::kFixedNameCount) ? FixedDetailClass(id) : 0;
    }
}

void ZAnimationRig::FitLimbVolume(SBoneRecord* records, int32_t limbId, int32_t twist0, int32_t twist1, int32_t twist2,
                                  int32_t nextId) {
    const int32_t limb = IndexOfFixedId(limbId), first = IndexOfFixedId(twist0), next = IndexOfFixedId(nextId);
    if (limb < 0 || first < 0 || next < 0) return;
    float hy = 0.0f, hz = 0.0f;
    for (int32_t twist : {first, IndexOfFixedId(twist1), IndexOfFixedId(twist2)}) {
        if (twist < 0) continue;
        hy = records[twist].m_fHalfY > hy ? records[twist].m_fHalfY : hy;
        hz = records[twist].m_fHalfZ > hz ? records[twist].m_fHalfZ : hz;
    }
    if (!(hy > 0.0f && hz > 0.0f)) return;
    const float4 t = m_BindPose.GetEntries()[next].Translation;
    SBoneRecord& r = records[limb];
    r.m_vCentre[0] = t.x * 0.5f;
    r.m_vCentre[1] = t.y * 0.5f;
    r.m_vCentre[2] = t.z * 0.5f;
    r.m_fHalfX = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
    r.m_fHalfY = hy;
    r.m_fHalfZ = hz;
}

void SwitchClavicleHierarchy(SQV* entries, const THashMap<uint32_t, int32_t>& map, bool toNeckSpace) {
    const int32_t* l = map.FindValue(uint32_t(BONE_L_CLAVICLE));
    const int32_t* r = map.FindValue(uint32_t(BONE_R_CLAVICLE));
    const int32_t* spine2 = map.FindValue(uint32_t(BONE_SPINE2));
    const int32_t* neck = map.FindValue(uint32_t(BONE_NECK));
    if (l == nullptr || r == nullptr || spine2 == nullptr || neck == nullptr) return;
    const SQV neckEntry = entries[*neck];
    if (toNeckSpace) {
        const SQV inverse = BoneInverse(neckEntry);
        entries[*r] = BoneCompose(entries[*r], inverse);
        entries[*l] = BoneCompose(entries[*l], inverse);
    } else {
        entries[*l] = BoneCompose(entries[*l], neckEntry);
        entries[*r] = BoneCompose(entries[*r], neckEntry);
    }
}
