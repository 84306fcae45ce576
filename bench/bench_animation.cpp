// One animation frame of 500 characters: 500 network instances of the sample content's network
// (tools/animation: a state machine in Move, a Blend2 of the walk and run clips at speeds spread
// over the instances), 80 bones each, updated through the morpheme mediator as jobs of queue 6,
// then each pose copied out and turned into its skinning palette (80 matrices) by jobs on the same
// workers. The frame is measured on 15 workers and on one worker in the same run; the main thread
// only waits (queue 6 is for workers only). Also the network updates alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "runtime/animation/BoneTransforms.h"
#include "runtime/animation/ZAnimationRig.h"
#include "runtime/animation/ZGlobalBoneRegistry.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/morpheme/AnimationResourceInstallers.h"
#include "runtime/morpheme/ZMorphemeMediator.h"
#include "runtime/morpheme/ZMorphemeNetworkInstance.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "system/morpheme/MorphemeNodeTypeRegistry.h"
#include "tools/animation/AnimationSampleContent.h"

namespace {

constexpr int32_t kInstances = 500;
constexpr uint32_t kBones = 80;
constexpr float kStep = 1.0f / 30.0f;
constexpr int32_t kPalettesPerInvocation = 4;

// The workers, every queue on each; queue 6 is for workers only, so the waiting main thread does
// not take its jobs.
SJqConfig WorkerConfig(int32_t workers) {
    SJqConfig config;
    std::memset(&config, 0, sizeof(config));
    config.m_nNumWorkers = workers;
    config.m_nSmallFiberStackSize = 0x10000;
    config.m_nFiberStackSize = 0x40000;
    config.m_nWorkersOnlyBits = uint64_t(1) << ZMorphemeMediator::kJobQueue;
    for (int32_t i = 0; i < kJqMaxWorkers; ++i) {
        config.m_aWorkers[i].m_nCount = kJqQueueCount;
        for (int32_t q = 0; q < kJqQueueCount; ++q) config.m_aWorkers[i].m_aQueues[q] = uint8_t(q);
    }
    return config;
}

// The scene: resources, mediator, rig and the 500 instances with their poses and palettes.
struct SAnimationScene {
    SAnimationScene() : m_Content(kBones) {
        RegisterMorphemeNodeTypes();
        m_Content.AddTo(m_Resources.Source());
        m_Network = m_Resources.Manager().GetResourcePtrFromRuntimeResourceID(m_Content.m_Network);
        m_Resources.UpdateUntilIdle();
        m_aRecords = m_Content.Skeleton().MakeRecords();
        m_aBind = m_Content.Skeleton().MakeBindPose();
        const std::vector<SMatrix43> inverse = m_Content.Skeleton().MakeInverseBindMatrices();
        m_Rig.Init(m_aRecords.data(), m_aBind.data(), inverse.data(), uint32_t(m_aBind.size()));
        m_aPoses = std::make_unique<ZAnimationBonePose[]>(kInstances);
        m_aPalettes.resize(size_t(kInstances) * kBones);
        const SAnimationSampleNodes& nodes = m_Content.Nodes();
        for (int32_t i = 0; i < kInstances; ++i) {
            SNetworkInstanceDesc desc;
            desc.m_NetworkResource = m_Network;
            ZMorphemeNetworkInstance* instance = ZMorphemeNetworkInstance::Create(desc);
            if (instance == nullptr) continue;
            if (i == 0) BuildNetworkBoneMap(m_Rig, instance->m_pNetworkDef->GetRig(), m_aBoneMap);
            instance->SetBoneMap(&m_aBoneMap);
            instance->SetAnimData(&m_Rig);
            instance->m_nUpdateGroup = uint8_t(i & 1);
            instance->Update(kStep, true, false);
            instance->BroadcastRequest(nodes.m_nRequestMove, true);
            instance->SetControlParameter(nodes.m_nSpeed, float4::Splat(float(i % 10) / 9.0f));
            for (int32_t k = 0; k < 10; ++k) instance->Update(kStep, true, false); // into Move
            m_Mediator.AllocateSlot(instance);
            m_aInstances.push_back(instance);
            m_aPoses[i].Reserve(kBones);
            m_aPoses[i].m_nBoneCount = kBones;
        }
    }
    ~SAnimationScene() {
        for (int32_t slot = ZMorphemeMediator::kSlotCount - 1; slot >= 0; --slot) {
            if (ZMorphemeNetworkInstance* instance = m_Mediator.FreeSlot(slot)) {
                instance->~ZMorphemeNetworkInstance();
                MemFreeAny(instance);
            }
        }
    }

