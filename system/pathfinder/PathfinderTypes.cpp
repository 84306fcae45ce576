// The reflected enumerations of "System.Pathfinder".
#include "runtime/core/reflection/TypeRegistration.h"
#include "system/pathfinder/PathfinderEnums.h"

namespace {

constexpr SEnumEntry kBoxTypeEntries[] = {
    {"PFBT_INCLUDE_MESH_COLLISION", PFBT_INCLUDE_MESH_COLLISION},
    {"PFBT_EXCLUDE_MESH_COLLISION", PFBT_EXCLUDE_MESH_COLLISION},
    {"PFBT_INCLUDE_LAYER", PFBT_INCLUDE_LAYER},
    {"PFBT_EXCLUDE_LAYER", PFBT_EXCLUDE_LAYER},
    {"PFBT_REGION", PFBT_REGION},
    {"PFBT_CUT", PFBT_CUT},
    {"PFBT_SEED", PFBT_SEED},
};
constinit STypeNameBuffer s_BoxTypeName("EPathFinderBoxType");
constinit ZEnumTypeInfo s_BoxTypeType = MakeEnumTypeInfo<EPathFinderBoxType>(s_BoxTypeName, kBoxTypeEntries);

constexpr SEnumEntry kRegionEntries[] = {
    {"REGION_0", REGION_0},   {"REGION_1", REGION_1},   {"REGION_2", REGION_2},   {"REGION_3", REGION_3},
    {"REGION_4", REGION_4},   {"REGION_5", REGION_5},   {"REGION_6", REGION_6},   {"REGION_7", REGION_7},
    {"REGION_8", REGION_8},   {"REGION_9", REGION_9},   {"REGION_10", REGION_10}, {"REGION_11", REGION_11},
    {"REGION_12", REGION_12},
};
constinit STypeNameBuffer s_RegionName("ERegionMask");
constinit ZEnumTypeInfo s_RegionType = MakeEnumTypeInfo<ERegionMask>(s_RegionName, kRegionEntries);

} // namespace

void RegisterPathfinderTypes() {
    GetTypeRegistry()->RegisterType(&s_BoxTypeType);
    GetTypeRegistry()->RegisterType(&s_RegionType);
}
