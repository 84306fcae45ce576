#include "system/pusher/ZSystemPusherModule.h"

#include <atomic>
#include <new>

#include "system/pusher/ZPusher.h"

namespace {

alignas(ZPusher) unsigned char g_pusherStorage[sizeof(ZPusher)];
std::atomic<ZPusher*> g_pPusher{nullptr};

// The factory of "Pusher": the static instance, not a new object.
class ZPusherComponentInfo final : public ZSimpleModuleBase::ZComponentInfoBase {
public:
    using ZComponentInfoBase::ZComponentInfoBase;
    IComponentInterface* Create(void*) override { return g_pPusher.load(std::memory_order_acquire); }
};

} // namespace

ZSystemPusherModule::ZSystemPusherModule() : ZSimpleModuleBase(ZString::FromLiteral("System.Pusher")) {}

IPusher* GetPusher() { return g_pPusher.load(std::memory_order_acquire); }

void ZSystemPusherModule::RegisterComponents() {
    if (g_pPusher.load(std::memory_order_acquire) == nullptr) {
        auto* pusher = new (g_pusherStorage) ZPusher();
        RegisterManager(pusher);
        g_pPusher.store(pusher, std::memory_order_release);
        m_bOwnsPusher = true;
    }
    const ZString name = ZString::FromLiteral("Pusher");
    void* block = MemAllocAligned(sizeof(ZPusherComponentInfo), 16);
    RegisterComponentInfo(name, block != nullptr ? new (block) ZPusherComponentInfo(name) : nullptr);
}

void ZSystemPusherModule::Shutdown() {
    ZSimpleModuleBase::Shutdown(); // destroys the pusher it made (destructor only; the storage is static)
    if (m_bOwnsPusher) {
        g_pPusher.store(nullptr, std::memory_order_release);
        m_bOwnsPusher = false;
    }
}
