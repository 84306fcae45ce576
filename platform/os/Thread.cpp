#include "platform/os/Thread.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/os/Event.h"
#include "platform/os/ProcessorSet.h"

namespace platform {

struct Thread::SState {
    ThreadEntry entry = nullptr;
    void* argument = nullptr;
    std::string name;
    std::atomic<uint32_t> id{0};
    std::atomic<bool> finished{false};
    uint32_t exitCode = 0; // written before `done` is set, read after
    Event done{EventReset::Manual};
};

namespace {

// The full name of the calling thread, when it was given one through this layer.
thread_local std::string t_name;
thread_local bool t_named = false;

uint32_t ThreadIdOfCaller() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

// The nice value that ThreadPriority::Normal stands for: the process's own when first asked.
int BaseNiceValue() {
    static const int base = [] {
        errno = 0;
        const int value = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
        return errno == 0 ? value : 0;
    }();
    return base;
}

bool NiceOffsetOf(ThreadPriority priority, int* offset) {
    switch (priority) {
    case ThreadPriority::Idle: *offset = 19; return true;
    case ThreadPriority::Lowest: *offset = 10; return true;
    case ThreadPriority::BelowNormal: *offset = 5; return true;
    case ThreadPriority::Normal: *offset = 0; return true;
    case ThreadPriority::AboveNormal: *offset = -5; return true;
    case ThreadPriority::Highest: *offset = -10; return true;
    case ThreadPriority::TimeCritical: *offset = -20; return true;
    }
    return false;
}

bool SetPriorityOf(uint32_t tid, ThreadPriority priority) {
    int offset = 0;
    if (tid == 0 || !NiceOffsetOf(priority, &offset)) return false;
    int nice = BaseNiceValue() + offset;
    if (nice < -20) nice = -20;
    if (nice > 19) nice = 19;
    // On Linux the nice value is per thread, addressed by the thread's id.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0;
}

bool SetAffinityOf(uint32_t tid, std::span<const uint32_t> processors) {
    return tid != 0 && SetThreadAffinityById(tid, processors);
}

void SetOsName(const char* name) {
    const std::string cut = MakeOsThreadName(name);
    pthread_setname_np(pthread_self(), cut.c_str());
}

} // namespace

void* Thread::Run(void* argument) {
    auto* holder = static_cast<std::shared_ptr<SState>*>(argument);
    std::shared_ptr<SState> state = std::move(*holder);
    delete holder;

    t_name = state->name;
    t_named = true;
    if (!state->name.empty()) SetOsName(state->name.c_str());
    state->id.store(ThreadIdOfCaller(), std::memory_order_release);
    state->id.notify_all();

    const uint32_t exitCode = state->entry(state->argument);

    state->exitCode = exitCode;
    state->finished.store(true, std::memory_order_release);
    state->done.Set();
    return nullptr;
}

Thread::Thread() = default;

Thread::~Thread() { Detach(); }

Thread::Thread(Thread&& other) noexcept
    : m_state(std::move(other.m_state)), m_handle(other.m_handle), m_joinable(other.m_joinable) {
    other.m_joinable = false;
}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        Detach();
        m_state = std::move(other.m_state);
        m_handle = other.m_handle;
        m_joinable = other.m_joinable;
        other.m_joinable = false;
    }
    return *this;
}

bool Thread::Start(ThreadEntry entry, void* argument, size_t stackSize, const char* name) {
    if (m_joinable || entry == nullptr) return false;
    auto state = std::make_shared<SState>();
    state->entry = entry;
    state->argument = argument;
    if (name != nullptr) state->name = name;

    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    if (stackSize != 0) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const long minimum = sysconf(_SC_THREAD_STACK_MIN);
        if (minimum > 0 && stackSize < static_cast<size_t>(minimum)) {
            stackSize = static_cast<size_t>(minimum);
        }
        if (stackSize > SIZE_MAX - page) {
            pthread_attr_destroy(&attr);
            return false;
        }
        stackSize = (stackSize + page - 1) & ~(page - 1);
        if (pthread_attr_setstacksize(&attr, stackSize) != 0) {
            pthread_attr_destroy(&attr);
            return false;
        }
    }
    auto* holder = new std::shared_ptr<SState>(state);
    pthread_t handle;
    const int result = pthread_create(&handle, &attr, Run, holder);
    pthread_attr_destroy(&attr);
    if (result != 0) {
        delete holder;
        return false;
    }
    m_state = std::move(state);
    m_handle = handle;
    m_joinable = true;
    return true;
}

