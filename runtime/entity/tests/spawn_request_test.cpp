// Spawn requests: the time budget, completion once resources are in, cancelling and clearing, and
// posting from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EntityManagerDoubles.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/entity/ZActivationManager.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"

namespace entity_test {
namespace {

using Lines = std::vector<std::string>;
constexpr int64_t kMillisecond = 1000000; // test counter ticks (nanoseconds)

// Records the spawned entities' numbers in the order their delegates run.
struct SSpawnLog {
    Lines* m_pLog = nullptr;
    void OnSpawned(ZEntityRef* entity) { m_pLog->push_back("spawned:" + std::to_string(ZTestBlueprintBase::NumberOf(*entity))); }
    SpawnedDelegate Delegate() { return SpawnedDelegate(this, &SSpawnLog::OnSpawned); }
};

class SpawnRequestTest : public SlotTableTest {
protected:
    void SetUp() override {
        SlotTableTest::SetUp();
        m_Manager = std::make_unique<ZEntityManager>();
        m_Manager->SetCounterSource(&ReadTestCounter);
        m_pBlueprint = std::make_unique<TTestBlueprint<8>>(&m_Log);
        m_pFactory = std::make_unique<ZTestEntityFactory>(m_pBlueprint.get());
        m_Installer.m_aFactories = {{kFactoryId, m_pFactory.get()}};
        const char byte = 0;
        m_Resources.Source().AddResource(kFactoryId, ZTestFactoryInstaller::kType, &byte, 1);
        m_Factory = m_Resources.Manager().LoadResourceBlocking(kFactoryId);
        ASSERT_TRUE(m_Factory.IsValid());
        m_Spawned.m_pLog = &m_Log;
    }
    void TearDown() override {
        m_Manager->ClearSpawnRequests();
        m_Manager.reset();
        m_Factory.Release();
        SlotTableTest::TearDown();
    }
    SEntitySpawnRequest Request(uint64_t id = kInvalidEntityId) {
        SEntitySpawnRequest request;
        request.m_pFactory = m_Factory;
        request.m_nEntityId = id;
        request.m_OnSpawned = m_Spawned.Delegate();
        return request;
    }
    std::vector<ZEntityRef> SpawnedEntities() {
        std::vector<ZEntityRef> entities;
        for (const SEntitySpawnRequest& request : m_Manager->m_aSpawnRequests) entities.push_back(request.m_Entity);
        return entities;
    }

