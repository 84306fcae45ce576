#include "platform/crash/CrashHandler.h"

#include <errno.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/crash/CrashSafe.h"

namespace platform {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// Size of an alternate signal stack: room for the stack walker and the crash filter, which
// keeps its large buffers in static storage.
constexpr size_t kSignalStackSize = 256 * 1024;

// Handling states: no fault, a fault's callback running, a fault reported (the process is going
// down; later faults only take their course).
enum EHandling : int { kIdle = 0, kBusy = 1, kDone = 2 };

struct SCrashHandlerState {
    std::atomic<CrashCallback> m_pCallback{nullptr};
    std::atomic<void*> m_pContext{nullptr};
    std::atomic<bool> m_bInstalled{false};
    std::atomic<int> m_nHandling{kIdle};
    std::atomic<int> m_nTestMode{0};
    struct sigaction m_aPrevious[kSignalCount];
};

SCrashHandlerState g_State;

thread_local void* t_pSignalStack = nullptr;
thread_local size_t t_nSignalStackMapping = 0;

int SignalIndex(int signal) {
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == signal) return i;
    return -1;
}

#if defined(__x86_64__)
uint64_t ContextPc(const ucontext_t* context) { return uint64_t(context->uc_mcontext.gregs[REG_RIP]); }
uint64_t ContextSp(const ucontext_t* context) { return uint64_t(context->uc_mcontext.gregs[REG_RSP]); }
// Bit 1 of the page-fault error code marks a write.
bool ContextIsWrite(const ucontext_t* context) { return (context->uc_mcontext.gregs[REG_ERR] & 2) != 0; }
#else
uint64_t ContextPc(const ucontext_t*) { return 0; }
uint64_t ContextSp(const ucontext_t*) { return 0; }
bool ContextIsWrite(const ucontext_t*) { return false; }
#endif

void FillRecord(int signal, const siginfo_t* info, const ucontext_t* context, SExceptionRecord& record) {
    record.m_nSignal = signal;
    const uint64_t faultAddress = reinterpret_cast<uint64_t>(info->si_addr);
    const bool fromKernel = info->si_code > 0;
    record.m_nAddress = context != nullptr ? ContextPc(context) : faultAddress;
    switch (signal) {
    case SIGSEGV: {
        record.m_nCode = kExceptionAccessViolation;
        record.m_nNumberParameters = 2;
        record.m_aInformation[0] = context != nullptr && ContextIsWrite(context) ? 1 : 0;
        record.m_aInformation[1] = fromKernel ? faultAddress : 0;
        // An access just below the thread's stack pointer ran into the stack's guard.
        if (fromKernel && context != nullptr) {
            const uint64_t sp = ContextSp(context);
            if (faultAddress + 65536 >= sp && faultAddress < sp + 4096) record.m_nCode = kExceptionStackOverflow;
        }
        break;
    }
    case SIGBUS:
        if (info->si_code == BUS_ADRALN) {
            record.m_nCode = kExceptionDatatypeMisalignment;
        } else {
            record.m_nCode = kExceptionInPageError;
            record.m_nNumberParameters = 3;
            record.m_aInformation[0] = context != nullptr && ContextIsWrite(context) ? 1 : 0;
            record.m_aInformation[1] = faultAddress;
            record.m_aInformation[2] = uint64_t(uint32_t(info->si_code));
        }
        break;
    case SIGILL:
        record.m_nCode = info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG ? kExceptionPrivilegedInstruction
                                                                                    : kExceptionIllegalInstruction;
        break;
    case SIGFPE:
        switch (info->si_code) {
        case FPE_INTDIV: record.m_nCode = kExceptionIntDivideByZero; break;
        case FPE_INTOVF: record.m_nCode = kExceptionIntOverflow; break;
        case FPE_FLTDIV: record.m_nCode = kExceptionFltDivideByZero; break;
        case FPE_FLTOVF: record.m_nCode = kExceptionFltOverflow; break;
        case FPE_FLTUND: record.m_nCode = kExceptionFltUnderflow; break;
        case FPE_FLTRES: record.m_nCode = kExceptionFltInexactResult; break;
        case FPE_FLTSUB: record.m_nCode = kExceptionArrayBoundsExceeded; break;
        default: record.m_nCode = kExceptionFltInvalidOperation; break;
        }
        break;
    case SIGTRAP: record.m_nCode = info->si_code == TRAP_TRACE ? kExceptionSingleStep : kExceptionBreakpoint; break;
    case SIGABRT:
        record.m_nCode = kExceptionFatalAppExit;
        record.m_nFlags = kExceptionFlagNoncontinuable;
        break;
    default: record.m_nCode = 0; break;
    }
}

