// The element access of arrays of records larger than TArray's inline storage inlines the
// inline-storage relocation, a path those arrays never take; g++ warns about its bounds all the same.
#pragma GCC diagnostic ignored "-Warray-bounds"

#include "runtime/morpheme/AnimationResourceRecords.h"

#include <cstring>
#include <new>

#include "platform/anim/AnimMemory.h"
#include "platform/os/DebugOutput.h"
#include "runtime/animation/ZGlobalBoneRegistry.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/morpheme/ZAnimSetVariation.h"
#include "runtime/resource/ResourceTypes.h"
#include "runtime/resource/ZResourceReader.h"
#include "runtime/resource/ZResourceTable.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/morpheme/MorphemeNetworkRuntime.h"
#include "system/morpheme/ZAMDTake.h"
#include "system/serializer/ZBinaryDeserializer.h"
#include "system/serializer/ZTypeIDCustomDeserializer.h"

namespace {

// The installed object of dependency n when it is installed (Valid) with an object of the type.
void* InstalledDependency(const ZResourceReader& reader, uint32_t n, uint32_t type) {
    const int32_t index = reader.GetReferenceTarget(n);
    ZResourceTable* table = GetResourceTable();
    if (index < 0 || table == nullptr || !table->IsValidIndex(index)) return nullptr;
    const SResourceTableEntry& entry = table->GetEntry(index);
    if (entry.GetState() != RESOURCE_STATE_VALID || entry.m_nType != type) return nullptr;
    return entry.GetInstalledObject();
}

uint32_t DependencyType(const ZResourceReader& reader, uint32_t n) {
    const int32_t index = reader.GetReferenceTarget(n);
    ZResourceTable* table = GetResourceTable();
    if (index < 0 || table == nullptr || !table->IsValidIndex(index)) return 0;
    return table->GetEntry(index).m_nType;
}

ZRuntimeResourceID IdOf(const SResourcePending& pending) {
    ZResourceTable* table = GetResourceTable();
    const int32_t index = pending.GetIndex();
    return table != nullptr && table->IsValidIndex(index) ? table->GetEntry(index).m_ID : ZRuntimeResourceID();
}

template <typename T>
T ReadAt(const uint8_t* data, size_t at) {
    T value;
    std::memcpy(&value, data + at, sizeof(T));
    return value;
}

void* CopyBlock(const void* source, size_t size, size_t alignment) {
    void* block = MemAllocAligned(size == 0 ? alignment : size, alignment);
    if (block != nullptr && size != 0) std::memcpy(block, source, size);
    return block;
}

} // namespace

// ---- rig ----------------------------------------------------------------------------------------

void BuildGlobalBoneTable(platform::AnimRigDef* rig) {
    ZGlobalBoneRegistry* registry = ZGlobalBoneRegistry::GetInstance();
    MemFree(reinterpret_cast<void*>(uintptr_t(rig->m_pGlobalIdToBone)));
    rig->m_pGlobalIdToBone = 0;
    rig->m_nGlobalIdCount = 0;
    if (registry == nullptr) return;
    const uint32_t channels = rig->GetChannelCount();
    for (uint32_t c = 1; c < channels; ++c) registry->GetBoneId(rig->GetChannelName(c));
    const uint32_t n = registry->GetRegisteredCount();
    auto* table = static_cast<int32_t*>(MemAlloc(sizeof(int32_t) * (n == 0 ? 1 : n)));
    for (uint32_t i = 0; i < n; ++i) table[i] = -1;
    for (uint32_t c = 1; c < channels; ++c) {
        const char* name = rig->GetChannelName(c);
        const int32_t id = registry->FindBoneId(MakeStaticTextString(name, uint32_t(std::strlen(name))));
        if (id >= 0 && uint32_t(id) < n) table[id] = int32_t(c);
    }
    rig->m_pGlobalIdToBone = uint64_t(reinterpret_cast<uintptr_t>(table));
    rig->m_nGlobalIdCount = n;
}

