#include "platform/anim/AnimMemory.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

void* DefaultAllocate(size_t size, void*) { return std::malloc(size == 0 ? 1 : size); }
void* DefaultAllocateAligned(size_t size, size_t alignment, void*) {
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    const size_t rounded = (size + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}
void DefaultFree(void* block, void*) { std::free(block); }
void DefaultCopy(void* destination, const void* source, size_t size, void*) { std::memmove(destination, source, size); }

AnimMemoryHooks g_Hooks{&DefaultAllocate, &DefaultAllocateAligned, &DefaultFree, &DefaultCopy, nullptr};
std::atomic<void (*)(const char*, void*)> g_pLogHook{nullptr};
std::atomic<void*> g_pLogContext{nullptr};

} // namespace

void AnimSetMemoryHooks(const AnimMemoryHooks* hooks) {
    AnimMemoryHooks h{&DefaultAllocate, &DefaultAllocateAligned, &DefaultFree, &DefaultCopy, nullptr};
    if (hooks != nullptr) {
        if (hooks->m_pAllocate != nullptr) h.m_pAllocate = hooks->m_pAllocate;
        if (hooks->m_pAllocateAligned != nullptr) h.m_pAllocateAligned = hooks->m_pAllocateAligned;
        if (hooks->m_pFree != nullptr) h.m_pFree = hooks->m_pFree;
        if (hooks->m_pCopy != nullptr) h.m_pCopy = hooks->m_pCopy;
        h.m_pContext = hooks->m_pContext;
    }
    g_Hooks = h;
}

void AnimSetLogHook(void (*hook)(const char*, void*), void* context) {
    g_pLogContext.store(context, std::memory_order_relaxed);
    g_pLogHook.store(hook, std::memory_order_release);
}

void* AnimAllocate(size_t size) { return g_Hooks.m_pAllocate(size, g_Hooks.m_pContext); }
void* AnimAllocateAligned(size_t size, size_t alignment) {
    return g_Hooks.m_pAllocateAligned(size, alignment, g_Hooks.m_pContext);
}
void AnimFree(void* block) {
    if (block != nullptr) g_Hooks.m_pFree(block, g_Hooks.m_pContext);
}
void AnimCopyMemory(void* destination, const void* source, size_t size) {
    if (size != 0) g_Hooks.m_pCopy(destination, source, size, g_Hooks.m_pContext);
}

void AnimLog(const char* format, ...) {
    void (*hook)(const char*, void*) = g_pLogHook.load(std::memory_order_acquire);
    if (hook == nullptr) return;
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    hook(buffer, g_pLogContext.load(std::memory_order_relaxed));
}

bool AnimDataRange::ContainsText(const char* p) const {
    if (!Contains(p, 1)) return false;
    const size_t left = m_nSize - size_t(reinterpret_cast<const uint8_t*>(p) - m_pBegin);
    return std::memchr(p, 0, left) != nullptr;
}

bool AnimLocateWord(uint64_t* word, const void* base, const AnimDataRange& range, size_t bytes, size_t alignment) {
    const uint64_t offset = *word;
    if (offset == 0) return true;
    const auto* b = static_cast<const uint8_t*>(base);
    if (!range.Contains(b, 0)) return false;
    const size_t baseOffset = size_t(b - range.m_pBegin);
    // Offsets are relative to base and may not point before the range.
    // The distance back for a negative offset is taken in unsigned arithmetic: -INT64_MIN does
    // not exist as a signed value.
    const int64_t signedOffset = int64_t(offset);
    if (signedOffset < 0 ? uint64_t(0) - offset > baseOffset : offset > range.m_nSize - baseOffset) return false;
    const uint8_t* target = b + signedOffset;
    if (!range.Contains(target, bytes)) return false;
    if (alignment > 1 && (reinterpret_cast<uintptr_t>(target) & (alignment - 1)) != 0) return false;
    *word = uint64_t(reinterpret_cast<uintptr_t>(target));
    return true;
}

bool AnimLocateArray(uint64_t* word, const void* base, const AnimDataRange& range, uint64_t count, size_t elementSize,
                     size_t alignment) {
    if (count != 0 && *word == 0) return false;
    if (elementSize != 0 && count > range.m_nSize / elementSize) return false;
    return AnimLocateWord(word, base, range, size_t(count) * elementSize, alignment);
}

bool AnimCheckPointer(uint64_t word, const AnimDataRange& range, size_t bytes, size_t alignment, bool required) {
    if (word == 0) return !required;
    const auto* p = reinterpret_cast<const uint8_t*>(uintptr_t(word));
    if (!range.Contains(p, bytes)) return false;
    return alignment <= 1 || (uintptr_t(word) & (alignment - 1)) == 0;
}

void AnimDislocateWord(uint64_t* word, const void* base) {
    if (*word == 0) return;
    *word = uint64_t(int64_t(uintptr_t(*word)) - int64_t(reinterpret_cast<uintptr_t>(base)));
}

} // namespace platform
