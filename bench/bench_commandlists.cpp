// One frame of 2,000 lightweight characters posed by an animation library's command lists, against
// the memory-bandwidth bound of their clip data measured in the same run.
//
// The library holds the sample content's stand and stride (tools/animation; 80 bones, 30 keys a
// second). Every character has its own sync clip player: seven in eight play one clip (the stand or
// the stride), every eighth is half way through a cross-fade between the two, and the clip phases
// are spread over the characters. A frame: the main thread resets the commands and, for each
// character, moves its player on by 1/30 s and writes its commands (a Sample per clip, a Blend for
// a cross-fade, an Output); then jobs on the job queue's workers evaluate the characters' commands,
// 25 characters an invocation, into each character's 80 local transforms. The bound: the same
// workers, the same split, copying for each character exactly the clip keys its samples read (the
// constant key of each channel that does not move, the two keys around the phase of each animated
// channel) with memcpy. Also the evaluation alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "runtime/animation/ZAnimationRig.h"
#include "runtime/animation/ZGlobalBoneRegistry.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/entity/NativeEntityType.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/morpheme/AnimationResourceInstallers.h"
#include "runtime/morpheme/RuntimeMorphemeTypes.h"
#include "runtime/morpheme/SLocomotionController.h"
#include "runtime/morpheme/ZAnimationClipEntity.h"
#include "runtime/morpheme/ZAnimationLibrary.h"
#include "runtime/morpheme/ZMorphemeMediator.h"
#include "runtime/morpheme/ZMorphemeNetworkInstance.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "system/morpheme/MorphemeNodeTypeRegistry.h"
#include "system/morpheme/ZAnimSourceOKV.h"
#include "tools/animation/AnimationSampleContent.h"

