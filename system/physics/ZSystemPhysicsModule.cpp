#include "system/physics/ZSystemPhysicsModule.h"

#include "runtime/core/reflection/TypeRegistration.h"
#include "system/physics/SClothSolverParams.h"

namespace {

// The entry names are kept as plain text.
const SEnumEntry s_aStretchConstrainEntries[] = {
    {"CLOTH_STRETCH_STRAIGHT_TETHERS", CLOTH_STRETCH_STRAIGHT_TETHERS},
    {"CLOTH_STRETCH_GEODESIC_TETHERS", CLOTH_STRETCH_GEODESIC_TETHERS},
    {"CLOTH_STRETCH_NO_TETHERS", CLOTH_STRETCH_NO_TETHERS},
};
const SEnumEntry s_aBendConstrainEntries[] = {
    {"CLOTH_BEND_DISTANCE", CLOTH_BEND_DISTANCE},
    {"CLOTH_BEND_TRIANGLE", CLOTH_BEND_TRIANGLE},
};

STypeNameBuffer s_StretchConstrainName("EClothStretchConstrainType");
STypeNameBuffer s_BendConstrainName("EClothBendConstrainType");

ZEnumTypeInfo s_StretchConstrainType =
    MakeEnumTypeInfo<EClothStretchConstrainType>(s_StretchConstrainName, s_aStretchConstrainEntries);
ZEnumTypeInfo s_BendConstrainType = MakeEnumTypeInfo<EClothBendConstrainType>(s_BendConstrainName, s_aBendConstrainEntries);

} // namespace

void RegisterClothEnumerations() {
    ZTypeRegistry* registry = GetTypeRegistry();
    registry->RegisterType(&s_StretchConstrainType);
    registry->RegisterType(&s_BendConstrainType);
}

ZSystemPhysicsModule::ZSystemPhysicsModule() : ZSimpleModuleBase(ZString::FromLiteral("System.Physics")) {}

void ZSystemPhysicsModule::RegisterComponents() { RegisterClothEnumerations(); }
