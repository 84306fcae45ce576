#pragma once
// The "System.Physics" module. It offers no components to create by name; starting it registers
// the cloth enumerations EClothStretchConstrainType and EClothBendConstrainType (SClothSolverParams.h)
// with the type registry, which cloth properties use as their types. Its helpers (the kit's memory
// stream, the stream adapters, the cloth mesh helpers) are called directly.
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZSystemPhysicsModule final : public ZSimpleModuleBase {
public:
    ZSystemPhysicsModule(); // named "System.Physics"
    void RegisterComponents() override;
};

// Registers the two cloth enumerations (entries "CLOTH_STRETCH_STRAIGHT_TETHERS" 0,
// "CLOTH_STRETCH_GEODESIC_TETHERS" 1, "CLOTH_STRETCH_NO_TETHERS" 2; "CLOTH_BEND_DISTANCE" 0,
// "CLOTH_BEND_TRIANGLE" 1). Registering again changes nothing.
void RegisterClothEnumerations();