    static inline const ZRuntimeResourceID kFactoryId = ZRuntimeResourceID::FromUInt64(0x0000000100000002ull);
    ZScopedTestApplication m_Application;
    ZTestResourceSystem m_Resources;
    ZTestFactoryInstaller m_Installer;
    ZGameTimeManager m_Clock;
    ZGameLoopManager m_Loop;
    ZActivationManager m_Activation;
    std::unique_ptr<TTestBlueprint<8>> m_pBlueprint;
    std::unique_ptr<ZTestEntityFactory> m_pFactory;
    ZResourcePtr m_Factory;
    std::unique_ptr<ZEntityManager> m_Manager;
    SSpawnLog m_Spawned;
    Lines m_Log;
};

TEST_F(SpawnRequestTest, ThreeRequestsOf20MillisecondsUnderA33MillisecondBudgetRunTwoThenOne) {
    m_pBlueprint->m_nCreationTicks = 20 * kMillisecond;
    m_pBlueprint->m_nPollsUntilReady = 1000; // none completes in these frames
    for (int32_t i = 0; i < 3; ++i) m_Manager->PostSpawnRequest(Request());
    m_Manager->ProcessSpawnRequests(33 * kMillisecond);
    ASSERT_EQ(m_Manager->GetSpawnRequestCount(), 3u);
    EXPECT_TRUE(m_Manager->m_aSpawnRequests[0].m_bDone);
    EXPECT_TRUE(m_Manager->m_aSpawnRequests[1].m_bDone);
    EXPECT_FALSE(m_Manager->m_aSpawnRequests[2].m_bDone);
    m_Manager->ProcessSpawnRequests(33 * kMillisecond);
    EXPECT_TRUE(m_Manager->m_aSpawnRequests[2].m_bDone);
    // At least one request runs per call, whatever its cost.
    m_Manager->PostSpawnRequest(Request());
    m_Manager->ProcessSpawnRequests(0);
    EXPECT_TRUE(m_Manager->m_aSpawnRequests[3].m_bDone);
}

TEST_F(SpawnRequestTest, ARequestCompletesOnceItsResourcesAreInAndDelegatesRunLastFirst) {
    m_pBlueprint->m_nPollsUntilReady = 1; // the first poll says no
    m_Manager->PostSpawnRequest(Request(41));
    m_Manager->PostSpawnRequest(Request(42));
    m_Manager->ProcessSpawnRequests(1000 * kMillisecond);
    EXPECT_EQ(m_Log, (Lines{"create:1", "configure:1", "init:1", "configure-subs:1", "postinit:1", "create:2",
                            "configure:2", "init:2", "configure-subs:2", "postinit:2", "spawned:1"}));
    // The second request (polled first) waited; the first completed in the same frame it was made.
    EXPECT_EQ(m_Manager->GetSpawnRequestCount(), 1u);
    EXPECT_FALSE(m_Manager->FindEntityById(42).IsEmpty());
    m_Log.clear();
    m_Manager->ProcessSpawnRequests(1000 * kMillisecond);
    EXPECT_EQ(m_Log, (Lines{"spawned:2"}));
    EXPECT_EQ(m_Manager->GetSpawnRequestCount(), 0u);
    ZEntityRef a = m_Manager->FindEntityById(41), b = m_Manager->FindEntityById(42);
    m_Manager->DeleteEntity(a);
    m_Manager->DeleteEntity(b);
}

TEST_F(SpawnRequestTest, TwoRequestsCompletingInOneFrameAreCalledBackFromTheLastToTheFirst) {
    m_Manager->PostSpawnRequest(Request(1));
    m_Manager->PostSpawnRequest(Request(2));
    m_Manager->ProcessSpawnRequests(1000 * kMillisecond);
    const Lines tail(m_Log.end() - 2, m_Log.end());
    EXPECT_EQ(tail, (Lines{"spawned:2", "spawned:1"}));
    ZEntityRef a = m_Manager->FindEntityById(1), b = m_Manager->FindEntityById(2);
    m_Manager->DeleteEntity(a);
    m_Manager->DeleteEntity(b);
}

// Posts another request from inside an entity's creation.
struct SPoster {
    ZEntityManager* m_pManager;
    SEntitySpawnRequest m_Request;
    void OnSpawned(ZEntityRef*) { m_pManager->PostSpawnRequest(m_Request); }
};

TEST_F(SpawnRequestTest, ARequestPostedDuringProcessingWaitsForTheNextCall) {
    SPoster poster{m_Manager.get(), Request(8)};
    SEntitySpawnRequest first = Request(7);
    first.m_OnSpawned = SpawnedDelegate(&poster, &SPoster::OnSpawned);
    m_Manager->PostSpawnRequest(first);
    m_Manager->ProcessSpawnRequests(1000 * kMillisecond);
    EXPECT_EQ(m_Manager->GetSpawnRequestCount(), 0u);
    EXPECT_EQ(m_Manager->GetPostedSpawnRequestCount(), 1u);
    m_Manager->ProcessSpawnRequests(1000 * kMillisecond);
    EXPECT_EQ(m_Manager->GetPostedSpawnRequestCount(), 0u);
    EXPECT_FALSE(m_Manager->FindEntityById(8).IsEmpty());
    ZEntityRef a = m_Manager->FindEntityById(7), b = m_Manager->FindEntityById(8);
    m_Manager->DeleteEntity(a);
    m_Manager->DeleteEntity(b);
}

TEST_F(SpawnRequestTest, CancellingRemovesMatchingRequestsAndDeletesWhatWasMade) {
    SSpawnLog other{&m_Log};
    m_pBlueprint->m_nPollsUntilReady = 1000;
    m_Manager->PostSpawnRequest(Request(1));
    m_Manager->ProcessSpawnRequests(1000 * kMillisecond); // made, waiting for its resources
    SEntitySpawnRequest unrelated = Request(2);
    unrelated.m_OnSpawned = other.Delegate();
    m_Manager->PostSpawnRequest(unrelated);
    m_Manager->PostSpawnRequest(Request(3)); // still posted
    m_Log.clear();
    m_Manager->CancelSpawnRequests(SpawnedDelegate(&m_Spawned, &SSpawnLog::OnSpawned));
    EXPECT_EQ(m_Log, (Lines{"deinit:1", "clear:1", "destroy:1", "destroyed:1"}));
    EXPECT_EQ(m_Manager->GetSpawnRequestCount(), 0u);
    EXPECT_EQ(m_Manager->GetPostedSpawnRequestCount(), 1u);
    EXPECT_TRUE(m_Manager->FindEntityById(1).IsEmpty());
    // A delegate that matches nothing changes nothing.
    SSpawnLog nobody{&m_Log};
    m_Manager->CancelSpawnRequests(nobody.Delegate());
    EXPECT_EQ(m_Manager->GetPostedSpawnRequestCount(), 1u);
}

TEST_F(SpawnRequestTest, ClearingDropsEveryRequestWithoutCallingBack) {
    m_pBlueprint->m_nPollsUntilReady = 1000;
    m_Manager->PostSpawnRequest(Request(1));
    m_Manager->ProcessSpawnRequests(1000 * kMillisecond);
    m_Manager->PostSpawnRequest(Request(2));
    m_Log.clear();
    m_Manager->ClearSpawnRequests();
    EXPECT_EQ(m_Log, (Lines{"deinit:1", "clear:1", "destroy:1", "destroyed:1"}));
    EXPECT_EQ(m_Manager->GetSpawnRequestCount(), 0u);
    EXPECT_EQ(m_Manager->GetPostedSpawnRequestCount(), 0u);
}

TEST_F(SpawnRequestTest, AFactoryThatIsNotInstalledDropsTheRequestWithoutACall) {
    m_pFactory->m_bInstalled = false;
    m_Manager->PostSpawnRequest(Request(5));
    m_Manager->ProcessSpawnRequests(1000 * kMillisecond);
    EXPECT_EQ(m_Manager->GetSpawnRequestCount(), 0u);
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(SpawnRequestTest, RequestsPostedFromOtherThreadsWhileTheMainThreadProcessesAreAllMade) {
    constexpr int32_t kThreads = 4;
    constexpr int32_t kPerThread = 50;
    std::atomic<int32_t> finished{0};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int32_t i = 0; i < kPerThread; ++i) m_Manager->PostSpawnRequest(Request(uint64_t(1000 + t * kPerThread + i)));
            finished.fetch_add(1);
        });
    }
    // Cancelling and processing on the main thread while the posters run.
    SSpawnLog nobody{&m_Log};
    while (finished.load() < kThreads) {
        m_Manager->ProcessSpawnRequests(1000 * kMillisecond);
        m_Manager->CancelSpawnRequests(nobody.Delegate());
    }
    for (std::thread& thread : threads) thread.join();
    while (m_Manager->GetPostedSpawnRequestCount() > 0 || m_Manager->GetSpawnRequestCount() > 0) {
        m_Manager->ProcessSpawnRequests(1000 * kMillisecond);
    }
    int32_t spawned = 0;
    for (const std::string& line : m_Log) spawned += line.rfind("spawned:", 0) == 0 ? 1 : 0;
    EXPECT_EQ(spawned, kThreads * kPerThread);
    for (int32_t i = 0; i < kThreads * kPerThread; ++i) {
        ZEntityRef entity = m_Manager->FindEntityById(uint64_t(1000 + i));
        ASSERT_FALSE(entity.IsEmpty()) << i;
        m_Manager->DeleteEntity(entity);
    }
}

} // namespace
} // namespace entity_test
