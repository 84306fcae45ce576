#pragma once
// The logical processors this process may run on. Taken from the process's affinity mask, so
// the answer is right inside containers and under taskset, where it can be smaller than the
// number of processors the machine has.
#include <cstdint>
#include <vector>

namespace platform {

// How many logical processors the process may use; at least 1.
uint32_t GetAvailableProcessorCount();

// The indices of the logical processors the process may use, in increasing order. False (and an
// empty list) when the system does not tell.
bool GetAvailableProcessors(std::vector<uint32_t>* processors);

} // namespace platform
