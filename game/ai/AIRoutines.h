#pragma once
// Small routines that several AI subsystems share: a count of recent events, a point-in-box test
// against a bounded entity, and a heading angle.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/float4.h"

class ZBoundedEntity;

// Whether at least n of the event times (game-time ticks, ascending) are newer than now - seconds
// (the threshold taken through a 32-bit float, as the AI has always compared it): counted from the
// newest back to the first that is not. n = 0 is always true.
bool CountRecentEvents(const TArray<int64_t>& eventTimes, int32_t n, float seconds, int64_t now);
// The same at the game clock's time.
bool CountRecentEvents(const TArray<int64_t>& eventTimes, int32_t n, float seconds);

// Whether the world point lies within the entity's local bounds (bounds faces inside); false
// without an entity.
bool IsInsideEntityBounds(const float4& point, ZBoundedEntity* entity);

// The heading of a as seen from b against the direction d, in degrees in (0, 360]: 0 when a and b
// (or d horizontally) are within 2^-12; 360 when a lies straight along -d from b.
float GetHeadingAngle(const float4& a, const float4& b, const float4& d);