    void UpdateNetworks() {
        m_Mediator.Lock();
        m_Mediator.Update(false, kStep);
        m_Mediator.Unlock();
        m_Mediator.WaitForAllUpdates();
    }

    // The pose of instance i copied out of its network and its palette built.
    void BuildPalette(uint32_t i) {
        const platform::AnimOutputPose& output = m_aInstances[i]->m_pNetwork->GetOutputPose();
        ZAnimationBonePose& pose = m_aPoses[i];
        std::memcpy(pose.GetEntries(), output.m_pTransforms, sizeof(SQV) * (kBones + 1));
        const SMeshSkinDesc skin{m_Rig.m_aInverseBindMatrices, m_Rig.m_aParents.Begin(), kBones};
        BuildSkinningPaletteForPose(&m_aPalettes[size_t(i) * kBones], kBones, skin, &pose, nullptr);
    }

    void BuildPalettes() {
        const uint32_t count = uint32_t(m_aInstances.size());
        const uint64_t job = JqAdd(
            [this](uint32_t begin, uint32_t end) {
                for (uint32_t i = begin; i < end; ++i) BuildPalette(i);
            },
            ZMorphemeMediator::kJobQueue, int32_t(count / kPalettesPerInvocation), int32_t(count));
        JqWaitJob(job);
    }

    ZGlobalBoneRegistry m_Registry;
    ZAnimationSampleContent m_Content;
    ZTestResourceSystem m_Resources;
    ZAnimationInstallers m_Installers;
    ZMorphemeMediator m_Mediator;
    ZResourcePtr m_Network;
    std::vector<SBoneRecord> m_aRecords;
    std::vector<SQV> m_aBind;
    ZAnimationRig m_Rig;
    TArray<int32_t> m_aBoneMap;
    std::vector<ZMorphemeNetworkInstance*> m_aInstances;
    std::unique_ptr<ZAnimationBonePose[]> m_aPoses;
    std::vector<SSkinningMatrix> m_aPalettes;
};

SAnimationScene& Scene() {
    static SAnimationScene* s_pScene = new SAnimationScene(); // kept to the end of the process
    return *s_pScene;
}

void BM_AnimationFrame(benchmark::State& state) {
    SAnimationScene& scene = Scene();
    if (JqInit(WorkerConfig(int32_t(state.range(0)))) != state.range(0)) {
        state.SkipWithError("the job queue did not start");
        return;
    }
    for (auto _ : state) {
        scene.UpdateNetworks();
        scene.BuildPalettes();
    }
    JqShutdown();
    state.counters["instances"] = double(scene.m_aInstances.size());
}

void BM_AnimationNetworksOnly(benchmark::State& state) {
    SAnimationScene& scene = Scene();
    if (JqInit(WorkerConfig(int32_t(state.range(0)))) != state.range(0)) {
        state.SkipWithError("the job queue did not start");
        return;
    }
    for (auto _ : state) scene.UpdateNetworks();
    JqShutdown();
}

} // namespace

BENCHMARK(BM_AnimationFrame)->ArgName("workers")->Arg(15)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AnimationNetworksOnly)->ArgName("workers")->Arg(15)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
