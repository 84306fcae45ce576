#include "system/memory/module/ZSystemMemoryModule.h"

#include <atomic>
#include <new>

#include "platform/os/DebugOutput.h"
#include "runtime/core/reflection/ZVariant.h"

namespace {

alignas(ZAllocatorTempManager) unsigned char g_tempManagerStorage[sizeof(ZAllocatorTempManager)];
std::atomic<ZAllocatorTempManager*> g_pTempManager{nullptr};

} // namespace

ZSystemMemoryModule::ZSystemMemoryModule() : ZSimpleModuleBase(ZString::FromLiteral("System.Memory")) {}

ZAllocatorTempManager* ZSystemMemoryModule::GetTempManager() { return g_pTempManager.load(std::memory_order_acquire); }

void ZSystemMemoryModule::RegisterComponents() {
    if (g_pTempManager.load(std::memory_order_acquire) != nullptr) return; // one manager per process
    auto* manager = new (g_tempManagerStorage) ZAllocatorTempManager();
    RegisterManager(manager);
    g_pTempManager.store(manager, std::memory_order_release);
}

bool ZSystemMemoryModule::Initialize() {
    ZSimpleModuleBase::Initialize();
    if (!InitVariantValuePools())
        platform::DebugOutput("System.Memory: the small-value pools could not be set up; values use the default allocator\n");
    return true;
}

void ZSystemMemoryModule::Shutdown() {
    ZSimpleModuleBase::Shutdown();
    g_pTempManager.store(nullptr, std::memory_order_release);
    ResetVariantValuePools();
}
