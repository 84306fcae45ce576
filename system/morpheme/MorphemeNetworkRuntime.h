#pragma once
// The engine's side of a network update and the helpers its nodes and queries share.
#include <cstdint>

#include "platform/anim/AnimMath.h"
#include "runtime/core/math/SMatrix.h"

namespace platform {
class AnimNetwork;
class AnimNodeStateMachine;
struct AnimRigDef;
} // namespace platform

// A transform of the runtime in engine units: position x 0.01 with w = 1, rotation (x, y, z, -w)
// renormalised by one Newton step.
SQV ConvertAnimTransformToEngine(const platform::AnimTransform& t);
// The reverse: an engine entry as the runtime's transform (position x 100, w negated).
platform::AnimTransform ConvertEngineToAnimTransform(const SQV& t);

// Advances the network by the time step and builds its output pose: one engine transform for each
// bone of the instance's data record (the channel the bone map names, else the rig's bind pose)
// and the trailing trajectory transform; the pose's state reads 1 while it is written. Without
// bones the pose is left empty.
void UpdateNetworkRuntime(platform::AnimNetwork& network, float deltaTime, bool flag);

// Offers a request to the machine's current state and to its states whose names begin with
// "_transient"; true when a transition condition accepted it.
bool StateMachineOfferRequest(platform::AnimNetwork& network, platform::AnimNodeStateMachine& machine, int32_t requestId,
                              bool flag);

// The rig's mirror map, built on first request from its channel names and kept with the rig: one
// uint16 per channel, the partner channel in the low 12 bits, 0xFFFF for none. Null when memory
// ran out.
const uint16_t* BuildRigMirrorMap(const platform::AnimRigDef* rig);
// Frees a rig's mirror map (when its rig resource goes).
void FreeRigMirrorMap(platform::AnimRigDef* rig);

// A 32-bit packed vector: x and y as 7-bit signed values / 63 (bits 0-6, 7-13), bit 14 the sign
// of z, z from the unit length, the whole times a 16-bit float magnitude (bits 16-31).
void UnpackVector32(uint32_t packed, float out[3]);
uint32_t PackVector32(const float v[3]);