void SleepOneMillisecond() {
    timespec pause{0, 1000000};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

void SignalHandler(int signal, siginfo_t* info, void* rawContext) {
    const int savedErrno = errno;
    const bool sentByProcess = info == nullptr || info->si_code <= 0; // raise, kill, sigqueue
    const ucontext_t* context = static_cast<const ucontext_t*>(rawContext);

    int expected = kIdle;
    bool ours = false;
    if (g_State.m_nHandling.compare_exchange_strong(expected, kBusy)) {
        ours = true;
        const CrashCallback callback = g_State.m_pCallback.load();
        if (callback != nullptr && info != nullptr) {
            SExceptionRecord record;
            FillRecord(signal, info, context, record);
            SExceptionPointers pointers;
            pointers.m_pExceptionRecord = &record;
            pointers.m_pContextRecord = rawContext;
            callback(pointers, g_State.m_pContext.load());
        }
        g_State.m_nHandling.store(kDone);
    } else {
        // Another thread is writing its report: let it finish before this fault ends the process.
        for (int i = 0; i < 10000 && g_State.m_nHandling.load() == kBusy; ++i) SleepOneMillisecond();
    }

    if (g_State.m_nTestMode.load() > 0 && sentByProcess) {
        if (ours) g_State.m_nHandling.store(kIdle);
        errno = savedErrno;
        return;
    }

    // Take the fault's course: the earlier handler, or the default action. The signal is blocked
    // while this handler runs; raised again here it is delivered as soon as the handler returns.
    const int index = SignalIndex(signal);
    struct sigaction action;
    if (index >= 0 && g_State.m_aPrevious[index].sa_handler != SIG_IGN &&
        (g_State.m_aPrevious[index].sa_flags & SA_SIGINFO ? g_State.m_aPrevious[index].sa_sigaction != &SignalHandler
                                                          : true)) {
        action = g_State.m_aPrevious[index];
    } else {
        memset(&action, 0, sizeof action);
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
    }
    sigaction(signal, &action, nullptr);
    raise(signal);
    errno = savedErrno;
}

} // namespace

bool InstallCrashSignalStackForCurrentThread() {
    if (t_pSignalStack != nullptr) return true;
    const long page = sysconf(_SC_PAGESIZE);
    const size_t pageSize = page > 0 ? size_t(page) : 4096;
    size_t size = kSignalStackSize;
    const long minimum = sysconf(_SC_SIGSTKSZ);
    if (minimum > 0 && size < size_t(minimum)) size = size_t(minimum);
    size = (size + pageSize - 1) & ~(pageSize - 1);
    // One page more at the bottom as a guard: a handler that overflows this stack faults there.
    const size_t mapping = size + pageSize;
    void* memory = mmap(nullptr, mapping, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return false;
    (void)mprotect(memory, pageSize, PROT_NONE);
    stack_t stack;
    memset(&stack, 0, sizeof stack);
    stack.ss_sp = static_cast<char*>(memory) + pageSize;
    stack.ss_size = size;
    stack.ss_flags = 0;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, mapping);
        return false;
    }
    t_pSignalStack = memory;
    t_nSignalStackMapping = mapping;
    return true;
}

void RemoveCrashSignalStackForCurrentThread() {
    if (t_pSignalStack == nullptr) return;
    stack_t stack;
    memset(&stack, 0, sizeof stack);
    stack.ss_flags = SS_DISABLE;
    if (sigaltstack(&stack, nullptr) != 0) return; // still in use (inside a handler): keep it
    munmap(t_pSignalStack, t_nSignalStackMapping);
    t_pSignalStack = nullptr;
    t_nSignalStackMapping = 0;
}

bool InstallCrashHandler(CrashCallback callback, void* context) {
    g_State.m_pCallback.store(callback);
    g_State.m_pContext.store(context);
    if (g_State.m_bInstalled.load()) return true;

    PrepareCrashSafeHelpers();
    (void)InstallCrashSignalStackForCurrentThread();

    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = &SignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    for (int i = 0; i < kSignalCount; ++i) {
        if (sigaction(kSignals[i], &action, &g_State.m_aPrevious[i]) != 0) {
            for (int j = 0; j < i; ++j) sigaction(kSignals[j], &g_State.m_aPrevious[j], nullptr);
            return false;
        }
    }
    g_State.m_nHandling.store(kIdle);
    g_State.m_bInstalled.store(true);
    return true;
}

void UninstallCrashHandler() {
    if (!g_State.m_bInstalled.exchange(false)) return;
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_State.m_aPrevious[i], nullptr);
    g_State.m_pCallback.store(nullptr);
    g_State.m_pContext.store(nullptr);
}

bool IsCrashHandlerInstalled() { return g_State.m_bInstalled.load(); }

ScopedCrashHandlerTestMode::ScopedCrashHandlerTestMode() { g_State.m_nTestMode.fetch_add(1); }

ScopedCrashHandlerTestMode::~ScopedCrashHandlerTestMode() { g_State.m_nTestMode.fetch_sub(1); }

void RaiseTestSignal(int32_t signal) { raise(signal); }

namespace {

// Recurses until the stack runs out; the frame's array keeps the compiler from turning it into
// a loop, and the volatile limit keeps it from seeing that the recursion has no end.
volatile int g_nRecursionLimit = 1 << 30;

__attribute__((noinline)) int RecurseDeep(int depth) {
    volatile char frame[512];
    frame[0] = char(depth);
    if (depth >= g_nRecursionLimit) return frame[0];
    return RecurseDeep(depth + 1) + frame[depth & 1];
}

} // namespace

// The faults are meant: the undefined-behaviour checks of a sanitizer build must let them happen
// rather than report (or, told to halt, end the process before the handler is tried).
__attribute__((no_sanitize("undefined"))) bool CauseTestFault(const char* kind) {
    if (kind == nullptr) return false;
    if (strcmp(kind, "segv") == 0) {
        volatile int* volatile pointer = nullptr;
        *pointer = 1;
        return true;
    }
    if (strcmp(kind, "fpe") == 0) {
        volatile int one = 1;
        volatile int zero = 0;
        volatile int result = one / zero;
        (void)result;
        return true;
    }
    if (strcmp(kind, "ill") == 0) __builtin_trap();
    if (strcmp(kind, "abort") == 0) abort();
    if (strcmp(kind, "trap") == 0) {
#if defined(__x86_64__) || defined(__i386__)
        __asm__ volatile("int3");
#else
        raise(SIGTRAP);
#endif
        return true;
    }
    if (strcmp(kind, "stack") == 0) {
        volatile int sink = RecurseDeep(0);
        (void)sink;
        return true;
    }
    return false;
}

} // namespace platform
