#include "runtime/animation/ZAnimationBoneData.h"

#include <cstring>
#include <new>

#include "platform/os/DebugOutput.h"
#include "runtime/animation/PosePostProcessing.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/core/containers/TMap.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/resource/ZResourceReader.h"
#include "runtime/resource/ZResourceTable.h"
#include "system/morpheme/ZNamedPose.h"

namespace {

constexpr uint32_t kMaxBones = 0xFFFE;

uint32_t Word(const uint8_t* data, uint64_t at) {
    uint32_t v;
    std::memcpy(&v, data + at, 4);
    return v;
}

// Whether [at, at + bytes) lies inside size bytes, without overflow.
bool Inside(uint64_t at, uint64_t bytes, uint64_t size) { return at <= size && bytes <= size - at; }

} // namespace

ZAnimationBoneData::~ZAnimationBoneData() {
    MemFree(m_pConstraints);
    MemFree(m_pBoneRecords);
    MemFree(m_pNamedPoseLookup);
    m_mapNamedPoseIndex.Clear();
    for (SNamedPose* pose : m_aNamedPoses) MemFree(pose);
    m_aNamedPoses.Clear();
}

bool ZAnimationBoneData::Build(const uint8_t* data, uint32_t size) {
    if (data == nullptr || size < 4) return false;
    const uint32_t h = Word(data, 0);
    if (!Inside(h, 28, size)) return false;
    const uint32_t n = Word(data, h);
    const uint32_t recordsAt = Word(data, h + 8), bindAt = Word(data, h + 12), inverseAt = Word(data, h + 16);
    const uint32_t constraintsAt = Word(data, h + 20), posesAt = Word(data, h + 24);
    if (n > kMaxBones || !Inside(recordsAt, 64ull * n, size) || !Inside(bindAt, 32ull * n, size) ||
        !Inside(inverseAt, 48ull * n, size)) {
        return false;
    }
    const uint32_t constraintBytes = constraintsAt < size ? MeasureConstraintList(data + constraintsAt, size - constraintsAt) : 0;
    if (constraintBytes == 0) return false;
    // Records: parents before children, so that every walk up a hierarchy ends.
    for (uint32_t i = 0; i < n; ++i) {
        int32_t parent;
        std::memcpy(&parent, data + recordsAt + 64ull * i + 12, 4);
        if (i == 0 ? parent >= 0 : (parent < 0 || uint32_t(parent) >= i)) return false;
    }
    // Named pose section.
    if (!Inside(posesAt, 40, size)) return false;
    uint32_t section[10];
    std::memcpy(section, data + posesAt, sizeof section);
    const uint32_t m = section[5];
    if (m > size / 4 || (m != 0 && (!Inside(section[3], 4ull * m, size) || !Inside(section[4], 4ull * m, size) ||
                                    !Inside(section[7], 4ull * m, size) || !Inside(section[6], 1, size)))) {
        return false;
    }
    if (!Inside(section[8], 4ull * section[9], size)) return false;
    for (uint32_t i = 0; i < m; ++i) {
        const int32_t start = int32_t(Word(data, section[3] + 4ull * i)), count = int32_t(Word(data, section[4] + 4ull * i));
        const int32_t nameOffset = int32_t(Word(data, section[7] + 4ull * i));
        if (start < 0 || count < 0 || nameOffset < 0 || !Inside(section[0] + 48ull * uint64_t(start), 48ull * uint64_t(count), size) ||
            !Inside(section[1] + 4ull * uint64_t(start), 4ull * uint64_t(count), size)) {
            return false;
        }
        const uint64_t name = uint64_t(section[6]) + uint64_t(nameOffset);
        if (name >= size || std::memchr(data + name, 0, size - name) == nullptr) return false;
    }

    m_nBoneCount = n;
    m_nHeaderWord1 = Word(data, h + 4);
    m_pBoneRecords = static_cast<SBoneRecord*>(MemAllocAligned(64ull * (n == 0 ? 1 : n), 16));
    std::memcpy(m_pBoneRecords, data + recordsAt, 64ull * n);
    for (uint32_t i = 0; i < n; ++i) m_pBoneRecords[i].m_szName[sizeof m_pBoneRecords[i].m_szName - 1] = '\0';
    // The arrays may sit at any 4-byte position: copy them into aligned storage first.
    TArray<SQV> bind;
    bind.Resize(n);
    if (n != 0) std::memcpy(static_cast<void*>(bind.Data()), data + bindAt, 32ull * n);
    TArray<SMatrix43> inverse;
    inverse.Resize(n);
    if (n != 0) std::memcpy(static_cast<void*>(inverse.Data()), data + inverseAt, 48ull * n);
    m_Rig.Init(m_pBoneRecords, bind.Data(), inverse.Data(), n);
    m_pConstraints = static_cast<uint8_t*>(MemAlloc(constraintBytes + 1));
    std::memcpy(m_pConstraints, data + constraintsAt, constraintBytes);
    m_pConstraints[constraintBytes] = 0; // the records past the list's end take no bytes
    PostProcessPose(m_Rig.m_BindPose);

    if (m > 0) {
        m_aNamedPoses.Resize(m);
        TMap<uint32_t, SNamedPose*> byKey;
        for (uint32_t i = 0; i < m; ++i) {
            const uint32_t start = Word(data, section[3] + 4ull * i), count = Word(data, section[4] + 4ull * i);
            const char* name = reinterpret_cast<const char*>(data + section[6] + Word(data, section[7] + 4ull * i));
            const uint32_t length = uint32_t(std::strlen(name));
            m_aNamedPoses[i] = CreateNamedPose(name, length, data + section[0] + 48ull * start, data + section[1] + 4ull * start, count);
            const uint32_t key = Crc32(name, length);
            m_mapNamedPoseIndex.Insert(key, i);
            byKey.Insert(key, m_aNamedPoses[i]);
        }
        m_pNamedPoseLookup = CreateNamedPoseLookup(byKey, reinterpret_cast<const uint32_t*>(data + section[8]), section[9]);
    }
    m_bInstalled = 1;
    return true;
}

