#include "tools/animation/AnimationFuzzHarness.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/anim/AnimRigDef.h"
#include "platform/anim/AnimTransformBuffer.h"
#include "runtime/animation/ZAnimationBoneData.h"
#include "runtime/animation/ZAnimationRig.h"
#include "runtime/animation/ZGlobalBoneRegistry.h"
#include "runtime/morpheme/AnimationResourceInstallers.h"
#include "runtime/morpheme/AnimationResourceRecords.h"
#include "runtime/morpheme/ZAnimSetVariation.h"
#include "runtime/morpheme/ZMorphemeNetworkInstance.h"
#include "runtime/resource/ResourceReferenceWord.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "system/morpheme/MorphemeNetworkRuntime.h"
#include "system/morpheme/MorphemeNodeTypeRegistry.h"
#include "tools/animation/AnimationSampleContent.h"

namespace {

struct STypeInfo {
    EAnimationFuzzType m_eType;
    const char* m_pTargetName;
    char m_aResourceType[5];
};

constexpr STypeInfo kTypes[] = {
    {EAnimationFuzzType::BoneData, "fuzz_anim_borg", "BORG"},
    {EAnimationFuzzType::Rig, "fuzz_anim_mrtr", "MRTR"},
    {EAnimationFuzzType::Network, "fuzz_anim_mrtn", "MRTN"},
    {EAnimationFuzzType::Clip, "fuzz_anim_mjba", "MJBA"},
    {EAnimationFuzzType::Metadata, "fuzz_anim_atmd", "ATMD"},
    {EAnimationFuzzType::Variation, "fuzz_anim_asva", "ASVA"},
    {EAnimationFuzzType::BoneMask, "fuzz_anim_bmsk", "BMSK"},
    {EAnimationFuzzType::SelectMatrix, "fuzz_anim_slmx", "SLMX"},
};

const STypeInfo& InfoOf(EAnimationFuzzType type) { return kTypes[static_cast<uint8_t>(type)]; }


// The resource system with the sample content (kept for the process: libFuzzer never returns).
struct SHarness {
    SHarness() {
        RegisterMorphemeNodeTypes();
        m_BoneDataInstaller.Register(kResourceTypeBoneData);
        m_Content.AddTo(m_Resources.Source());
        m_aRecords = m_Content.Skeleton().MakeRecords();
        m_aBind = m_Content.Skeleton().MakeBindPose();
        const std::vector<SMatrix43> inverse = m_Content.Skeleton().MakeInverseBindMatrices();
        m_Rig.Init(m_aRecords.data(), m_aBind.data(), inverse.data(), uint32_t(m_aBind.size()));
        const ZAnimationSampleContent& c = m_Content;
        const ZRuntimeResourceID templates[8] = {c.m_BoneData, c.m_Rig,     c.m_Network,  c.m_Walk,
                                                 c.m_Metadata, c.m_Variation, c.m_BoneMask, c.m_SelectMatrix};
        for (int i = 0; i < 8; ++i) m_aTemplates[i] = m_Resources.Manager().GetResourcePtrFromRuntimeResourceID(templates[i]);
        m_Resources.UpdateUntilIdle();
    }

