#pragma once
// The reflected types of the "Runtime.Pathfinder" module: the configuration, obstacle, box,
// seed-point and debug entities, the navmesh resource pointer type, the debug test enumeration
// and the obstacle save record.
#include <cstdint>

// The test kinds of the pathfinder debug entity (what a tool does with them is its own).
enum class EDebugTestType : int32_t {
    DEBUGTEST_PATH = 0,
    DEBUGTEST_STRAIGHT_LINE = 1,
    DEBUGTEST_PROJECTION = 2,
    DEBUGTEST_CLEARANCE = 3,
};

// The save record of an obstacle entity (the name is kept as the saves have it).
struct SPFObstactleSaveData {
    bool m_bEnabled = false;
};

// Registers the module's types (once; registering again changes nothing).
void RegisterPathfinderModuleTypes();

// The descriptions, for tests and the module.
struct ZClassTypeInfo;
ZClassTypeInfo& GetPathfinderConfigurationTypeInfo();
ZClassTypeInfo& GetPathfinderObstacleTypeInfo();
