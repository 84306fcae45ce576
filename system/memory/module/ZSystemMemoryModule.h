#pragma once
// The "System.Memory" module: sets up the core runtime's small-value pools (8-byte and 32-byte
// blocks for ZVariant values) when it starts and owns the one temporary page-pool manager.
#include "runtime/core/module/ZSimpleModuleBase.h"
#include "system/memory/ZAllocatorTempManager.h"

class ZSystemMemoryModule final : public ZSimpleModuleBase {
public:
    ZSystemMemoryModule();

    // The base initialisation (which registers the components), then the two value pools, each
    // reserving its whole address space at once from the second page allocator. Always true: a
    // pool that can't be set up stays absent and its values come from the default allocator.
    bool Initialize() override;
    // The base shut-down (which destroys the temporary page-pool manager without freeing it),
    // then both pools are released.
    void Shutdown() override;
    // Constructs the temporary page-pool manager in static storage and registers it.
    void RegisterComponents() override;

    // The temporary page-pool manager, or null while the module is not initialised.
    static ZAllocatorTempManager* GetTempManager();
};
