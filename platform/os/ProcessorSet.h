#pragma once
// The logical processors this process may run on. Taken from the process's affinity mask, so
// the answer is right inside containers and under taskset, where it can be smaller than the
// number of processors the machine has.
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// How many logical processors the process may use; at least 1.
uint32_t GetAvailableProcessorCount();

// The indices of the logical processors the process may use, in increasing order. False (and an
// empty list) when the system does not tell.
bool GetAvailableProcessors(std::vector<uint32_t>* processors);

// Restricts the thread with the given id (as GetCurrentThreadId reports it; 0: the calling
// thread) to the given logical processors (its affinity mask). False when the list is empty,
// names an index of 65536 or more, or the system refuses; `ended`, when given, tells whether the
// refusal came from a thread that no longer exists.
bool SetThreadAffinityById(uint32_t threadId, std::span<const uint32_t> processors, bool* ended = nullptr);

} // namespace platform
