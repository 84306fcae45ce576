#include "runtime/pathfinder/ZNavpowerNavmeshInstaller.h"

#include <string>

#include "platform/nav/NavMeshFormat.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/DebugPrintf.h"
#include "runtime/resource/ZResourceReader.h"
#include "runtime/resource/ZResourceTable.h"

bool ZNavpowerNavmeshInstaller::Install(SResourcePending& pending) {
    const int32_t index = pending.GetIndex();
    ZResourceTable* table = GetResourceTable();
    const ZResourceReader* reader = pending.m_pReader;
    const uint8_t* data = reader != nullptr ? reader->GetData() : nullptr;
    const uint32_t length = reader != nullptr ? reader->GetDataSize() : 0;
    auto fail = [&] {
        if (index >= 0 && table != nullptr) {
            table->SetInstalledObject(index, nullptr);
            table->SetState(index, RESOURCE_STATE_FAILED);
        }
        return true;
    };
    if (length == 0 || data == nullptr) return fail();
    // The bytes come from a package: check every count, offset and index before keeping them.
    std::string error;
    if (!platform::ReadNavMeshData(data, length, nullptr, &error)) {
        const unsigned long long id = index >= 0 && table != nullptr ? table->GetEntry(index).m_ID.GetID() : ~0ull;
        DebugPrintf("Pathfinder: navmesh resource %016llX refused: %s\n", id, error.c_str());
        return fail();
    }
    auto* holder = static_cast<ZNavpowerNavmeshHolder*>(MemAlloc(sizeof(ZNavpowerNavmeshHolder)));
    if (holder == nullptr) return fail();
    holder->m_pBuffer = nullptr;
    if (!ZSharedBuffer::Resize(holder->m_pBuffer, data, length)) {
        MemFreeAny(holder);
        return fail();
    }
    if (index < 0 || table == nullptr) {
        ZSharedBuffer::Release(holder->m_pBuffer);
        MemFreeAny(holder);
        return true;
    }
    table->SetInstalledObject(index, holder);
    table->SetState(index, RESOURCE_STATE_VALID);
    return true;
}

void ZNavpowerNavmeshInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    auto* holder = static_cast<ZNavpowerNavmeshHolder*>(object);
    if (holder == nullptr) return;
    ZSharedBuffer::Release(holder->m_pBuffer);
    MemFreeAny(holder);
}
