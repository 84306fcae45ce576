#include "platform/os/Process.h"

#include <unistd.h>

namespace platform {

void TerminateProcess(int32_t exitCode) { _exit(exitCode); }

} // namespace platform
