#include <gtest/gtest.h>

#include <atomic>

#include "application/services/ApplicationOptions.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "application/services/ProcessorRecords.h"
#include "application/services/tests/PlacementRecorder.h"
#include "platform/os/DebugOutputCapture.h"
#include "platform/os/Thread.h"
#include "runtime/core/jobs/ZSharedEvent.h"
#include "runtime/core/jobs/ZThread.h"
#include "runtime/core/memory/NamedSingletons.h"

namespace {

using servicestest::MakeTopology;
using servicestest::PlacementRecorder;
using servicestest::ScopedTopology;

uint32_t FreeEntry(void* userData) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(userData)) + 1; }

struct SWorkerObject {
    int32_t m_nBase = 100;
    std::atomic<void*> m_pSeen{nullptr};
    uint32_t Run(void* userData) {
        m_pSeen = userData;
        return uint32_t(m_nBase);
    }
};

TEST(ZThread, AFreeFunctionEntryGetsTheUserData) {
    SThreadDescription description{};
    description.m_Entry = ZThreadEntry(&FreeEntry);
    description.m_sName = "free_entry"_zs;
    ZThread::Start(description, reinterpret_cast<void*>(uintptr_t(41)));
    uint32_t exitCode = 0;
    ASSERT_TRUE(description.m_Thread.Join(&exitCode));
    EXPECT_EQ(exitCode, 42u);
}

TEST(ZThread, AMemberEntryRunsOnItsObject) {
    SWorkerObject object;
    SThreadDescription description{};
    description.m_Entry = ZThreadEntry(&object, &SWorkerObject::Run);
    description.m_nStackSize = 0x40000;
    int marker = 0;
    ZThread::Start(description, &marker);
    uint32_t exitCode = 0;
    ASSERT_TRUE(description.m_Thread.Join(&exitCode));
    EXPECT_EQ(exitCode, 100u);
    EXPECT_EQ(object.m_pSeen.load(), &marker);
}

uint32_t NamedEntry(void* userData) {
    auto* step = static_cast<std::atomic<int32_t>*>(userData);
    SetThreadNameInMap("named_thread"_zs);
    step->store(1);
    while (step->load() != 2) platform::YieldThread();
    return 0;
}

TEST(ZThread, AThreadsNameLeavesTheMapWhenItEnds) {
    SThreadNameMap* map = GetThreadNameMap();
    EXPECT_EQ(FindNamedSingleton("ZThread::m_ThreadNameMap"), map);
    EXPECT_EQ(GetThreadNameMap(), map);

    SetThreadNameInMap("test_main"_zs);
    const uint32_t self = platform::GetCurrentThreadId();

    std::atomic<int32_t> step{0};
    SThreadDescription description{};
    description.m_Entry = ZThreadEntry(&NamedEntry);
    ZThread::Start(description, &step);
    while (step.load() != 1) platform::YieldThread();
    const uint32_t id = description.m_Thread.GetId();
    EXPECT_EQ(GetThreadNameFromMap(id), "named_thread"_zs);
    step = 2;
    description.m_Thread.Join();
    EXPECT_TRUE(GetThreadNameFromMap(id).IsEmpty());
    EXPECT_EQ(GetThreadNameFromMap(self), "test_main"_zs); // other entries stay

    // A thread that never recorded a name leaves the map as it was.
    const uint32_t before = map->m_Names.Count();
    SThreadDescription silent{};
    silent.m_Entry = ZThreadEntry(&FreeEntry);
    ZThread::Start(silent, nullptr);
    silent.m_Thread.Join();
    EXPECT_EQ(map->m_Names.Count(), before);
}

std::atomic<bool> g_release{false};
uint32_t HeldEntry(void*) {
    while (!g_release.load()) platform::YieldThread();
    return 0;
}