int32_t GetRigChannelOfGlobalId(const platform::AnimRigDef* rig, int32_t globalId) {
    if (rig == nullptr || globalId < 0 || uint32_t(globalId) >= rig->m_nGlobalIdCount) return -1;
    return reinterpret_cast<const int32_t*>(uintptr_t(rig->m_pGlobalIdToBone))[globalId];
}

bool SAnimationRigResource::Construct(const SResourcePending& pending) {
    m_RuntimeID = IdOf(pending);
    const ZResourceReader* reader = pending.m_pReader;
    if (reader == nullptr || reader->GetMutableData() == nullptr) return false;
    m_pRigDef = platform::AnimLocateRigDef(reader->GetMutableData(), reader->GetDataSize());
    if (m_pRigDef == nullptr) return false;
    m_pReader = const_cast<ZResourceReader*>(reader);
    m_pReader->AddRef();
    BuildGlobalBoneTable(m_pRigDef);
    if (ZGlobalBoneRegistry* registry = ZGlobalBoneRegistry::GetInstance()) {
        registry->AddResetListener(ZDelegate<void()>(this, &SAnimationRigResource::OnBoneRegistryReset));
    }
    return true;
}

void SAnimationRigResource::OnBoneRegistryReset() {
    if (m_pRigDef != nullptr) BuildGlobalBoneTable(m_pRigDef);
}

void SAnimationRigResource::Destroy() {
    if (ZGlobalBoneRegistry* registry = ZGlobalBoneRegistry::GetInstance()) {
        registry->RemoveResetListener(ZDelegate<void()>(this, &SAnimationRigResource::OnBoneRegistryReset));
    }
    if (m_pRigDef != nullptr) {
        MemFree(reinterpret_cast<void*>(uintptr_t(m_pRigDef->m_pGlobalIdToBone)));
        m_pRigDef->m_pGlobalIdToBone = 0;
        FreeRigMirrorMap(m_pRigDef);
        m_pRigDef = nullptr;
    }
    if (m_pReader != nullptr) m_pReader->Release();
    m_pReader = nullptr;
}

// ---- animation clip -----------------------------------------------------------------------------

bool SAnimationResource::BuildEventTracks(const ZAMDTake& take) {
    auto* set = static_cast<SAnimEventTrackSet*>(MemAllocAligned(sizeof(SAnimEventTrackSet), 16));
    *set = SAnimEventTrackSet{-1, 0, nullptr, {0, 0}};
    m_pEventTracks = set;
    if (take.m_nSyncTrackIndex != -1) set->m_nSyncTrackIndex = take.m_nSyncTrackIndex;
    const uint32_t tracks = take.m_eventTracks.Size();
    if (tracks == 0) return true;
    set->m_ppTracks = static_cast<SAnimEventTrack**>(MemAlloc(sizeof(SAnimEventTrack*) * tracks));
    for (uint32_t t = 0; t < tracks; ++t) set->m_ppTracks[t] = nullptr;
    set->m_nTrackCount = tracks;
    for (uint32_t t = 0; t < tracks; ++t) {
        const ZAMDEventTrack& source = take.m_eventTracks[t];
        auto* track = static_cast<SAnimEventTrack*>(MemAllocAligned(sizeof(SAnimEventTrack), 16));
        std::memset(track, 0, sizeof *track);
        track->m_pName = static_cast<char*>(MemAlloc(source.m_sName.Length() + 1));
        std::memcpy(track->m_pName, source.m_sName.CStr(), source.m_sName.Length());
        track->m_pName[source.m_sName.Length()] = '\0';
        const uint32_t events = source.m_events.Size();
        track->m_nEventCount = events;
        if (events != 0) {
            track->m_pEvents = static_cast<SAnimEvent*>(MemAllocAligned(sizeof(SAnimEvent) * events, 16));
            for (uint32_t e = 0; e < events; ++e) {
                SAnimEvent* out = new (&track->m_pEvents[e]) SAnimEvent{0.0f, 0.0f, 0, ZVariant()};
                const ZAMDEvent& in = source.m_events[e];
                out->m_fStartFraction = in.m_fStartFraction;
                out->m_fDuration = in.m_fDuration;
                out->m_nEventID = uint64_t(uint32_t(in.m_nEventID));
                // The custom data stays the metadata's: its type and data pointer are shared.
                if (!in.m_customData.IsEmpty()) {
                    std::memcpy(static_cast<void*>(&out->m_CustomData), &in.m_customData, sizeof(ZVariant));
                }
            }
        }
        set->m_ppTracks[t] = track;
    }
    return true;
}

