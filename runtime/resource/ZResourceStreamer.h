#pragma once
// ZResourceStreamer: the streamer of the process. It turns a request to load one resource table
// entry into reads through the resource device it owns, on its thread "ResourceStreamerQueue" and
// the device's completion thread:
//
//  1. StreamResource (any thread, under the manager's main lock): an Unknown entry becomes Loading
//     with one loading reference; the file mediator says where its bytes lie (its package and
//     offset, or its loose file); the request waits in the queue of its priority (0-255, higher
//     first, first in first out within one).
//  2. The thread opens waiting requests while the device's class-0 open count is below the open
//     limit (the device's class-0 limit, lowered by the application option
//     "STREAMER_HANDLE_LIMIT"; "0" stops all opening). Each handle has device priority 127.
//  3. A loose file whose entry knows no type yet: its 24-byte header, then its reference block
//     are read; the references are entered in the table.
//  4. The entry's references are acquired (dependencies still Unknown are streamed), and the data
//     is read into memory from the installer of the resource's type (compressed data into a
//     temporary block), descrambled and decompressed (ResourceDataDecoding.h).
//  5. The entry becomes Installing and a ZResourceReader goes to the manager's loaded list; the
//     loading reference is dropped and the handle closed.
//
// Anything that does not fit fails the entry (Failed, loading reference dropped): no file, a
// device that cannot open it (a loose resource under the package-file device), a header or block
// shorter than asked or damaged, no installer, a data read that returns another count than the
// stored size, data that does not decompress to its size.
//
// Stop (the resource module's stop hook): no request starts any more; the thread is woken and
// joined; requests still open have their reads cancelled, their handles closed and their loading
// references dropped, and so do requests still waiting (their entries stay Loading, as the module
// then releases what Loading entries hold). The destructor stops first, then destroys the device.
//
// The thread wakes on its event (new, ready or failed requests, a handle given back, the manager
// taking its loaded list) or every 500 ms. Locks: the priority lock, the map lock and the ready
// lock guard their containers and are never held together; the thread takes the manager's main
// lock only without them; StreamResource takes the priority lock inside the main lock.
#include <atomic>
#include <cstdint>

#include "platform/os/Event.h"
#include "platform/os/RecursiveMutex.h"
#include "platform/os/Thread.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/TDeque.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/string/ZString.h"
#include "runtime/resource/IResourceStreamer.h"
#include "runtime/resource/PackageFormat.h"
#include "runtime/resource/ResourceStatistics.h"

class IResourceDevice;
class ZLocalResourceFileMediator;
class ZResourceDataBuffer;
class ZResourceManager;

class ZResourceStreamer final : public IResourceStreamer, public IComponentInterface {
public:
    static constexpr uint32_t kWakeMilliseconds = 500;
    static constexpr uint32_t kDevicePriority = 127;
    // Data reads wait while this many bytes are being read already (one read always goes): the
    // buffers in flight then stay few enough to be reused warm, which keeps large resources near
    // the speed of plain reads.
    static constexpr int64_t kDataBytesInFlight = 8 << 20;
    // A reference block larger than this is taken for damage.
    static constexpr uint32_t kMaxReferenceBlockSize = 64u << 20;

    enum EDeviceKind { DEVICE_FROM_OPTIONS, DEVICE_REQUEST_QUEUE, DEVICE_PACKAGE_FILES };

    // Creates the mediator (over the manager's table) and the device: the package-file device
    // when the application option "USE_OVERLAPPED" is true (the default), else the request-queue
    // device (or the kind given); mounts on the device every package the table has mounted and
    // follows the table's later mounts; starts the thread. The manager must outlive the streamer.
    explicit ZResourceStreamer(ZResourceManager* manager, EDeviceKind kind = DEVICE_FROM_OPTIONS);
    ~ZResourceStreamer() override;
    ZResourceStreamer(const ZResourceStreamer&) = delete;
    ZResourceStreamer& operator=(const ZResourceStreamer&) = delete;

    // IComponentInterface: not reference counted.
    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;

    // IResourceStreamer.
    void StreamResource(int32_t index, uint32_t priority) override;
    void OnPriorityRaised(int32_t index, int32_t priority) override;
    void LocateWeakReference(const ZRuntimeResourceID&) override {}
    void Wake() override { m_Wake.Set(); }
    void Pump() override {}
    bool IsStopping() const override { return m_bStop.load(std::memory_order_acquire); }
    bool IsIdle() override { return m_nOutstanding.load(std::memory_order_acquire) == 0; }
    void UpdateStatistics() override;

