#include "application/TimeConversions.h"

#include "platform/os/Clock.h"

int64_t ReadPerformanceCounter() { return platform::GetPerformanceCounter(); }

uint64_t SystemTimeToFileTime64(const platform::SCalendarTime& systemTime) {
    uint64_t fileTime = 0;
    if (!platform::CalendarTimeToFileTime(systemTime, &fileTime)) return 0;
    return fileTime;
}
