#pragma once
// ZSynchronousResourceStreamer: the streamer that reads resources on the thread that runs the
// resource manager's update (IResourceStreamer::Pump), from one IResourceSource.
//
// StreamResource moves an Unknown entry to Loading (with its loading reference) and queues it,
// after asking the source whether it has the resource at all (no: the entry fails at once). Pump
// takes the queued requests by priority (higher first, first in first out within a priority): it
// reads the header and references when the entry does not know its type yet, records and
// acquires the references (which queues the dependencies), reads the data into memory from the
// installer of the resource's type, and hands the reader to the manager with the entry
// Installing. A read that fails, or a type without installer, fails the entry with a message on
// the debug output. Pump runs until the queue is empty, dependencies included.
#include <atomic>
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/resource/IResourceStreamer.h"

class IResourceSource;
class ZResourceManager;

class ZSynchronousResourceStreamer final : public IResourceStreamer {
public:
    // Neither is owned; both must outlive the streamer's use.
    ZSynchronousResourceStreamer(ZResourceManager* manager, IResourceSource* source);
    ~ZSynchronousResourceStreamer() override;
    ZSynchronousResourceStreamer(const ZSynchronousResourceStreamer&) = delete;
    ZSynchronousResourceStreamer& operator=(const ZSynchronousResourceStreamer&) = delete;

    void StreamResource(int32_t index, uint32_t priority) override;
    void OnPriorityRaised(int32_t index, int32_t priority) override;
    void LocateWeakReference(const ZRuntimeResourceID&) override {}
    void Wake() override {}
    void Pump() override;
    bool IsStopping() const override { return m_bStopping.load(std::memory_order_acquire); }
    bool IsIdle() override;

    // No new reads from now on; queued requests fail (their loading references go).
    void Stop();
    IResourceSource* GetSource() const { return m_pSource; }

private:
    struct SRequest {
        int32_t m_nIndex;
        int32_t m_nPriority;
        uint64_t m_nSequence;
    };

    bool PopRequest(int32_t& index);
    void Process(int32_t index);
    void FailRequest(int32_t index, const char* reason, const ZString& detail);

    ZResourceManager* m_pManager;
    IResourceSource* m_pSource;
    platform::RecursiveMutex m_Lock;
    TArray<SRequest> m_aQueue;
    uint64_t m_nNextSequence = 0;
    int32_t m_nBusy = 0;
    std::atomic<bool> m_bStopping{false};
};
