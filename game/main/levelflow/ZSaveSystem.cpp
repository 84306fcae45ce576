#include "game/main/levelflow/ZSaveSystem.h"

namespace {

std::atomic<ZSaveSystem*> g_pSaveSystem{nullptr};

} // namespace

using Lock = platform::ScopedLock<platform::RecursiveMutex>;

ZSaveSystem::ZSaveSystem() : m_WorkerEvent(platform::EventReset::Auto) {
    ZSaveSystem* expected = nullptr;
    g_pSaveSystem.compare_exchange_strong(expected, this, std::memory_order_acq_rel);
}

ZSaveSystem::~ZSaveSystem() {
    ZSaveSystem* expected = this;
    g_pSaveSystem.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

ZSaveSystem* ZSaveSystem::GetInstance() { return g_pSaveSystem.load(std::memory_order_acquire); }

void ZSaveSystem::QueueRequest(const ZString& slot) {
    Lock guard(m_Lock);
    m_aQueue.PushBack(slot);
}

uint32_t ZSaveSystem::GetQueuedRequestCount() {
    Lock guard(m_Lock);
    return m_aQueue.Size();
}

void ZSaveSystem::DropQueuedRequests() {
    Lock guard(m_Lock);
    if (IsWriting() && !m_aQueue.IsEmpty()) {
        m_aQueue.Resize(1);
    } else {
        m_aQueue.Clear();
    }
}

ZString ZSaveSystem::GetWritingSlot() {
    Lock guard(m_Lock);
    return IsWriting() && !m_aQueue.IsEmpty() ? m_aQueue[0] : ZString();
}

void ZSaveSystem::Update() {
    Lock guard(m_Lock);
    if (IsWriting()) {
        if (!m_bWriteDone.exchange(false, std::memory_order_acq_rel)) return;
        if (!m_aQueue.IsEmpty()) m_aQueue.EraseAt(m_aQueue.Begin());
        m_nState.store(kStateIdle, std::memory_order_release);
        return;
    }
    if (!m_aQueue.IsEmpty()) {
        m_bWriteDone.store(false, std::memory_order_release);
        m_nState.store(kStateFirstWriting, std::memory_order_release);
    }
}

void ZSaveSystem::ReportWriteDone() {
    m_bWriteDone.store(true, std::memory_order_release);
    m_WorkerEvent.Set();
}
