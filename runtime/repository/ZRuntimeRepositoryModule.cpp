#include "runtime/repository/ZRuntimeRepositoryModule.h"

#include <new>

#include "runtime/repository/RepositoryTypes.h"
#include "runtime/repository/ZRepositoryInstaller.h"
#include "runtime/repository/ZRepositoryKeyEntity.h"
#include "runtime/repository/ZRepositoryManager.h"
#include "runtime/resource/ZResourceManager.h"

namespace {

alignas(ZRepositoryManager) unsigned char g_aManagerStorage[sizeof(ZRepositoryManager)];
alignas(ZRepositoryInstaller) unsigned char g_aInstallerStorage[sizeof(ZRepositoryInstaller)];

} // namespace

ZRuntimeRepositoryModule::ZRuntimeRepositoryModule() : ZSimpleModuleBase("runtime.repository"_zs) {}

void ZRuntimeRepositoryModule::RegisterComponents() {
    RegisterRepositoryTypes();
    RegisterRepositoryEntityTypes();
    // The manager first, so that the shutdown destroys the installer before it.
    ZRepositoryManager* manager = new (g_aManagerStorage) ZRepositoryManager();
    SetRepositoryManager(manager);
    RegisterManager(manager);
    RegisterManager(new (g_aInstallerStorage) ZRepositoryInstaller());
}

void ZRuntimeRepositoryModule::OnStart() {
    if (ZRepositoryManager* manager = GetRepositoryManager()) manager->LoadRepository();
}

void ZRuntimeRepositoryModule::OnStop() {
    if (ZRepositoryManager* manager = GetRepositoryManager()) manager->ReleaseRepository();
    // The released repository is freed now, while its installer is still registered.
    if (ZResourceManager* resources = GetResourceManager()) resources->ProcessDeferredReleases();
}

void ZRuntimeRepositoryModule::Shutdown() {
    ZSimpleModuleBase::Shutdown();
    SetRepositoryManager(nullptr);
}
