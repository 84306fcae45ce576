#include "runtime/animation/ZGlobalBoneRegistry.h"

#include <atomic>
#include <cstring>

#include "runtime/animation/ZAnimationRig.h"
#include "runtime/core/string/AsciiCase.h"
#include "runtime/core/string/HashFnv1a.h"

const char* const g_aFixedBoneNames[ZGlobalBoneRegistry::kFixedNameCount] = {
    "ground", "pelvis", "spine", "spine1", "spine2", "neck", "neck1", "head", "l_thigh", "lthightwist", "lthightwist1",
    "lthightwist2", "l_calf", "l_foot", "l_toe0", "l_toe0nub", "r_thigh", "rthightwist", "rthightwist1", "rthightwist2",
    "r_calf", "r_foot", "r_toe0", "r_toe0nub", "l_clavicle", "l_upperarm", "luparmtwist", "luparmtwist1", "luparmtwist2",
    "l_forearm", "l_foretwist", "l_foretwist1", "l_foretwist2", "l_hand", "l_finger0", "l_finger01", "l_finger02",
    "l_finger1", "l_finger11", "l_finger12", "l_finger2", "l_finger21", "l_finger22", "l_finger3", "l_finger31",
    "l_finger32", "l_finger4", "l_finger41", "l_finger42", "r_clavicle", "r_upperarm", "ruparmtwist", "ruparmtwist1",
    "ruparmtwist2", "r_forearm", "r_foretwist", "r_foretwist1", "r_foretwist2", "r_hand", "r_finger0", "r_finger01",
    "r_finger02", "r_finger1", "r_finger11", "r_finger12", "r_finger2", "r_finger21", "r_finger22", "r_finger3",
    "r_finger31", "r_finger32", "r_finger4", "r_finger41", "r_finger42", "xtra_mus_r_hip", "xtra_mus_l_hip",
    "r_hand_attacher", "l_hand_attacher", "hip_attacher", "back1_attacher", "free_attacher", "camera_attacher_01",
    "camera_attacher_02", "free_attacher_prop_01", "free_attacher_prop_02", "fa_left_eye", "fa_left_eyelid",
    "fa_right_eye", "fa_right_eyelid", "fa_lower_lip", "fa_jaw", "holster_attacher", "leftwristeffector",
    "lefthandthumbeffector", "lefthandindexeffector", "lefthandmiddleeffector", "lefthandringeffector",
    "lefthandpinkyeffector", "rightwristeffector", "righthandthumbeffector", "righthandindexeffector",
    "righthandmiddleeffector", "righthandringeffector", "righthandpinkyeffector", "xtra_mus_l_pec", "xtra_mus_r_pec",
    "xtra_mus_neck", "xtra_mus_l_elbow", "xtra_mus_r_elbow", "xtra_mus_l_ass", "xtra_mus_r_ass", "xtra_mus_l_toe",
    "xtra_mus_l_knee", "xtra_mus_l_foot", "xtra_mus_r_toe", "xtra_mus_r_knee", "xtra_mus_r_foot", "xtra_target_r_foot",
    "xtra_pivot_r_heel", "xtra_target_r_knee", "xtra_align_r_knee", "xtra_target_l_foot", "xtra_pivot_l_heel",
    "xtra_target_l_knee", "xtra_align_l_knee", "xtra_target_r_ass", "xtra_target_l_ass", "xtra_align_l_ass",
    "xtra_align_r_ass", "xtra_up_thigh", "xtra_target_r_pec", "xtra_align_r_elbow", "xtra_target_r_elbow",
    "xtra_target_l_pec", "xtra_align_l_elbow", "xtra_target_l_elbow", "xtra_align_l_pec", "xtra_up_pec",
    "xtra_align_r_pec", "xtra_align_neck", "head_attacher", "rifle_holster_attacher", "spine1_attacher",
    "pistol_holster_attacher",
};

namespace {

std::atomic<ZGlobalBoneRegistry*> g_pInstance{nullptr};

struct SStaticTextString {
    uint32_t m_nLengthWord;
    uint32_t m_nPadding;
    const char* m_pCharacters;
};
static_assert(sizeof(SStaticTextString) == sizeof(ZString));

const struct {
    const char* m_pWord;
    uint8_t m_nBit;
} kFlagWords[] = {{"ground", SBoneFlags::kGround}, {"xtra", SBoneFlags::kXtra}, {"alligner", SBoneFlags::kAlligner},
                  {"attacher", SBoneFlags::kAttacher}, {"twist", SBoneFlags::kTwist}};

} // namespace

ZString MakeStaticTextString(const char* characters, uint32_t length) {
    // ZString's layout is fixed (length word at 0, characters at 8): a literal descriptor over
    // characters the caller keeps alive.
    ZString value;
    const SStaticTextString raw{ZString::kLiteralBit | (length & ZString::kLengthMask), 0, characters};
    std::memcpy(static_cast<void*>(&value), &raw, sizeof raw);
    return value;
}

