#pragma once
// The facial animation module "Runtime.FaceFX". Registering its components: its types, the start-up
// of the facial-animation runtime (memory from the engine's default allocator, messages to the
// engine's log), the "FXAC" and "FXAS" installers, and the actor instance entity manager with its
// frame update. Shutdown destroys them in reverse order; the actor installer's destruction shuts
// the runtime down.
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZRuntimeFaceFXModule final : public ZSimpleModuleBase {
public:
    ZRuntimeFaceFXModule();
    void RegisterComponents() override;
};
