#pragma once
// A thread placement double that records what it is asked instead of applying it, and a
// helper that builds processor topologies for tests.
#include <mutex>
#include <vector>

#include "application/services/ProcessorRecords.h"
#include "platform/os/Processor.h"
#include "platform/os/Thread.h"

namespace servicestest {

class PlacementRecorder final : public platform::IThreadPlacement {
public:
    struct SCall {
        uint32_t m_nThreadId;
        std::vector<uint32_t> m_aSets; // empty for throttling calls
        bool m_bThrottling;
    };

    PlacementRecorder() { m_pPrevious = platform::SetThreadPlacement(this); }
    ~PlacementRecorder() { platform::SetThreadPlacement(m_pPrevious); }

    bool SetThreadProcessorSets(platform::Thread& thread, const uint32_t* setIds, int32_t count) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back({thread.GetId(), std::vector<uint32_t>(setIds, setIds + count), false});
        return true;
    }
    bool SetCurrentThreadProcessorSets(const uint32_t* setIds, int32_t count) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back({platform::GetCurrentThreadId(), std::vector<uint32_t>(setIds, setIds + count), false});
        return true;
    }
    bool SetProcessProcessorSets(const uint32_t* setIds, int32_t count) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_processCalls.emplace_back(setIds, setIds + count);
        return count > 0;
    }
    bool SetThreadPowerThrottling(platform::Thread& thread, bool enabled) override {
        std::lock_guard<std::mutex> guard(m_lock);
        if (enabled) m_calls.push_back({thread.GetId(), {}, true});
        return true;
    }

    std::vector<SCall> Calls() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls;
    }
    // The sets of each SetProcessProcessorSets call.
    std::vector<std::vector<uint32_t>> ProcessCalls() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_processCalls;
    }

private:
    platform::IThreadPlacement* m_pPrevious;
    std::mutex m_lock;
    std::vector<SCall> m_calls;
    std::vector<std::vector<uint32_t>> m_processCalls;
};

// A topology of `performanceCores` cores with `threadsPerCore` logical processors each
// (efficiency class 1 when efficiency cores exist), then `efficiencyCores` single-threaded cores
// of class 0. Logical processors are numbered core by core.
inline SProcessorTopology* MakeTopology(int32_t performanceCores, int32_t threadsPerCore, int32_t efficiencyCores) {
    std::vector<platform::LogicalProcessor> processors;
    int32_t index = 0;
    for (int32_t core = 0; core < performanceCores; ++core)
        for (int32_t t = 0; t < threadsPerCore; ++t)
            processors.push_back({index++, core, 0, efficiencyCores > 0 ? 1 : 0, true});
    for (int32_t core = 0; core < efficiencyCores; ++core)
        processors.push_back({index++, performanceCores + core, 0, 0, true});
    return BuildProcessorTopology(processors.data(), int32_t(processors.size()), nullptr, 0);
}

// Publishes a topology for the life of a scope and restores the previous one.
class ScopedTopology {
public:
    explicit ScopedTopology(SProcessorTopology* topology) : m_pPrevious(SetProcessorTopology(topology)) {}
    ~ScopedTopology() { DeleteProcessorTopology(SetProcessorTopology(m_pPrevious)); }

private:
    SProcessorTopology* m_pPrevious;
};

} // namespace servicestest
