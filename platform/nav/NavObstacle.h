#pragma once
// The kit's box obstacle record (internal to the navigation kit).
#include "platform/nav/NavSystem.h"

namespace platform {

struct NavObstacle {
    NavVec3 centre;        // world
    NavVec3 halfExtents;
    float rotation[4];     // w, x, y, z
    float axes[3][3];      // the box's x, y and z axes in world space (rows)
    NavObstacleParams params;
    NavVec3 worldMin, worldMax;
    NavObstacleHandle* handle; // not counted; cleared by the handle's last release
};

// Whether the obstacle's parameters block every mask at the highest penalty.
bool NavObstacleIsImpassable(const NavObstacleParams& params);

// The 4-bit polygon penalty of an obstacle penalty: 15 for 15 and above (and not-a-number),
// else rounded into 1 to 14.
uint32_t NavPenaltyBits(float penalty);

} // namespace platform
