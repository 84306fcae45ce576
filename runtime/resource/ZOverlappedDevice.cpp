#include "runtime/resource/ZOverlappedDevice.h"

#include <algorithm>

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/resource/ZResourceTable.h"

using Lock = platform::ScopedLock<platform::RecursiveMutex>;

namespace {

// Removes the first occurrence of value, keeping the order of the others.
template <typename T>
void RemoveValue(TArray<T>& array, const T& value) {
    T* found = array.Find(value);
    if (found != array.End()) array.EraseAt(found);
}

} // namespace

ZOverlappedDevice::ZOverlappedDevice(SResourceIOStatistics* ioStatistics, ZResourceTable* table)
    : m_pTable(table), m_pIOStatistics(ioStatistics), m_ReadEvent(platform::EventReset::Auto),
      m_CallEvent(platform::EventReset::Auto) {
    if (!m_ReadThread.Start(&ReadThreadEntry, this, 0, "Overlapped IO - Read Thread") ||
        !m_CallThread.Start(&CallThreadEntry, this, 0, "Overlapped IO - Call Thread")) {
        platform::FatalExit("Resource device: the overlapped IO threads could not be started\n");
    }
}

ZOverlappedDevice::~ZOverlappedDevice() {
    m_bStopRead.store(true, std::memory_order_release);
    m_bStopCall.store(true, std::memory_order_release);
    m_ReadEvent.Set();
    m_CallEvent.Set();
    m_ReadThread.Join();
    m_CallThread.Join();

    // Reads still held anywhere, then the handles.
    TArray<SRead*> reads;
    {
        Lock guard(m_QueueLock);
        for (TArray<SRead*>* list : {&m_aReadQueue, &m_aReadBatch, &m_aCompleted, &m_aCallBatch}) {
            for (SRead* read : *list) {
                if (read != nullptr) reads.PushBack(read);
            }
            list->Clear();
        }
    }
    for (SRead* read : reads) DeleteObject(read);
    TArray<SHandle*> handles;
    {
        Lock guard(m_MapLock);
        for (auto& pair : m_Handles) handles.PushBack(pair.m_value);
        m_Handles.Clear();
    }
    for (SHandle* handle : handles) {
        for (SRead* read : handle->m_aWithdrawn) DeleteObject(read);
        ReleaseFile(handle->m_pFile);
        DeleteObject(handle);
    }
    {
        Lock guard(m_FileLock);
        for (SMountedFile*& file : m_aMountedFiles) {
            if (file != nullptr) ReleaseFile(file);
            file = nullptr;
        }
    }
    Lock guard(m_PoolLock);
    for (SRead* read : m_aFreeReads) DeleteObject(read);
    for (SHandle* handle : m_aFreeHandles) DeleteObject(handle);
}

// ---- files -------------------------------------------------------------------------------------

bool ZOverlappedDevice::MountFile(int32_t index, const ZString& path) {
    if (index < 0) return false;
    SMountedFile* file = NewObject<SMountedFile>();
    if (!file->m_File.Open(path.CStr(), platform::FileOpenMode::Read)) {
        DeleteObject(file);
        return false;
    }
    file->m_nIndex = uint32_t(index);
    SMountedFile* previous = nullptr;
    {
        Lock guard(m_FileLock);
        while (m_aMountedFiles.Size() <= uint32_t(index)) m_aMountedFiles.PushBack(nullptr);
        previous = m_aMountedFiles[uint32_t(index)];
        m_aMountedFiles[uint32_t(index)] = file;
    }
    if (previous != nullptr) ReleaseFile(previous);
    return true;
}

bool ZOverlappedDevice::UnmountFile(int32_t index) {
    if (index < 0) return false;
    SMountedFile* file = nullptr;
    {
        Lock guard(m_FileLock);
        if (uint32_t(index) < m_aMountedFiles.Size()) {
            file = m_aMountedFiles[uint32_t(index)];
            m_aMountedFiles[uint32_t(index)] = nullptr;
        }
    }
    if (file != nullptr) ReleaseFile(file);
    return true;
}

void ZOverlappedDevice::ReleaseFile(SMountedFile* file) {
    if (file != nullptr && file->m_nReferences.fetch_sub(1, std::memory_order_acq_rel) == 1) DeleteObject(file);
}