namespace {

constexpr uint32_t kCharacters = 2000;
constexpr uint32_t kBones = 80;
constexpr float kStep = 1.0f / 30.0f;
constexpr uint32_t kCharactersPerInvocation = 25;
constexpr uint8_t kQueue = ZMorphemeMediator::kJobQueue;

// The workers, every queue on each; the queue used is for workers only, so the waiting main thread
// does not take its jobs.
SJqConfig WorkerConfig(int32_t workers) {
    SJqConfig config;
    std::memset(&config, 0, sizeof(config));
    config.m_nNumWorkers = workers;
    config.m_nSmallFiberStackSize = 0x10000;
    config.m_nFiberStackSize = 0x40000;
    config.m_nWorkersOnlyBits = uint64_t(1) << kQueue;
    for (int32_t i = 0; i < kJqMaxWorkers; ++i) {
        config.m_aWorkers[i].m_nCount = kJqQueueCount;
        for (int32_t q = 0; q < kJqQueueCount; ++q) config.m_aWorkers[i].m_aQueues[q] = uint8_t(q);
    }
    return config;
}

template <typename T>
std::unique_ptr<T> MakeEntity(SNativeEntityType& type) {
    if (type.m_pType == nullptr) BuildNativeEntityType(GetTypeInfo(TypeOf<T>()), nullptr, type);
    return std::make_unique<T>(SEntityConstructionArgs::ForType(type.m_pType));
}

// A span of key bytes a character's sample reads.
struct SKeySpan {
    const void* m_pFrom;
    uint32_t m_nBytes;
};

struct SCrowd {
    SCrowd() : m_Content(kBones) {
        CreateEntitySlotTable();
        RegisterMorphemeNodeTypes();
        RegisterRuntimeMorphemeTypes();
        m_Content.AddTo(m_Resources.Source());
        m_RigResource = Load(m_Content.m_Rig);
        m_StandResource = Load(m_Content.m_Stand);
        m_StrideResource = Load(m_Content.m_Stride);
        m_pStand = MakeEntity<ZAnimationClipEntity>(m_ClipType);
        m_pStride = MakeEntity<ZAnimationClipEntity>(m_ClipType);
        SetUpClip(*m_pStand, m_StandResource, "Stand", SPEED_FIRST);
        SetUpClip(*m_pStride, m_StrideResource, "Stride", ESpeed(2));
        m_pLibrary = MakeEntity<ZAnimationLibrary>(m_LibraryType);
        m_pLibrary->m_rigResourceID = m_RigResource;
        m_pLibrary->m_maxSamplingBuffers = 2;
        m_pLibrary->m_pageKiloByteSize = 64;
        m_pLibrary->m_defaultClip = static_cast<ZEntityImpl&>(*m_pStand).GetEntityRefDirect();
        m_pLibrary->m_animationClips.PushBack(TEntityRef<ZAnimationClipEntity>(static_cast<ZEntityImpl&>(*m_pStand).GetEntityRefDirect()));
        m_pLibrary->m_animationClips.PushBack(TEntityRef<ZAnimationClipEntity>(static_cast<ZEntityImpl&>(*m_pStride).GetEntityRefDirect()));
        if (!m_pLibrary->IsReady()) return;
        const SLibraryBlock& block = *m_pLibrary->GetCompiledBlock();

        // The characters' rig, its bone map to the library's rig, and one record for all.
        m_aRecords = m_Content.Skeleton().MakeRecords();
        m_aBind = m_Content.Skeleton().MakeBindPose();
        const std::vector<SMatrix43> inverse = m_Content.Skeleton().MakeInverseBindMatrices();
        m_Rig.Init(m_aRecords.data(), m_aBind.data(), inverse.data(), uint32_t(m_aBind.size()));
        BuildNetworkBoneMap(m_Rig, m_pLibrary->GetRig(), m_aChannelMap);
        m_Record = SLibraryCharacterRecord{m_aChannelMap.Data(), m_Rig.m_aParents.Data(), m_Rig.m_BindPose.GetEntries(),
                                           m_Rig.m_aInverseBindTransforms, kBones};
        m_aCharacterRecords.assign(kCharacters, m_Record);

        // The characters: a clip each, or half way between the two, at spread phases.
        m_aCharacters.reserve(kCharacters);
        m_aTransforms.resize(size_t(kCharacters) * (kBones + 1));
        m_aOutputs.resize(kCharacters);
        for (uint32_t k = 0; k < kCharacters; ++k) {
            m_aCharacters.push_back(std::make_unique<SLocomotionController>());
            SSyncClipPlayer& player = m_aCharacters.back()->m_Player;
            player.EnsureStarted(block);
            player.SwitchClip(block, 1, true); // track A the stride, track B the stand
            player.m_fWeight = k % 8 == 0 ? 0.5f : (k % 2 == 0 ? 1.0f : 0.0f);
            player.m_fTarget = player.m_fWeight;
            bool allowed = false;
            player.AdvanceSync(float(k % 97) / 97.0f * ZAnimationSampleContent::kStandDuration, allowed);
            m_aOutputs[k] = &m_aTransforms[size_t(k) * (kBones + 1)];
        }
        m_Outputs.m_ppTransforms = m_aOutputs.data();
        m_Outputs.m_nTransformCount = kCharacters;

        // The key spans each character's samples read, from one frame's commands.
        WriteCommands(false);
        m_aSpans.resize(kCharacters);
        uint32_t most = 0;
        for (uint32_t k = 0; k < kCharacters; ++k) {
            const SSyncClipPlayer& p = m_aCharacters[k]->m_Player;
            const float w = p.m_fWeight;
            if (w <= 0.0f) {
                AddSpans(k, block, p.m_aTracks[0]);
            } else if (w >= 1.0f) {
                AddSpans(k, block, p.m_aTracks[1]);
            } else {
                AddSpans(k, block, p.m_aTracks[0]);
                AddSpans(k, block, p.m_aTracks[1]);
            }
            uint32_t bytes = 0;
            for (const SKeySpan& span : m_aSpans[k]) bytes += span.m_nBytes;
            m_nCopiedBytes += bytes;
            most = bytes > most ? bytes : most;
        }
        m_aCopies.resize(size_t(kCharacters) * most);
        m_nCopyStride = most;
        m_bReady = true;
    }
    ~SCrowd() {
        m_pLibrary.reset();
        m_pStand.reset();
        m_pStride.reset();
        m_StandResource.Release();
        m_StrideResource.Release();
        m_RigResource.Release();
        m_Resources.UpdateUntilIdle();
        DestroyEntitySlotTable();
    }

