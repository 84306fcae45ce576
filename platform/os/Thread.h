#pragma once
// Threads of the engine: started with an entry function, an argument, a stack size and a name.
//
// The full name is kept and returned by GetName (and by GetCurrentThreadName on the thread
// itself); the operating system's copy of the name is cut to its 15-byte limit, at a UTF-8
// character boundary. Priority and processor placement are best effort: they report false when
// the system refuses and never stop the program.
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/os/WaitTimeout.h"

namespace platform {

// The entry of a thread; its result is the thread's exit code.
using ThreadEntry = uint32_t (*)(void* argument);

// Thread priorities. The values are those the engine's thread descriptions carry, so an int32
// priority from a description can be cast to this type. Raising a priority above Normal needs
// privileges on most systems.
enum class ThreadPriority : int32_t {
    Idle = -15,
    Lowest = -2,
    BelowNormal = -1,
    Normal = 0,
    AboveNormal = 1,
    Highest = 2,
    TimeCritical = 15,
};

// The longest thread name the operating system keeps, in bytes.
inline constexpr size_t kMaxOsThreadNameBytes = 15;

class Thread {
public:
    Thread();
    // A thread that is still running when its Thread object goes away is detached: it runs on.
    ~Thread();
    Thread(Thread&& other) noexcept;
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts `entry(argument)` on a new thread. `stackSize` 0 takes the system default; other
    // sizes are rounded up to whole pages and to the system's minimum. `name` may be null.
    // False when the object already holds a thread that was neither joined nor detached, when
    // `entry` is null, or when the system cannot start the thread.
    bool Start(ThreadEntry entry, void* argument, size_t stackSize, const char* name);

    // Whether a started thread can still be joined (not yet joined or detached).
    bool IsJoinable() const { return m_joinable; }

    // Waits for the thread to end; `exitCode`, when not null, receives the entry's result.
    // False when there is no joinable thread, or when called from the thread itself.
    bool Join(uint32_t* exitCode = nullptr);

    // Waits up to `milliseconds` (kWaitForever: no limit) for the thread to end, without joining
    // it. True when it has ended (also when it ended long ago); false on time-out or when no
    // thread was started.
    bool WaitFor(uint32_t milliseconds) const;

    // Lets the thread run on its own; the object keeps its name and id.
    void Detach();

    // The thread's id as GetCurrentThreadId reports it on that thread; 0 before Start.
    uint32_t GetId() const;

    // The full name given to Start (empty before Start).
    const std::string& GetName() const;

    // Best effort: false when the thread has ended, the value is not a ThreadPriority, or the
    // system does not permit the change.
    bool SetPriority(ThreadPriority priority);

    // Restricts the thread to the given logical processors (indices from 0). Best effort: false
    // when the list is empty, names no processor this process may use, or the thread has ended.
    bool SetAffinity(std::span<const uint32_t> processors);

private:
    struct SState;
    static void* Run(void* holder);

    std::shared_ptr<SState> m_state;
    pthread_t m_handle{};
    bool m_joinable = false;
};

// The calling thread's id: a nonzero 32-bit value unique among the running threads.
uint32_t GetCurrentThreadId();

// The calling thread's full name: the name given to Thread::Start or SetCurrentThreadName, else
// the operating system's name of the thread.
std::string GetCurrentThreadName();

// Names the calling thread (for threads this layer did not start, such as the main thread).
// The full name is kept; the system's copy is cut to kMaxOsThreadNameBytes.
bool SetCurrentThreadName(const char* name);

// Cuts a name to at most kMaxOsThreadNameBytes without splitting a UTF-8 sequence.
std::string MakeOsThreadName(const char* name);

// As Thread::SetPriority and Thread::SetAffinity, for the calling thread.
bool SetCurrentThreadPriority(ThreadPriority priority);
bool SetCurrentThreadAffinity(std::span<const uint32_t> processors);

// Sleeps at least `milliseconds`. 0 gives up the rest of the time slice, as YieldThread does.
void SleepMilliseconds(uint32_t milliseconds);

// Lets other ready threads run.
void YieldThread();

// A function run on a thread as it ends, with the state it was registered with.
using ThreadExitCallback = void (*)(void* state);

// The most callbacks one thread may register with CallAtThreadExit.
inline constexpr int kMaxThreadExitCallbacks = 4;

// Runs `callback(state)` on the calling thread when it ends, whoever started the thread (the
// main thread's callbacks do not run at process exit). A thread's callbacks run in the reverse
// order of their registration, after its thread_local objects are destroyed. Registering takes
// no memory from any heap, so a heap may use it for its per-thread caches. False when `callback`
// is null, the thread holds kMaxThreadExitCallbacks already, or the system refuses.
bool CallAtThreadExit(ThreadExitCallback callback, void* state);

} // namespace platform
