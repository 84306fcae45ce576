#include "runtime/pathfinder/ZRuntimePathfinderModule.h"

#include <new>

#include "runtime/pathfinder/PathfinderSceneHooks.h"
#include "runtime/pathfinder/PathfinderTypes.h"
#include "runtime/pathfinder/ZNavpowerNavmeshInstaller.h"
#include "runtime/pathfinder/ZPathfinder.h"

namespace {

alignas(ZNavpowerNavmeshInstaller) unsigned char g_InstallerStorage[sizeof(ZNavpowerNavmeshInstaller)];
alignas(ZPathfinder) unsigned char g_PathfinderStorage[sizeof(ZPathfinder)];

} // namespace

ZRuntimePathfinderModule::ZRuntimePathfinderModule() : ZSimpleModuleBase(ZString::FromLiteral("Runtime.Pathfinder")) {}

void ZRuntimePathfinderModule::RegisterComponents() {
    if (GetPathfinder() != nullptr) return;
    RegisterPathfinderModuleTypes();
    auto* installer = new (g_InstallerStorage) ZNavpowerNavmeshInstaller();
    installer->Register(kNavpResourceType);
    RegisterManager(installer);
    auto* pathfinder = new (g_PathfinderStorage) ZPathfinder();
    RegisterManager(pathfinder);
    SetPathfinder(pathfinder);
    InstallPathfinderSceneHooks();
}

void ZRuntimePathfinderModule::Shutdown() {
    RemovePathfinderSceneHooks();
    ZSimpleModuleBase::Shutdown(); // the pathfinder, then the installer (destructors only)
    SetPathfinder(nullptr);
}
