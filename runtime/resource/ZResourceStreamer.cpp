#include "runtime/resource/ZResourceStreamer.h"

#include "application/services/ApplicationOptions.h"
#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/resource/IResourceDevice.h"
#include "runtime/resource/ResourceDataDecoding.h"
#include "runtime/resource/ResourceFatalError.h"
#include "runtime/resource/ZFileSystemDevice.h"
#include "runtime/resource/ZLocalResourceFileMediator.h"
#include "runtime/resource/ZOverlappedDevice.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/resource/ZResourceReader.h"
#include "runtime/resource/ZResourceReferenceBlock.h"

using Lock = platform::ScopedLock<platform::RecursiveMutex>;

namespace {

std::atomic<ZResourceStreamer*> g_pResourceStreamer{nullptr};

constexpr const char kInvalidPath[] = "[invalid-path]";

} // namespace

ZResourceStreamer* GetResourceStreamer() { return g_pResourceStreamer.load(std::memory_order_acquire); }
void SetResourceStreamer(ZResourceStreamer* streamer) { g_pResourceStreamer.store(streamer, std::memory_order_release); }

ZResourceStreamer::ZResourceStreamer(ZResourceManager* manager, EDeviceKind kind)
    : m_pManager(manager), m_Wake(platform::EventReset::Auto) {
    for (TDeque<SStreamRequest*>& queue : m_aWaiting) queue.SetElementsPerBlock(16);
    ZResourceTable* table = manager->GetTable();
    m_pMediator = NewObject<ZLocalResourceFileMediator>(table);
    if (kind == DEVICE_FROM_OPTIONS) {
        kind = GetApplicationOptionBool("USE_OVERLAPPED"_zs, true) ? DEVICE_PACKAGE_FILES : DEVICE_REQUEST_QUEUE;
    }
    if (kind == DEVICE_PACKAGE_FILES) {
        m_pDevice = NewObject<ZOverlappedDevice>(&m_IOStatistics, table);
    } else {
        m_pDevice = NewObject<ZFileSystemDevice>(&m_IOStatistics, table);
    }
    m_pDevice->AddHandleListener(ZResourceDeviceListener(this, &ZResourceStreamer::OnHandleFreed));
    {
        Lock guard(table->GetLock());
        const uint32_t count = table->GetPackageCount();
        for (uint32_t slot = 0; slot < count; ++slot) OnPackageMounted(uint8_t(slot), table->GetPackagePath(slot));
        table->GetMountEvent().AddListener(ZDelegate<void(uint8_t, const ZString&)>(this, &ZResourceStreamer::OnPackageMounted));
        table->GetUnmountEvent().AddListener(ZDelegate<void(uint8_t)>(this, &ZResourceStreamer::OnPackageUnmounted));
    }
    if (!m_Thread.Start(&ThreadEntry, this, 0, "ResourceStreamerQueue")) {
        platform::FatalExit("Resource streamer: its thread could not be started\n");
    }
}

