// The operating system's sockets: BSD sockets, poll, getaddrinfo and getifaddrs.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/net/INetBackend.h"

namespace platform {

namespace {

ENetError ErrorFromErrno(int code) {
    switch (code) {
    case 0: return ENetError::None;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
        return ENetError::WouldBlock;
    case EINPROGRESS:
    case EALREADY: return ENetError::InProgress;
    case ECONNREFUSED: return ENetError::ConnectionRefused;
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE: return ENetError::ConnectionReset;
    case ENOTCONN: return ENetError::NotConnected;
    case ETIMEDOUT: return ENetError::TimedOut;
    case EADDRINUSE: return ENetError::AddressInUse;
    case EADDRNOTAVAIL: return ENetError::AddressUnavailable;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN: return ENetError::Unreachable;
    case EBADF:
    case ENOTSOCK:
    case EINVAL:
    case EFAULT:
    case EAFNOSUPPORT:
    case EMSGSIZE:
    case EDESTADDRREQ: return ENetError::InvalidArgument;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM: return ENetError::NoResources;
    case EINTR: return ENetError::Interrupted;
    default: return ENetError::Other;
    }
}

void SetError(ENetError* error, ENetError value) {
    if (error != nullptr) *error = value;
}

bool Fail(ENetError* error) {
    SetError(error, ErrorFromErrno(errno));
    return false;
}

// The descriptor of a handle, or -1 when the handle cannot be one.
int Descriptor(SocketHandle socket) {
    return socket >= 0 && socket <= INT_MAX ? int(socket) : -1;
}

// Counts beyond what one system call takes are cut to it; the caller sees a short transfer.
size_t ClampCount(int64_t count) {
    constexpr int64_t kMax = int64_t(SSIZE_MAX) < INT64_MAX ? int64_t(SSIZE_MAX) : INT64_MAX;
    return size_t(count > kMax ? kMax : count);
}

socklen_t ToSockaddr(const SNetAddress& address, sockaddr_storage* storage) {
    std::memset(storage, 0, sizeof *storage);
    if (address.m_eFamily == EAddressFamily::IPv4) {
        auto* in = reinterpret_cast<sockaddr_in*>(storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(address.m_nPort);
        std::memcpy(&in->sin_addr, address.m_aBytes, 4);
        return sizeof(sockaddr_in);
    }
    auto* in6 = reinterpret_cast<sockaddr_in6*>(storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(address.m_nPort);
    in6->sin6_scope_id = address.m_nScopeId;
    std::memcpy(&in6->sin6_addr, address.m_aBytes, 16);
    return sizeof(sockaddr_in6);
}

bool FromSockaddr(const sockaddr* source, SNetAddress* out) {
    if (source == nullptr || out == nullptr) return false;
    SNetAddress address;
    if (source->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(source);
        address.m_eFamily = EAddressFamily::IPv4;
        address.m_nPort = ntohs(in->sin_port);
        std::memcpy(address.m_aBytes, &in->sin_addr, 4);
    } else if (source->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(source);
        address.m_eFamily = EAddressFamily::IPv6;
        address.m_nPort = ntohs(in6->sin6_port);
        address.m_nScopeId = in6->sin6_scope_id;
        std::memcpy(address.m_aBytes, &in6->sin6_addr, 16);
    } else {
        return false;
    }
    *out = address;
    return true;
}

bool SetIntOption(SocketHandle socket, int level, int name, int value, ENetError* error) {
    const int fd = Descriptor(socket);
    if (fd < 0) {
        SetError(error, ENetError::InvalidArgument);
        return false;
    }
    if (setsockopt(fd, level, name, &value, sizeof value) != 0) return Fail(error);
    SetError(error, ENetError::None);
    return true;
}

int32_t WaitFor(SocketHandle socket, short events, uint32_t milliseconds) {
    const int fd = Descriptor(socket);
    if (fd < 0) return -1;
    pollfd entry{fd, events, 0};
    const int timeout = milliseconds > uint32_t(INT_MAX) ? INT_MAX : int(milliseconds);
    const int result = poll(&entry, 1, timeout);
    if (result < 0) return errno == EINTR ? 0 : -1;
    if (result == 0) return 0;
    if ((entry.revents & POLLNVAL) != 0) return -1;
    return 1; // readiness, a hang-up or an error: the next call tells which
}

// One send: to the connected peer (address null) or to the address. Interrupted calls are retried.
int64_t SendBytes(SocketHandle socket, const void* data, int64_t count, const SNetAddress* address, ENetError* error) {
    const int fd = Descriptor(socket);
    if (fd < 0 || count < 0 || (data == nullptr && count > 0)) {
        SetError(error, ENetError::InvalidArgument);
        return -1;
    }
    sockaddr_storage storage;
    const socklen_t length = address != nullptr ? ToSockaddr(*address, &storage) : 0;
    const sockaddr* to = address != nullptr ? reinterpret_cast<const sockaddr*>(&storage) : nullptr;
    ssize_t sent;
    do {
        sent = sendto(fd, data, ClampCount(count), MSG_NOSIGNAL, to, length);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        Fail(error);
        return -1;
    }
    SetError(error, ENetError::None);
    return int64_t(sent);
}

// One receive, telling the sender when asked (sender not null). Interrupted calls are retried.
int64_t ReceiveBytes(SocketHandle socket, void* buffer, int64_t count, SNetAddress* sender, uint32_t flags,
                     ENetError* error) {
    const int fd = Descriptor(socket);
    if (fd < 0 || count < 0 || (buffer == nullptr && count > 0)) {
        SetError(error, ENetError::InvalidArgument);
        return -1;
    }
    const int systemFlags =
        ((flags & RECEIVE_DONTWAIT) != 0 ? MSG_DONTWAIT : 0) | ((flags & RECEIVE_PEEK) != 0 ? MSG_PEEK : 0);
    sockaddr_storage storage;
    storage.ss_family = AF_UNSPEC; // a connected stream socket may tell no sender
    ssize_t received;
    do {
        socklen_t length = sizeof storage;
        received = recvfrom(fd, buffer, ClampCount(count), systemFlags,
                            sender != nullptr ? reinterpret_cast<sockaddr*>(&storage) : nullptr,
                            sender != nullptr ? &length : nullptr);
    } while (received < 0 && errno == EINTR);
    if (received < 0) {
        Fail(error);
        return -1;
    }
    if (sender != nullptr) FromSockaddr(reinterpret_cast<sockaddr*>(&storage), sender);
    SetError(error, ENetError::None);
    return int64_t(received);
}

class ZLinuxNetBackend final : public INetBackend {
public:
    SocketHandle CreateSocket(EAddressFamily family, ESocketType type, ENetError* error) override {
        const int domain = family == EAddressFamily::IPv4 ? AF_INET : AF_INET6;
        const int kind = type == ESocketType::Stream ? SOCK_STREAM : SOCK_DGRAM;
        const int fd = socket(domain, kind | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            Fail(error);
            return kInvalidSocket;
        }
        SetError(error, ENetError::None);
        return SocketHandle(fd);
    }

    bool CloseSocket(SocketHandle socket) override {
        const int fd = Descriptor(socket);
        if (fd < 0) return false;
        // The descriptor is gone after close even when it reports EINTR: never retry.
        return close(fd) == 0 || errno == EINTR;
    }

    bool SetNonBlocking(SocketHandle socket, bool nonBlocking, ENetError* error) override {
        const int fd = Descriptor(socket);
        if (fd < 0) {
            SetError(error, ENetError::InvalidArgument);
            return false;
        }
        const int flags = fcntl(fd, F_GETFL, 0);
        if (flags < 0) return Fail(error);
        const int wanted = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
        if (wanted != flags && fcntl(fd, F_SETFL, wanted) != 0) return Fail(error);
        SetError(error, ENetError::None);
        return true;
    }

    bool SetReuseAddress(SocketHandle socket, bool enable, ENetError* error) override {
        return SetIntOption(socket, SOL_SOCKET, SO_REUSEADDR, enable ? 1 : 0, error);
    }
    bool SetNoDelay(SocketHandle socket, bool enable, ENetError* error) override {
        return SetIntOption(socket, IPPROTO_TCP, TCP_NODELAY, enable ? 1 : 0, error);
    }
    bool SetBroadcast(SocketHandle socket, bool enable, ENetError* error) override {
        return SetIntOption(socket, SOL_SOCKET, SO_BROADCAST, enable ? 1 : 0, error);
    }
    bool SetBufferSizes(SocketHandle socket, int32_t receiveBytes, int32_t sendBytes, ENetError* error) override {
        if (receiveBytes > 0 && !SetIntOption(socket, SOL_SOCKET, SO_RCVBUF, receiveBytes, error)) return false;
        if (sendBytes > 0 && !SetIntOption(socket, SOL_SOCKET, SO_SNDBUF, sendBytes, error)) return false;
        SetError(error, ENetError::None);
        return true;
    }

    bool Bind(SocketHandle socket, const SNetAddress& address, ENetError* error) override {
        const int fd = Descriptor(socket);
        if (fd < 0) {
            SetError(error, ENetError::InvalidArgument);
            return false;
        }
        sockaddr_storage storage;
        const socklen_t length = ToSockaddr(address, &storage);
        if (bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0) return Fail(error);
        SetError(error, ENetError::None);
        return true;
    }

    bool Listen(SocketHandle socket, int32_t backlog, ENetError* error) override {
        const int fd = Descriptor(socket);
        if (fd < 0) {
            SetError(error, ENetError::InvalidArgument);
            return false;
        }
        if (listen(fd, backlog > 0 ? backlog : SOMAXCONN) != 0) return Fail(error);
        SetError(error, ENetError::None);
        return true;
    }

    SocketHandle Accept(SocketHandle socket, SNetAddress* peer, ENetError* error) override {
        const int fd = Descriptor(socket);
        if (fd < 0) {
            SetError(error, ENetError::InvalidArgument);
            return kInvalidSocket;
        }
        sockaddr_storage storage;
        socklen_t length = sizeof storage;
        int accepted;
        do {
            accepted = accept4(fd, reinterpret_cast<sockaddr*>(&storage), &length, SOCK_CLOEXEC);
        } while (accepted < 0 && errno == EINTR);
        if (accepted < 0) {
            Fail(error);
            return kInvalidSocket;
        }
        if (peer != nullptr) FromSockaddr(reinterpret_cast<sockaddr*>(&storage), peer);
        SetError(error, ENetError::None);
        return SocketHandle(accepted);
    }

    ENetError Connect(SocketHandle socket, const SNetAddress& address) override {
        const int fd = Descriptor(socket);
        if (fd < 0) return ENetError::InvalidArgument;
        sockaddr_storage storage;
        const socklen_t length = ToSockaddr(address, &storage);
        if (connect(fd, reinterpret_cast<sockaddr*>(&storage), length) == 0) return ENetError::None;
        // An interrupted connect goes on in the background, as a non-blocking one does.
        if (errno == EINTR) return ENetError::InProgress;
        return ErrorFromErrno(errno);
    }

    ENetError GetSocketError(SocketHandle socket) override {
        const int fd = Descriptor(socket);
        if (fd < 0) return ENetError::InvalidArgument;
        int value = 0;
        socklen_t length = sizeof value;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &value, &length) != 0) return ErrorFromErrno(errno);
        return ErrorFromErrno(value);
    }

    int64_t Send(SocketHandle socket, const void* data, int64_t count, ENetError* error) override {
        return SendBytes(socket, data, count, nullptr, error);
    }

    int64_t Receive(SocketHandle socket, void* buffer, int64_t count, uint32_t flags, ENetError* error) override {
        return ReceiveBytes(socket, buffer, count, nullptr, flags, error);
    }

    int64_t SendTo(SocketHandle socket, const void* data, int64_t count, const SNetAddress& address,
                   ENetError* error) override {
        return SendBytes(socket, data, count, &address, error);
    }

    int64_t ReceiveFrom(SocketHandle socket, void* buffer, int64_t count, SNetAddress* sender, uint32_t flags,
                        ENetError* error) override {
        return ReceiveBytes(socket, buffer, count, sender, flags, error);
    }

    bool Shutdown(SocketHandle socket, EShutdownMode mode, ENetError* error) override {
        const int fd = Descriptor(socket);
        if (fd < 0) {
            SetError(error, ENetError::InvalidArgument);
            return false;
        }
        const int how = mode == EShutdownMode::Receive ? SHUT_RD : mode == EShutdownMode::Send ? SHUT_WR : SHUT_RDWR;
        if (shutdown(fd, how) != 0) return Fail(error);
        SetError(error, ENetError::None);
        return true;
    }

    int32_t WaitReadable(SocketHandle socket, uint32_t milliseconds) override {
        return WaitFor(socket, POLLIN, milliseconds);
    }
    int32_t WaitWritable(SocketHandle socket, uint32_t milliseconds) override {
        return WaitFor(socket, POLLOUT, milliseconds);
    }

    bool GetLocalAddress(SocketHandle socket, SNetAddress* out, ENetError* error) override {
        return GetName(socket, out, error, &getsockname);
    }
    bool GetPeerAddress(SocketHandle socket, SNetAddress* out, ENetError* error) override {
        return GetName(socket, out, error, &getpeername);
    }

    bool ResolveHost(const char* host, uint16_t port, ESocketType type, std::vector<SNetAddress>* out,
                     ENetError* error) override {
        if (out == nullptr) {
            SetError(error, ENetError::InvalidArgument);
            return false;
        }
        out->clear();
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = type == ESocketType::Stream ? SOCK_STREAM : SOCK_DGRAM;
        addrinfo* list = nullptr;
        const char* name = host != nullptr && host[0] != '\0' ? host : nullptr;
        // A null name with no AI_PASSIVE gives the loopback addresses; a service is needed then.
        const int result = getaddrinfo(name, name == nullptr ? "0" : nullptr, &hints, &list);
        if (result != 0) {
            SetError(error, result == EAI_NONAME || result == EAI_NODATA || result == EAI_FAIL ? ENetError::HostNotFound
                            : result == EAI_MEMORY                                              ? ENetError::NoResources
                            : result == EAI_AGAIN                                               ? ENetError::TimedOut
                                                                                                : ENetError::Other);
            return false;
        }
        for (addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
            SNetAddress address;
            if (!FromSockaddr(entry->ai_addr, &address)) continue;
            address.m_nPort = port;
            bool seen = false;
            for (const SNetAddress& known : *out) seen = seen || known == address;
            if (!seen) out->push_back(address);
        }
        freeaddrinfo(list);
        SetError(error, out->empty() ? ENetError::HostNotFound : ENetError::None);
        return !out->empty();
    }

    bool GetInterfaceAddresses(std::vector<SNetInterfaceAddress>* out) override {
        if (out == nullptr) return false;
        out->clear();
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0) return false;
        for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
            SNetInterfaceAddress item;
            if (entry->ifa_addr == nullptr || !FromSockaddr(entry->ifa_addr, &item.m_Address)) continue;
            if (entry->ifa_netmask != nullptr && entry->ifa_netmask->sa_family == entry->ifa_addr->sa_family) {
                FromSockaddr(entry->ifa_netmask, &item.m_Netmask);
            } else {
                item.m_Netmask.m_eFamily = item.m_Address.m_eFamily;
            }
            item.m_Address.m_nPort = 0;
            item.m_Netmask.m_nPort = 0;
            item.m_sInterfaceName = entry->ifa_name != nullptr ? entry->ifa_name : "";
            item.m_nInterfaceIndex = entry->ifa_name != nullptr ? if_nametoindex(entry->ifa_name) : 0;
            item.m_bUp = (entry->ifa_flags & IFF_UP) != 0;
            item.m_bLoopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
            out->push_back(item);
        }
        freeifaddrs(list);
        return true;
    }

private:
    using NameFunction = int (*)(int, sockaddr*, socklen_t*);

    static bool GetName(SocketHandle socket, SNetAddress* out, ENetError* error, NameFunction function) {
        const int fd = Descriptor(socket);
        if (fd < 0 || out == nullptr) {
            SetError(error, ENetError::InvalidArgument);
            return false;
        }
        sockaddr_storage storage;
        socklen_t length = sizeof storage;
        if (function(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) return Fail(error);
        if (!FromSockaddr(reinterpret_cast<sockaddr*>(&storage), out)) {
            SetError(error, ENetError::InvalidArgument);
            return false;
        }
        SetError(error, ENetError::None);
        return true;
    }
};

} // namespace

INetBackend* GetSystemNetBackend() {
    static ZLinuxNetBackend s_backend;
    return &s_backend;
}

} // namespace platform
