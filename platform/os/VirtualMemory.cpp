#include "platform/os/VirtualMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>

namespace platform {
namespace {

// Release takes the base address alone, but munmap needs the length: reservations are recorded
// in a small sorted table. It is static storage, never heap, so that the allocators built on this
// layer can reserve before any heap exists.
struct SReservation {
    uintptr_t base;
    size_t size;
};

constexpr int kMaxReservations = 4096;

struct SReservationTable {
    std::mutex lock;
    int count = 0;
    SReservation entries[kMaxReservations];
};

SReservationTable& Table() {
    static SReservationTable table;
    return table;
}

// The whole pages that hold [address, address + size).
struct SPageRange {
    void* m_pBegin;
    size_t m_nLength;
};

SPageRange WholePages(void* address, size_t size) {
    const uintptr_t page = GetSystemPageSize();
    const uintptr_t begin = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(address) + size + page - 1) & ~(page - 1);
    return {reinterpret_cast<void*>(begin), end - begin};
}

int LowerBound(const SReservationTable& t, uintptr_t base) {
    int lo = 0, hi = t.count;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (t.entries[mid].base < base) lo = mid + 1; else hi = mid;
    }
    return lo;
}

size_t RoundUpToPage(size_t size) {
    const size_t page = GetSystemPageSize();
    return (size + page - 1) & ~(page - 1);
}

} // namespace

size_t GetSystemPageSize() {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

void* ReserveAddressSpace(size_t size, size_t alignment) {
    if (size == 0) return nullptr;
    const size_t rounded = RoundUpToPage(size);
    if (rounded < size) return nullptr;
    if (alignment <= GetSystemPageSize() || (alignment & (alignment - 1)) != 0) alignment = 0;
    const size_t mapped = rounded + alignment;
    if (mapped < rounded) return nullptr;
    void* p = mmap(nullptr, mapped, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    if (alignment != 0) {
        // Over-reserve, then give back the unaligned head and the tail.
        const uintptr_t raw = reinterpret_cast<uintptr_t>(p);
        const uintptr_t aligned = (raw + alignment - 1) & ~(alignment - 1);
        if (aligned > raw) munmap(p, aligned - raw);
        const uintptr_t tail = aligned + rounded;
        if (raw + mapped > tail) munmap(reinterpret_cast<void*>(tail), raw + mapped - tail);
        p = reinterpret_cast<void*>(aligned);
    }
    SReservationTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.count == kMaxReservations) {
        munmap(p, rounded);
        return nullptr;
    }
    const uintptr_t base = reinterpret_cast<uintptr_t>(p);
    const int at = LowerBound(t, base);
    for (int i = t.count; i > at; --i) t.entries[i] = t.entries[i - 1];
    t.entries[at] = {base, rounded};
    ++t.count;
    return p;
}

bool ReleaseAddressSpace(void* address) {
    if (address == nullptr) return false;
    const uintptr_t base = reinterpret_cast<uintptr_t>(address);
    SReservationTable& t = Table();
    size_t size = 0;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        const int at = LowerBound(t, base);
        if (at == t.count || t.entries[at].base != base) return false;
        size = t.entries[at].size;
        for (int i = at; i + 1 < t.count; ++i) t.entries[i] = t.entries[i + 1];
        --t.count;
    }
    return munmap(address, size) == 0;
}

bool CommitPages(void* address, size_t size) {
    if (address == nullptr) return false;
    if (size == 0) return true;
    const SPageRange pages = WholePages(address, size);
    return mprotect(pages.m_pBegin, pages.m_nLength, PROT_READ | PROT_WRITE) == 0;
}

bool DecommitPages(void* address, size_t size) {
    if (address == nullptr) return false;
    if (size == 0) return true;
    const SPageRange pages = WholePages(address, size);
    // Dropping the pages of a private anonymous mapping makes them read as zero when they are
    // committed again.
    if (madvise(pages.m_pBegin, pages.m_nLength, MADV_DONTNEED) != 0) return false;
    return mprotect(pages.m_pBegin, pages.m_nLength, PROT_NONE) == 0;
}

} // namespace platform
