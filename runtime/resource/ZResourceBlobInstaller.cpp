#include "runtime/resource/ZResourceBlobInstaller.h"

#include "runtime/core/memory/MemoryManager.h"

bool ZResourceBlobInstaller::Install(SResourcePending& pending) {
    const int32_t index = pending.GetIndex();
    ZResourcePtr hold = pending.m_pResource;
    SResourceBlob* blob = NewObject<SResourceBlob>();
    blob->m_pReader = pending.m_pReader;
    if (blob->m_pReader != nullptr) blob->m_pReader->AddRef();
    ZResourceTable* table = GetResourceTable();
    table->SetInstalledObject(index, blob);
    table->SetState(index, RESOURCE_STATE_VALID);
    return true;
}

void ZResourceBlobInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    SResourceBlob* blob = static_cast<SResourceBlob*>(object);
    if (blob == nullptr) return;
    if (blob->m_pReader != nullptr) blob->m_pReader->Release();
    DeleteObject(blob);
}
