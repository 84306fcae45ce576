#include "runtime/resource/ZResourceDevice.h"

#include "application/services/ApplicationOptions.h"
#include "platform/os/Clock.h"
#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"

using Lock = platform::ScopedLock<platform::RecursiveMutex>;

ZResourceDevice::ZResourceDevice(SResourceIOStatistics* ioStatistics)
    : m_Wake(platform::EventReset::Auto), m_pIOStatistics(ioStatistics) {
    if (GetApplicationOptionBool("STREAMER_STATISTICS"_zs, false)) m_pStatistics = NewObject<SDeviceStatistics>();
}

ZResourceDevice::~ZResourceDevice() {
    StopWorker();
    // Open records of requests that never ran (the worker carries out everything it was given,
    // so only a device whose worker never started has any).
    for (TArray<SDeviceRequest>& queue : m_aQueues) {
        for (SDeviceRequest& request : queue) {
            if (request.m_nKind == SDeviceRequest::KIND_OPEN) DeleteObject(static_cast<SDeviceOpenRecord*>(request.m_pData));
        }
        queue.Clear();
    }
    DeleteObject(m_pStatistics);
}

void ZResourceDevice::StartWorker() {
    if (!m_Worker.Start(&WorkerEntry, this, 0, "ProcessRequestQueue")) {
        platform::FatalExit("Resource device: the request thread could not be started\n");
    }
}

void ZResourceDevice::StopWorker() {
    if (!m_Worker.IsJoinable()) return;
    {
        Lock guard(m_QueueLock);
        m_bStop.store(true, std::memory_order_release);
        m_Wake.Set();
        m_Wake.Set();
    }
    m_Worker.Join();
}

int32_t ZResourceDevice::Open(const ZString& path, uint32_t priority, int32_t handleClass, const ZRuntimeResourceID* id) {
    handleClass &= 1;
    const int32_t handle = 2 * (m_nNextHandle.fetch_add(1, std::memory_order_acq_rel) + 1) | handleClass;
    SDeviceOpenRecord* record = NewObject<SDeviceOpenRecord>();
    record->m_sPath = path;
    record->m_ID = id != nullptr ? *id : ZRuntimeResourceID::Invalid();
    m_aOpenCounts[handleClass].fetch_add(1, std::memory_order_acq_rel);
    SDeviceRequest request{};
    request.m_nKind = SDeviceRequest::KIND_OPEN;
    request.m_nHandle = handle;
    request.m_pData = record;
    request.m_nPriority = priority;
    Queue(request);
    return handle;
}

void ZResourceDevice::Close(int32_t handle) {
    if (handle == -1) return;
    SDeviceRequest request{};
    request.m_nKind = SDeviceRequest::KIND_CLOSE;
    request.m_nHandle = handle;
    Queue(request);
}

void ZResourceDevice::Read(int32_t handle, void* buffer, int64_t offset, int64_t size,
                           const ZResourceReadDoneDelegate& done, const ZResourceReadCancelDelegate& cancel) {
    if (m_pIOStatistics != nullptr) m_pIOStatistics->BeginRead(0, size);
    SDeviceRequest request{};
    request.m_nKind = SDeviceRequest::KIND_READ;
    request.m_nHandle = handle;
    request.m_pData = buffer;
    request.m_nOffset = offset;
    request.m_nSize = size;
    request.m_Done = done;
    request.m_Cancel = cancel;
    Queue(request);
}

void ZResourceDevice::Queue(const SDeviceRequest& request) {
    Lock guard(m_QueueLock);
    // A read queued while Cancel withdraws its handle goes with the others, without a call-back.
    if (request.m_nKind == SDeviceRequest::KIND_READ && m_CancelledHandles.FindValue(request.m_nHandle) != nullptr) {
        if (m_pIOStatistics != nullptr) m_pIOStatistics->EndRead(0, nullptr, request.m_nOffset, request.m_nSize);
        return;
    }
    SDeviceRequest* queued = m_aQueues[request.m_nHandle & 1].PushBack(request);
    queued->m_nIssueTime = platform::GetPerformanceCounter();
    m_Wake.Set();
}

