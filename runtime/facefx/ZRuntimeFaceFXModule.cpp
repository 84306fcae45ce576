#include "runtime/facefx/ZRuntimeFaceFXModule.h"

#include "platform/face/FaceRuntime.h"
#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/TStaticObject.h"
#include "runtime/facefx/FaceFXInstallers.h"
#include "runtime/facefx/RuntimeFaceFXTypes.h"
#include "runtime/facefx/ZActorInstanceEntityManager.h"

namespace {

// The runtime's messages on the engine's log.
class ZLogListener final : public platform::FaceLogListener {
public:
    void OnMessage(const char* message) override { platform::DebugOutputF("%s\n", message); }
};

void* PolicyAllocate(size_t size, void*) { return MemAllocAligned(size, 16); }
void* PolicyAllocateAligned(size_t size, size_t alignment, void*) { return MemAllocAligned(size, alignment); }
void PolicyFree(void* block, void*) { MemFreeAny(block); }

ZLogListener g_LogListener;
TStaticObject<ZActorInstaller> g_ActorInstaller;
TStaticObject<ZAnimSetInstaller> g_AnimSetInstaller;
TStaticObject<ZActorInstanceEntityManager> g_Manager;

} // namespace

ZRuntimeFaceFXModule::ZRuntimeFaceFXModule() : ZSimpleModuleBase(ZString::FromLiteral("Runtime.FaceFX")) {}

void ZRuntimeFaceFXModule::RegisterComponents() {
    RegisterRuntimeFaceFXTypes();
    static const platform::FaceMemoryPolicy s_Policy{&PolicyAllocate, &PolicyAllocateAligned, &PolicyFree, nullptr};
    const bool started = platform::FaceStartup(&s_Policy, &g_LogListener);
    ZActorInstaller* actors = g_ActorInstaller.Construct();
    if (started) actors->TakeRuntimeStartUp();
    actors->Register(kResourceTypeFaceActor);
    RegisterManager(actors);
    ZAnimSetInstaller* sets = g_AnimSetInstaller.Construct();
    sets->Register(kResourceTypeFaceAnimSet);
    RegisterManager(sets);
    RegisterManager(g_Manager.Construct());
}
