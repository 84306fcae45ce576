#pragma once
// ZSaveSystem: the save requests of the level flow and the state of the one being written.
//
// Requests queue on any thread (under the save system's lock). On the main thread, Update starts
// the first queued request when nothing is being written (the state enters 10, the first of the
// writing states 10 to 16) and, once the worker that writes it has reported its end
// (ReportWriteDone, which also signals the worker's event), takes it off the queue and goes back
// to idle (0). What a request writes is the worker's business; the save system keeps the order and
// the state that others wait on: a scene that ends waits for the save being written
// (ZLevelManager's scene hooks).
//
// One instance for the process while it lives (GetInstance).
#include <atomic>
#include <cstdint>

#include "platform/os/Event.h"
#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"

class ZSaveSystem {
public:
    static constexpr int32_t kStateIdle = 0;
    static constexpr int32_t kStateFirstWriting = 10;
    static constexpr int32_t kStateLastWriting = 16;

    ZSaveSystem();
    ~ZSaveSystem();
    ZSaveSystem(const ZSaveSystem&) = delete;
    ZSaveSystem& operator=(const ZSaveSystem&) = delete;

    // The process's save system, or null.
    static ZSaveSystem* GetInstance();

    void QueueRequest(const ZString& slot);
    uint32_t GetQueuedRequestCount();
    // Removes every queued request but the one being written (all of them while none is).
    void DropQueuedRequests();

    // One step of the state machine on the main thread (see the file comment).
    void Update();

    int32_t GetState() const { return m_nState.load(std::memory_order_acquire); }
    bool IsWriting() const {
        const int32_t state = GetState();
        return state >= kStateFirstWriting && state <= kStateLastWriting;
    }
    // The slot of the request being written (empty while none is).
    ZString GetWritingSlot();

    // The worker's side: the request being written is done. Signals the worker's event.
    void ReportWriteDone();
    platform::Event& GetWorkerEvent() { return m_WorkerEvent; }

private:
    platform::RecursiveMutex m_Lock;
    TArray<ZString> m_aQueue; // under m_Lock; while writing, the first is the one written
    std::atomic<int32_t> m_nState{kStateIdle};
    std::atomic<bool> m_bWriteDone{false};
    platform::Event m_WorkerEvent;
};
