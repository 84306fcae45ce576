#pragma once
// The figures of resource input: diagnostics only, no streaming decision depends on them.
//
// SResourceIOStatistics counts every read of every device by category (the resource type for
// the package-file device, 0 for the request-queue device) and how often a read did not continue
// where the previous completed read ended (a seek), or started before it in the same file (a
// backward seek). One lives in the resource streamer for the process; it always runs.
//
// SDeviceStatistics keeps a three-second history of the requests the request-queue device
// executed and turns it into five display lines per handle class (handle & 1): distinct
// handles, busy share of the window, megabytes per second while busy, average and longest time
// from queueing to completion. The device makes one when the application option
// "STREAMER_STATISTICS" is true and recomputes the lines on the first and then every eighth call
// of its per-frame UpdateStatistics.
//
// Times are performance-counter values (platform::GetPerformanceCounter). Each object has its own
// lock; callers hold no other lock of these objects while they call.
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/string/ZString.h"

struct SResourceIOCategoryStats {
    uint32_t m_nCompletedReads = 0;
    uint32_t m_nReadsInFlight = 0;
    int64_t m_nBytesCompleted = 0;
    int64_t m_nBytesInFlight = 0;
};

struct SResourceIOStatistics {
    uint32_t m_nCompletedReads = 0;
    uint32_t m_nReadsInFlight = 0;
    int64_t m_nBytesCompleted = 0;
    int64_t m_nBytesInFlight = 0;
    uint32_t m_nSeeks = 0;
    uint32_t m_nBackwardSeeks = 0;
    THashMap<uint32_t, SResourceIOCategoryStats> m_Categories;
    platform::RecursiveMutex m_Lock;
    const void* m_pLastFile = reinterpret_cast<const void*>(~uintptr_t(0));
    int64_t m_nLastEnd = -1;

    // A read of size bytes was queued.
    void BeginRead(uint32_t category, int64_t size);
    // A read of size bytes (the size asked) at offset in file completed; file identifies the file
    // (null when the caller does not know it).
    void EndRead(uint32_t category, const void* file, int64_t offset, int64_t size);

    // Copies of the figures, taken under the lock.
    SResourceIOCategoryStats GetTotals();
    uint32_t GetSeeks();
    uint32_t GetBackwardSeeks();
    SResourceIOCategoryStats GetCategory(uint32_t category);
};

struct SDeviceHistoryRecord {
    int64_t m_nStartTime;
    int64_t m_nEndTime;
    int32_t m_nHandle;
    int64_t m_nIssueTime;
    int32_t m_nSize;
};

struct SDeviceStatistics {
    static constexpr uint32_t kLineCount = 5;
    static constexpr int64_t kWindowSeconds = 3;

    int32_t m_nUpdateCounter = 0;
    int64_t m_nCreationTime = 0;
    // The request being executed.
    int32_t m_nCurrentHandle = -1;
    int32_t m_nCurrentSize = 0;
    int64_t m_nCurrentIssueTime = 0;
    int64_t m_nCurrentStartTime = 0;
    TArray<SDeviceHistoryRecord> m_aHistory; // oldest first
    TArray<ZString> m_aLines[2];             // display lines of class 0 and class 1
    platform::RecursiveMutex m_Lock;

    SDeviceStatistics();

    // The worker took a request (queued at issueTime) at startTime.
    void BeginRequest(int32_t handle, int64_t size, int64_t issueTime, int64_t startTime);
    // The current request finished at endTime: it joins the history.
    void EndRequest(int64_t endTime);
    // Counts a call; true on the first and every eighth call after it (when to recompute).
    bool CountUpdate();
    // Drops the history older than the window before now and recomputes both line sets
    // (frequency: counter ticks a second).
    void Recompute(int64_t now, int64_t frequency);
    // A copy of the lines of a class (0 or 1).
    TArray<ZString> GetLines(int32_t handleClass);
};
