#pragma once
// The installer of reasoning grid resources (type "AIRG"). The resource body is a BIN1 image whose
// root is an SReasoningGrid; the installer reads it into a block of its own (relocated, every array
// pointing into the block) and hands the block to the grid manager's installed list. Grids come
// from packages, so the image is read checked (every array inside the data block) and the grid is
// checked before anything uses it (CheckReasoningGrid); a grid that fails is not installed and its
// resource fails (state 3).
#include <cstdint>

#include "runtime/core/string/ZString.h"
#include "runtime/reasoninggrid/ReasoningGridData.h"
#include "runtime/resource/IResourceInstaller.h"

// Checks what the grid operations rely on: at most 65,535 waypoints and as many as the node count
// says; spacing above 0 and finite, width above 0, visibility range 0 to 65,535; every link below
// the waypoint count or 0xFFFF; every visibility block (its layer list and its bits) inside the
// visibility data; every bit array's bit count within its bytes. False with the reason.
bool CheckReasoningGrid(const SReasoningGrid& grid, ZString& error);

// Reads and checks a grid image. The grid's block (16-aligned, from the default allocator; free it
// with MemFreeAny) or null with the reason.
SReasoningGrid* LoadReasoningGridImage(const uint8_t* bytes, uint64_t size, ZString& error);

class ZReasoningGridResourceInstaller final : public TResourceInstallerBase<ZReasoningGridResourceInstaller> {
public:
    ZReasoningGridResourceInstaller() = default;
    ~ZReasoningGridResourceInstaller() override { Unregister(); }

    // Installs on the main thread (the grid manager's list is the main thread's).
    bool Install(SResourcePending& pending) override;
    // Clears the active grid when it is this one, takes it off the list and frees it.
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool MustInstallOnMainThread() override { return true; }
};