    ZResourcePtr Load(const ZRuntimeResourceID& id) {
        ZResourcePtr pointer = m_Resources.Manager().GetResourcePtrFromRuntimeResourceID(id);
        m_Resources.UpdateUntilIdle();
        return pointer;
    }
    void SetUpClip(ZAnimationClipEntity& clip, const ZResourcePtr& resource, const char* name, ESpeed speed) {
        clip.m_sAnimName = ZString::FromCString(name);
        clip.m_speed = speed;
        clip.m_animationResourceID = resource;
        clip.OnAnimationResourceChanged();
    }

    // What sampling the track's clip reads: the constant key of every channel that does not move,
    // and the two key frames around the track's position of the animated channels.
    void AddSpans(uint32_t k, const SLibraryBlock& block, const SSyncClipTrack& track) {
        const SLibraryClipRecord* clip = block.GetClip(track.m_nClip);
        if (clip == nullptr || clip->m_pSource == nullptr) return;
        const ZAnimSourceOKV* okv = ZAnimSourceOKV::FromSource(clip->m_pSource);
        const ZUncompressedAnimSource* inner = okv->Inner();
        const SAnimAuxiliaryBlock* aux = okv->Auxiliary();
        if (inner == nullptr || inner->m_nFrameCount == 0 || aux == nullptr) return;
        const auto* groups = reinterpret_cast<const SAnimAuxEntry*>(uintptr_t(aux->m_nGroupEntries));
        for (uint32_t g = 0; g < (uint32_t(aux->m_nChannelCount) + 31) / 32; ++g) {
            const uint32_t constant = uint32_t(__builtin_popcount(groups[g].m_nFirst));
            if (constant != 0) {
                m_aSpans[k].push_back(SKeySpan{reinterpret_cast<const void*>(uintptr_t(groups[g].m_nOffset)),
                                               constant * uint32_t(sizeof(SAnimKey))});
            }
        }
        const float at = track.m_fCurrentFraction * float(inner->m_nFrameCount - 1);
        const uint32_t first = at >= float(inner->m_nFrameCount - 1) ? inner->m_nFrameCount - 1 : uint32_t(at);
        const uint32_t second = first + 1 < inner->m_nFrameCount ? first + 1 : first;
        const uint32_t bytes = inner->m_nAnimatedCount * uint32_t(sizeof(SAnimKey));
        m_aSpans[k].push_back(SKeySpan{inner->Keys() + size_t(first) * inner->m_nAnimatedCount, bytes});
        m_aSpans[k].push_back(SKeySpan{inner->Keys() + size_t(second) * inner->m_nAnimatedCount, bytes});
    }

    // The main thread's part of a frame: every character moves on and writes its commands.
    void WriteCommands(bool advance) {
        m_pLibrary->ResetCommands();
        for (uint32_t k = 0; k < kCharacters; ++k) {
            SLocomotionController& character = *m_aCharacters[k];
            if (advance) {
                bool allowed = false;
                character.m_Player.AdvanceSync(kStep, allowed);
            }
            if (character.EmitCommands(*m_pLibrary, uint16_t(k), 0, 0) == ZAnimationLibrary::kNone) ++m_nRefused;
        }
    }

    // The workers' part: the characters' commands evaluated, 25 characters an invocation.
    void Evaluate() {
        const uint32_t ranges = m_pLibrary->GetActorRanges().Size();
        const uint64_t job = JqAdd(
            [this, ranges](uint32_t begin, uint32_t end) {
                m_pLibrary->ExecuteCommands(m_aCharacterRecords.data(), kCharacters, m_Outputs, begin, end < ranges ? end : ranges);
            },
            kQueue, int32_t((ranges + kCharactersPerInvocation - 1) / kCharactersPerInvocation), int32_t(ranges));
        JqWaitJob(job);
    }

