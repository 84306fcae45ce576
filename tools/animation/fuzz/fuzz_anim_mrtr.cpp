// libFuzzer target: the MRTR installer on the input (with the sample content as its dependencies),
// and what it publishes used as the runtime uses it (tools/animation/AnimationFuzzHarness.h).
#include <cstddef>
#include <cstdint>

#include "tools/animation/AnimationFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunAnimationFuzzInput(EAnimationFuzzType::Rig, data, size);
    return 0;
}
