#include "runtime/render/VRRuntimeState.h"

namespace {

VRRuntimeState g_VRRuntimeState;

} // namespace

const VRRuntimeState& GetVRRuntimeState() { return g_VRRuntimeState; }

void PublishVRRuntimeState(const VRRuntimeState& state) { g_VRRuntimeState = state; }