// ---- handles -----------------------------------------------------------------------------------

ZOverlappedDevice::SHandle* ZOverlappedDevice::FindHandle(int32_t handle) {
    Lock guard(m_MapLock);
    SHandle* const* found = m_Handles.FindValue(handle);
    return found != nullptr ? *found : nullptr;
}

int32_t ZOverlappedDevice::Open(const ZString&, uint32_t priority, int32_t handleClass, const ZRuntimeResourceID* id) {
    if ((handleClass != 0 && handleClass != 1) || id == nullptr || !id->IsValid()) return -1;
    ZResourceTable* table = m_pTable != nullptr ? m_pTable : GetResourceTable();
    if (table == nullptr) return -1;
    const int32_t index = table->FindIndexLocked(*id);
    if (index < 0) return -1;
    const SResourceTableEntry& entry = table->GetEntry(index);
    const uint8_t slot = entry.m_nPackageSlot;
    if (slot == kNoPackageSlot) return -1;
    SMountedFile* file = nullptr;
    {
        Lock guard(m_FileLock);
        if (slot < m_aMountedFiles.Size()) file = m_aMountedFiles[slot];
        // The package's file was not mounted here (or is gone): nothing to read from.
        if (file == nullptr) return -1;
        file->m_nReferences.fetch_add(1, std::memory_order_acq_rel);
    }
    SHandle* handle = nullptr;
    {
        Lock guard(m_PoolLock);
        if (!m_aFreeHandles.IsEmpty()) {
            handle = m_aFreeHandles.Back();
            m_aFreeHandles.PopBack();
        }
    }
    if (handle == nullptr) handle = NewObject<SHandle>();
    handle->m_pFile = file;
    handle->m_nHandle = m_nNextHandle.fetch_add(1, std::memory_order_acq_rel) + 1;
    handle->m_nPriority = priority;
    handle->m_nCategory = entry.m_nType;
    handle->m_nClass = handleClass;
    handle->m_aReads.Reset();
    handle->m_aWithdrawn.Reset();
    handle->m_nReading = 0;
    handle->m_nCalling = 0;
    handle->m_bClosed = false;
    {
        Lock guard(m_MapLock);
        m_Handles.Insert(handle->m_nHandle, handle);
    }
    m_aOpenCounts[handleClass].fetch_add(1, std::memory_order_acq_rel);
    m_HandleListeners.Invoke();
    return handle->m_nHandle;
}

void ZOverlappedDevice::Close(int32_t handle) {
    SHandle* record = nullptr;
    {
        Lock guard(m_MapLock);
        SHandle* const* found = m_Handles.FindValue(handle);
        if (found == nullptr) return;
        record = *found;
        m_Handles.Erase(handle);
    }
    Withdraw(record, true);
}

void ZOverlappedDevice::Cancel(int32_t handle) {
    if (SHandle* record = FindHandle(handle)) Withdraw(record, false);
}

void ZOverlappedDevice::Withdraw(SHandle* handle, bool closing) {
    const bool onCallThread = platform::GetCurrentThreadId() == m_nCallThreadId.load(std::memory_order_acquire);
    TArray<SRead*> taken;
    bool giveBack = false;
    {
        Lock guard(m_QueueLock);
        for (;;) {
            for (uint32_t i = 0; i < handle->m_aReads.Size();) {
                SRead* read = handle->m_aReads[i];
                switch (read->m_eStage) {
                case STAGE_QUEUED: RemoveValue(m_aReadQueue, read); break;
                case STAGE_READ_BATCH: m_aReadBatch[read->m_nSlot] = nullptr; break;
                case STAGE_COMPLETED: RemoveValue(m_aCompleted, read); break;
                case STAGE_CALL_BATCH: m_aCallBatch[read->m_nSlot] = nullptr; break;
                case STAGE_READING: read->m_bCancelled = true; ++i; continue;
                default: ++i; continue; // withdrawn already, or being called back
                }
                taken.PushBack(read);
                handle->m_aReads.EraseAt(handle->m_aReads.Begin() + i);
            }
            for (SRead* read : handle->m_aWithdrawn) {
                taken.PushBack(read);
                RemoveValue(handle->m_aReads, read);
            }
            handle->m_aWithdrawn.Clear();
            // A read being read is withdrawn when the read thread lets go of it; a call-back that
            // runs on another thread is waited for, and what it queued meanwhile is withdrawn too.
            if (handle->m_nReading == 0 && (onCallThread || handle->m_nCalling == 0)) break;
            m_QueueChanged.Wait(m_QueueLock);
        }
        if (closing) {
            handle->m_bClosed = true;
            giveBack = IsIdleClosed(handle);
        }
    }
    for (SRead* read : taken) {
        if (m_pIOStatistics != nullptr) {
            m_pIOStatistics->EndRead(handle->m_nCategory, handle->m_pFile, read->m_nOffset, read->m_nSize);
        }
        if (!read->m_Cancel.IsEmpty()) read->m_Cancel(handle->m_nHandle);
        FreeRead(read);
    }
    // A handle closed from its own call-back is given back by the call thread afterwards.
    if (giveBack) GiveHandleBack(handle);
}

