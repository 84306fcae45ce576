// The deletion of a pathfinder path request at its last release.
#include "platform/nav/NavSystem.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/pathfinder/PathfinderPaths.h"

void DeletePathRequest(ZPFPathRequest* request) {
    if (request == nullptr) return;
    if (ZPFPath* result = request->m_pResult.exchange(nullptr, std::memory_order_acq_rel); result != nullptr) result->Release();
    {
        platform::NavLockScope lock(platform::NavSystem::Get());
        request->m_Start.m_Handle.Release();
        request->m_Goal.m_Handle.Release();
    }
    request->~ZPFPathRequest();
    MemFreeAnyChecked(request);
}
