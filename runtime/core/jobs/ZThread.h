#pragma once
// Threads of the engine: started from a description that names the entry, stack size, priority
// and thread class; the process-wide thread name map; small waiting helpers.
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "platform/os/Thread.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/string/ZString.h"

namespace platform {
class Event;
}

// A thread's entry: called with the user data given to ZThread::Start; its result is the
// thread's exit code.
using ZThreadEntry = ZDelegate<uint32_t(void*)>;

// Owned by the thread's owner and kept for the thread's life.
struct SThreadDescription {
    ZThreadEntry m_Entry;
    platform::Thread m_Thread;  // the thread, written by ZThread::Start
    ZString m_sName;
    int32_t m_nStackSize;       // bytes; 0 takes the system default
    int32_t m_nPriority;        // a ThreadPriority value; 0 leaves the priority unchanged
    int32_t m_nThreadClass;     // 2 exempts the thread from the power-saving setting
};

class ZThread {
public:
    // Starts the thread with the description's entry and the user data. A thread the system
    // cannot create stops the program. Priority and placement are best effort: a refused
    // priority change (raising one usually needs privileges) is reported once and the thread
    // runs on at its normal priority.
    //
    // On a hybrid processor a thread whose class is not 2 follows "Scheduling_QosMode": 1 or 2
    // puts it into the power-saving mode, 1 also moves it to the efficiency processors.
    static void Start(SThreadDescription& description, void* userData);
};

// The start routine of every thread ZThread::Start makes: calls the entry with the user data,
// frees the start record and removes the thread's entry from the name map.
uint32_t ThreadTrampoline(void* startRecord);

// The process-wide thread name map, in the named slot "ZThread::m_ThreadNameMap": thread id to
// thread name, under its own lock. Threads record their own names (SetThreadNameInMap); a
// thread started by ZThread::Start loses its entry when it ends.
struct SThreadNameMap {
    platform::RecursiveMutex m_Lock;
    THashMap<uint32_t, ZString> m_Names;
};

// Made and registered on first use.
SThreadNameMap* GetThreadNameMap();

// Records the calling thread's name in the map (replacing an earlier one).
void SetThreadNameInMap(const ZString& name);
// The recorded name of a thread, or the empty string.
ZString GetThreadNameFromMap(uint32_t threadId);

// Waits without time-out on an event: 1 when it was signalled, 3 when there is no event.
int32_t WaitForHandle(platform::Event* event);

// Leaves a lock the caller holds.
void LeaveLock(platform::RecursiveMutex& lock);
