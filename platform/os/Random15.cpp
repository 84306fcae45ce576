#include "platform/os/Random15.h"

namespace platform {
namespace {

thread_local Random15Generator t_generator(1);

} // namespace

void SeedRandom15(uint32_t seed) { t_generator.Seed(seed); }

int32_t Random15() { return t_generator.Next(); }

} // namespace platform
