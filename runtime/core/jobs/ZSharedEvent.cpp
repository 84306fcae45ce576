#include "runtime/core/jobs/ZSharedEvent.h"

#include "platform/os/Event.h"

namespace {

// Both answered with the object itself (its ISharedPointerTarget part lies at its start).
const SInterfaceTableEntry kSharedEventInterfaces[] = {
    {ZSharedEvent::Impl::StaticTypeID(), 0},
    {ISharedPointerTarget::StaticTypeID(), 0},
    {nullptr, 0},
};

} // namespace

ZSharedEvent::Impl::Impl() : m_pEvent(NewObject<platform::Event>(platform::EventReset::Auto, false)) {}

ZSharedEvent::Impl::~Impl() {
    DeleteObject(m_pEvent);
    m_pEvent = nullptr;
}

void* ZSharedEvent::Impl::QueryInterface(TypeID type) {
    return QueryInterfaceTable(this, kSharedEventInterfaces, type);
}

int32_t ZSharedEvent::Impl::ComponentRelease() {
    DeleteObject(this);
    return 0;
}

void ZSharedEvent::Impl::Signal() {
    if (m_pEvent != nullptr) m_pEvent->Set();
}

void ZSharedEvent::Impl::Wait() {
    if (m_pEvent != nullptr) m_pEvent->Wait();
}

bool ZSharedEvent::Impl::WaitFor(uint32_t milliseconds) {
    return m_pEvent != nullptr && m_pEvent->WaitFor(milliseconds);
}

void CreateSharedEvent(ZSharedEvent::Impl*& out) {
    void* block = MemAllocAligned(sizeof(ZSharedEvent::Impl), 16);
    if (block == nullptr) {
        out = nullptr;
        return;
    }
    out = new (block) ZSharedEvent::Impl();
    out->AddRef();
}
