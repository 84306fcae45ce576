#include "platform/window/QuitSignal.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace platform {
namespace {

std::atomic<uint64_t> g_signalCount{0};
std::atomic<int> g_wakeRead{-1};
std::atomic<int> g_wakeWrite{-1};
static_assert(std::atomic<uint64_t>::is_always_lock_free, "the handler needs a lock-free counter");

std::mutex g_installLock;
bool g_installed = false;
struct sigaction g_previousInt;
struct sigaction g_previousTerm;

// Only async-signal-safe work: an atomic add and a write.
void OnQuitSignal(int) {
    const int saved = errno;
    g_signalCount.fetch_add(1, std::memory_order_relaxed);
    const int fd = g_wakeWrite.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const char byte = 'q';
        ssize_t ignored = write(fd, &byte, 1);  // a full pipe already wakes the readers
        (void)ignored;
    }
    errno = saved;
}

bool MakePipe() {
    if (g_wakeRead.load() >= 0) return true;
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    g_wakeRead.store(fds[0]);
    g_wakeWrite.store(fds[1]);
    return true;
}

} // namespace

bool InstallQuitSignalHandlers() {
    std::lock_guard<std::mutex> guard(g_installLock);
    if (g_installed) return true;
    if (!MakePipe()) return false;
    struct sigaction action {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGINT, &action, &g_previousInt) != 0) return false;
    if (sigaction(SIGTERM, &action, &g_previousTerm) != 0) {
        sigaction(SIGINT, &g_previousInt, nullptr);
        return false;
    }
    g_installed = true;
    return true;
}

void RemoveQuitSignalHandlers() {
    std::lock_guard<std::mutex> guard(g_installLock);
    if (!g_installed) return;
    sigaction(SIGINT, &g_previousInt, nullptr);
    sigaction(SIGTERM, &g_previousTerm, nullptr);
    g_installed = false;  // the pipe stays: a late reader may still hold its handle
}

bool AreQuitSignalHandlersInstalled() {
    std::lock_guard<std::mutex> guard(g_installLock);
    return g_installed;
}

uint64_t GetQuitSignalCount() { return g_signalCount.load(std::memory_order_relaxed); }

int GetQuitSignalWakeHandle() { return g_wakeRead.load(); }

void DrainQuitSignalWakeHandle() {
    const int fd = g_wakeRead.load();
    if (fd < 0) return;
    char buffer[64];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
}

} // namespace platform