bool SAnimationResource::Construct(const SResourcePending& pending) {
    m_RuntimeID = IdOf(pending);
    const ZResourceReader* reader = pending.m_pReader;
    const uint8_t* data = reader != nullptr ? reader->GetData() : nullptr;
    const uint64_t size = reader != nullptr ? reader->GetDataSize() : 0;
    const char* own = "animation";
    if (data == nullptr || size < 80) {
        platform::DebugOutputF("%s resource %s: %llu bytes are too few\n", own, m_RuntimeID.ToString().CStr(),
                               (unsigned long long)size);
        return false;
    }
    // Rig and metadata dependencies, installed.
    const int64_t rigNumber = ReadAt<int64_t>(data, 0), metadataNumber = ReadAt<int64_t>(data, 8);
    const auto* rig = rigNumber >= 0 && rigNumber < int64_t(reader->GetNumReferences())
                          ? static_cast<SAnimationRigResource*>(InstalledDependency(*reader, uint32_t(rigNumber), kResourceTypeRig))
                          : nullptr;
    if (rig == nullptr || rig->m_pRigDef == nullptr) {
        platform::DebugOutputF("%s resource %s: its rig is missing or not installed\n", own, m_RuntimeID.ToString().CStr());
        return false;
    }
    const ZAMDTake* take = nullptr;
    if (metadataNumber != -1) {
        take = metadataNumber >= 0 && metadataNumber < int64_t(reader->GetNumReferences())
                   ? static_cast<const ZAMDTake*>(InstalledDependency(*reader, uint32_t(metadataNumber), kResourceTypeMetadata))
                   : nullptr;
        if (take == nullptr) {
            platform::DebugOutputF("%s resource %s: its metadata is missing or not installed\n", own,
                                   m_RuntimeID.ToString().CStr());
            return false;
        }
    }
    m_pRigDef = rig->m_pRigDef;
    std::memcpy(m_aHeader, data + 16, sizeof m_aHeader);
    // Channel table at 64.
    const int32_t m = ReadAt<int32_t>(data, 72);
    const uint64_t tableBytes = 16 + 4 * uint64_t(m < 0 ? 0 : m);
    const int64_t entriesOffset = ReadAt<int64_t>(data, 64);
    if (m < 0 || 64 + tableBytes > size || entriesOffset < 16 || uint64_t(entriesOffset) + 4 * uint64_t(m) > tableBytes) {
        platform::DebugOutputF("%s resource %s: the channel table lies outside the data\n", own, m_RuntimeID.ToString().CStr());
        return false;
    }
    // Scale block.
    const uint64_t scaleAt = 64 + tableBytes;
    if (scaleAt + 24 > size) return false;
    const uint32_t u = ReadAt<uint32_t>(data, scaleAt + 8), q = ReadAt<uint32_t>(data, scaleAt + 12);
    const uint64_t scaleKeys = uint64_t(u) * q;
    if (scaleKeys > size / 12 || scaleAt + 24 + 12 * scaleKeys > size) {
        platform::DebugOutputF("%s resource %s: the scale block lies outside the data\n", own, m_RuntimeID.ToString().CStr());
        return false;
    }
    // Channel map.
    const uint64_t mapAt = scaleAt + 24 + 12 * scaleKeys;
    if (mapAt + 24 > size) return false;
    const uint32_t a = ReadAt<uint32_t>(data, mapAt), b = ReadAt<uint32_t>(data, mapAt + 4);
    if (a > 0xFFFF || b > platform::kAnimMaxChannels) return false;
    const uint32_t s = SAnimChannelMap::BlockSize(a, b);
    const uint64_t imageAt = mapAt + s;
    if (imageAt + sizeof(ZAnimSourceOKV) > size) {
        platform::DebugOutputF("%s resource %s: the channel map or the source image lies outside the data\n", own,
                               m_RuntimeID.ToString().CStr());
        return false;
    }
    if (uint32_t(m) != a || b != m_pRigDef->GetChannelCount()) {
        platform::DebugOutputF("%s resource %s: its channels (%d, %u) do not fit its rig of %u channels\n", own,
                               m_RuntimeID.ToString().CStr(), m, b, m_pRigDef->GetChannelCount());
        return false;
    }
    // Copies.
    m_pChannelTable = static_cast<SAnimChannelTable*>(CopyBlock(data + 64, size_t(tableBytes), 4));
    m_pChannelTable->m_pEntries = uint64_t(reinterpret_cast<uintptr_t>(m_pChannelTable) + 16);
    m_pScaleData = static_cast<SAnimScaleData*>(CopyBlock(data + scaleAt, size_t(24 + 12 * scaleKeys), 4));
    m_pScaleData->m_pKeys = uint64_t(reinterpret_cast<uintptr_t>(m_pScaleData) + 24);
    m_pChannelMap = static_cast<SAnimChannelMap*>(CopyBlock(data + mapAt, s, 128));
    m_pChannelMap->m_pScaleTracks = uint64_t(reinterpret_cast<uintptr_t>(m_pChannelMap) + 24);
    m_pChannelMap->m_pClipChannels = uint64_t(reinterpret_cast<uintptr_t>(m_pChannelMap) + 24 + ((2 * a + 3) & ~3u));
    const int32_t* entries = reinterpret_cast<const int32_t*>(uintptr_t(m_pChannelTable->m_pEntries));
    bool consistent = true;
    for (int32_t i = 0; i < m; ++i) consistent = consistent && entries[i] >= 0 && uint32_t(entries[i]) < b;
    for (uint32_t i = 0; i < a; ++i) {
        const uint16_t track = m_pChannelMap->ScaleTracks()[i];
        consistent = consistent && (track == 0xFFFF || track < q);
    }
    for (uint32_t i = 0; i < b; ++i) {
        const uint16_t c = m_pChannelMap->ClipChannels()[i];
        consistent = consistent && (c == 0xFFFF || c < a);
    }
    const size_t imageSize = size_t(size - imageAt);
    m_pAnimationSource = static_cast<ZAnimSourceOKV*>(CopyBlock(data + imageAt, imageSize, 128));
    if (!consistent || !LocateAnimSourceImage(reinterpret_cast<uint8_t*>(m_pAnimationSource), imageSize) ||
        m_pAnimationSource->m_nClipChannelCount != a) {
        platform::DebugOutputF("%s resource %s: the source image or its channels are malformed\n", own,
                               m_RuntimeID.ToString().CStr());
        Destroy();
        return false;
    }
    if (take != nullptr) BuildEventTracks(*take);
    m_pAnimationSource->m_pRigDef = m_pRigDef;
    m_pAnimationSource->m_pChannelMap = m_pChannelMap;
    m_pAnimationSource->m_pEventTracks = m_pEventTracks != nullptr ? m_pEventTracks : &g_EmptyAnimEventTrackSet;
    m_pAnimationSource->m_pScaleData = m_pScaleData;
    m_pAnimationSource->m_pOwner = this;
    return true;
}

