#pragma once
// Releases the polygon handle held in every element of a range of pathfinder locations and
// clears the handles; the positions and on-mesh flags stay.
#include "runtime/pathfinder/SPFLocation.h"

void DestroyPathHandleRange(SPFLocation* first, SPFLocation* last);
