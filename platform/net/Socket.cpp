// The free functions of Socket.h: each hands its call to the back end in use.
#include "platform/net/Socket.h"

#include <atomic>

#include "platform/net/INetBackend.h"

namespace platform {

namespace {
std::atomic<INetBackend*> g_pBackend{nullptr};
} // namespace

INetBackend* GetNetBackend() {
    INetBackend* backend = g_pBackend.load(std::memory_order_acquire);
    return backend != nullptr ? backend : GetSystemNetBackend();
}

INetBackend* SetNetBackend(INetBackend* backend) {
    INetBackend* previous = g_pBackend.exchange(backend, std::memory_order_acq_rel);
    return previous != nullptr ? previous : GetSystemNetBackend();
}

const char* GetNetErrorName(ENetError error) {
    switch (error) {
    case ENetError::None: return "no error";
    case ENetError::WouldBlock: return "would block";
    case ENetError::InProgress: return "in progress";
    case ENetError::ConnectionRefused: return "connection refused";
    case ENetError::ConnectionReset: return "connection reset";
    case ENetError::NotConnected: return "not connected";
    case ENetError::TimedOut: return "timed out";
    case ENetError::AddressInUse: return "address in use";
    case ENetError::AddressUnavailable: return "address unavailable";
    case ENetError::Unreachable: return "unreachable";
    case ENetError::HostNotFound: return "host not found";
    case ENetError::InvalidArgument: return "invalid argument";
    case ENetError::NoResources: return "no resources";
    case ENetError::Interrupted: return "interrupted";
    case ENetError::Other: return "other error";
    }
    return "unknown error";
}

SocketHandle CreateSocket(EAddressFamily family, ESocketType type, ENetError* error) {
    return GetNetBackend()->CreateSocket(family, type, error);
}
bool CloseSocket(SocketHandle socket) { return GetNetBackend()->CloseSocket(socket); }
bool SetNonBlocking(SocketHandle socket, bool nonBlocking, ENetError* error) {
    return GetNetBackend()->SetNonBlocking(socket, nonBlocking, error);
}
bool SetReuseAddress(SocketHandle socket, bool enable, ENetError* error) {
    return GetNetBackend()->SetReuseAddress(socket, enable, error);
}
bool SetNoDelay(SocketHandle socket, bool enable, ENetError* error) {
    return GetNetBackend()->SetNoDelay(socket, enable, error);
}
bool SetBroadcast(SocketHandle socket, bool enable, ENetError* error) {
    return GetNetBackend()->SetBroadcast(socket, enable, error);
}
bool SetBufferSizes(SocketHandle socket, int32_t receiveBytes, int32_t sendBytes, ENetError* error) {
    return GetNetBackend()->SetBufferSizes(socket, receiveBytes, sendBytes, error);
}
bool Bind(SocketHandle socket, const SNetAddress& address, ENetError* error) {
    return GetNetBackend()->Bind(socket, address, error);
}
bool Listen(SocketHandle socket, int32_t backlog, ENetError* error) {
    return GetNetBackend()->Listen(socket, backlog, error);
}
SocketHandle Accept(SocketHandle socket, SNetAddress* peer, ENetError* error) {
    return GetNetBackend()->Accept(socket, peer, error);
}
ENetError Connect(SocketHandle socket, const SNetAddress& address) { return GetNetBackend()->Connect(socket, address); }
ENetError GetSocketError(SocketHandle socket) { return GetNetBackend()->GetSocketError(socket); }
int64_t Send(SocketHandle socket, const void* data, int64_t count, ENetError* error) {
    return GetNetBackend()->Send(socket, data, count, error);
}
int64_t Receive(SocketHandle socket, void* buffer, int64_t count, uint32_t flags, ENetError* error) {
    return GetNetBackend()->Receive(socket, buffer, count, flags, error);
}
int64_t SendTo(SocketHandle socket, const void* data, int64_t count, const SNetAddress& address, ENetError* error) {
    return GetNetBackend()->SendTo(socket, data, count, address, error);
}
int64_t ReceiveFrom(SocketHandle socket, void* buffer, int64_t count, SNetAddress* sender, uint32_t flags,
                    ENetError* error) {
    return GetNetBackend()->ReceiveFrom(socket, buffer, count, sender, flags, error);
}
bool Shutdown(SocketHandle socket, EShutdownMode mode, ENetError* error) {
    return GetNetBackend()->Shutdown(socket, mode, error);
}
int32_t WaitReadable(SocketHandle socket, uint32_t milliseconds) {
    return GetNetBackend()->WaitReadable(socket, milliseconds);
}
int32_t WaitWritable(SocketHandle socket, uint32_t milliseconds) {
    return GetNetBackend()->WaitWritable(socket, milliseconds);
}
bool GetLocalAddress(SocketHandle socket, SNetAddress* out, ENetError* error) {
    return GetNetBackend()->GetLocalAddress(socket, out, error);
}
bool GetPeerAddress(SocketHandle socket, SNetAddress* out, ENetError* error) {
    return GetNetBackend()->GetPeerAddress(socket, out, error);
}
bool ResolveHost(const char* host, uint16_t port, ESocketType type, std::vector<SNetAddress>* out, ENetError* error) {
    return GetNetBackend()->ResolveHost(host, port, type, out, error);
}
bool GetInterfaceAddresses(std::vector<SNetInterfaceAddress>* out) {
    return GetNetBackend()->GetInterfaceAddresses(out);
}

} // namespace platform