void SAnimationResource::Destroy() {
    MemFree(m_pScaleData);
    MemFree(m_pChannelTable);
    MemFree(m_pChannelMap);
    MemFree(m_pAnimationSource);
    m_pScaleData = nullptr;
    m_pChannelTable = nullptr;
    m_pChannelMap = nullptr;
    if (m_pEventTracks != nullptr) {
        for (uint32_t t = 0; t < m_pEventTracks->m_nTrackCount; ++t) {
            SAnimEventTrack* track = m_pEventTracks->m_ppTracks[t];
            if (track == nullptr) continue;
            MemFree(track->m_pName);
            MemFree(track->m_pEvents);
            MemFree(track);
        }
        MemFree(m_pEventTracks->m_ppTracks);
        MemFree(m_pEventTracks);
        m_pEventTracks = nullptr;
    }
    m_pAnimationSource = nullptr;
}

// ---- bone masks and select matrices ------------------------------------------------------------

bool ZBoneMaskResource::Construct(const SResourcePending& pending) {
    const ZResourceReader* reader = pending.m_pReader;
    const uint8_t* data = reader != nullptr ? reader->GetData() : nullptr;
    if (data == nullptr) return false;
    ZMemoryInputStream stream(data, data + reader->GetDataSize());
    ZBinaryDeserializer deserializer;
    ZTypeIDCustomDeserializer types;
    if (!stream.IsOpen() || !deserializer.SetStream(&stream)) return false;
    deserializer.AddCustomDeserializer(&types);
    TArray<uint8_t> copy;
    copy.AssignRange(data, reader->GetDataSize());
    const auto* weights = static_cast<const TArray<float>*>(deserializer.ReadInPlace(copy.Data(), copy.Size(), TypeOf<TArray<float>>()));
    if (weights == nullptr) return false;
    m_aWeights.AssignRange(weights->Data(), weights->Size());
    return true;
}