bool Thread::Join(uint32_t* exitCode) {
    if (!m_joinable || pthread_equal(m_handle, pthread_self())) return false;
    if (pthread_join(m_handle, nullptr) != 0) return false;
    m_joinable = false;
    if (exitCode != nullptr) *exitCode = m_state->exitCode;
    return true;
}

bool Thread::WaitFor(uint32_t milliseconds) const {
    if (!m_state) return false;
    return m_state->done.WaitFor(milliseconds);
}

void Thread::Detach() {
    if (!m_joinable) return;
    pthread_detach(m_handle);
    m_joinable = false;
}

uint32_t Thread::GetId() const {
    if (!m_state) return 0;
    // The new thread publishes its id as its first act; wait for that when asked early.
    uint32_t id = m_state->id.load(std::memory_order_acquire);
    while (id == 0) {
        m_state->id.wait(0, std::memory_order_acquire);
        id = m_state->id.load(std::memory_order_acquire);
    }
    return id;
}

const std::string& Thread::GetName() const {
    static const std::string empty;
    return m_state ? m_state->name : empty;
}

bool Thread::SetPriority(ThreadPriority priority) {
    if (!m_state || m_state->finished.load(std::memory_order_acquire)) return false;
    return SetPriorityOf(GetId(), priority);
}

bool Thread::SetAffinity(std::span<const uint32_t> processors) {
    if (!m_state || m_state->finished.load(std::memory_order_acquire)) return false;
    return SetAffinityOf(GetId(), processors);
}

uint32_t GetCurrentThreadId() {
    thread_local const uint32_t id = ThreadIdOfCaller();
    return id;
}

std::string GetCurrentThreadName() {
    if (t_named) return t_name;
    char buffer[64] = {};
    if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) != 0) return std::string();
    return std::string(buffer);
}

bool SetCurrentThreadName(const char* name) {
    if (name == nullptr) return false;
    t_name = name;
    t_named = true;
    return pthread_setname_np(pthread_self(), MakeOsThreadName(name).c_str()) == 0;
}

std::string MakeOsThreadName(const char* name) {
    if (name == nullptr) return std::string();
    size_t length = strlen(name);
    if (length > kMaxOsThreadNameBytes) {
        length = kMaxOsThreadNameBytes;
        // Back off to the start of a UTF-8 sequence that the cut would split.
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
    }
    return std::string(name, length);
}

bool SetCurrentThreadPriority(ThreadPriority priority) {
    return SetPriorityOf(GetCurrentThreadId(), priority);
}

bool SetCurrentThreadAffinity(std::span<const uint32_t> processors) {
    return SetAffinityOf(GetCurrentThreadId(), processors);
}

void SleepMilliseconds(uint32_t milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    timespec remaining;
    remaining.tv_sec = static_cast<time_t>(milliseconds / 1000);
    remaining.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000;
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

void YieldThread() { sched_yield(); }

namespace {

struct SThreadExitList {
    ThreadExitCallback m_aCallbacks[kMaxThreadExitCallbacks];
    void* m_aStates[kMaxThreadExitCallbacks];
    int m_nCount;
    bool m_bKeySet;
};

constinit thread_local SThreadExitList t_exitList{};
pthread_key_t g_exitKey;
bool g_bExitKeyCreated = false;
pthread_once_t g_exitKeyOnce = PTHREAD_ONCE_INIT;

// The key's destructor: the thread is ending. A callback may register another one; it runs too.
void RunThreadExitCallbacks(void* list) {
    auto* exits = static_cast<SThreadExitList*>(list);
    while (exits->m_nCount > 0) {
        const int last = --exits->m_nCount;
        exits->m_aCallbacks[last](exits->m_aStates[last]);
    }
    exits->m_bKeySet = false;
}

void CreateExitKey() { g_bExitKeyCreated = pthread_key_create(&g_exitKey, &RunThreadExitCallbacks) == 0; }

} // namespace

bool CallAtThreadExit(ThreadExitCallback callback, void* state) {
    SThreadExitList& exits = t_exitList;
    if (callback == nullptr || exits.m_nCount >= kMaxThreadExitCallbacks) return false;
    if (!exits.m_bKeySet) {
        pthread_once(&g_exitKeyOnce, &CreateExitKey);
        if (!g_bExitKeyCreated || pthread_setspecific(g_exitKey, &exits) != 0) return false;
        exits.m_bKeySet = true;
    }
    exits.m_aCallbacks[exits.m_nCount] = callback;
    exits.m_aStates[exits.m_nCount] = state;
    ++exits.m_nCount;
    return true;
}

} // namespace platform