void ZOverlappedDevice::GiveHandleBack(SHandle* handle) {
    const int32_t handleClass = handle->m_nClass;
    ReleaseFile(handle->m_pFile);
    handle->m_pFile = nullptr;
    {
        Lock guard(m_PoolLock);
        m_aFreeHandles.PushBack(handle);
    }
    m_aOpenCounts[handleClass].fetch_sub(1, std::memory_order_acq_rel);
    m_HandleListeners.Invoke();
}

uint32_t ZOverlappedDevice::GetOpenHandleCount(int32_t handleClass) {
    return uint32_t(m_aOpenCounts[handleClass & 1].load(std::memory_order_acquire));
}

// ---- reads -------------------------------------------------------------------------------------

void ZOverlappedDevice::FreeRead(SRead* read) {
    read->m_Done = ZResourceReadDoneDelegate();
    read->m_Cancel = ZResourceReadCancelDelegate();
    Lock guard(m_PoolLock);
    m_aFreeReads.PushBack(read);
}

void ZOverlappedDevice::Read(int32_t handle, void* buffer, int64_t offset, int64_t size,
                             const ZResourceReadDoneDelegate& done, const ZResourceReadCancelDelegate& cancel) {
    if (buffer == nullptr || offset < 0 || size <= 0 || done.IsEmpty()) return;
    SHandle* record = FindHandle(handle);
    if (record == nullptr) return;
    SRead* read = nullptr;
    {
        Lock guard(m_PoolLock);
        if (!m_aFreeReads.IsEmpty()) {
            read = m_aFreeReads.Back();
            m_aFreeReads.PopBack();
        }
    }
    if (read == nullptr) read = NewObject<SRead>();
    read->m_pHandle = record;
    read->m_pBuffer = buffer;
    read->m_nOffset = offset;
    read->m_nSize = size;
    read->m_nBytes = 0;
    read->m_Done = done;
    read->m_Cancel = cancel;
    read->m_nSlot = 0;
    read->m_bCancelled = false;
    if (m_pIOStatistics != nullptr) m_pIOStatistics->BeginRead(record->m_nCategory, size);
    {
        Lock guard(m_QueueLock);
        read->m_eStage = STAGE_QUEUED;
        m_aReadQueue.PushBack(read);
        record->m_aReads.PushBack(read);
    }
    m_ReadEvent.Set();
}

void ZOverlappedDevice::HoldReads(bool hold) {
    {
        Lock guard(m_QueueLock);
        m_bHoldReads = hold;
    }
    if (!hold) m_ReadEvent.Set();
}

uint32_t ZOverlappedDevice::ReadThreadEntry(void* device) {
    static_cast<ZOverlappedDevice*>(device)->ReadThread();
    return 0;
}

uint32_t ZOverlappedDevice::CallThreadEntry(void* device) {
    static_cast<ZOverlappedDevice*>(device)->CallThread();
    return 0;
}