    ZGlobalBoneRegistry m_Registry;
    ZAnimationSampleContent m_Content;
    ZTestResourceSystem m_Resources;
    ZAnimationInstallers m_Installers;
    ZAnimationBoneDataInstaller m_BoneDataInstaller;
    // Per type: a sample resource of the type, installed; an input's reader takes its reference
    // list, and a network or clip built from an input stands in for its object while it is used.
    ZResourcePtr m_aTemplates[8];
    std::vector<SBoneRecord> m_aRecords;
    std::vector<SQV> m_aBind;
    ZAnimationRig m_Rig;
};

SHarness* g_pHarness = nullptr;

// The harness goes before the process's statics do (it was made after them), so that what the
// resource table holds is released: the table's entries lie in reserved pages, which the leak
// checker does not search.
void DestroyHarness() {
    delete g_pHarness;
    g_pHarness = nullptr;
}

SHarness& Harness() {
    if (g_pHarness == nullptr) {
        g_pHarness = new SHarness();
        std::atexit(&DestroyHarness);
    }
    return *g_pHarness;
}

// ---- using what was published ------------------------------------------------------------------

void UseNetwork(SHarness& h, const ZResourcePtr& resource) {
    SNetworkInstanceDesc desc;
    desc.m_NetworkResource = resource;
    ZMorphemeNetworkInstance* instance = ZMorphemeNetworkInstance::Create(desc);
    if (instance == nullptr) return;
    TArray<int32_t> map;
    BuildNetworkBoneMap(h.m_Rig, instance->m_pNetworkDef->GetRig(), map);
    instance->SetBoneMap(&map);
    instance->SetAnimData(&h.m_Rig);
    for (int32_t frame = 0; frame < 4; ++frame) {
        instance->BroadcastRequest(frame, true);
        instance->Update(0.1f, true, false);
    }
    instance->~ZMorphemeNetworkInstance();
    MemFreeAny(instance);
}

void UseClip(const SAnimationResource& clip) {
    const platform::AnimSource* source = clip.GetSource();
    if (source == nullptr || clip.m_pRigDef == nullptr) return;
    platform::AnimTransformBuffer* buffer = platform::AnimAcquireTransformBuffer(clip.m_pRigDef->GetChannelCount(), 0);
    if (buffer == nullptr) return;
    const float duration = source->GetDuration();
    for (float f : {0.0f, 0.3f, 1.0f, 2.0f}) source->Sample(f * duration, buffer);
    (void)platform::AnimSourceTrajectoryDelta(source, 0.0f, duration);
    for (uint32_t c = 0; c < clip.m_pRigDef->GetChannelCount(); ++c) (void)source->HasChannel(c);
    platform::AnimEventTrackInfo track;
    for (uint32_t t = 0; t < source->GetEventTrackCount(); ++t) {
        if (!source->GetEventTrack(t, &track)) continue;
        for (uint32_t e = 0; e < track.m_nEventCount; ++e) (void)track.GetEvent(e).m_fStartFraction;
    }
    (void)source->GetSyncTrack();
    platform::AnimReleaseTransformBuffer(buffer);
}

// A record built from an input stands in for the template's object while fn runs.
template <typename F>
void WithStandIn(const ZResourcePtr& slot, void* object, F&& fn) {
    ZResourceTable* table = GetResourceTable();
    const int32_t index = slot.GetIndex();
    void* kept = table->GetInstalledObject(index);
    table->SetInstalledObject(index, object);
    fn();
    table->SetInstalledObject(index, kept);
}

// The pending install of the input, as the streamer hands it to the installer: the data in the
// installer's memory, the reader with the template's reference list, no table entry.
SResourcePending MakePending(SHarness& h, EAnimationFuzzType type, const uint8_t* data, size_t size) {
    void* memory = h.m_Installers.m_Network.AllocateResourceMemory(uint32_t(size));
    if (size != 0) std::memcpy(memory, data, size);
    ZResourceDataBuffer* buffer = ZResourceDataBuffer::Create(memory, uint32_t(size));
    ZResourceReader* reader = ZResourceReader::Create(h.m_aTemplates[static_cast<uint8_t>(type)].GetIndex(), buffer, uint32_t(size));
    SResourcePending pending(ZResourcePtr(), reader);
    if (reader != nullptr) reader->Release();
    return pending;
}

bool RunInput(SHarness& h, EAnimationFuzzType type, const SResourcePending& pending) {
    const ZResourceReader* reader = pending.m_pReader;
    if (reader == nullptr) return false;
    const ZResourcePtr& slot = h.m_aTemplates[static_cast<uint8_t>(type)];
    switch (type) {
    case EAnimationFuzzType::BoneData: {
        ZAnimationBoneData data;
        if (!data.Build(reader->GetData(), reader->GetDataSize())) return false;
        SMatrix m;
        for (uint32_t b = 0; b < data.m_Rig.GetBoneCount(); ++b) {
            GetBoneModelSpaceMatrix(m, int32_t(b), data.m_Rig.m_BindPose.GetEntries(), data.m_Rig.m_aParents.Begin());
        }
        return true;
    }
    case EAnimationFuzzType::Rig: {
        SAnimationRigResource rig;
        if (!rig.Construct(pending)) return false;
        if (rig.m_pRigDef != nullptr) {
            (void)BuildRigMirrorMap(rig.m_pRigDef);
            for (int32_t id = 0; id < 200; id += 7) (void)GetRigChannelOfGlobalId(rig.m_pRigDef, id);
        }
        rig.Destroy();
        return true;
    }
    case EAnimationFuzzType::Network: {
        SNetworkResource network;
        if (!network.Construct(pending)) return false;
        WithStandIn(slot, &network, [&] { UseNetwork(h, slot); });
        network.Destroy();
        return true;
    }
    case EAnimationFuzzType::Clip: {
        SAnimationResource clip;
        if (!clip.Construct(pending)) return false;
        UseClip(clip);
        clip.Destroy();
        return true;
    }
    case EAnimationFuzzType::Metadata: {
        void* take = ReadAnimationMetadata(*reader);
        FreeAnimationMetadata(take);
        return take != nullptr;
    }
    case EAnimationFuzzType::Variation: {
        ZAnimSetVariation* variation = ReadAnimSetVariation(*reader);
        if (variation == nullptr) return false;
        for (const char* name : {"Walk", "Run", "Idle"}) {
            const ZString text = ZString::FromCString(name);
            (void)variation->GetAnimation(text);
            (void)variation->GetBoneMask(text);
        }
        FreeAnimSetVariation(variation);
        return true;
    }
    case EAnimationFuzzType::BoneMask: {
        ZBoneMaskResource mask;
        if (!mask.Construct(pending)) return false;
        float sum = 0.0f;
        for (uint32_t i = 0; i < mask.GetWeightCount(); ++i) sum += mask.GetWeights()[i];
        (void)sum;
        return true;
    }
    case EAnimationFuzzType::SelectMatrix: {
        ZSelectMatrixResource matrix;
        return matrix.Read(reader->GetData(), reader->GetDataSize());
    }
    }
    return false;
}

// ---- seeds ----------------------------------------------------------------------------------------

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

} // namespace