void ZResourceDevice::Cancel(int32_t handle) {
    if (handle == -1) return;
    {
        Lock guard(m_QueueLock);
        m_CancelledHandles.InsertIfAbsent(handle, 1);
        TArray<SDeviceRequest>& queue = m_aQueues[handle & 1];
        for (uint32_t i = 0; i < queue.Size();) {
            if (queue[i].m_nHandle != handle || queue[i].m_nKind == SDeviceRequest::KIND_CLOSE) {
                ++i;
                continue;
            }
            const SDeviceRequest request = queue[i];
            queue.EraseAt(queue.Begin() + i);
            if (request.m_nKind == SDeviceRequest::KIND_OPEN) {
                // The open never happens: the handle is given back as a failed open would be.
                DeleteObject(static_cast<SDeviceOpenRecord*>(request.m_pData));
                GiveHandleBack(handle);
                continue;
            }
            if (m_pIOStatistics != nullptr) m_pIOStatistics->EndRead(0, nullptr, request.m_nOffset, request.m_nSize);
            if (!request.m_Cancel.IsEmpty()) request.m_Cancel(handle);
        }
        // A request of the handle being carried out is waited for (unless this is its call-back).
        if (platform::GetCurrentThreadId() != m_nWorkerThreadId.load(std::memory_order_acquire)) {
            while (m_nCurrentHandle == handle) m_Executed.Wait(m_QueueLock);
        }
        m_CancelledHandles.Erase(handle);
    }
}

uint32_t ZResourceDevice::GetOpenHandleCount(int32_t handleClass) {
    return uint32_t(m_aOpenCounts[handleClass & 1].load(std::memory_order_acquire));
}

bool ZResourceDevice::CanOpen(int32_t handleClass) { return GetOpenHandleCount(handleClass) < GetHandleLimit(handleClass); }

void ZResourceDevice::UpdateStatistics() {
    if (m_pStatistics != nullptr && m_pStatistics->CountUpdate()) {
        m_pStatistics->Recompute(platform::GetPerformanceCounter(), platform::GetPerformanceFrequency());
    }
}

void ZResourceDevice::GiveHandleBack(int32_t handle) {
    m_aOpenCounts[handle & 1].fetch_sub(1, std::memory_order_acq_rel);
    m_HandleListeners.Invoke();
}

uint32_t ZResourceDevice::WorkerEntry(void* device) {
    static_cast<ZResourceDevice*>(device)->WorkerLoop();
    return 0;
}

bool ZResourceDevice::TakeNextLocked(SDeviceRequest& out) {
    TArray<SDeviceRequest>& queue = !m_aQueues[1].IsEmpty() ? m_aQueues[1] : m_aQueues[0];
    if (queue.IsEmpty()) return false;
    uint32_t best = 0;
    int32_t bestPriority = GetHandlePriority(queue[0].m_nHandle);
    for (uint32_t i = 1; i < queue.Size(); ++i) {
        const int32_t priority = GetHandlePriority(queue[i].m_nHandle);
        if (priority > bestPriority) {
            best = i;
            bestPriority = priority;
        }
    }
    out = queue[best];
    queue.EraseAt(queue.Begin() + best);
    return true;
}

void ZResourceDevice::WorkerLoop() {
    m_nWorkerThreadId.store(platform::GetCurrentThreadId(), std::memory_order_release);
    for (;;) {
        m_Wake.Wait();
        for (;;) {
            SDeviceRequest request;
            {
                Lock guard(m_QueueLock);
                if (m_nCurrentHandle != -1) {
                    m_nCurrentHandle = -1;
                    m_Executed.WakeAll();
                }
                if (!TakeNextLocked(request)) break;
                // Cancel of this handle waits until it is carried out.
                m_nCurrentHandle = request.m_nHandle;
            }
            Execute(request);
        }
        if (m_bStop.load(std::memory_order_acquire)) break;
    }
}

void ZResourceDevice::Execute(const SDeviceRequest& request) {
    if (m_pStatistics != nullptr) {
        m_pStatistics->BeginRequest(request.m_nHandle, request.m_nKind == SDeviceRequest::KIND_READ ? request.m_nSize : 0,
                                    request.m_nIssueTime, platform::GetPerformanceCounter());
    }
    switch (request.m_nKind) {
    case SDeviceRequest::KIND_READ: {
        int64_t bytes = ExecuteRead(request);
        if (bytes < 0) bytes = 0;
        if (bytes != request.m_nSize) m_ReadErrorEvent.Invoke();
        request.m_Done(request.m_nHandle, request.m_pData, request.m_nOffset, bytes);
        if (m_pIOStatistics != nullptr) m_pIOStatistics->EndRead(0, nullptr, request.m_nOffset, request.m_nSize);
        break;
    }
    case SDeviceRequest::KIND_OPEN: {
        const bool opened = ExecuteOpen(request);
        DeleteObject(static_cast<SDeviceOpenRecord*>(request.m_pData));
        if (!opened) {
            GiveHandleBack(request.m_nHandle);
            m_ReadErrorEvent.Invoke();
        }
        break;
    }
    case SDeviceRequest::KIND_CLOSE:
        if (ExecuteClose(request)) GiveHandleBack(request.m_nHandle);
        break;
    default: break;
    }
    if (m_pStatistics != nullptr) m_pStatistics->EndRequest(platform::GetPerformanceCounter());
}
