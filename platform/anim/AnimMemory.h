#pragma once
// Where the runtime's memory comes from, and where its messages go.
//
// Every block the runtime allocates (networks, transform buffer pools, event buffers, mirror maps)
// goes through the installed hooks; without hooks the C library's aligned allocation serves. The
// host installs its own before it creates networks and does not change them while any runtime
// block lives. Messages (format errors found while locating data, runtime faults such as a task
// buffer overflow) go to the log hook; without one they are dropped.
#include <cstddef>
#include <cstdint>

namespace platform {

struct AnimMemoryHooks {
    void* (*m_pAllocate)(size_t size, void* context);
    void* (*m_pAllocateAligned)(size_t size, size_t alignment, void* context);
    void (*m_pFree)(void* block, void* context);
    void (*m_pCopy)(void* destination, const void* source, size_t size, void* context);
    void* m_pContext;
};

// Installs the hooks (null members fall back to the defaults); null restores the defaults.
void AnimSetMemoryHooks(const AnimMemoryHooks* hooks);
void AnimSetLogHook(void (*hook)(const char* message, void* context), void* context);

void* AnimAllocate(size_t size);
void* AnimAllocateAligned(size_t size, size_t alignment);
void AnimFree(void* block);
void AnimCopyMemory(void* destination, const void* source, size_t size);
// printf-style message to the log hook (at most 511 characters).
void AnimLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A byte range that located data must stay inside.
struct AnimDataRange {
    const uint8_t* m_pBegin;
    size_t m_nSize;

    bool Contains(const void* p, size_t bytes) const {
        const auto* b = static_cast<const uint8_t*>(p);
        return b >= m_pBegin && size_t(b - m_pBegin) <= m_nSize && bytes <= m_nSize - size_t(b - m_pBegin);
    }
    // count elements of elementSize bytes at p, without overflow.
    bool ContainsArray(const void* p, uint64_t count, size_t elementSize) const {
        if (elementSize != 0 && count > m_nSize / elementSize) return false;
        return Contains(p, size_t(count) * elementSize);
    }
    // A zero-terminated text starting at p inside the range.
    bool ContainsText(const char* p) const;
};

// Relocation of a 64-bit word that holds an offset from `base` (0 = none) into a pointer, after
// checking that `bytes` bytes at the target lie inside the range and that the target is aligned
// to `alignment`. On failure the word is left unchanged and false is returned. Zero stays zero.
bool AnimLocateWord(uint64_t* word, const void* base, const AnimDataRange& range, size_t bytes, size_t alignment);
// The word of an array of count elements: as AnimLocateWord for count * elementSize bytes, without
// overflow, and a word of 0 fails when count is not 0 (an array with elements needs an address).
bool AnimLocateArray(uint64_t* word, const void* base, const AnimDataRange& range, uint64_t count, size_t elementSize,
                     size_t alignment);
// The reverse: a pointer back to its offset from base (null stays 0).
void AnimDislocateWord(uint64_t* word, const void* base);

// Whether a located word (a pointer, or 0) addresses `bytes` bytes inside the range at the given
// alignment. 0 passes unless `required`.
bool AnimCheckPointer(uint64_t word, const AnimDataRange& range, size_t bytes, size_t alignment, bool required = true);

template <typename T>
T* AnimWordPointer(uint64_t word) {
    return reinterpret_cast<T*>(uintptr_t(word));
}

} // namespace platform
