#include "runtime/resource/ZSynchronousResourceStreamer.h"

#include "platform/os/DebugOutput.h"
#include "runtime/resource/IResourceSource.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/resource/ZResourceReader.h"

using Lock = platform::ScopedLock<platform::RecursiveMutex>;

ZSynchronousResourceStreamer::ZSynchronousResourceStreamer(ZResourceManager* manager, IResourceSource* source)
    : m_pManager(manager), m_pSource(source) {}

ZSynchronousResourceStreamer::~ZSynchronousResourceStreamer() { Stop(); }

void ZSynchronousResourceStreamer::StreamResource(int32_t index, uint32_t priority) {
    ZResourceTable* table = m_pManager->GetTable();
    Lock tableGuard(table->GetLock());
    if (table->GetState(index) != RESOURCE_STATE_UNKNOWN) return;
    table->SetState(index, RESOURCE_STATE_LOADING);
    table->AddReference(index);
    if (IsStopping()) return; // stays Loading with its loading reference, as a stopped streamer leaves it
    if (m_pSource == nullptr || !m_pSource->Locate(index, table->GetEntry(index))) {
        // Nowhere to read it from.
        table->SetState(index, RESOURCE_STATE_FAILED);
        table->ReleaseReference(index);
        return;
    }
    Lock guard(m_Lock);
    m_aQueue.PushBack(SRequest{index, int32_t(priority > 255 ? 255 : priority), m_nNextSequence++});
}

void ZSynchronousResourceStreamer::OnPriorityRaised(int32_t index, int32_t priority) {
    Lock guard(m_Lock);
    for (SRequest& request : m_aQueue) {
        if (request.m_nIndex == index && request.m_nPriority < priority) request.m_nPriority = priority;
    }
}

bool ZSynchronousResourceStreamer::IsIdle() {
    Lock guard(m_Lock);
    return m_aQueue.IsEmpty() && m_nBusy == 0;
}

bool ZSynchronousResourceStreamer::PopRequest(int32_t& index) {
    Lock guard(m_Lock);
    if (m_aQueue.IsEmpty()) return false;
    uint32_t best = 0;
    for (uint32_t i = 1; i < m_aQueue.Size(); ++i) {
        const SRequest& request = m_aQueue[i];
        const SRequest& current = m_aQueue[best];
        if (request.m_nPriority > current.m_nPriority ||
            (request.m_nPriority == current.m_nPriority && request.m_nSequence < current.m_nSequence)) {
            best = i;
        }
    }
    index = m_aQueue[best].m_nIndex;
    m_aQueue.EraseAt(m_aQueue.Begin() + best);
    ++m_nBusy;
    return true;
}

void ZSynchronousResourceStreamer::Pump() {
    int32_t index = -1;
    while (!IsStopping() && PopRequest(index)) {
        Process(index);
        Lock guard(m_Lock);
        --m_nBusy;
    }
}

void ZSynchronousResourceStreamer::Stop() {
    m_bStopping.store(true, std::memory_order_release);
    TArray<SRequest> queued;
    {
        Lock guard(m_Lock);
        queued = std::move(m_aQueue);
    }
    for (const SRequest& request : queued) FailRequest(request.m_nIndex, "the streamer stopped", ZString());
}

void ZSynchronousResourceStreamer::FailRequest(int32_t index, const char* reason, const ZString& detail) {
    ZResourceTable* table = m_pManager->GetTable();
    const ZString name = table->GetEntry(index).m_ID.ToString();
    if (detail.IsEmpty()) {
        platform::DebugOutputF("Resource '%s' failed to load: %s\n", name.CStr(), reason);
    } else {
        platform::DebugOutputF("Resource '%s' failed to load: %s: %s\n", name.CStr(), reason, detail.CStr());
    }
    table->SetState(index, RESOURCE_STATE_FAILED);
    table->ReleaseDependencies(index, false);
    table->ReleaseReference(index); // the loading reference
}

void ZSynchronousResourceStreamer::Process(int32_t index) {
    ZResourceTable* table = m_pManager->GetTable();
    SResourceTableEntry& entry = table->GetEntry(index);
    ZString error;

    // 1. Header and references, when nothing mounted told the table about the resource.
    if (entry.m_nType == 0) {
        SResourceSourceHeader header;
        if (!m_pSource->ReadHeader(index, entry, header, error)) {
            FailRequest(index, "its header could not be read", error);
            return;
        }
        if (header.m_aReferenceIDs.Size() != header.m_aReferenceFlags.Size()) {
            FailRequest(index, "its reference list does not match its flags", ZString());
            return;
        }
        Lock tableGuard(table->GetLock());
        const int32_t first = table->GetReferenceWordCount();
        for (uint32_t i = 0; i < header.m_aReferenceIDs.Size(); ++i) {
            table->AppendReferenceWord(header.m_aReferenceIDs[i], header.m_aReferenceFlags[i]);
        }
        table->SetReferences(index, first, int32_t(header.m_aReferenceIDs.Size()));
        entry.m_nType = header.m_nType;
        entry.m_nDataSize = header.m_nDataSize;
        entry.m_nDataOffset = header.m_nDataOffset;
    }
    // 2. Hold the references; the dependencies still Unknown join the queue.
    table->AcquireReferences(index);

    // 3. The data, into memory from the installer of its type.
    IResourceInstaller* installer = m_pManager->GetInstaller(entry.m_nType);
    if (installer == nullptr) {
        char type[5] = {char(entry.m_nType >> 24), char(entry.m_nType >> 16), char(entry.m_nType >> 8),
                        char(entry.m_nType), 0};
        FailRequest(index, "no installer is registered for its type", ZString::FromCString(type));
        return;
    }
    const uint32_t size = entry.m_nDataSize;
    ZResourceDataBuffer* buffer = nullptr;
    if (size != 0) {
        void* memory = installer->AllocateResourceMemory(size);
        if (memory == nullptr) {
            FailRequest(index, "no memory for its data", ZString());
            return;
        }
        buffer = ZResourceDataBuffer::Create(memory, size);
        if (buffer == nullptr) {
            FailRequest(index, "no memory for its data", ZString());
            return;
        }
        if (!m_pSource->ReadData(index, entry, buffer->GetData(), size, error)) {
            buffer->Release();
            FailRequest(index, "its data could not be read", error);
            return;
        }
    }

    // 4. Hand it to the manager.
    ZResourceReader* reader = ZResourceReader::Create(index, buffer, size);
    if (reader == nullptr) {
        if (buffer != nullptr) buffer->Release();
        FailRequest(index, "no memory for its reader", ZString());
        return;
    }
    SResourcePending pending(ZResourcePtr::FromIndex(index), reader);
    reader->Release();
    table->SetState(index, RESOURCE_STATE_INSTALLING);
    m_pManager->AddLoadedResource(std::move(pending));
    table->ReleaseReference(index); // the loading reference
}
