#include "runtime/resource/ZDirectResourceStreamer.h"

#include <new>

#include "platform/os/Clock.h"
#include "platform/os/Thread.h"
#include "runtime/resource/ZResourceManager.h"

ZDirectResourceStreamer* ZDirectResourceStreamer::Get(ZResourceManager* manager) {
    alignas(ZDirectResourceStreamer) static unsigned char s_Storage[sizeof(ZDirectResourceStreamer)];
    static ZDirectResourceStreamer* s_pStreamer = ::new (s_Storage) ZDirectResourceStreamer(nullptr);
    if (manager == nullptr) manager = GetResourceManager();
    platform::ScopedLock<platform::RecursiveMutex> guard(s_pStreamer->m_Lock);
    if (s_pStreamer->m_pManager != manager) {
        // A new manager: the pointers of the old one's table mean nothing any more.
        for (ZResourcePtr& pointer : s_pStreamer->m_aOutstanding) pointer.DetachIndex();
        for (ZResourcePtr& pointer : s_pStreamer->m_aPreloaded) pointer.DetachIndex();
        s_pStreamer->m_aOutstanding.Clear();
        s_pStreamer->m_aPreloaded.Clear();
        s_pStreamer->m_pManager = manager;
    }
    return s_pStreamer;
}

void ZDirectResourceStreamer::Load(const TArray<int32_t>& indices, int32_t) {
    if (m_pManager == nullptr) return;
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    for (const int32_t index : indices) {
        if (index < 0) continue;
        m_aOutstanding.PushBack(ZResourcePtr::FromIndex(index));
        m_pManager->StreamResource(index, 255);
    }
}

bool ZDirectResourceStreamer::PruneSettled() {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    ZResourceTable* table = m_pManager != nullptr ? m_pManager->GetTable() : nullptr;
    for (uint32_t i = m_aOutstanding.Size(); i-- > 0;) {
        const int32_t index = m_aOutstanding[i].GetIndex();
        const EResourceState state = m_aOutstanding[i].GetState();
        if (table == nullptr || state == RESOURCE_STATE_UNKNOWN || table->IsSettledRecursive(index)) {
            m_aOutstanding.EraseAt(m_aOutstanding.Begin() + i);
        }
    }
    return m_aOutstanding.IsEmpty();
}

bool ZDirectResourceStreamer::Finish(int64_t ticks) {
    const int64_t start = platform::GetPerformanceCounter();
    while (!PruneSettled()) {
        if (ticks >= 0 && platform::GetPerformanceCounter() - start >= ticks) return false;
        const int32_t inFlight = m_pManager->GetInFlightCount();
        m_pManager->Update(false, 0.0f);
        if (m_pManager->GetInFlightCount() == inFlight && inFlight != 0) platform::SleepMilliseconds(0);
    }
    return true;
}

bool ZDirectResourceStreamer::WaitIdle(int64_t ticks) {
    if (ticks < 0) return PruneSettled();
    return Finish(ticks);
}

void ZDirectResourceStreamer::Preload(const TArray<TArray<ZRuntimeResourceID>>& groups) {
    if (m_pManager == nullptr) return;
    TArray<ZResourcePtr> pointers;
    for (const TArray<ZRuntimeResourceID>& group : groups) {
        for (const ZRuntimeResourceID& id : group) pointers.PushBack(m_pManager->GetResourcePtrFromRuntimeResourceID(id, 255));
    }
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    for (ZResourcePtr& pointer : pointers) m_aPreloaded.PushBack(std::move(pointer));
}

void ZDirectResourceStreamer::FreePreloaded() {
    TArray<ZResourcePtr> preloaded;
    {
        platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
        preloaded = std::move(m_aPreloaded);
    }
    preloaded.Clear();
}

void ZDirectResourceStreamer::Forget(ZResourceManager* manager) {
    ZDirectResourceStreamer* streamer = Get(manager);
    TArray<ZResourcePtr> outstanding;
    TArray<ZResourcePtr> preloaded;
    {
        platform::ScopedLock<platform::RecursiveMutex> guard(streamer->m_Lock);
        outstanding = std::move(streamer->m_aOutstanding);
        preloaded = std::move(streamer->m_aPreloaded);
        streamer->m_pManager = nullptr;
    }
}
