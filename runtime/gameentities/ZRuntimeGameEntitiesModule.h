#pragma once
// The engine module "Runtime.GameEntities": it has no manager of its own. Its component registration
// makes its entity classes, interfaces and value types known to the type registry (GameEntitiesTypes.h),
// so that scene data creates the entities by type name, and registers its one global resource pointer,
// the video player movie, with the resource manager under "runtime.gameentities".
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZRuntimeGameEntitiesModule final : public ZSimpleModuleBase {
public:
    static constexpr const char* kResourcePointerGroup = "runtime.gameentities";

    ZRuntimeGameEntitiesModule();
    void RegisterComponents() override;
};
