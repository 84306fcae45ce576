#pragma once
// The facial-animation runtime's start-up and shut-down, where its memory comes from and where its
// messages go.
//
// The host starts the runtime once (FaceStartup) with a memory policy and a log listener before it
// loads actors or sets, and shuts it down (FaceShutdown) when everything it made is destroyed.
// Start-ups nest: each FaceStartup needs a FaceShutdown, the first one's policy and listener
// serve until the last shut-down. Loading fails while the runtime is not started.
#include <cstddef>
#include <cstdint>

namespace platform {

struct FaceMemoryPolicy {
    void* (*m_pAllocate)(size_t size, void* context);
    void* (*m_pAllocateAligned)(size_t size, size_t alignment, void* context);
    void (*m_pFree)(void* block, void* context);
    void* m_pContext;
};

class FaceLogListener {
public:
    virtual ~FaceLogListener() = default;
    // One message (a load failure, a refused shut-down); from any thread that loads.
    virtual void OnMessage(const char* message) = 0;
};

// Starts the runtime (or counts one more start-up); a null policy or null members use the C
// library. The listener may be null. True when the runtime runs afterwards.
bool FaceStartup(const FaceMemoryPolicy* policy, FaceLogListener* listener);
// Counts one start-up less; the last one stops the runtime. Objects still alive then are reported
// to the listener and the runtime stays up (false).
bool FaceShutdown();
bool FaceIsStarted();
// Objects (actors, sets, instances) the runtime has made and not destroyed.
int64_t FaceLiveObjectCount();

void* FaceAllocate(size_t size, size_t alignment = 16);
void FaceFree(void* block);
// printf-style message to the listener (at most 511 characters).
void FaceLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Names compare without regard to the case of ASCII letters.
bool FaceNameEquals(const char* a, const char* b);
// Whether name begins with prefix (case as above).
bool FaceNameStartsWith(const char* name, const char* prefix);

} // namespace platform
