#include "platform/os/ProcessorSet.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// Reads the affinity mask of the main thread (whose id is the process id), so that a thread
// that restricted itself does not change the answer for the whole process. The mask grows until
// the kernel accepts its size, for machines with more than 1024 processors.
template <typename TVisit>
bool VisitAvailableProcessors(TVisit visit) {
    for (int count = 1024; count <= (1 << 20); count *= 2) {
        cpu_set_t* set = CPU_ALLOC(count);
        if (set == nullptr) return false;
        const size_t size = CPU_ALLOC_SIZE(count);
        CPU_ZERO_S(size, set);
        if (sched_getaffinity(getpid(), size, set) == 0) {
            for (int i = 0; i < count; ++i) {
                if (CPU_ISSET_S(i, size, set)) visit(static_cast<uint32_t>(i));
            }
            CPU_FREE(set);
            return true;
        }
        const int error = errno;
        CPU_FREE(set);
        if (error != EINVAL) return false;
    }
    return false;
}

} // namespace

uint32_t GetAvailableProcessorCount() {
    uint32_t count = 0;
    if (!VisitAvailableProcessors([&](uint32_t) { ++count; }) || count == 0) {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        count = online > 0 ? static_cast<uint32_t>(online) : 1;
    }
    return count;
}

bool GetAvailableProcessors(std::vector<uint32_t>* processors) {
    if (processors == nullptr) return false;
    processors->clear();
    if (!VisitAvailableProcessors([&](uint32_t p) { processors->push_back(p); })) {
        processors->clear();
        return false;
    }
    return !processors->empty();
}

bool SetThreadAffinityById(uint32_t threadId, std::span<const uint32_t> processors, bool* ended) {
    if (ended != nullptr) *ended = false;
    if (processors.empty()) return false;
    // Processor indices beyond this are certainly not present; refusing them keeps the mask small.
    constexpr uint32_t kMaxProcessorIndex = 1u << 16;
    uint32_t highest = 0;
    for (uint32_t p : processors) {
        if (p >= kMaxProcessorIndex) return false;
        if (p > highest) highest = p;
    }
    const int count = static_cast<int>(highest) + 1;
    cpu_set_t* set = CPU_ALLOC(count);
    if (set == nullptr) return false;
    const size_t size = CPU_ALLOC_SIZE(count);
    CPU_ZERO_S(size, set);
    for (uint32_t p : processors) CPU_SET_S(p, size, set);
    const bool ok = sched_setaffinity(static_cast<pid_t>(threadId), size, set) == 0;
    const int error = errno;
    CPU_FREE(set);
    if (!ok && ended != nullptr) *ended = error == ESRCH;
    return ok;
}

} // namespace platform
