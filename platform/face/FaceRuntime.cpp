#include "platform/face/FaceRuntime.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/face/FaceObjects.h"

namespace platform {
namespace {

void* DefaultAllocate(size_t size, void*) { return std::malloc(size == 0 ? 1 : size); }
void* DefaultAllocateAligned(size_t size, size_t alignment, void*) {
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    const size_t rounded = (size + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}
void DefaultFree(void* block, void*) { std::free(block); }

std::mutex g_StartLock;
int32_t g_nStarts = 0;
std::atomic<bool> g_bStarted{false};
FaceMemoryPolicy g_Policy{&DefaultAllocate, &DefaultAllocateAligned, &DefaultFree, nullptr};
std::atomic<FaceLogListener*> g_pListener{nullptr};
std::atomic<int64_t> g_nLiveObjects{0};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

} // namespace

bool FaceStartup(const FaceMemoryPolicy* policy, FaceLogListener* listener) {
    std::lock_guard<std::mutex> lock(g_StartLock);
    if (g_nStarts++ == 0) {
        FaceMemoryPolicy p{&DefaultAllocate, &DefaultAllocateAligned, &DefaultFree, nullptr};
        if (policy != nullptr) {
            if (policy->m_pAllocate != nullptr) p.m_pAllocate = policy->m_pAllocate;
            if (policy->m_pAllocateAligned != nullptr) p.m_pAllocateAligned = policy->m_pAllocateAligned;
            if (policy->m_pFree != nullptr) p.m_pFree = policy->m_pFree;
            p.m_pContext = policy->m_pContext;
        }
        g_Policy = p;
        g_pListener.store(listener, std::memory_order_release);
        g_bStarted.store(true, std::memory_order_release);
    }
    return true;
}

bool FaceShutdown() {
    std::lock_guard<std::mutex> lock(g_StartLock);
    if (g_nStarts == 0) return false;
    if (g_nStarts == 1 && g_nLiveObjects.load(std::memory_order_acquire) != 0) {
        FaceLog("facial animation: shut-down refused, %lld objects are still alive",
                static_cast<long long>(g_nLiveObjects.load(std::memory_order_acquire)));
        return false;
    }
    if (--g_nStarts == 0) {
        g_bStarted.store(false, std::memory_order_release);
        g_pListener.store(nullptr, std::memory_order_release);
    }
    return true;
}

bool FaceIsStarted() { return g_bStarted.load(std::memory_order_acquire); }
int64_t FaceLiveObjectCount() { return g_nLiveObjects.load(std::memory_order_acquire); }

namespace face_detail {
void CountObject(int32_t delta) { g_nLiveObjects.fetch_add(delta, std::memory_order_acq_rel); }
} // namespace face_detail

void* FaceAllocate(size_t size, size_t alignment) {
    if (size == 0) size = 1;
    // The plain allocation serves the 16 bytes every allocator of the host gives.
    if (alignment <= 16) return g_Policy.m_pAllocate(size, g_Policy.m_pContext);
    return g_Policy.m_pAllocateAligned(size, alignment, g_Policy.m_pContext);
}

void FaceFree(void* block) {
    if (block != nullptr) g_Policy.m_pFree(block, g_Policy.m_pContext);
}

void FaceLog(const char* format, ...) {
    FaceLogListener* listener = g_pListener.load(std::memory_order_acquire);
    if (listener == nullptr) return;
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    listener->OnMessage(buffer);
}

bool FaceNameEquals(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    for (;; ++a, ++b) {
        if (Lower(*a) != Lower(*b)) return false;
        if (*a == 0) return true;
    }
}

bool FaceNameStartsWith(const char* name, const char* prefix) {
    if (name == nullptr || prefix == nullptr) return false;
    for (; *prefix != 0; ++name, ++prefix) {
        if (*name == 0 || Lower(*name) != Lower(*prefix)) return false;
    }
    return true;
}

} // namespace platform