bool ZSelectMatrixResource::Read(const uint8_t* data, uint32_t size) {
    if (data == nullptr || size < 16) return false;
    std::memcpy(&m_fFirst, data, 4);
    std::memcpy(&m_fSecond, data + 4, 4);
    std::memcpy(&m_nValue, data + 8, 4);
    const uint32_t n = ReadAt<uint32_t>(data, 12);
    if (n > (size - 16) / 4) return false;
    m_aEntries.Clear();
    m_aEntries.Reserve(n, true);
    for (uint32_t i = 0; i < n; ++i) m_aEntries.PushBack(ReadAt<int32_t>(data, 16 + 4 * size_t(i)));
    return true;
}

// ---- network ----------------------------------------------------------------------------------

SNetworkResource::SCounts SNetworkResource::CountDependencies(const ZResourceReader& reader) {
    const uint32_t n = reader.GetNumReferences();
    if (n == 0) return SCounts{0, 0, 0};
    uint32_t s = 0, run = 0;
    for (int64_t i = int64_t(n) - 2; i >= 0; --i) {
        const uint32_t type = DependencyType(reader, uint32_t(i));
        if (type != kResourceTypeSelectMatrix && type != kResourceTypeBoneMask) break;
        if (type == kResourceTypeSelectMatrix) ++s;
        ++run;
    }
    const uint32_t c = n - 1 - run;
    return SCounts{c, run - s, s};
}