    // The device's CanOpen for the class.
    bool CanStream(int32_t handleClass);
    // See the top; once only.
    void Stop();

    IResourceDevice* GetDevice() const { return m_pDevice; }
    ZLocalResourceFileMediator* GetMediator() const { return m_pMediator; }
    SResourceIOStatistics& GetIOStatistics() { return m_IOStatistics; }
    // The open limit the thread works with (set when the thread starts).
    uint32_t GetOpenLimit() const { return m_nOpenLimit.load(std::memory_order_acquire); }
    // Requests not yet finished or failed.
    int32_t GetOutstandingCount() const { return m_nOutstanding.load(std::memory_order_acquire); }

private:
    struct SStreamRequest {
        int32_t m_nIndex;
        ZString m_sPath;
        int64_t m_nOffset;
        int32_t m_nHandle = -1;
        int32_t m_nPriority;
        SResourceHeader m_Header{};
        uint8_t* m_pReferences = nullptr; // the reference block read from the file
        ZResourceDataBuffer* m_pData = nullptr;
        uint8_t* m_pStored = nullptr; // compressed data as read
        bool m_bHeaderNeeded = true;
        bool m_bWaiting = false;      // in a priority queue
        int64_t m_nReadBytes = 0;     // counted in the data bytes in flight
    };

    static uint32_t ThreadEntry(void* streamer);
    void ThreadLoop();
    void OnFileResolved(const ZRuntimeResourceID& id, int32_t index, uint32_t priority, const ZString& path,
                        uint64_t offset, uint32_t size);
    // Under the priority lock: the next waiting request, highest priority first.
    SStreamRequest* PopWaitingLocked();
    void OpenRequest(SStreamRequest* request);
    void PushReady(SStreamRequest* request);
    SStreamRequest* FindOpen(int32_t handle);
    void OnHeaderRead(int32_t handle, void* buffer, int64_t offset, int64_t bytes);
    void OnReferencesRead(int32_t handle, void* buffer, int64_t offset, int64_t bytes);
    void OnDataRead(int32_t handle, void* buffer, int64_t offset, int64_t bytes);
    bool ApplyHeader(SStreamRequest* request);
    void IssueDataRead(SStreamRequest* request);
    void FinishRequest(SStreamRequest* request);
    void FailRequest(SStreamRequest* request, const char* reason);
    // Removes an open request from the open requests, closes its handle and frees it.
    void RetireRequest(SStreamRequest* request);
    void FreeRequest(SStreamRequest* request);
    void OnHandleFreed() { m_Wake.Set(); }
    void OnPackageMounted(uint8_t slot, const ZString& path);
    void OnPackageUnmounted(uint8_t slot);

    ZResourceManager* m_pManager;
    IResourceDevice* m_pDevice = nullptr;

    platform::RecursiveMutex m_MapLock;
    THashMap<int32_t, SStreamRequest*> m_OpenRequests;

    platform::RecursiveMutex m_ReadyLock;
    TDeque<SStreamRequest*> m_ReadyQueue{16};
    // Requests whose references are in and whose data read waits for room (thread only).
    TDeque<SStreamRequest*> m_DataWaiting{16};
    std::atomic<int64_t> m_nDataBytesInFlight{0};

    SResourceIOStatistics m_IOStatistics;
    std::atomic<bool> m_bStop{false};

    platform::RecursiveMutex m_PriorityLock;
    TDeque<SStreamRequest*> m_aWaiting[256]; // by priority
    uint32_t m_aWaitingMask[8] = {};         // bit p: m_aWaiting[p] not empty
    THashMap<int32_t, SStreamRequest*> m_WaitingByIndex;

    platform::Thread m_Thread;
    platform::Event m_Wake;
    ZLocalResourceFileMediator* m_pMediator = nullptr;

    std::atomic<uint32_t> m_nOpenLimit{0};
    std::atomic<int32_t> m_nOutstanding{0};
    bool m_bStopped = false;
};

// The streamer the resource module made (null without one): the resource input streams read
// through its device and mediator.
ZResourceStreamer* GetResourceStreamer();
void SetResourceStreamer(ZResourceStreamer* streamer);