ZResourceStreamer::~ZResourceStreamer() {
    Stop();
    ZResourceTable* table = m_pManager->GetTable();
    {
        Lock guard(table->GetLock());
        table->GetMountEvent().RemoveListener(ZDelegate<void(uint8_t, const ZString&)>(this, &ZResourceStreamer::OnPackageMounted));
        table->GetUnmountEvent().RemoveListener(ZDelegate<void(uint8_t)>(this, &ZResourceStreamer::OnPackageUnmounted));
    }
    m_pDevice->RemoveHandleListener(ZResourceDeviceListener(this, &ZResourceStreamer::OnHandleFreed));
    DeleteObject(m_pMediator);
    DeleteObject(m_pDevice);
    ZResourceStreamer* self = this;
    g_pResourceStreamer.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

ZVariantRef ZResourceStreamer::GetTypedSelf() { return ZVariantRef(TypeOf<ZResourceStreamer>(), this); }

void* ZResourceStreamer::QueryInterface(TypeID type) { return type == TypeOf<ZResourceStreamer>() ? this : nullptr; }

bool ZResourceStreamer::CanStream(int32_t handleClass) { return m_pDevice->CanOpen(handleClass); }

void ZResourceStreamer::UpdateStatistics() { m_pDevice->UpdateStatistics(); }

void ZResourceStreamer::OnPackageMounted(uint8_t slot, const ZString& path) {
    if (!m_pDevice->MountFile(slot, path)) {
        ResourceFatalError("Package file '%s' could not be opened for reading", path.CStr());
    }
}

void ZResourceStreamer::OnPackageUnmounted(uint8_t slot) { m_pDevice->UnmountFile(slot); }

// ---- requests ----------------------------------------------------------------------------------

void ZResourceStreamer::StreamResource(int32_t index, uint32_t priority) {
    ZResourceTable* table = m_pManager->GetTable();
    Lock guard(table->GetLock());
    if (!table->IsValidIndex(index) || table->GetState(index) != RESOURCE_STATE_UNKNOWN) return;
    table->SetState(index, RESOURCE_STATE_LOADING);
    table->AddReference(index); // the loading reference
    if (IsStopping()) return;   // stays Loading with its loading reference
    m_nOutstanding.fetch_add(1, std::memory_order_acq_rel);
    m_pMediator->LocateByIndex(index, priority > 255 ? 255 : priority,
                               ZResourceLocatedDelegate(this, &ZResourceStreamer::OnFileResolved));
}

void ZResourceStreamer::OnFileResolved(const ZRuntimeResourceID&, int32_t index, uint32_t priority, const ZString& path,
                                       uint64_t offset, uint32_t size) {
    ZResourceTable* table = m_pManager->GetTable();
    if (path.IsEmpty()) {
        // Nowhere to read it from.
        table->SetState(index, RESOURCE_STATE_FAILED);
        table->ReleaseReference(index);
        m_nOutstanding.fetch_sub(1, std::memory_order_acq_rel);
        return;
    }
    SStreamRequest* request = NewObject<SStreamRequest>();
    request->m_nIndex = index;
    request->m_sPath = path;
    request->m_nOffset = int64_t(offset);
    request->m_nPriority = int32_t(priority);
    request->m_Header.m_nDataSize = size;
    request->m_bWaiting = true;
    {
        Lock guard(m_PriorityLock);
        m_aWaiting[priority].PushBack(request);
        m_aWaitingMask[priority >> 5] |= 1u << (priority & 31);
        m_WaitingByIndex.Insert(index, request);
    }
    m_Wake.Set();
}

void ZResourceStreamer::OnPriorityRaised(int32_t index, int32_t priority) {
    if (priority > 255) priority = 255;
    Lock guard(m_PriorityLock);
    SStreamRequest* const* found = m_WaitingByIndex.FindValue(index);
    if (found == nullptr || (*found)->m_nPriority >= priority) return;
    SStreamRequest* request = *found;
    TDeque<SStreamRequest*>& old = m_aWaiting[request->m_nPriority];
    for (uint32_t i = 0; i < old.Size(); ++i) {
        if (old[i] == request) {
            old[i] = nullptr; // passed over when it comes up
            break;
        }
    }
    request->m_nPriority = priority;
    m_aWaiting[priority].PushBack(request);
    m_aWaitingMask[priority >> 5] |= 1u << (priority & 31);
}

ZResourceStreamer::SStreamRequest* ZResourceStreamer::PopWaitingLocked() {
    for (int32_t word = 7; word >= 0; --word) {
        while (m_aWaitingMask[word] != 0) {
            const int32_t priority = word * 32 + 31 - __builtin_clz(m_aWaitingMask[word]);
            TDeque<SStreamRequest*>& queue = m_aWaiting[priority];
            while (!queue.IsEmpty()) {
                SStreamRequest* request = *queue.Front();
                queue.PopFront();
                if (request == nullptr) continue;
                if (queue.IsEmpty()) m_aWaitingMask[word] &= ~(1u << (priority & 31));
                request->m_bWaiting = false;
                m_WaitingByIndex.Erase(request->m_nIndex);
                return request;
            }
            m_aWaitingMask[word] &= ~(1u << (priority & 31));
        }
    }
    return nullptr;
}

// ---- the thread --------------------------------------------------------------------------------

uint32_t ZResourceStreamer::ThreadEntry(void* streamer) {
    static_cast<ZResourceStreamer*>(streamer)->ThreadLoop();
    return 0;
}

void ZResourceStreamer::ThreadLoop() {
    uint32_t limit = m_pDevice->GetHandleLimit(0);
    const ZString option = GetApplicationOption("STREAMER_HANDLE_LIMIT"_zs);
    if (!option.IsEmpty()) {
        const uint32_t value = uint32_t(GetApplicationOptionInt("STREAMER_HANDLE_LIMIT"_zs, 0));
        if (value < limit) limit = value;
    }
    m_nOpenLimit.store(limit, std::memory_order_release);

    while (!IsStopping()) {
        m_Wake.WaitFor(kWakeMilliseconds);
        if (IsStopping()) break;
        while (m_pDevice->GetOpenHandleCount(0) < limit && !IsStopping()) {
            SStreamRequest* request;
            {
                Lock guard(m_PriorityLock);
                request = PopWaitingLocked();
            }
            if (request == nullptr) break;
            OpenRequest(request);
        }
        for (;;) {
            SStreamRequest* request = nullptr;
            {
                Lock guard(m_ReadyLock);
                if (m_ReadyQueue.IsEmpty()) break;
                request = *m_ReadyQueue.Front();
                m_ReadyQueue.PopFront();
            }
            if (ApplyHeader(request)) m_DataWaiting.PushBack(request);
        }
        while (!m_DataWaiting.IsEmpty() && !IsStopping()) {
            const int64_t inFlight = m_nDataBytesInFlight.load(std::memory_order_acquire);
            if (inFlight != 0 && inFlight >= kDataBytesInFlight) break; // a finished read wakes the thread
            SStreamRequest* request = *m_DataWaiting.Front();
            m_DataWaiting.PopFront();
            IssueDataRead(request);
        }
    }
}

void ZResourceStreamer::OpenRequest(SStreamRequest* request) {
    ZResourceTable* table = m_pManager->GetTable();
    if (request->m_sPath == kInvalidPath) {
        Lock guard(table->GetLock());
        table->SetState(request->m_nIndex, RESOURCE_STATE_FAILED);
        table->ReleaseReference(request->m_nIndex);
        FreeRequest(request);
        return;
    }
    const ZRuntimeResourceID id = table->GetEntry(request->m_nIndex).m_ID;
    const int32_t handle = m_pDevice->Open(request->m_sPath, kDevicePriority, 0, &id);
    if (handle == -1) {
        // The device cannot read it (a loose file under the package-file device).
        FailRequest(request, "the resource device cannot open it");
        return;
    }
    request->m_nHandle = handle;
    request->m_bHeaderNeeded = table->GetEntry(request->m_nIndex).m_nType == 0;
    {
        Lock guard(m_MapLock);
        m_OpenRequests.Insert(handle, request);
    }
    if (request->m_bHeaderNeeded) {
        m_pDevice->Read(handle, &request->m_Header, request->m_nOffset, int64_t(sizeof(SResourceHeader)),
                        ZResourceReadDoneDelegate(this, &ZResourceStreamer::OnHeaderRead), ZResourceReadCancelDelegate());
    } else {
        PushReady(request);
    }
}

void ZResourceStreamer::PushReady(SStreamRequest* request) {
    {
        Lock guard(m_ReadyLock);
        m_ReadyQueue.PushBack(request);
    }
    m_Wake.Set();
}

ZResourceStreamer::SStreamRequest* ZResourceStreamer::FindOpen(int32_t handle) {
    Lock guard(m_MapLock);
    SStreamRequest* const* found = m_OpenRequests.FindValue(handle);
    return found != nullptr ? *found : nullptr;
}

// ---- device call-backs -------------------------------------------------------------------------

void ZResourceStreamer::OnHeaderRead(int32_t handle, void*, int64_t, int64_t bytes) {
    SStreamRequest* request = FindOpen(handle);
    if (request == nullptr) return;
    if (bytes != int64_t(sizeof(SResourceHeader))) {
        FailRequest(request, "its header could not be read");
        return;
    }
    const uint32_t size = request->m_Header.m_nReferenceBlockSize;
    if (size == 0) {
        PushReady(request);
        return;
    }
    if (size > kMaxReferenceBlockSize) {
        FailRequest(request, "its header names a reference block too large to be real");
        return;
    }
    request->m_pReferences = static_cast<uint8_t*>(MemAlloc(size));
    if (request->m_pReferences == nullptr) {
        FailRequest(request, "no memory for its reference block");
        return;
    }
    if (IsStopping()) return; // Stop takes it from here
    m_pDevice->Read(handle, request->m_pReferences, request->m_nOffset + int64_t(sizeof(SResourceHeader)), size,
                    ZResourceReadDoneDelegate(this, &ZResourceStreamer::OnReferencesRead), ZResourceReadCancelDelegate());
}

void ZResourceStreamer::OnReferencesRead(int32_t handle, void*, int64_t, int64_t bytes) {
    SStreamRequest* request = FindOpen(handle);
    if (request == nullptr) return;
    if (bytes != int64_t(request->m_Header.m_nReferenceBlockSize)) {
        FailRequest(request, "its reference block could not be read");
        return;
    }
    PushReady(request);
}

bool ZResourceStreamer::ApplyHeader(SStreamRequest* request) {
    ZResourceTable* table = m_pManager->GetTable();
    const int32_t index = request->m_nIndex;
    if (request->m_bHeaderNeeded) {
        const SResourceHeader& header = request->m_Header;
        TArray<uint8_t> flags;
        TArray<ZRuntimeResourceID> ids;
        ZString error;
        if (header.m_nReferenceBlockSize != 0 &&
            !ZResourceReferenceBlock::Read(request->m_pReferences, header.m_nReferenceBlockSize, flags, ids, error)) {
            FailRequest(request, "its reference block is damaged");
            return false;
        }
        MemFree(request->m_pReferences);
        request->m_pReferences = nullptr;
        Lock guard(table->GetLock());
        const int32_t first = table->GetReferenceWordCount();
        for (uint32_t i = 0; i < ids.Size(); ++i) table->AppendReferenceWord(ids[i], flags[i]);
        table->SetReferences(index, first, int32_t(ids.Size()));
        SResourceTableEntry& entry = table->GetEntry(index);
        entry.m_nType = header.m_nType;
        entry.m_nDataSize = header.m_nDataSize;
        entry.m_nStoredSize = 0;
        entry.m_nDataOffset = uint64_t(request->m_nOffset) + sizeof(SResourceHeader) + header.m_nReferenceBlockSize +
                              uint64_t(header.m_nExtraBlockSize);
    }
    table->AcquireReferences(index);
    return true;
}

void ZResourceStreamer::IssueDataRead(SStreamRequest* request) {
    ZResourceTable* table = m_pManager->GetTable();
    const SResourceTableEntry& entry = table->GetEntry(request->m_nIndex);
    IResourceInstaller* installer = m_pManager->GetInstaller(entry.m_nType);
    if (installer == nullptr) {
        FailRequest(request, "no installer is registered for its type");
        return;
    }
    const uint32_t size = entry.m_nDataSize;
    const uint32_t stored = entry.m_nStoredSize;
    if (size == 0) {
        FinishRequest(request);
        return;
    }
    void* memory = installer->AllocateResourceMemory(size);
    if (memory == nullptr || (request->m_pData = ZResourceDataBuffer::Create(memory, size)) == nullptr) {
        FailRequest(request, "no memory for its data");
        return;
    }
    void* destination = request->m_pData->GetData();
    int64_t bytes = size;
    if (stored != 0) {
        request->m_pStored = static_cast<uint8_t*>(MemAlloc(stored));
        if (request->m_pStored == nullptr) {
            FailRequest(request, "no memory for its compressed data");
            return;
        }
        destination = request->m_pStored;
        bytes = stored;
    }
    request->m_nReadBytes = bytes;
    m_nDataBytesInFlight.fetch_add(bytes, std::memory_order_acq_rel);
    m_pDevice->Read(request->m_nHandle, destination, int64_t(entry.m_nDataOffset), bytes,
                    ZResourceReadDoneDelegate(this, &ZResourceStreamer::OnDataRead), ZResourceReadCancelDelegate());
}

void ZResourceStreamer::OnDataRead(int32_t handle, void*, int64_t, int64_t bytes) {
    SStreamRequest* request = FindOpen(handle);
    if (request == nullptr) return;
    const SResourceTableEntry& entry = m_pManager->GetTable()->GetEntry(request->m_nIndex);
    const uint32_t stored = entry.m_nStoredSize;
    const uint32_t size = entry.m_nDataSize;
    if (bytes != int64_t(stored != 0 ? stored : size)) {
        FailRequest(request, "its data could not be read whole");
        return;
    }
    uint8_t* data = request->m_pData->GetData();
    ZString error;
    const bool decoded = DecodeResourceData(stored != 0 ? request->m_pStored : data, stored,
                                            (entry.m_nFlags & kResourceFlagScrambled) != 0, data, size, error);
    MemFree(request->m_pStored);
    request->m_pStored = nullptr;
    if (!decoded) {
        FailRequest(request, "its data does not decode");
        return;
    }
    FinishRequest(request);
}

// ---- endings -----------------------------------------------------------------------------------

void ZResourceStreamer::FinishRequest(SStreamRequest* request) {
    const int32_t index = request->m_nIndex;
    const uint32_t size = request->m_pData != nullptr ? request->m_pData->GetSize() : 0;
    ZResourceReader* reader = ZResourceReader::Create(index, request->m_pData, size);
    if (reader == nullptr) {
        FailRequest(request, "no memory for its reader");
        return;
    }
    SResourcePending pending(ZResourcePtr::FromIndex(index), reader);
    reader->Release();
    m_pManager->GetTable()->SetState(index, RESOURCE_STATE_INSTALLING);
    m_pManager->AddLoadedResource(std::move(pending));
    RetireRequest(request);
}

void ZResourceStreamer::FailRequest(SStreamRequest* request, const char* reason) {
    ZResourceTable* table = m_pManager->GetTable();
    const int32_t index = request->m_nIndex;
    platform::DebugOutputF("Resource '%s' failed to load: %s\n", table->GetEntry(index).m_ID.ToString().CStr(), reason);
    table->SetState(index, RESOURCE_STATE_FAILED);
    RetireRequest(request);
}

void ZResourceStreamer::RetireRequest(SStreamRequest* request) {
    if (request->m_nHandle != -1) {
        {
            Lock guard(m_MapLock);
            m_OpenRequests.Erase(request->m_nHandle);
        }
        m_pDevice->Close(request->m_nHandle);
    }
    m_pManager->GetTable()->ReleaseReference(request->m_nIndex); // the loading reference
    FreeRequest(request);
}

void ZResourceStreamer::FreeRequest(SStreamRequest* request) {
    if (request->m_nReadBytes != 0) {
        m_nDataBytesInFlight.fetch_sub(request->m_nReadBytes, std::memory_order_acq_rel);
        m_Wake.Set();
    }
    MemFree(request->m_pReferences);
    MemFree(request->m_pStored);
    if (request->m_pData != nullptr) request->m_pData->Release();
    DeleteObject(request);
    m_nOutstanding.fetch_sub(1, std::memory_order_acq_rel);
}

void ZResourceStreamer::Stop() {
    if (m_bStopped) return;
    m_bStopped = true;
    m_bStop.store(true, std::memory_order_release);
    m_Wake.Set();
    m_Thread.Join();

    // Open requests: their reads are withdrawn first (a call-back running now finishes), so that
    // nothing else touches them afterwards.
    TArray<int32_t> handles;
    {
        Lock guard(m_MapLock);
        for (const auto& pair : m_OpenRequests) handles.PushBack(pair.m_key);
    }
    for (const int32_t handle : handles) m_pDevice->Cancel(handle);
    {
        Lock guard(m_ReadyLock);
        m_ReadyQueue.Clear();
    }
    m_DataWaiting.Clear();
    TArray<SStreamRequest*> open;
    {
        Lock guard(m_MapLock);
        for (const auto& pair : m_OpenRequests) open.PushBack(pair.m_value);
    }
    for (SStreamRequest* request : open) RetireRequest(request);

    // Waiting requests give their loading references back too.
    TArray<SStreamRequest*> waiting;
    {
        Lock guard(m_PriorityLock);
        while (SStreamRequest* request = PopWaitingLocked()) waiting.PushBack(request);
    }
    for (SStreamRequest* request : waiting) {
        m_pManager->GetTable()->ReleaseReference(request->m_nIndex);
        FreeRequest(request);
    }
}
