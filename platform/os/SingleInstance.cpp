#include "platform/os/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os/Paths.h"

namespace platform {

namespace {

// The request a later copy sends.
constexpr char kActivationRequest[] = "activate\n";
constexpr size_t kMaxNameLength = 64;

bool IsValidName(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    size_t length = 0;
    for (const char* p = name; *p != '\0'; ++p, ++length) {
        const char c = *p;
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok || length >= kMaxNameLength) return false;
    }
    return name[0] != '.';
}

// The folder to use, or empty.
std::string FolderFor(const char* folder) {
    if (folder != nullptr) return folder;
    return GetUserRuntimeFolder();
}

bool MakeSocketAddress(const std::string& path, sockaddr_un& address) {
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false; // too long for a socket name
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

SingleInstance::~SingleInstance() { Release(); }

ESingleInstanceResult SingleInstance::Acquire(const char* name, const char* folder) {
    Release();
    if (!IsValidName(name)) return ESingleInstanceResult::Failed;
    const std::string where = FolderFor(folder);
    if (where.empty()) return ESingleInstanceResult::Failed;
    const std::string base = where + "/vantor3-" + name;

    const int fd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return ESingleInstanceResult::Failed;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        close(fd);
        return error == EWOULDBLOCK ? ESingleInstanceResult::AlreadyRunning : ESingleInstanceResult::Failed;
    }
    m_nLockDescriptor = fd;

    // The lock is ours, so a socket file left by an earlier holder that ended is stale.
    sockaddr_un address;
    const std::string socketPath = base + ".sock";
    if (MakeSocketAddress(socketPath, address)) {
        unlink(socketPath.c_str());
        const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (listener >= 0) {
            if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                listen(listener, 8) == 0) {
                m_nListenDescriptor = listener;
                m_sSocketPath = socketPath;
            } else {
                close(listener);
            }
        }
    }
    return ESingleInstanceResult::First;
}

int32_t SingleInstance::TakeActivationRequests() {
    if (m_nListenDescriptor < 0) return 0;
    int32_t requests = 0;
    for (;;) {
        const int connection = accept4(m_nListenDescriptor, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            break; // EAGAIN: nothing more waiting
        }
        // The request is sent before the sender closes; a peer that sends nothing in time, or
        // something else, is not a request.
        char buffer[sizeof kActivationRequest] = {};
        size_t received = 0;
        pollfd wait{connection, POLLIN, 0};
        while (received < sizeof kActivationRequest - 1 && poll(&wait, 1, 100) > 0) {
            const ssize_t n = recv(connection, buffer + received, sizeof kActivationRequest - 1 - received, 0);
            if (n <= 0) break;
            received += size_t(n);
        }
        if (received == sizeof kActivationRequest - 1 && memcmp(buffer, kActivationRequest, received) == 0) ++requests;
        close(connection);
    }
    return requests;
}

void SingleInstance::Release() {
    if (m_nListenDescriptor >= 0) {
        close(m_nListenDescriptor);
        m_nListenDescriptor = -1;
        unlink(m_sSocketPath.c_str());
        m_sSocketPath.clear();
    }
    if (m_nLockDescriptor >= 0) {
        close(m_nLockDescriptor); // closing the last descriptor releases the lock
        m_nLockDescriptor = -1;
    }
}

bool RequestActivation(const char* name, const char* folder) {
    if (!IsValidName(name)) return false;
    const std::string where = FolderFor(folder);
    if (where.empty()) return false;
    sockaddr_un address;
    if (!MakeSocketAddress(where + "/vantor3-" + name + ".sock", address)) return false;
    // Never blocks: a holder that takes no requests must not hold up the copy that asks.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool sent = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const size_t length = sizeof kActivationRequest - 1;
        sent = send(fd, kActivationRequest, length, MSG_NOSIGNAL) == ssize_t(length);
    }
    close(fd);
    return sent;
}

} // namespace platform
