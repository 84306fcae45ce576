// libFuzzer target: the facial-animation runtime's reader of actors ("FXAC") on the input, and
// what it reads used as the runtime uses it (tools/animation/AnimationFuzzHarness.h).
#include <cstddef>
#include <cstdint>

#include "tools/animation/AnimationFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunAnimationFuzzInput(EAnimationFuzzType::FaceActor, data, size);
    return 0;
}