bool SNetworkResource::Construct(const SResourcePending& pending) {
    m_RuntimeID = IdOf(pending);
    const ZResourceReader* reader = pending.m_pReader;
    if (reader == nullptr || reader->GetMutableData() == nullptr || reader->GetNumReferences() == 0) {
        platform::DebugOutputF("network resource %s: no data or no rig\n", m_RuntimeID.ToString().CStr());
        return false;
    }
    const SCounts counts = CountDependencies(*reader);
    const uint32_t n = reader->GetNumReferences();
    const auto* rig = static_cast<SAnimationRigResource*>(InstalledDependency(*reader, n - 1, kResourceTypeRig));
    if (rig == nullptr || rig->m_pRigDef == nullptr) {
        platform::DebugOutputF("network resource %s: its rig is missing or not installed\n", m_RuntimeID.ToString().CStr());
        return false;
    }
    for (uint32_t i = 0; i < counts.m_nClips; ++i) {
        auto* clip = static_cast<SAnimationResource*>(InstalledDependency(*reader, i, kResourceTypeAnimation));
        if (clip == nullptr || clip->GetSource() == nullptr) {
            platform::DebugOutputF("network resource %s: clip %u is missing or not installed\n", m_RuntimeID.ToString().CStr(), i);
            m_aClipSources.Clear();
            return false;
        }
        m_aClipSources.PushBack(clip->GetSource());
    }
    for (uint32_t i = 0; i < counts.m_nMasks; ++i) {
        auto* mask = static_cast<ZBoneMaskResource*>(InstalledDependency(*reader, counts.m_nClips + i, kResourceTypeBoneMask));
        m_aBoneMasks.PushBack(static_cast<IBoneMask*>(mask));
    }
    for (uint32_t i = 0; i < counts.m_nMatrices; ++i) {
        auto* matrix = static_cast<ZSelectMatrixResource*>(
            InstalledDependency(*reader, counts.m_nClips + counts.m_nMasks + i, kResourceTypeSelectMatrix));
        m_aSelectMatrices.PushBack(static_cast<ISelectMatrix*>(matrix));
    }
    m_pNetworkDef = platform::AnimLocateNetworkDef(reader->GetMutableData(), reader->GetDataSize());
    if (m_pNetworkDef == nullptr) {
        platform::DebugOutputF("network resource %s: the definition does not locate (malformed, or a node type "
                               "that is not registered)\n",
                               m_RuntimeID.ToString().CStr());
        m_aClipSources.Clear();
        m_aBoneMasks.Clear();
        m_aSelectMatrices.Clear();
        return false;
    }
    m_pReader = const_cast<ZResourceReader*>(reader);
    m_pReader->AddRef();
    m_pNetworkDef->m_pRigDef = uint64_t(reinterpret_cast<uintptr_t>(rig->m_pRigDef));
    const uint32_t c = m_aClipSources.Size();
    if (c > 0) {
        m_pNetworkDef->m_pClipSources = uint64_t(reinterpret_cast<uintptr_t>(m_aClipSources.Data()));
        m_pNetworkDef->m_nClipCount = c;
        platform::AnimSetNetworkDefSources(m_pNetworkDef, m_aClipSources.Data(), c, m_aBoneMasks.Data(), m_aBoneMasks.Size(),
                                           m_aSelectMatrices.Data(), m_aSelectMatrices.Size());
    } else {
        m_pNetworkDef->m_pClipSources = 0;
        m_pNetworkDef->m_nClipCount = 0;
    }
    return true;
}

void SNetworkResource::Destroy() {
    if (m_pNetworkDef != nullptr) {
        platform::AnimSetNetworkDefSources(m_pNetworkDef, nullptr, 0, nullptr, 0, nullptr, 0);
        m_pNetworkDef->m_pClipSources = 0;
        m_pNetworkDef->m_nClipCount = 0;
        m_pNetworkDef->m_pRigDef = 0;
        platform::AnimDislocateNetworkDef(m_pNetworkDef);
        m_pNetworkDef = nullptr;
    }
    m_aClipSources.Clear();
    m_aBoneMasks.Clear();
    m_aSelectMatrices.Clear();
    if (m_pReader != nullptr) m_pReader->Release();
    m_pReader = nullptr;
}

void RegisterAnimationResourceTypes() {
    RegisterResourceTypes();
    RegisterResourcePtrType<SNetworkResource>();
    RegisterResourcePtrType<SAnimationResource>();
    RegisterResourcePtrType<SAnimationRigResource>();
    RegisterResourcePtrType<ZAMDTake>();
    RegisterResourcePtrType<ZBoneMaskResource>();
    RegisterResourcePtrType<ZSelectMatrixResource>();
    RegisterResourcePtrType<ZAnimSetVariation>();
}
