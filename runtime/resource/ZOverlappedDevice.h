#pragma once
// ZOverlappedDevice: the package-file device. It reads only from mounted package files, with
// positioned reads (platform::File::ReadAt), on two threads:
//
//  - "Overlapped IO - Read Thread" takes every queued read at once, sorts the batch by priority
//    (higher first), then package file, then offset, and reads it in that order: many small reads
//    become mostly forward passes over each file;
//  - "Overlapped IO - Call Thread" takes the completed reads at once and calls their done
//    delegates, higher priorities first, with the bytes really read.
//
// Open takes effect at once (nothing is queued): the resource must be in the resource table with
// a mounted package, else the answer is -1 (loose files cannot be read here). Handles count 1, 2,
// 3 ... whatever their class; limits are 200 for class 0 and 300 for class 1.
//
// A handle may have several reads in flight. Cancel withdraws the handle's reads wherever they
// are (queued, in a batch of either thread, read and waiting for their call-back) and calls their
// cancel delegates on the caller's thread; a read being read is waited for and withdrawn after,
// and a call-back already running is waited for (unless Cancel is called from that call-back).
// Close withdraws the handle's reads the same way and gives the handle back once none of its
// reads is in the threads' hands any more. Read and handle records are pooled: steady streaming
// allocates nothing.
//
// Locks, never two of them at once except the queue lock with the pool lock inside: the file lock
// (mounted files), the map lock (handle map), the pool lock and the queue lock (every read's
// stage, the queues and batches, each handle's read list).
#include <atomic>
#include <cstdint>

#include "platform/os/ConditionVariable.h"
#include "platform/os/Event.h"
#include "platform/os/File.h"
#include "platform/os/RecursiveMutex.h"
#include "platform/os/Thread.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/resource/IResourceDevice.h"
#include "runtime/resource/ResourceStatistics.h"

class ZResourceTable;

class ZOverlappedDevice final : public IResourceDevice {
public:
    static constexpr uint32_t kClass0HandleLimit = 200;
    static constexpr uint32_t kClass1HandleLimit = 300;

    // ioStatistics (not owned, may be null) counts every read by resource type. The table (the
    // current one when null) tells where resources lie. Starts the read thread, then the call
    // thread.
    explicit ZOverlappedDevice(SResourceIOStatistics* ioStatistics, ZResourceTable* table = nullptr);
    // Stops and joins both threads, gives back the handles still open and closes the files.
    ~ZOverlappedDevice() override;
    ZOverlappedDevice(const ZOverlappedDevice&) = delete;
    ZOverlappedDevice& operator=(const ZOverlappedDevice&) = delete;

    bool MountFile(int32_t index, const ZString& path) override;
    bool UnmountFile(int32_t index) override;
    int32_t Open(const ZString& path, uint32_t priority, int32_t handleClass, const ZRuntimeResourceID* id) override;
    void Close(int32_t handle) override;
    // Invalid arguments (unknown handle, null buffer, negative offset, size not positive, no done
    // delegate) are dropped without a call-back.
    void Read(int32_t handle, void* buffer, int64_t offset, int64_t size, const ZResourceReadDoneDelegate& done,
              const ZResourceReadCancelDelegate& cancel) override;
    void Cancel(int32_t handle) override;
    uint32_t GetHandleLimit(int32_t handleClass) override {
        return handleClass == 0 ? kClass0HandleLimit : kClass1HandleLimit;
    }
    uint32_t GetOpenHandleCount(int32_t handleClass) override;
    bool CanOpen(int32_t handleClass) override { return GetOpenHandleCount(handleClass) < GetHandleLimit(handleClass); }
    void AddHandleListener(const ZResourceDeviceListener& listener) override { m_HandleListeners.AddListener(listener); }
    void RemoveHandleListener(const ZResourceDeviceListener& listener) override {
        m_HandleListeners.RemoveListener(listener);
    }
    ZResourceDeviceEvent& GetReadErrorEvent() override { return m_ReadErrorEvent; }
    // This device keeps no per-device statistics.
    void UpdateStatistics() override {}

