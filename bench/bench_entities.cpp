// The entity system at scale: 100,000 entities with frame updates.
//   - the cost per registered delegate per frame of a frame update pass, against a plain array of
//     std::function called in a loop (the peer);
//   - registering and unregistering 100,000 update delegates (through the sets' hash indexes);
//   - creating, spawning and deleting 100,000 native spatial entities through the entity manager:
//     spawned one by one and deleted in one call, and through spawn requests completed in one
//     frame. The peer is constructing and destroying the same objects with operator new and delete,
//     without the manager's passes, id map and slot bookkeeping.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/core/memory/testing/ZPlainPageAllocator.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityResourceRecords.h"
#include "runtime/entity/FrameUpdateRegistry.h"
#include "runtime/entity/ZActivationManager.h"
#include "runtime/entity/ZCppEntityBlueprintFactory.h"
#include "runtime/entity/ZCppEntityFactory.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ResourceReferenceWord.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"

namespace {

constexpr int32_t kEntities = 100000;

// What an entity does in its update: a little state of its own.
struct SUpdatingEntity {
    int64_t m_nTime = 0;
    uint32_t m_nFrames = 0;
    void Update(const SGameUpdateEvent& event) {
        m_nTime += event.m_nGameTimeDelta;
        ++m_nFrames;
    }
};

// Priorities spread like the program's: most at 104, the rest over a few others.
int32_t PriorityOf(int32_t i) {
    static const int32_t kPriorities[] = {104, 104, 104, 104, 20, 50, 81, 200};
    return kPriorities[i % 8];
}

void BM_FrameUpdatePass(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    std::vector<SUpdatingEntity> entities(static_cast<size_t>(n));
    FrameUpdateRegistry registry;
    for (int32_t i = 0; i < n; ++i) {
        RegisterFrameUpdate(&registry, FrameUpdateDelegate(&entities[size_t(i)], &SUpdatingEntity::Update),
                            PriorityOf(i), i % 3 == 0 ? eUpdateMode_WhilePlaying : eUpdateMode_Always);
    }
    SGameUpdateEvent event;
    event.m_nGameTimeDelta = 17476;
    for (auto _ : state) {
        registry.RunUpdates(event, 3);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameUpdatePass)->Arg(kEntities)->Unit(benchmark::kMicrosecond);

// The same entities called in the same order (by priority, then mode) from a vector of
// std::function: the cost of a call through a type-erased callable, without the registry.
void BM_Peer_StdFunctionLoop(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    std::vector<SUpdatingEntity> entities(static_cast<size_t>(n));
    std::vector<int32_t> order(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [](int32_t a, int32_t b) {
        const int32_t modeA = a % 3 == 0 ? 0 : 2;
        const int32_t modeB = b % 3 == 0 ? 0 : 2;
        return PriorityOf(a) != PriorityOf(b) ? PriorityOf(a) < PriorityOf(b) : modeA < modeB;
    });
    std::vector<std::function<void(const SGameUpdateEvent&)>> updates;
    updates.reserve(size_t(n));
    for (int32_t i : order) {
        SUpdatingEntity* entity = &entities[size_t(i)];
        updates.emplace_back([entity](const SGameUpdateEvent& event) { entity->Update(event); });
    }
    SGameUpdateEvent event;
    event.m_nGameTimeDelta = 17476;
    for (auto _ : state) {
        for (const auto& update : updates) update(event);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Peer_StdFunctionLoop)->Arg(kEntities)->Unit(benchmark::kMicrosecond);

void BM_FrameUpdateRegisterUnregister(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    std::vector<SUpdatingEntity> entities(static_cast<size_t>(n));
    for (auto _ : state) {
        FrameUpdateRegistry registry;
        for (int32_t i = 0; i < n; ++i) {
            RegisterFrameUpdate(&registry, FrameUpdateDelegate(&entities[size_t(i)], &SUpdatingEntity::Update),
                                PriorityOf(i), eUpdateMode_Always);
        }
        for (int32_t i = 0; i < n; ++i) {
            UnregisterFrameUpdate(&registry, FrameUpdateDelegate(&entities[size_t(i)], &SUpdatingEntity::Update),
                                  PriorityOf(i), eUpdateMode_Always);
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameUpdateRegisterUnregister)->Arg(kEntities)->Unit(benchmark::kMillisecond);

// ---- entities through the entity manager ----------------------------------------------------------

constexpr uint32_t kBenchBlueprintType = MakeResourceType("BBLU");
constexpr uint32_t kBenchEntityType = MakeResourceType("BCPT");

// Installs the native blueprint of ZSpatialEntity for a blueprint resource, and an entity type
// without property values over it for an entity type resource (the bench's stand-ins for "CBLU"
// and "CPPT" bodies, which need no reading here).
class ZSpatialInstaller final : public TResourceInstallerBase<ZSpatialInstaller> {
public:
    ZSpatialInstaller() {
        Register(kBenchBlueprintType);
        Register(kBenchEntityType);
    }
    ~ZSpatialInstaller() override { Unregister(); }
    bool Install(SResourcePending& pending) override {
        ZResourceTable* table = GetResourceTable();
        const int32_t index = pending.GetIndex();
        const ZRuntimeResourceID id = table->GetEntry(index).m_ID;
        void* object = nullptr;
        if (table->GetEntry(index).m_nType == kBenchBlueprintType) {
            SCppEntityBlueprint record;
            record.typeName = TypeOf<ZSpatialEntity>();
            object = static_cast<IEntityBlueprintFactory*>(
                NewObject<ZCppEntityBlueprintFactory>(id, GetTypeInfo(TypeOf<ZSpatialEntity>()), record));
        } else {
            object = static_cast<IEntityFactory*>(NewObject<ZCppEntityFactory>(id, m_Blueprint, SCppEntity()));
        }
        table->SetInstalledObject(index, object);
        table->SetState(index, RESOURCE_STATE_VALID);
        return true;
    }
    void ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t type) override {
        if (type == kBenchBlueprintType) {
            static_cast<IEntityBlueprintFactory*>(object)->Release();
        } else {
            static_cast<IEntityFactory*>(object)->Release();
        }
    }

    ZResourcePtr m_Blueprint;
};

// The entity system as the module sets it up: slot table, managers, the arena's page allocator,
// and a native spatial entity type installed from a blueprint resource.
class ZEntityBench {
public:
    ZEntityBench() {
        GetMemoryManager()->m_pSecondPageAllocator = &m_Pages;
        RegisterEntityModuleTypes();
        CreateEntitySlotTable();
        m_pResources = std::make_unique<ZTestResourceSystem>();
        m_pInstaller = std::make_unique<ZSpatialInstaller>();
        const ZRuntimeResourceID blueprint = ZRuntimeResourceID::FromUInt64(0x0000000A0000000Bull);
        const ZRuntimeResourceID type = ZRuntimeResourceID::FromUInt64(0x0000000C0000000Dull);
        const char byte = 0;
        m_pResources->Source().AddResource(blueprint, kBenchBlueprintType, &byte, 1);
        m_pResources->Source().AddResource(type, kBenchEntityType, &byte, 1);
        m_pInstaller->m_Blueprint = m_pResources->Manager().LoadResourceBlocking(blueprint);
        m_FactoryResource = m_pResources->Manager().LoadResourceBlocking(type);
        m_pFactory = static_cast<IEntityFactory*>(m_FactoryResource.GetRawPointer());
        m_pClock = std::make_unique<ZGameTimeManager>();
        m_pLoop = std::make_unique<ZGameLoopManager>();
        m_pActivation = std::make_unique<ZActivationManager>();
        m_pManager = std::make_unique<ZEntityManager>();
    }
    ~ZEntityBench() {
        m_pManager.reset();
        m_pActivation.reset();
        m_pLoop.reset();
        m_pClock.reset();
        m_FactoryResource.Release();
        m_pInstaller->m_Blueprint.Release();
        m_pResources->Manager().ProcessDeferredReleases();
        m_pInstaller.reset();
        m_pResources.reset();
        DestroyEntitySlotTable();
        GetMemoryManager()->m_pSecondPageAllocator = nullptr;
    }

    ZScopedTestApplication m_Application;
    ZPlainPageAllocator m_Pages;
    std::unique_ptr<ZTestResourceSystem> m_pResources;
    std::unique_ptr<ZSpatialInstaller> m_pInstaller;
    ZResourcePtr m_FactoryResource;
    IEntityFactory* m_pFactory = nullptr;
    std::unique_ptr<ZGameTimeManager> m_pClock;
    std::unique_ptr<ZGameLoopManager> m_pLoop;
    std::unique_ptr<ZActivationManager> m_pActivation;
    std::unique_ptr<ZEntityManager> m_pManager;
};

void BM_SpawnAndDeleteEntities(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    ZEntityBench bench;
    std::vector<ZEntityRef> entities(static_cast<size_t>(n));
    const ZEntityRef none;
    for (auto _ : state) {
        for (int32_t i = 0; i < n; ++i) {
            bench.m_pManager->SpawnEntity(entities[size_t(i)], bench.m_pFactory, &none, nullptr, uint64_t(i) + 1);
        }
        bench.m_pManager->DeleteEntities(entities.data(), entities.data() + n, SExternalSceneMap());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SpawnAndDeleteEntities)->Arg(kEntities)->Unit(benchmark::kMillisecond);

void BM_SpawnRequestsAndDeleteEntities(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    ZEntityBench bench;
    std::vector<ZEntityRef> entities(static_cast<size_t>(n));
    int32_t spawned = 0;
    struct SCollector {
        std::vector<ZEntityRef>* m_pEntities;
        int32_t* m_pCount;
        void OnSpawned(ZEntityRef* entity) { (*m_pEntities)[size_t((*m_pCount)++)] = *entity; }
    } collector{&entities, &spawned};
    for (auto _ : state) {
        state.PauseTiming();
        spawned = 0;
        state.ResumeTiming();
        for (int32_t i = 0; i < n; ++i) {
            SEntitySpawnRequest posted;
            posted.m_pFactory = bench.m_FactoryResource;
            posted.m_nEntityId = uint64_t(i) + 1;
            posted.m_OnSpawned = SpawnedDelegate(&collector, &SCollector::OnSpawned);
            bench.m_pManager->PostSpawnRequest(posted);
        }
        bench.m_pManager->ProcessSpawnRequests(int64_t(1) << 62);
        bench.m_pManager->DeleteEntities(entities.data(), entities.data() + spawned, SExternalSceneMap());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SpawnRequestsAndDeleteEntities)->Arg(kEntities)->Unit(benchmark::kMillisecond);

// The peer: the same objects made and destroyed with new and delete (no passes, no bookkeeping).
void BM_Peer_NewAndDeleteObjects(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    ZEntityBench bench;
    ZEntityType* record = bench.m_pFactory->GetBlueprintFactory()->GetEntityType();
    std::vector<ZSpatialEntity*> objects(static_cast<size_t>(n));
    for (auto _ : state) {
        for (int32_t i = 0; i < n; ++i) {
            objects[size_t(i)] = new ZSpatialEntity(SEntityConstructionArgs::ForType(record));
        }
        for (int32_t i = n; i > 0; --i) delete objects[size_t(i - 1)];
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Peer_NewAndDeleteObjects)->Arg(kEntities)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