    // The bound: the same split, each character's key frames copied.
    void Copy() {
        const uint64_t job = JqAdd(
            [this](uint32_t begin, uint32_t end) {
                for (uint32_t k = begin; k < end; ++k) {
                    uint8_t* to = m_aCopies.data() + size_t(k) * m_nCopyStride;
                    for (const SKeySpan& span : m_aSpans[k]) {
                        std::memcpy(to, span.m_pFrom, span.m_nBytes);
                        to += span.m_nBytes;
                    }
                }
            },
            kQueue, int32_t((kCharacters + kCharactersPerInvocation - 1) / kCharactersPerInvocation), int32_t(kCharacters));
        JqWaitJob(job);
    }

    ZGlobalBoneRegistry m_Registry;
    ZAnimationSampleContent m_Content;
    ZTestResourceSystem m_Resources;
    ZAnimationInstallers m_Installers;
    ZResourcePtr m_RigResource, m_StandResource, m_StrideResource;
    SNativeEntityType m_ClipType, m_LibraryType;
    std::unique_ptr<ZAnimationClipEntity> m_pStand, m_pStride;
    std::unique_ptr<ZAnimationLibrary> m_pLibrary;
    std::vector<SBoneRecord> m_aRecords;
    std::vector<SQV> m_aBind;
    ZAnimationRig m_Rig;
    TArray<int32_t> m_aChannelMap;
    SLibraryCharacterRecord m_Record{};
    std::vector<SLibraryCharacterRecord> m_aCharacterRecords;
    std::vector<std::unique_ptr<SLocomotionController>> m_aCharacters;
    std::vector<SQV> m_aTransforms;
    std::vector<SQV*> m_aOutputs;
    SLibraryOutputs m_Outputs;
    std::vector<std::vector<SKeySpan>> m_aSpans;
    std::vector<uint8_t> m_aCopies;
    uint32_t m_nCopyStride = 0;
    uint64_t m_nCopiedBytes = 0;
    uint32_t m_nRefused = 0;
    bool m_bReady = false;
};

SCrowd& Crowd() {
    static SCrowd* s_pCrowd = new SCrowd(); // kept to the end of the process
    return *s_pCrowd;
}

bool Start(benchmark::State& state, SCrowd& crowd) {
    if (!crowd.m_bReady) {
        state.SkipWithError("the library did not build");
        return false;
    }
    if (JqInit(WorkerConfig(int32_t(state.range(0)))) != state.range(0)) {
        state.SkipWithError("the job queue did not start");
        return false;
    }
    return true;
}

void BM_CommandListFrame(benchmark::State& state) {
    SCrowd& crowd = Crowd();
    if (!Start(state, crowd)) return;
    for (auto _ : state) {
        crowd.WriteCommands(true);
        crowd.Evaluate();
    }
    JqShutdown();
    state.counters["characters"] = double(crowd.m_pLibrary->GetActorRanges().Size());
    state.counters["command_bytes"] = double(crowd.m_pLibrary->GetUsedCommandBytes());
    state.counters["refused"] = double(crowd.m_nRefused);
}

void BM_CommandListEvaluateOnly(benchmark::State& state) {
    SCrowd& crowd = Crowd();
    if (!Start(state, crowd)) return;
    crowd.WriteCommands(true);
    for (auto _ : state) crowd.Evaluate();
    JqShutdown();
}

void BM_KeyFrameCopy(benchmark::State& state) {
    SCrowd& crowd = Crowd();
    if (!Start(state, crowd)) return;
    for (auto _ : state) crowd.Copy();
    JqShutdown();
    state.counters["bytes"] = double(crowd.m_nCopiedBytes);
    state.counters["clip_bytes"] = double(crowd.m_Content.m_aStand.size() + crowd.m_Content.m_aStride.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(crowd.m_nCopiedBytes));
}

} // namespace

BENCHMARK(BM_CommandListFrame)->ArgName("workers")->Arg(15)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CommandListEvaluateOnly)->ArgName("workers")->Arg(15)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeyFrameCopy)->ArgName("workers")->Arg(15)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