    // While held, the read thread takes no new batch: queued reads wait and are then read in one
    // sorted batch (diagnostics and tests).
    void HoldReads(bool hold);

private:
    struct SMountedFile {
        platform::File m_File;
        std::atomic<int32_t> m_nReferences{1};
        uint32_t m_nIndex = 0;
    };
    struct SHandle;
    enum EStage : uint8_t {
        STAGE_QUEUED,     // in the read queue
        STAGE_READ_BATCH, // in the read thread's batch, not read yet
        STAGE_READING,
        STAGE_COMPLETED,  // in the completed list
        STAGE_CALL_BATCH, // in the call thread's batch, not called yet
        STAGE_CALLING,
        STAGE_WITHDRAWN,  // cancelled while being read: left to the canceller
    };
    struct SRead {
        SHandle* m_pHandle;
        void* m_pBuffer;
        int64_t m_nOffset;
        int64_t m_nSize;
        int64_t m_nBytes;
        ZResourceReadDoneDelegate m_Done;
        ZResourceReadCancelDelegate m_Cancel;
        uint32_t m_nSlot;
        EStage m_eStage;
        bool m_bCancelled;
    };
    struct SHandle {
        SMountedFile* m_pFile;
        int32_t m_nHandle;
        uint32_t m_nPriority;
        uint32_t m_nCategory; // the resource's type, for the IO statistics
        int32_t m_nClass;
        TArray<SRead*> m_aReads;     // every read not yet finished (queue lock)
        TArray<SRead*> m_aWithdrawn; // reads cancelled while being read
        int32_t m_nReading;
        int32_t m_nCalling;
        bool m_bClosed;
    };

    static uint32_t ReadThreadEntry(void* device);
    static uint32_t CallThreadEntry(void* device);
    void ReadThread();
    void CallThread();
    // Withdraws the handle's reads (see Cancel); with closing, marks it closed and gives it back
    // when nothing of it is in the threads' hands.
    void Withdraw(SHandle* handle, bool closing);
    // Under the queue lock: whether a closed handle can be given back now.
    static bool IsIdleClosed(const SHandle* handle) {
        return handle->m_bClosed && handle->m_aReads.IsEmpty() && handle->m_nReading == 0 && handle->m_nCalling == 0;
    }
    void GiveHandleBack(SHandle* handle);
    void FreeRead(SRead* read);
    static void ReleaseFile(SMountedFile* file);
    SHandle* FindHandle(int32_t handle);

    ZResourceTable* m_pTable;
    SResourceIOStatistics* m_pIOStatistics;

    platform::RecursiveMutex m_FileLock;
    TArray<SMountedFile*> m_aMountedFiles;

    platform::RecursiveMutex m_MapLock;
    THashMap<int32_t, SHandle*> m_Handles;

    platform::RecursiveMutex m_PoolLock;
    TArray<SRead*> m_aFreeReads;
    TArray<SHandle*> m_aFreeHandles;

    platform::RecursiveMutex m_QueueLock;
    platform::ConditionVariable m_QueueChanged;
    TArray<SRead*> m_aReadQueue;
    TArray<SRead*> m_aReadBatch;
    TArray<SRead*> m_aCompleted;
    TArray<SRead*> m_aCallBatch;
    bool m_bHoldReads = false;

    std::atomic<int32_t> m_nNextHandle{0};
    std::atomic<int32_t> m_aOpenCounts[2] = {0, 0};

    platform::Thread m_ReadThread;
    platform::Thread m_CallThread;
    platform::Event m_ReadEvent;
    platform::Event m_CallEvent;
    std::atomic<bool> m_bStopRead{false};
    std::atomic<bool> m_bStopCall{false};
    std::atomic<uint32_t> m_nCallThreadId{0};

    ZResourceDeviceEvent m_ReadErrorEvent;
    ZResourceDeviceEvent m_HandleListeners;
};
