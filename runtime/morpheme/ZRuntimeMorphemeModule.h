#pragma once
// The runtime morpheme module "Runtime.Morpheme": it brings up the animation runtime on the
// animation-network runtime. Registering its components, in this order: its reflected types; the
// morpheme mediator; the installers of "MRTN", "MJBA", "MRTR", "ATMD" and "ASVA"; the anim player
// entity manager with its two frame updates; the installers of "BMSK" and "SLMX". All are static
// objects; shutdown destroys them in reverse order (each installer unregisters itself, the
// mediator lets the runtime go).
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZRuntimeMorphemeModule final : public ZSimpleModuleBase {
public:
    ZRuntimeMorphemeModule();
    void RegisterComponents() override;
};