void ZAnimationBoneData::PostProcessPose(ZAnimationBonePose& pose) const {
    const ZAnimationRig::SIdTable table = const_cast<ZAnimationRig&>(m_Rig).GetBoneIdToIndexTable();
    const uint32_t count = pose.m_nBoneCount < m_nBoneCount ? pose.m_nBoneCount : m_nBoneCount;
    const SPostProcessConfig config{pose.GetEntries(), count, &pose.BoundsMin(), &pose.BoundsMax(), table.m_pBegin,
                                    uint32_t(table.m_pEnd - table.m_pBegin), m_Rig.m_BindPose.GetEntries(),
                                    m_Rig.m_BindPose.m_nBoneCount, m_Rig.m_aParents.Data(), m_pBoneRecords, m_pConstraints,
                                    uint8_t(POSTPROCESS_TWIST | POSTPROCESS_CONSTRAINTS), GetDefaultStandardTwistTable()};
    const uint8_t valid = pose.m_bBoundsValid;
    ::PostProcessPose(config);
    pose.m_bBoundsValid = valid;
}

const SNamedPose* ZAnimationBoneData::FindNamedPose(const ZString& name) const {
    const uint32_t* index = m_mapNamedPoseIndex.FindValue(Crc32(name.CStr(), name.Length()));
    return index != nullptr && *index < m_aNamedPoses.Size() ? m_aNamedPoses[*index] : nullptr;
}

bool ZAnimationBoneDataInstaller::Install(SResourcePending& pending) {
    const ZResourceReader* reader = pending.m_pReader;
    ZResourceTable* table = GetResourceTable();
    const int32_t index = pending.GetIndex();
    auto* data = new (MemAllocAligned(sizeof(ZAnimationBoneData), 16)) ZAnimationBoneData();
    const bool hasEntry = table != nullptr && table->IsValidIndex(index);
    if (hasEntry) data->m_ridResource = table->GetEntry(index).m_ID;
    const bool built = reader != nullptr && data->Build(reader->GetData(), reader->GetDataSize());
    if (!built) {
        platform::DebugOutputF("bone data resource %s: the data is malformed\n", data->m_ridResource.ToString().CStr());
        DeleteObject(data);
        data = nullptr;
    }
    if (!hasEntry) {
        DeleteObject(data);
        return true;
    }
    table->SetInstalledObject(index, data);
    table->SetState(index, data != nullptr ? RESOURCE_STATE_VALID : RESOURCE_STATE_FAILED);
    return true;
}

void ZAnimationBoneDataInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    DeleteObject(static_cast<ZAnimationBoneData*>(object));
}

bool ReadBoneDataBytes(const uint8_t* data, uint32_t size) {
    ZAnimationBoneData boneData;
    return boneData.Build(data, size);
}
