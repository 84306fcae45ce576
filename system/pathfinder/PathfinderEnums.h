#pragma once
// The enumerations of the navigation markup that the "System.Pathfinder" module registers: the
// kind of a pathfinder box and the thirteen navigation regions a box or cost control applies to.
#include <cstdint>

enum EPathFinderBoxType : int32_t {
    PFBT_INCLUDE_MESH_COLLISION = 0,
    PFBT_EXCLUDE_MESH_COLLISION = 1,
    PFBT_INCLUDE_LAYER = 2,
    PFBT_EXCLUDE_LAYER = 3,
    PFBT_REGION = 4,
    PFBT_CUT = 5,
    PFBT_SEED = 6,
};

enum ERegionMask : int32_t {
    REGION_0 = 0x0001,
    REGION_1 = 0x0002,
    REGION_2 = 0x0004,
    REGION_3 = 0x0008,
    REGION_4 = 0x0010,
    REGION_5 = 0x0020,
    REGION_6 = 0x0040,
    REGION_7 = 0x0080,
    REGION_8 = 0x0100,
    REGION_9 = 0x0200,
    REGION_10 = 0x0400,
    REGION_11 = 0x0800,
    REGION_12 = 0x1000,
};

// Registers EPathFinderBoxType and ERegionMask (4-byte enumerations). Registering again changes
// nothing.
void RegisterPathfinderTypes();