uint32_t SBoneNameHashNoCase::operator()(const ZString& key) const {
    uint32_t hash = kFnv1aOffsetBasis;
    const char* text = key.CStr();
    for (uint32_t i = 0, n = key.Length(); i < n; ++i) hash = HashByteFnv1a(hash, FoldAsciiCase(text[i]));
    return hash;
}

bool SBoneNameEqualNoCase::operator()(const ZString& a, const ZString& b) const {
    return a.Length() == b.Length() && EqualBytesNoCase(a.CStr(), b.CStr(), a.Length());
}

ZGlobalBoneRegistry::ZGlobalBoneRegistry() {
    m_aNameStore = static_cast<char*>(MemAlloc(kNameStoreBytes));
    m_mapNameToId.Rehash(kInitialBuckets);
    m_mapIdToName.Rehash(kInitialBuckets);
    m_mapIdToFlags.Rehash(kInitialBuckets);
    Reset();
    ZGlobalBoneRegistry* expected = nullptr;
    g_pInstance.compare_exchange_strong(expected, this, std::memory_order_acq_rel);
}

ZGlobalBoneRegistry::~ZGlobalBoneRegistry() {
    ZGlobalBoneRegistry* expected = this;
    g_pInstance.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    ClearLocked();
    MemFree(m_aNameStore);
}

ZGlobalBoneRegistry* ZGlobalBoneRegistry::GetInstance() { return g_pInstance.load(std::memory_order_acquire); }

ZVariantRef ZGlobalBoneRegistry::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

void* ZGlobalBoneRegistry::QueryInterface(TypeID type) {
    static const SInterfaceTableEntry kTable[] = {{StaticTypeID(), 0}, {nullptr, 0}};
    return QueryInterfaceTable(this, kTable, type);
}

int32_t ZGlobalBoneRegistry::GetNameCount() {
    platform::ScopedLock<platform::RecursiveMutex> lock(m_lock);
    return m_nNamesAddedByPhysics;
}
void ZGlobalBoneRegistry::SetNameCount(int32_t count) {
    platform::ScopedLock<platform::RecursiveMutex> lock(m_lock);
    m_nNamesAddedByPhysics = count;
}
int32_t ZGlobalBoneRegistry::GetNameBytes() {
    platform::ScopedLock<platform::RecursiveMutex> lock(m_lock);
    return m_nNameBytesAddedByPhysics;
}
void ZGlobalBoneRegistry::SetNameBytes(int32_t bytes) {
    platform::ScopedLock<platform::RecursiveMutex> lock(m_lock);
    m_nNameBytesAddedByPhysics = bytes;
}

ZString ZGlobalBoneRegistry::StoreName(const char* name, uint32_t length) {
    const uint32_t need = length + 1;
    char* target;
    if (m_nFirstBlockUsed + need <= kNameStoreBytes) {
        target = m_aNameStore + m_nFirstBlockUsed;
        m_nFirstBlockUsed += need;
    } else {
        // The store is full: a further block (at least the first block's size) holds the name;
        // names never move, so every string over the store stays valid.
        SNameBlock* block = m_pExtraBlocks;
        if (block == nullptr || block->m_nUsed + need > block->m_nCapacity) {
            const uint32_t capacity = need > kNameStoreBytes ? need : kNameStoreBytes;
            block = static_cast<SNameBlock*>(MemAlloc(sizeof(SNameBlock) + capacity));
            block->m_pNext = m_pExtraBlocks;
            block->m_nUsed = 0;
            block->m_nCapacity = capacity;
            m_pExtraBlocks = block;
        }
        target = block->Characters() + block->m_nUsed;
        block->m_nUsed += need;
    }
    for (uint32_t i = 0; i < length; ++i) target[i] = FoldAsciiCase(name[i]);
    target[length] = '\0';
    m_nNameStoreUsed += need;
    return MakeStaticTextString(target, length);
}

int32_t ZGlobalBoneRegistry::GetBoneIdLocked(const char* name, uint32_t length) {
    const ZString key = MakeStaticTextString(name, length);
    if (const int32_t* id = m_mapNameToId.FindValue(key)) return *id;
    const ZString stored = StoreName(name, length);
    const int32_t id = int32_t(m_mapNameToId.Count());
    m_mapNameToId.Insert(stored, id);
    m_mapIdToName.Insert(uint32_t(id), stored);
    return id;
}

int32_t ZGlobalBoneRegistry::GetBoneId(const char* name) { return GetBoneId(name, name != nullptr ? uint32_t(std::strlen(name)) : 0); }

