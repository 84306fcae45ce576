#pragma once
// The socket layer: stream and datagram sockets, name resolution and the list of the machine's
// network interfaces.
//
// Every call goes to the current back end (INetBackend.h): the operating system's sockets unless a
// test has installed a double (ScriptedNetBackend.h). Handles are 64-bit; kInvalidSocket (-1)
// names no socket. Calls that fail answer false, -1 or kInvalidSocket and, when the caller passes
// an error pointer, say why there (ENetError). No call raises a signal: a send to a peer that has
// gone away reports ConnectionReset instead of ending the process.
#include <cstdint>
#include <vector>

#include "platform/net/NetAddress.h"

namespace platform {

using SocketHandle = int64_t;
inline constexpr SocketHandle kInvalidSocket = -1;

enum class ESocketType : uint8_t {
    Stream = 0,   // TCP
    Datagram = 1, // UDP
};

enum class ENetError : int32_t {
    None = 0,
    WouldBlock,        // nothing to read or no room to write now; try again later
    InProgress,        // a non-blocking connect has started; wait until writable, then GetSocketError
    ConnectionRefused,
    ConnectionReset,   // the peer reset or went away (also a broken pipe)
    NotConnected,
    TimedOut,
    AddressInUse,
    AddressUnavailable,
    Unreachable,       // network or host unreachable
    HostNotFound,      // name resolution found nothing
    InvalidArgument,   // a bad handle, address or size
    NoResources,       // out of descriptors, buffers or memory
    Interrupted,
    Other,
};

// A short English name of the error ("would block", "connection refused" ...).
const char* GetNetErrorName(ENetError error);

// Flags of Receive and ReceiveFrom.
enum EReceiveFlags : uint32_t {
    RECEIVE_DEFAULT = 0,
    RECEIVE_DONTWAIT = 1, // never block, whatever the socket's mode: WouldBlock when nothing is there
    RECEIVE_PEEK = 2,     // leave the bytes in the socket
};

enum class EShutdownMode : uint8_t {
    Receive = 0,
    Send = 1,
    Both = 2,
};

// One address of a network interface.
struct SNetInterfaceAddress {
    std::string m_sInterfaceName;
    uint32_t m_nInterfaceIndex = 0;
    SNetAddress m_Address;  // port 0
    SNetAddress m_Netmask;  // port 0
    bool m_bUp = false;
    bool m_bLoopback = false;
};

// ---- sockets --------------------------------------------------------------------------------

// A new blocking socket, or kInvalidSocket.
SocketHandle CreateSocket(EAddressFamily family, ESocketType type, ENetError* error = nullptr);

// Closes the handle; false when it was not an open socket. kInvalidSocket is ignored (false).
bool CloseSocket(SocketHandle socket);

// Switches between non-blocking and blocking mode.
bool SetNonBlocking(SocketHandle socket, bool nonBlocking, ENetError* error = nullptr);

// Socket options: address reuse for listening sockets, Nagle's algorithm off, broadcast for
// datagram sockets, the kernel's buffer sizes.
bool SetReuseAddress(SocketHandle socket, bool enable, ENetError* error = nullptr);
bool SetNoDelay(SocketHandle socket, bool enable, ENetError* error = nullptr);
bool SetBroadcast(SocketHandle socket, bool enable, ENetError* error = nullptr);
bool SetBufferSizes(SocketHandle socket, int32_t receiveBytes, int32_t sendBytes, ENetError* error = nullptr);

bool Bind(SocketHandle socket, const SNetAddress& address, ENetError* error = nullptr);
bool Listen(SocketHandle socket, int32_t backlog, ENetError* error = nullptr);

// The next pending connection as a new blocking socket, with the peer's address when peer is not
// null; kInvalidSocket (WouldBlock on a non-blocking socket with nothing pending).
SocketHandle Accept(SocketHandle socket, SNetAddress* peer = nullptr, ENetError* error = nullptr);

// Connects; None when connected, InProgress for a non-blocking socket that is still connecting,
// else the error.
ENetError Connect(SocketHandle socket, const SNetAddress& address);

// The pending error of the socket (the outcome of a non-blocking connect), None when there is none.
ENetError GetSocketError(SocketHandle socket);

// Sends up to count bytes; the number sent (possibly fewer), or -1.
int64_t Send(SocketHandle socket, const void* data, int64_t count, ENetError* error = nullptr);

// Receives up to count bytes; the number received, 0 when the peer closed the connection in
// order (or count is 0), or -1 (WouldBlock when nothing is there and the call may not block).
int64_t Receive(SocketHandle socket, void* buffer, int64_t count, uint32_t flags = RECEIVE_DEFAULT,
                ENetError* error = nullptr);

// Datagrams: one datagram sent to the address, or received with its sender. A received datagram
// longer than the buffer is cut to it.
int64_t SendTo(SocketHandle socket, const void* data, int64_t count, const SNetAddress& address,
               ENetError* error = nullptr);
int64_t ReceiveFrom(SocketHandle socket, void* buffer, int64_t count, SNetAddress* sender,
                    uint32_t flags = RECEIVE_DEFAULT, ENetError* error = nullptr);

bool Shutdown(SocketHandle socket, EShutdownMode mode, ENetError* error = nullptr);

// Waits up to milliseconds (0 polls once) until the socket can be read (data, a pending
// connection, the peer's close or an error) or written. 1 ready, 0 time-out, -1 error.
int32_t WaitReadable(SocketHandle socket, uint32_t milliseconds);
int32_t WaitWritable(SocketHandle socket, uint32_t milliseconds);

bool GetLocalAddress(SocketHandle socket, SNetAddress* out, ENetError* error = nullptr);
bool GetPeerAddress(SocketHandle socket, SNetAddress* out, ENetError* error = nullptr);

// ---- names and interfaces ---------------------------------------------------------------------

// The addresses of a host name or numeric address for the given socket type, in the resolver's
// order (a null or empty host gives the loopback addresses). False (HostNotFound or another
// error) when there are none.
bool ResolveHost(const char* host, uint16_t port, ESocketType type, std::vector<SNetAddress>* out,
                 ENetError* error = nullptr);

// Every IPv4 and IPv6 address of the machine's interfaces.
bool GetInterfaceAddresses(std::vector<SNetInterfaceAddress>* out);

} // namespace platform
