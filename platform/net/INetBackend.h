#pragma once
// The back end behind the calls of Socket.h. The process starts with the operating system's
// sockets; a test installs a double (ScriptedNetBackend.h) with SetNetBackend and puts the
// previous one back when it is done. Each operation has the meaning of the free function of the
// same name in Socket.h.
#include <cstdint>
#include <vector>

#include "platform/net/Socket.h"

namespace platform {

class INetBackend {
public:
    virtual ~INetBackend() = default;

    virtual SocketHandle CreateSocket(EAddressFamily family, ESocketType type, ENetError* error) = 0;
    virtual bool CloseSocket(SocketHandle socket) = 0;
    virtual bool SetNonBlocking(SocketHandle socket, bool nonBlocking, ENetError* error) = 0;
    virtual bool SetReuseAddress(SocketHandle socket, bool enable, ENetError* error) = 0;
    virtual bool SetNoDelay(SocketHandle socket, bool enable, ENetError* error) = 0;
    virtual bool SetBroadcast(SocketHandle socket, bool enable, ENetError* error) = 0;
    virtual bool SetBufferSizes(SocketHandle socket, int32_t receiveBytes, int32_t sendBytes, ENetError* error) = 0;
    virtual bool Bind(SocketHandle socket, const SNetAddress& address, ENetError* error) = 0;
    virtual bool Listen(SocketHandle socket, int32_t backlog, ENetError* error) = 0;
    virtual SocketHandle Accept(SocketHandle socket, SNetAddress* peer, ENetError* error) = 0;
    virtual ENetError Connect(SocketHandle socket, const SNetAddress& address) = 0;
    virtual ENetError GetSocketError(SocketHandle socket) = 0;
    virtual int64_t Send(SocketHandle socket, const void* data, int64_t count, ENetError* error) = 0;
    virtual int64_t Receive(SocketHandle socket, void* buffer, int64_t count, uint32_t flags, ENetError* error) = 0;
    virtual int64_t SendTo(SocketHandle socket, const void* data, int64_t count, const SNetAddress& address,
                           ENetError* error) = 0;
    virtual int64_t ReceiveFrom(SocketHandle socket, void* buffer, int64_t count, SNetAddress* sender,
                                uint32_t flags, ENetError* error) = 0;
    virtual bool Shutdown(SocketHandle socket, EShutdownMode mode, ENetError* error) = 0;
    virtual int32_t WaitReadable(SocketHandle socket, uint32_t milliseconds) = 0;
    virtual int32_t WaitWritable(SocketHandle socket, uint32_t milliseconds) = 0;
    virtual bool GetLocalAddress(SocketHandle socket, SNetAddress* out, ENetError* error) = 0;
    virtual bool GetPeerAddress(SocketHandle socket, SNetAddress* out, ENetError* error) = 0;
    virtual bool ResolveHost(const char* host, uint16_t port, ESocketType type, std::vector<SNetAddress>* out,
                             ENetError* error) = 0;
    virtual bool GetInterfaceAddresses(std::vector<SNetInterfaceAddress>* out) = 0;
};

// The operating system's sockets (one process-wide object, never destroyed).
INetBackend* GetSystemNetBackend();

// The back end in use.
INetBackend* GetNetBackend();

// Installs a back end (null puts the system's back); returns the one it replaces. Install and
// remove doubles while no other thread uses the layer.
INetBackend* SetNetBackend(INetBackend* backend);

// Installs a back end for the lifetime of the object (tests).
class ScopedNetBackend {
public:
    explicit ScopedNetBackend(INetBackend* backend) : m_pPrevious(SetNetBackend(backend)) {}
    ~ScopedNetBackend() { SetNetBackend(m_pPrevious); }
    ScopedNetBackend(const ScopedNetBackend&) = delete;
    ScopedNetBackend& operator=(const ScopedNetBackend&) = delete;

private:
    INetBackend* m_pPrevious;
};

} // namespace platform