int32_t RunAnimationFuzzInput(EAnimationFuzzType type, const uint8_t* data, size_t size) {
    SHarness& h = Harness();
    if (size > 0x1000000) return RESOURCE_STATE_FAILED;
    const SResourcePending pending = MakePending(h, type, data, size);
    return RunInput(h, type, pending) ? RESOURCE_STATE_VALID : RESOURCE_STATE_FAILED;
}

const char* GetAnimationFuzzTargetName(EAnimationFuzzType type) { return InfoOf(type).m_pTargetName; }

bool FindAnimationFuzzType(const char* name, EAnimationFuzzType& type) {
    for (const STypeInfo& info : kTypes) {
        if (std::strcmp(info.m_pTargetName, name) == 0) {
            type = info.m_eType;
            return true;
        }
    }
    return false;
}

bool WriteAnimationFuzzSeeds(EAnimationFuzzType type, const char* folder) {
    const ZAnimationSampleContent content; // the skeleton of the dependencies the harness gives
    std::vector<std::vector<uint8_t>> seeds;
    switch (type) {
    case EAnimationFuzzType::BoneData: seeds = {content.m_aBoneData}; break;
    case EAnimationFuzzType::Rig: seeds = {content.m_aRig}; break;
    case EAnimationFuzzType::Network: seeds = {content.m_aNetwork, content.m_aChildNetwork}; break;
    case EAnimationFuzzType::Clip: seeds = {content.m_aIdle, content.m_aWalk, content.m_aRun}; break;
    case EAnimationFuzzType::Metadata: seeds = {content.m_aMetadata}; break;
    case EAnimationFuzzType::Variation: seeds = {content.m_aVariation}; break;
    case EAnimationFuzzType::BoneMask: seeds = {content.m_aBoneMask}; break;
    case EAnimationFuzzType::SelectMatrix: seeds = {content.m_aSelectMatrix}; break;
    }
    // Variants: cut to half, and a count-sized word (at 8) made large.
    const size_t whole = seeds.size();
    for (size_t i = 0; i < whole; ++i) {
        std::vector<uint8_t> cut(seeds[i].begin(), seeds[i].begin() + seeds[i].size() / 2);
        seeds.push_back(cut);
        std::vector<uint8_t> edited = seeds[i];
        if (edited.size() > 12) std::memset(edited.data() + 8, 0x7F, 4);
        seeds.push_back(edited);
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool ok = true;
    for (size_t i = 0; i < seeds.size(); ++i) {
        ok = WriteFile(std::filesystem::path(folder) / ("seed-" + std::to_string(i)), seeds[i]) && ok;
    }
    return ok;
}
