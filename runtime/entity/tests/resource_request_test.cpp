// Resource requests: completion with an installed resource, settling without one, watching until
// the resource arrives, and batching while a level loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/ZResourceRequest.h"
#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ResourceReferenceWord.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"

namespace {

constexpr uint32_t kType = MakeResourceType("RQST");

// Installs every resource as a small object, or fails those it is told to fail.
class ZRequestTestInstaller : public TResourceInstallerBase<ZRequestTestInstaller> {
public:
    ZRequestTestInstaller() : TResourceInstallerBase(kType) {}
    bool Install(SResourcePending& pending) override {
        ZResourceTable* table = GetResourceTable();
        const int32_t index = pending.GetIndex();
        if (table->GetEntry(index).m_ID == m_FailID) {
            table->SetState(index, RESOURCE_STATE_FAILED);
            return true;
        }
        table->SetInstalledObject(index, NewObject<int32_t>(7));
        table->SetState(index, RESOURCE_STATE_VALID);
        return true;
    }
    ZRuntimeResourceID m_FailID;
};

// Records what the request's listeners receive.
struct SReadyLog {
    std::vector<std::string> m_aLines;
    void OnReady(ZResourceRequest* request, ZResourcePtr* resource) {
        (void)request;
        m_aLines.push_back(*resource ? "ready" : "none");
    }
    ZResourceRequest::ReadyEvent::Delegate Delegate() {
        return ZResourceRequest::ReadyEvent::Delegate(this, &SReadyLog::OnReady);
    }
};

using Lines = std::vector<std::string>;

class ResourceRequestTest : public ::testing::Test {
protected:
    ZRuntimeResourceID Add(uint64_t value) {
        const ZRuntimeResourceID id = ZRuntimeResourceID::FromUInt64(value);
        const char byte = 1;
        m_Resources.Source().AddResource(id, kType, &byte, 1);
        return id;
    }
    void Prepare(ZResourceRequest& request, const ZRuntimeResourceID& id) {
        request.m_evReady.AddListener(m_Log.Delegate());
        request.Cancel();
        request.m_ridResource = id;
    }
    void TearDown() override {
        if (HasPendingResourceRequestMap()) FlushPendingResourceRequests();
        SetResourceRequestBatching(false);
    }

    ZTestResourceSystem m_Resources;
    ZRequestTestInstaller m_Installer;
    SReadyLog m_Log;
};

TEST_F(ResourceRequestTest, AnInvalidIdSettlesAtOnceWithAnEmptyPointer) {
    ZResourceRequest request;
    Prepare(request, ZRuntimeResourceID::Invalid());
    request.Start();
    EXPECT_EQ(m_Log.m_aLines, (Lines{"none"}));
    EXPECT_FALSE(request.IsReady());
    EXPECT_FALSE(request.IsWatching());
    EXPECT_TRUE(request.IsSettledWithoutResource());
}

TEST_F(ResourceRequestTest, AnInstalledResourceCompletesAtOnceWithoutACallback) {
    const ZRuntimeResourceID id = Add(0x10);
    ZResourcePtr held = m_Resources.Manager().LoadResourceBlocking(id);
    ASSERT_TRUE(held.IsValid());
    ZResourceRequest request;
    Prepare(request, id);
    request.Start();
    EXPECT_EQ(m_Log.m_aLines, (Lines{"ready"}));
    EXPECT_TRUE(request.IsReady());
    EXPECT_FALSE(request.IsWatching());
    EXPECT_EQ(request.GetResource(), held);
}

TEST_F(ResourceRequestTest, ARequestWatchesItsResourceUntilItIsInstalled) {
    const ZRuntimeResourceID id = Add(0x11);
    ZResourceRequest request;
    Prepare(request, id);
    request.Start();
    EXPECT_TRUE(m_Log.m_aLines.empty());
    EXPECT_TRUE(request.IsWatching());
    EXPECT_FALSE(request.GetResource());
    ASSERT_TRUE(m_Resources.UpdateUntilIdle());
    EXPECT_EQ(m_Log.m_aLines, (Lines{"ready"}));
    EXPECT_FALSE(request.IsWatching());
    ZResourcePtr resource = request.GetResource();
    ASSERT_TRUE(resource);
    EXPECT_EQ(*static_cast<int32_t*>(resource.GetRawPointer()), 7);
    // Told once per start.
    m_Resources.Manager().Update(true, 0.0f);
    EXPECT_EQ(m_Log.m_aLines.size(), 1u);
}

TEST_F(ResourceRequestTest, AFailedResourceSettlesTheRequestWithoutAResource) {
    const ZRuntimeResourceID id = Add(0x12);
    m_Installer.m_FailID = id;
    ZResourceRequest request;
    Prepare(request, id);
    request.Start();
    ASSERT_TRUE(m_Resources.UpdateUntilIdle());
    EXPECT_EQ(m_Log.m_aLines, (Lines{"none"}));
    EXPECT_TRUE(request.IsSettledWithoutResource());
    EXPECT_FALSE(request.GetResource());
}

TEST_F(ResourceRequestTest, BatchedRequestsWaitForTheFlushAndAreNotSettledMeanwhile) {
    const ZRuntimeResourceID a = Add(0x20);
    const ZRuntimeResourceID b = Add(0x21);
    SetResourceRequestBatching(true);
    ZResourceRequest first, second, third;
    Prepare(first, a);
    Prepare(second, a);
    Prepare(third, b);
    for (ZResourceRequest* request : {&first, &second, &third}) {
        ASSERT_TRUE(IsResourceRequestBatching());
        GetPendingResourceRequests(request).PushBack(request);
    }
    EXPECT_EQ(GetPendingResourceRequestCount(), 3u);
    EXPECT_FALSE(first.IsSettledWithoutResource());
    m_Resources.Manager().Update(true, 0.0f);
    EXPECT_TRUE(m_Log.m_aLines.empty());

    // Cancelling a pending request takes it out of its list.
    second.Cancel();
    EXPECT_EQ(GetPendingResourceRequestCount(), 2u);

    SetResourceRequestBatching(false);
    FlushPendingResourceRequests();
    EXPECT_EQ(GetPendingResourceRequestCount(), 0u);
    EXPECT_TRUE(HasPendingResourceRequestMap());
    ASSERT_TRUE(m_Resources.UpdateUntilIdle());
    EXPECT_EQ(m_Log.m_aLines, (Lines{"ready", "ready"}));
    EXPECT_TRUE(first.IsReady());
    EXPECT_TRUE(third.IsReady());
    EXPECT_FALSE(second.IsReady());
}

TEST_F(ResourceRequestTest, CancellingAWatchingRequestStopsItsCallback) {
    const ZRuntimeResourceID id = Add(0x30);
    ZResourceRequest request;
    Prepare(request, id);
    request.Start();
    ASSERT_TRUE(request.IsWatching());
    request.Cancel();
    EXPECT_FALSE(request.IsWatching());
    EXPECT_FALSE(request.m_ridResource.IsValid());
    ASSERT_TRUE(m_Resources.UpdateUntilIdle());
    EXPECT_TRUE(m_Log.m_aLines.empty());
}

} // namespace