TEST(ZThread, PowerSavingModeFollowsTheQosOptionOnHybridProcessors) {
    struct Case {
        const char* name;
        bool hybrid;
        const char* mode;
        int32_t threadClass;
        bool throttled;
        size_t sets; // efficiency sets selected
    };
    const Case cases[] = {
        {"mode 2: throttled, keeps its sets", true, "2", 0, true, 0},
        {"mode 1: throttled and moved to the efficiency processors", true, "1", 1, true, 8},
        {"class 2 is never touched", true, "1", 2, false, 0},
        {"mode 0 does nothing", true, "0", 0, false, 0},
        {"not hybrid: no effect", false, "1", 0, false, 0},
    };
    for (const Case& c : cases) {
        ZScopedTestApplication application;
        SetApplicationOption("Scheduling_QosMode"_zs, ZString::FromCString(c.mode));
        ScopedTopology topology(c.hybrid ? MakeTopology(8, 1, 8) : MakeTopology(8, 2, 0));
        PlacementRecorder recorder;
        g_release = false;
        SThreadDescription description{};
        description.m_Entry = ZThreadEntry(&HeldEntry);
        description.m_nThreadClass = c.threadClass;
        ZThread::Start(description, nullptr);
        const uint32_t id = description.m_Thread.GetId();
        g_release = true;
        description.m_Thread.Join();

        bool throttled = false;
        size_t sets = 0;
        for (const auto& call : recorder.Calls()) {
            EXPECT_EQ(call.m_nThreadId, id) << c.name;
            if (call.m_bThrottling) throttled = true;
            else sets = call.m_aSets.size();
        }
        EXPECT_EQ(throttled, c.throttled) << c.name;
        EXPECT_EQ(sets, c.sets) << c.name;
    }
}

TEST(ZThread, ARefusedPriorityIsReportedOnceAndTheThreadsRun) {
    // 99 is no thread priority at all: the change is refused whatever the privileges.
    platform::DebugOutputCapture capture;
    for (int i = 0; i < 3; ++i) {
        SThreadDescription description{};
        description.m_Entry = ZThreadEntry(&FreeEntry);
        description.m_nPriority = 99;
        ZThread::Start(description, reinterpret_cast<void*>(uintptr_t(i)));
        uint32_t exitCode = 0;
        ASSERT_TRUE(description.m_Thread.Join(&exitCode));
        EXPECT_EQ(exitCode, uint32_t(i + 1));
    }
    // Reported once per process: here, unless an earlier refusal in this process was reported.
    const std::string text = capture.Text();
    const size_t first = text.find("was refused");
    if (first != std::string::npos) {
        EXPECT_NE(text.find("priority 99 was refused"), std::string::npos);
        EXPECT_EQ(text.find("was refused", first + 1), std::string::npos);
    }
}

TEST(ZSharedEvent, CountsThroughOneFaceAndWakesAWaiter) {
    ZSharedEvent::Impl* event = nullptr;
    CreateSharedEvent(event);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetRefCount(), 1);
    ISharedPointerTarget* shared = event;
    shared->AddRef();
    EXPECT_EQ(event->GetRefCount(), 2);
    shared->Release();
    EXPECT_EQ(event->GetRefCount(), 1);

    IComponentInterface* component = event;
    EXPECT_EQ(component->AddRef(), -1);
    EXPECT_EQ(event->GetRefCount(), 1);
    // Asked by the identities every other module knows the two types by.
    EXPECT_EQ(component->QueryInterface(TypeOf<ISharedPointerTarget>()), static_cast<void*>(shared));
    EXPECT_EQ(component->QueryInterface(TypeOf<ZSharedEvent::Impl>()), static_cast<void*>(event));
    EXPECT_EQ(component->QueryInterface(TypeOf<IComponentInterface>()), nullptr);
    EXPECT_EQ(component->QueryInterface(nullptr), nullptr);
    EXPECT_EQ(component->GetTypedSelf().GetTypeID(), TypeOf<ZSharedEvent::Impl>());
    EXPECT_EQ(component->GetTypedSelf().GetData(), static_cast<void*>(event));

    std::atomic<int32_t> result{-1};
    struct SArgs {
        ZSharedEvent::Impl* m_pEvent;
        std::atomic<int32_t>* m_pResult;
    } args{event, &result};
    platform::Thread waiter;
    ASSERT_TRUE(waiter.Start(
        [](void* a) -> uint32_t {
            auto* args = static_cast<SArgs*>(a);
            *args->m_pResult = WaitForHandle(args->m_pEvent->GetEvent());
            return 0;
        },
        &args, 0, "waiter"));
    event->Signal();
    waiter.Join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(WaitForHandle(nullptr), 3);
    shared->Release(); // the last reference deletes the event
}

} // namespace
