#include "runtime/resource/ZRuntimeResourceModule.h"

#include <new>

#include "application/services/ApplicationOptions.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/resource/ResourceTypes.h"
#include "runtime/resource/ZAsyncResourceInputStream.h"
#include "runtime/resource/ZBlockingResourceInputStream.h"
#include "runtime/resource/ZGlobalResourceIndexInstaller.h"
#include "runtime/resource/ZIDMapInstaller.h"
#include "runtime/resource/ZLocalResourceFileMediator.h"
#include "runtime/resource/ZPreloadInstaller.h"
#include "runtime/resource/ZResourceBlobInstaller.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/resource/ZResourceStreamer.h"
#include "runtime/resource/ZResourceTable.h"
#include "runtime/core/module/TStaticObject.h"

namespace {

ZResourceTable* g_pTable = nullptr;
TStaticObject<ZResourceManager> g_Manager;
TStaticObject<ZResourceStreamer> g_Streamer;
TStaticObject<ZGlobalResourceIndexInstaller> g_IndexInstaller;
TStaticObject<ZIDMapInstaller> g_IDMapInstaller;
TStaticObject<ZResourceBlobInstaller> g_BlobInstaller;
TStaticObject<ZPreloadInstaller> g_PreloadInstaller;

} // namespace

ZRuntimeResourceModule::ZRuntimeResourceModule() : ZSimpleModuleBase("Runtime.Resource"_zs) {}

bool ZRuntimeResourceModule::Initialize() {
    if (!IsInitialized()) CreateRuntimeResourceIDPathRegistry();
    return ZSimpleModuleBase::Initialize();
}

void ZRuntimeResourceModule::RegisterComponents() {
    RegisterResourceTypes();

    if (g_pTable == nullptr) {
        g_pTable = NewObject<ZResourceTable>(GetApplicationOptionBool("USE_PACKAGE_FILES"_zs, false));
    }
    SetResourceTable(g_pTable);

    ZResourceManager* manager = g_Manager.Construct(g_pTable);
    SetResourceManager(manager);
    RegisterManager(manager);

    ZResourceStreamer* streamer = g_Streamer.Construct(manager);
    manager->SetStreamer(streamer);
    SetResourceStreamer(streamer);
    SetResourceFileMediator(streamer->GetMediator());
    RegisterManager(streamer);

    // Each installer registers itself for its type with the current manager.
    RegisterManager(g_IndexInstaller.Construct());
    RegisterManager(g_IDMapInstaller.Construct());
    RegisterManager(g_BlobInstaller.Construct());
    RegisterManager(g_PreloadInstaller.Construct());

    RegisterComponent<ZBlockingResourceInputStream, IInputStream>("ZBlockingResourceInputStream"_zs);
    RegisterComponent<ZAsyncResourceInputStream, IAsyncInputStream>("ZAsyncResourceInputStream"_zs);
}

void ZRuntimeResourceModule::OnStop() {
    ZResourceStreamer* streamer = g_Streamer.m_pObject;
    ZResourceManager* manager = g_Manager.m_pObject;
    if (streamer == nullptr || manager == nullptr) return;
    streamer->Stop();
    ZResourceTable* table = manager->GetTable();
    {
        platform::ScopedLock<platform::RecursiveMutex> guard(table->GetLock());
        const int32_t count = table->GetEntryCount();
        for (int32_t index = 0; index < count; ++index) {
            const SResourceTableEntry& entry = table->GetEntry(index);
            const EResourceState state = entry.GetState();
            if (entry.GetRefCount() != 0 && (state == RESOURCE_STATE_LOADING || state == RESOURCE_STATE_INSTALLING)) {
                table->ReleaseDependencies(index, true);
            }
        }
    }
    manager->ClearQueues();
}

void ZRuntimeResourceModule::Shutdown() {
    ZResourceStreamer* streamer = g_Streamer.m_pObject;
    if (streamer != nullptr && GetResourceFileMediator() == streamer->GetMediator()) SetResourceFileMediator(nullptr);
    // The base runs the destructors, last registered first: the installers (each unregistering
    // itself), the streamer, then the manager (with the package manager).
    ZSimpleModuleBase::Shutdown();
    g_Manager.m_pObject = nullptr;
    g_Streamer.m_pObject = nullptr;
    g_IndexInstaller.m_pObject = nullptr;
    g_IDMapInstaller.m_pObject = nullptr;
    g_BlobInstaller.m_pObject = nullptr;
    g_PreloadInstaller.m_pObject = nullptr;
    DestroyRuntimeResourceIDPathRegistry();
}

ZResourceTable* ZRuntimeResourceModule::GetTable() { return g_pTable; }
ZResourceManager* ZRuntimeResourceModule::GetManager() { return g_Manager.m_pObject; }
ZResourceStreamer* ZRuntimeResourceModule::GetStreamer() { return g_Streamer.m_pObject; }
