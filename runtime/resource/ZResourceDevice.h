#pragma once
// ZResourceDevice: the request-queue device base. Open, Close and Read queue a request (copied by
// value) in the queue of the handle's class and wake one worker thread, "ProcessRequestQueue",
// which carries the requests out through the subclass (ExecuteOpen, ExecuteClose, ExecuteRead):
//
//  - it takes from the class 1 queue first, and from the class 0 queue only when that is empty;
//    within a queue the request whose handle has the highest priority (GetHandlePriority: a handle
//    not open yet ranks 0), the first queued among equals;
//  - a read's done delegate runs on the worker with the bytes really read; a short read fires the
//    read-error event; a failed open gives the handle back at once (count lowered, handle
//    listeners called) and fires the read-error event; a carried-out close gives it back.
//
// Handles come from one counter for both classes: 2 * (n + 1) | class for the n-th open, so the
// first three opens of class 0 give 2, 4 and 6 and a first open of class 1 gives 3.
//
// Cancel(handle) withdraws the handle's queued requests (calling the cancel delegates of its
// reads, on the caller's thread) and waits for a request of the handle that the worker is
// carrying out (unless Cancel is called from its call-back); reads queued while Cancel runs are
// dropped. One lock, the queue lock, guards the queues, the current handle and the cancelled
// handles; the worker holds no lock while it carries a request out.
//
// The worker looks at the stop flag only when both queues are empty, so requests queued before
// the device is destroyed are still carried out. Subclasses stop the worker in their destructor
// (StopWorker) before their own state goes.
#include <atomic>
#include <cstdint>

#include "platform/os/ConditionVariable.h"
#include "platform/os/Event.h"
#include "platform/os/RecursiveMutex.h"
#include "platform/os/Thread.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/resource/IResourceDevice.h"
#include "runtime/resource/ResourceStatistics.h"

struct SDeviceRequest {
    enum EKind : uint32_t { KIND_OPEN = 0, KIND_CLOSE = 1, KIND_READ = 2 };

    uint32_t m_nKind;
    int32_t m_nHandle; // bit 0 is the class
    void* m_pData;     // open: the SDeviceOpenRecord; read: the destination
    uint32_t m_nPriority;
    int64_t m_nOffset;
    int64_t m_nSize;
    ZResourceReadDoneDelegate m_Done;
    ZResourceReadCancelDelegate m_Cancel;
    int64_t m_nIssueTime;
};

// What an open request carries: the path and the resource's id.
struct SDeviceOpenRecord {
    ZString m_sPath;
    ZRuntimeResourceID m_ID;
};

class ZResourceDevice : public IResourceDevice {
public:
    // ioStatistics (not owned, may be null) counts every read. Reads "STREAMER_STATISTICS" and
    // makes the device statistics when it is true. The worker starts with StartWorker.
    explicit ZResourceDevice(SResourceIOStatistics* ioStatistics);
    ~ZResourceDevice() override;
    ZResourceDevice(const ZResourceDevice&) = delete;
    ZResourceDevice& operator=(const ZResourceDevice&) = delete;

    bool MountFile(int32_t, const ZString&) override { return true; }
    bool UnmountFile(int32_t) override { return true; }
    int32_t Open(const ZString& path, uint32_t priority, int32_t handleClass, const ZRuntimeResourceID* id) override;
    void Close(int32_t handle) override;
    void Read(int32_t handle, void* buffer, int64_t offset, int64_t size, const ZResourceReadDoneDelegate& done,
              const ZResourceReadCancelDelegate& cancel) override;
    void Cancel(int32_t handle) override;
    uint32_t GetOpenHandleCount(int32_t handleClass) override;
    bool CanOpen(int32_t handleClass) override;
    void AddHandleListener(const ZResourceDeviceListener& listener) override { m_HandleListeners.AddListener(listener); }
    void RemoveHandleListener(const ZResourceDeviceListener& listener) override {
        m_HandleListeners.RemoveListener(listener);
    }
    ZResourceDeviceEvent& GetReadErrorEvent() override { return m_ReadErrorEvent; }
    void UpdateStatistics() override;

    // The device statistics, or null when "STREAMER_STATISTICS" is off.
    SDeviceStatistics* GetStatistics() const { return m_pStatistics; }

protected:
    // Run on the worker thread only.
    virtual bool ExecuteOpen(const SDeviceRequest& request) = 0;
    virtual bool ExecuteClose(const SDeviceRequest& request) = 0;
    virtual int64_t ExecuteRead(const SDeviceRequest& request) = 0;
    virtual int32_t GetHandlePriority(int32_t handle) = 0;

    // Starts "ProcessRequestQueue" (from the subclass's constructor, once its state is set up).
    void StartWorker();
    // Sets the stop flag, wakes the worker and joins it (from the subclass's destructor).
    void StopWorker();

private:
    static uint32_t WorkerEntry(void* device);
    void WorkerLoop();
    // Under the queue lock: takes the next request; false when both queues are empty.
    bool TakeNextLocked(SDeviceRequest& out);
    void Execute(const SDeviceRequest& request);
    void Queue(const SDeviceRequest& request);
    void GiveHandleBack(int32_t handle);

    ZResourceDeviceEvent m_ReadErrorEvent;
    platform::Event m_Wake;
    std::atomic<int32_t> m_nNextHandle{0};
    platform::RecursiveMutex m_QueueLock;
    platform::ConditionVariable m_Executed; // the current request was carried out
    TArray<SDeviceRequest> m_aQueues[2];
    std::atomic<int32_t> m_aOpenCounts[2] = {0, 0};
    int32_t m_nCurrentHandle = -1; // queue lock
    THashMap<int32_t, uint8_t> m_CancelledHandles; // queue lock
    platform::Thread m_Worker;
    std::atomic<uint32_t> m_nWorkerThreadId{0};
    std::atomic<bool> m_bStop{false};
    SDeviceStatistics* m_pStatistics = nullptr;
    SResourceIOStatistics* m_pIOStatistics;
    ZResourceDeviceEvent m_HandleListeners;
};
