#include "runtime/resource/ZPreloadInstaller.h"

#include <cstring>

#include "application/services/ApplicationOptions.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/string/ZResourceID.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/resource/ZResourceReader.h"

namespace {

uint64_t LoadU64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

ZRuntimeResourceID DerivedId(const ZString& scenePath, const char* kind) {
    return ZRuntimeResourceID::FromResourceID(
        ZResourceID::MakeDerived(scenePath, ZString::FromCString(kind), ZString(), GetPlatformName()));
}

} // namespace

bool ZPreloadInstaller::ParsePreloadList(const uint8_t* data, uint32_t size, SPreloadList& out) {
    out.m_aResources.Reset();
    if (data == nullptr || size < 16) return false;
    uint32_t count;
    std::memcpy(&count, data + 8, 4);
    if (uint64_t(count) * 8 > uint64_t(size) - 16) return false;
    out.m_Root = ZRuntimeResourceID::FromUInt64(LoadU64(data));
    out.m_aResources.Reserve(count);
    for (uint32_t i = 0; i < count; ++i) out.m_aResources.PushBack(ZRuntimeResourceID::FromUInt64(LoadU64(data + 16 + 8 * uint64_t(i))));
    return true;
}

bool ZPreloadInstaller::Install(SResourcePending& pending) {
    const int32_t index = pending.GetIndex();
    ZResourceTable* table = GetResourceTable();
    SPreloadList* list = NewObject<SPreloadList>();
    const ZResourceReader* reader = pending.m_pReader;
    if (reader == nullptr || !ParsePreloadList(reader->GetData(), reader->GetDataSize(), *list)) {
        DeleteObject(list);
        table->SetState(index, RESOURCE_STATE_FAILED);
        return true;
    }
    table->SetInstalledObject(index, list);
    table->SetState(index, RESOURCE_STATE_VALID);
    return true;
}

void ZPreloadInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    DeleteObject(static_cast<SPreloadList*>(object));
}

SPreloadList GetPreloadList(const ZString& scenePath) {
    SPreloadList result;
    const ZRuntimeResourceID preload = DerivedId(scenePath, "preload");
    ZResourceManager* manager = GetResourceManager();
    if (manager != nullptr) {
        // Held for the look-up only: releasing it may free the list on a later update.
        const ZResourcePtr pointer = manager->LoadResourceBlocking(preload);
        if (const auto* list = static_cast<const SPreloadList*>(pointer.GetRawPointer())) {
            result.m_Root = list->m_Root;
            result.m_aResources = list->m_aResources;
            return result;
        }
    }
    result.m_Root = DerivedId(scenePath, "entitytemplate");
    result.m_aResources.PushBack(result.m_Root);
    return result;
}

bool IsDirectStreamerPreloadingEnabled() {
    static const bool s_bEnabled = GetApplicationOptionBool("DIRECT_RESOURCE_STREAMER_PRELOADING"_zs, true);
    return s_bEnabled;
}