void ZOverlappedDevice::ReadThread() {
    for (;;) {
        m_ReadEvent.Wait();
        if (m_bStopRead.load(std::memory_order_acquire)) break;
        Lock guard(m_QueueLock);
        if (m_bHoldReads || m_aReadQueue.IsEmpty()) continue;
        m_aReadBatch = std::move(m_aReadQueue);
        m_aReadQueue.Reset();
        std::sort(m_aReadBatch.begin(), m_aReadBatch.end(), [](const SRead* a, const SRead* b) {
            if (a->m_pHandle->m_nPriority != b->m_pHandle->m_nPriority) {
                return a->m_pHandle->m_nPriority > b->m_pHandle->m_nPriority;
            }
            if (a->m_pHandle->m_pFile->m_nIndex != b->m_pHandle->m_pFile->m_nIndex) {
                return a->m_pHandle->m_pFile->m_nIndex < b->m_pHandle->m_pFile->m_nIndex;
            }
            return a->m_nOffset < b->m_nOffset;
        });
        for (uint32_t i = 0; i < m_aReadBatch.Size(); ++i) {
            m_aReadBatch[i]->m_eStage = STAGE_READ_BATCH;
            m_aReadBatch[i]->m_nSlot = i;
        }
        for (uint32_t i = 0; i < m_aReadBatch.Size(); ++i) {
            SRead* read = m_aReadBatch[i];
            if (read == nullptr) continue; // withdrawn
            m_aReadBatch[i] = nullptr;
            SHandle* handle = read->m_pHandle;
            read->m_eStage = STAGE_READING;
            ++handle->m_nReading;
            m_QueueLock.Unlock();

            int64_t bytes = handle->m_pFile->m_File.ReadAt(read->m_pBuffer, uint64_t(read->m_nSize), uint64_t(read->m_nOffset));
            if (bytes < 0) bytes = 0;
            if (m_pIOStatistics != nullptr) {
                m_pIOStatistics->EndRead(handle->m_nCategory, handle->m_pFile, read->m_nOffset, read->m_nSize);
            }
            if (bytes != read->m_nSize) m_ReadErrorEvent.Invoke();

            m_QueueLock.Lock();
            read->m_nBytes = bytes;
            --handle->m_nReading;
            if (read->m_bCancelled) {
                read->m_eStage = STAGE_WITHDRAWN;
                handle->m_aWithdrawn.PushBack(read);
            } else {
                read->m_eStage = STAGE_COMPLETED;
                m_aCompleted.PushBack(read);
                m_CallEvent.Set();
            }
            m_QueueChanged.WakeAll();
        }
        m_aReadBatch.Clear();
    }
}

void ZOverlappedDevice::CallThread() {
    m_nCallThreadId.store(platform::GetCurrentThreadId(), std::memory_order_release);
    for (;;) {
        m_CallEvent.Wait();
        if (m_bStopCall.load(std::memory_order_acquire)) break;
        Lock guard(m_QueueLock);
        if (m_aCompleted.IsEmpty()) continue;
        m_aCallBatch = std::move(m_aCompleted);
        m_aCompleted.Reset();
        std::stable_sort(m_aCallBatch.begin(), m_aCallBatch.end(), [](const SRead* a, const SRead* b) {
            return a->m_pHandle->m_nPriority > b->m_pHandle->m_nPriority;
        });
        for (uint32_t i = 0; i < m_aCallBatch.Size(); ++i) {
            m_aCallBatch[i]->m_eStage = STAGE_CALL_BATCH;
            m_aCallBatch[i]->m_nSlot = i;
        }
        for (uint32_t i = 0; i < m_aCallBatch.Size(); ++i) {
            SRead* read = m_aCallBatch[i];
            if (read == nullptr) continue; // withdrawn
            m_aCallBatch[i] = nullptr;
            SHandle* handle = read->m_pHandle;
            read->m_eStage = STAGE_CALLING;
            ++handle->m_nCalling;
            m_QueueLock.Unlock();

            read->m_Done(handle->m_nHandle, read->m_pBuffer, read->m_nOffset, read->m_nBytes);

            m_QueueLock.Lock();
            --handle->m_nCalling;
            RemoveValue(handle->m_aReads, read);
            const bool giveBack = IsIdleClosed(handle);
            m_QueueChanged.WakeAll();
            m_QueueLock.Unlock();
            FreeRead(read);
            if (giveBack) GiveHandleBack(handle);
            m_QueueLock.Lock();
        }
        m_aCallBatch.Clear();
    }
}
