#include "runtime/resource/ResourceStatistics.h"

#include "platform/os/Clock.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/string/ZStringFormat.h"

using Lock = platform::ScopedLock<platform::RecursiveMutex>;

// ---- SResourceIOStatistics -----------------------------------------------------------------------

void SResourceIOStatistics::BeginRead(uint32_t category, int64_t size) {
    Lock guard(m_Lock);
    ++m_nReadsInFlight;
    m_nBytesInFlight += size;
    SResourceIOCategoryStats& stats = m_Categories[category];
    ++stats.m_nReadsInFlight;
    stats.m_nBytesInFlight += size;
}

void SResourceIOStatistics::EndRead(uint32_t category, const void* file, int64_t offset, int64_t size) {
    Lock guard(m_Lock);
    if (file != m_pLastFile || offset != m_nLastEnd) ++m_nSeeks;
    if (file == m_pLastFile && m_nLastEnd > offset) ++m_nBackwardSeeks;
    ++m_nCompletedReads;
    --m_nReadsInFlight;
    m_nBytesCompleted += size;
    m_nBytesInFlight -= size;
    SResourceIOCategoryStats& stats = m_Categories[category];
    ++stats.m_nCompletedReads;
    --stats.m_nReadsInFlight;
    stats.m_nBytesCompleted += size;
    stats.m_nBytesInFlight -= size;
    m_pLastFile = file;
    m_nLastEnd = offset + size;
}

SResourceIOCategoryStats SResourceIOStatistics::GetTotals() {
    Lock guard(m_Lock);
    return SResourceIOCategoryStats{m_nCompletedReads, m_nReadsInFlight, m_nBytesCompleted, m_nBytesInFlight};
}

uint32_t SResourceIOStatistics::GetSeeks() {
    Lock guard(m_Lock);
    return m_nSeeks;
}

uint32_t SResourceIOStatistics::GetBackwardSeeks() {
    Lock guard(m_Lock);
    return m_nBackwardSeeks;
}

SResourceIOCategoryStats SResourceIOStatistics::GetCategory(uint32_t category) {
    Lock guard(m_Lock);
    const SResourceIOCategoryStats* stats = m_Categories.FindValue(category);
    return stats != nullptr ? *stats : SResourceIOCategoryStats{};
}

// ---- SDeviceStatistics ---------------------------------------------------------------------------

SDeviceStatistics::SDeviceStatistics() : m_nCreationTime(platform::GetPerformanceCounter()) {
    GetTypeRegistry(); // the lines format numbers through the registry's core types
}

void SDeviceStatistics::BeginRequest(int32_t handle, int64_t size, int64_t issueTime, int64_t startTime) {
    Lock guard(m_Lock);
    m_nCurrentHandle = handle;
    m_nCurrentSize = int32_t(size);
    m_nCurrentIssueTime = issueTime;
    m_nCurrentStartTime = startTime;
}

void SDeviceStatistics::EndRequest(int64_t endTime) {
    Lock guard(m_Lock);
    m_aHistory.PushBack(SDeviceHistoryRecord{m_nCurrentStartTime, endTime, m_nCurrentHandle, m_nCurrentIssueTime,
                                             m_nCurrentSize});
}

bool SDeviceStatistics::CountUpdate() {
    Lock guard(m_Lock);
    return (m_nUpdateCounter++ & 7) == 0;
}

void SDeviceStatistics::Recompute(int64_t now, int64_t frequency) {
    struct SFigures {
        uint32_t m_nRequests = 0;
        int64_t m_nBytes = 0;
        int64_t m_nBusy = 0;
        int64_t m_nLatencySum = 0;
        int64_t m_nLongestLatency = 0;
        THashMap<int32_t, uint8_t> m_Handles;
    };
    SFigures figures[2];
    int64_t span = 0;
    Lock guard(m_Lock);
    const int64_t windowStart = now - kWindowSeconds * frequency;
    uint32_t drop = 0;
    while (drop < m_aHistory.Size() && m_aHistory[drop].m_nEndTime <= windowStart) ++drop;
    if (drop != 0) {
        const uint32_t kept = m_aHistory.Size() - drop;
        for (uint32_t i = 0; i < kept; ++i) m_aHistory[i] = m_aHistory[i + drop];
        for (uint32_t i = 0; i < drop; ++i) m_aHistory.PopBack();
    }
    for (const SDeviceHistoryRecord& record : m_aHistory) {
        if (uint32_t(record.m_nHandle) <= 1) continue;
        SFigures& f = figures[record.m_nHandle & 1];
        ++f.m_nRequests;
        f.m_nBytes += record.m_nSize;
        f.m_nBusy += record.m_nEndTime - record.m_nStartTime;
        const int64_t latency = record.m_nEndTime - record.m_nIssueTime;
        f.m_nLatencySum += latency;
        if (latency > f.m_nLongestLatency) f.m_nLongestLatency = latency;
        f.m_Handles.InsertIfAbsent(record.m_nHandle, 1);
    }
    if (!m_aHistory.IsEmpty()) span = m_aHistory.Back().m_nEndTime - m_aHistory[0].m_nStartTime;
    const double seconds = frequency > 0 ? 1.0 / double(frequency) : 0.0;
    for (int32_t c = 0; c < 2; ++c) {
        const SFigures& f = figures[c];
        const double busySeconds = double(f.m_nBusy) * seconds;
        const double spanSeconds = double(span) * seconds;
        const float share = span != 0 ? float(busySeconds / (spanSeconds * 0.01)) : 0.0f;
        const float rate = f.m_nBusy != 0 ? float(double(f.m_nBytes) * (1.0 / 1048576.0) / busySeconds) : 0.0f;
        const int64_t ticksPerMillisecond = frequency / 1000 > 0 ? frequency / 1000 : 1;
        const float average =
            f.m_nRequests != 0 ? float(double(f.m_nLatencySum / ticksPerMillisecond) / f.m_nRequests) : 0.0f;
        const float longest = float(double(f.m_nLongestLatency) * (1000.0 * seconds));
        const uint32_t handles = f.m_Handles.Count();
        TArray<ZString>& lines = m_aLines[c];
        lines.Clear();
        lines.PushBack(ZString::FormatArgs("{0}"_zs, handles));
        lines.PushBack(ZString::FormatArgs("{0,.1} %"_zs, share));
        lines.PushBack(ZString::FormatArgs("{0,.1} mb/s"_zs, rate));
        lines.PushBack(ZString::FormatArgs("{0,.0} ms"_zs, average));
        lines.PushBack(ZString::FormatArgs("{0,.0} ms"_zs, longest));
    }
}

TArray<ZString> SDeviceStatistics::GetLines(int32_t handleClass) {
    Lock guard(m_Lock);
    return m_aLines[handleClass & 1];
}
