#pragma once
// The process-wide node-type and transit-condition registry: up to 64 entries each, looked up by
// type id in registration order. The host resets and fills it once, before any network definition
// is located; afterwards it is only read (no lock).
#include <cstdint>

namespace platform {

class AnimNodeType;
class AnimConditionType;

inline constexpr uint32_t kAnimRegistryCapacity = 64;

// Empties both tables.
void AnimResetRegistry();
// Appends a type; false when the table is full or the id is registered already.
bool AnimRegisterNodeType(const AnimNodeType* type);
bool AnimRegisterConditionType(const AnimConditionType* type);
// The registered type of the id, or null.
const AnimNodeType* AnimFindNodeType(uint32_t typeId);
const AnimConditionType* AnimFindConditionType(uint32_t typeId);
uint32_t AnimGetNodeTypeCount();
uint32_t AnimGetConditionTypeCount();
const AnimNodeType* AnimGetNodeTypeAt(uint32_t index);

} // namespace platform