int32_t ZGlobalBoneRegistry::GetBoneId(const char* name, uint32_t length) {
    if (name == nullptr) name = "";
    platform::ScopedLock<platform::RecursiveMutex> lock(m_lock);
    return GetBoneIdLocked(name, length);
}

int32_t ZGlobalBoneRegistry::FindBoneId(const ZString& name) {
    platform::ScopedLock<platform::RecursiveMutex> lock(m_lock);
    const int32_t* id = m_mapNameToId.FindValue(MakeStaticTextString(name.CStr(), name.Length()));
    return id != nullptr ? *id : -1;
}

ZString ZGlobalBoneRegistry::GetBoneName(int32_t id) {
    platform::ScopedLock<platform::RecursiveMutex> lock(m_lock);
    const ZString* name = m_mapIdToName.FindValue(uint32_t(id));
    return name != nullptr ? *name : ZString();
}

SBoneFlags ZGlobalBoneRegistry::GetBoneFlags(int32_t id) {
    platform::ScopedLock<platform::RecursiveMutex> lock(m_lock);
    if (const SBoneFlags* cached = m_mapIdToFlags.FindValue(uint32_t(id))) return *cached;
    const ZString* name = m_mapIdToName.FindValue(uint32_t(id));
    if (name == nullptr || name->IsEmpty()) return SBoneFlags{0};
    SBoneFlags flags{0};
    for (const auto& word : kFlagWords) {
        const uint32_t w = uint32_t(std::strlen(word.m_pWord));
        for (uint32_t at = 0; at + w <= name->Length(); ++at) {
            if (EqualBytesNoCase(name->CStr() + at, word.m_pWord, w)) {
                flags.m_nBits |= word.m_nBit;
                break;
            }
        }
    }
    m_mapIdToFlags.Insert(uint32_t(id), flags);
    return flags;
}

void ZGlobalBoneRegistry::ClearLocked() {
    m_mapNameToId.Clear();
    m_mapIdToName.Clear();
    m_mapIdToFlags.Clear();
    while (m_pExtraBlocks != nullptr) {
        SNameBlock* next = m_pExtraBlocks->m_pNext;
        MemFree(m_pExtraBlocks);
        m_pExtraBlocks = next;
    }
    if (m_aNameStore != nullptr) std::memset(m_aNameStore, 0, kNameStoreBytes);
    m_nFirstBlockUsed = 0;
    m_nNameStoreUsed = 0;
    m_nNamesAddedByPhysics = 0;
    m_nNameBytesAddedByPhysics = 0;
}

void ZGlobalBoneRegistry::Reset() {
    {
        platform::ScopedLock<platform::RecursiveMutex> lock(m_lock);
        ClearLocked();
        for (const char* name : g_aFixedBoneNames) GetBoneIdLocked(name, uint32_t(std::strlen(name)));
    }
    platform::ScopedLock<platform::RecursiveMutex> events(m_eventLock);
    m_eReset.Invoke();
}

void ZGlobalBoneRegistry::RegisterNames(const ZString* names, uint32_t count, int32_t* ids) {
    platform::ScopedLock<platform::RecursiveMutex> lock(m_lock);
    for (uint32_t i = 0; i < count; ++i) ids[i] = GetBoneIdLocked(names[i].CStr(), names[i].Length());
}

uint32_t ZGlobalBoneRegistry::GetRegisteredCount() {
    platform::ScopedLock<platform::RecursiveMutex> lock(m_lock);
    return m_mapNameToId.Count();
}

uint32_t ZGlobalBoneRegistry::GetNameStoreUsed() {
    platform::ScopedLock<platform::RecursiveMutex> lock(m_lock);
    return m_nNameStoreUsed;
}

void ZGlobalBoneRegistry::AddResetListener(const ZDelegate<void()>& listener) {
    platform::ScopedLock<platform::RecursiveMutex> events(m_eventLock);
    if (!m_eReset.HasListener(listener)) m_eReset.AddListener(listener);
}

void ZGlobalBoneRegistry::RemoveResetListener(const ZDelegate<void()>& listener) {
    platform::ScopedLock<platform::RecursiveMutex> events(m_eventLock);
    m_eReset.RemoveListener(listener);
}

void ZGlobalBoneRegistry::RegisterBoneNames(ZAnimationRig& rig, uint32_t count) {
    platform::ScopedLock<platform::RecursiveMutex> lock(m_lock);
    rig.m_mapIdToIndex.Rehash(count < 4 ? 4 : count);
    rig.m_aGlobalIds.Resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const ZString& name = rig.m_aBoneNames[i];
        const int32_t id = GetBoneIdLocked(name.CStr(), name.Length());
        rig.m_aGlobalIds[i] = id;
        rig.m_mapIdToIndex.Insert(uint32_t(id), int32_t(i));
    }
    rig.m_bIdTableDirty = true;
}
