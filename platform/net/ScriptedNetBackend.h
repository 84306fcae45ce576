#pragma once
// A test double of the socket layer: sockets whose incoming side follows a script and whose
// outgoing bytes are recorded. Install it with ScopedNetBackend (INetBackend.h).
//
// Each socket has a queue of receive steps, taken in order by Receive:
//   data        the bytes are handed out (over several calls when the caller asks for fewer);
//   would-block one call answers -1 with WouldBlock, and the step is used up;
//   error       one call answers -1 with the error, and the step is used up;
//   peer close  every call from now on answers 0 (the step stays).
// An empty queue answers WouldBlock, like a quiet non-blocking socket. WaitReadable answers 1
// when the first step is data, an error or the peer's close, else 0 at once: the double never
// sleeps. Send appends to the socket's sent bytes and answers the full count.
//
// CreateSocket makes a new scripted socket; Connect, Bind, Listen and the option setters succeed
// on open scripted sockets; Accept answers WouldBlock; ResolveHost knows "localhost" (127.0.0.1)
// and numeric addresses; GetInterfaceAddresses lists one loopback interface "lo". Operations on
// handles that are not open scripted sockets fail with InvalidArgument. Thread-safe.
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/net/INetBackend.h"

namespace platform {

class ScriptedNetBackend final : public INetBackend {
public:
    // Handles of scripted sockets start here, far from real descriptors.
    static constexpr SocketHandle kFirstHandle = 1000000;

    ScriptedNetBackend() = default;
    ~ScriptedNetBackend() override = default;
    ScriptedNetBackend(const ScriptedNetBackend&) = delete;
    ScriptedNetBackend& operator=(const ScriptedNetBackend&) = delete;

    // A new open socket with an empty script.
    SocketHandle AddSocket();

    void QueueData(SocketHandle socket, std::string_view bytes);
    void QueueWouldBlock(SocketHandle socket, int32_t times = 1);
    void QueueError(SocketHandle socket, ENetError error);
    void QueuePeerClose(SocketHandle socket);

    // What was sent on the socket, in order.
    std::string GetSentBytes(SocketHandle socket) const;
    // Counts of calls on the socket.
    int32_t GetReceiveCalls(SocketHandle socket) const;
    int32_t GetWaitCalls(SocketHandle socket) const;
    int32_t GetCloseCalls(SocketHandle socket) const;
    bool IsOpen(SocketHandle socket) const;
    // The largest count a single Receive asked for on the socket.
    int64_t GetLargestReceiveRequest(SocketHandle socket) const;
    // Bytes still queued (data steps only).
    int64_t GetPendingBytes(SocketHandle socket) const;

    // INetBackend.
    SocketHandle CreateSocket(EAddressFamily family, ESocketType type, ENetError* error) override;
    bool CloseSocket(SocketHandle socket) override;
    bool SetNonBlocking(SocketHandle socket, bool nonBlocking, ENetError* error) override;
    bool SetReuseAddress(SocketHandle socket, bool enable, ENetError* error) override;
    bool SetNoDelay(SocketHandle socket, bool enable, ENetError* error) override;
    bool SetBroadcast(SocketHandle socket, bool enable, ENetError* error) override;
    bool SetBufferSizes(SocketHandle socket, int32_t receiveBytes, int32_t sendBytes, ENetError* error) override;
    bool Bind(SocketHandle socket, const SNetAddress& address, ENetError* error) override;
    bool Listen(SocketHandle socket, int32_t backlog, ENetError* error) override;
    SocketHandle Accept(SocketHandle socket, SNetAddress* peer, ENetError* error) override;
    ENetError Connect(SocketHandle socket, const SNetAddress& address) override;
    ENetError GetSocketError(SocketHandle socket) override;
    int64_t Send(SocketHandle socket, const void* data, int64_t count, ENetError* error) override;
    int64_t Receive(SocketHandle socket, void* buffer, int64_t count, uint32_t flags, ENetError* error) override;
    int64_t SendTo(SocketHandle socket, const void* data, int64_t count, const SNetAddress& address,
                   ENetError* error) override;
    int64_t ReceiveFrom(SocketHandle socket, void* buffer, int64_t count, SNetAddress* sender, uint32_t flags,
                        ENetError* error) override;
    bool Shutdown(SocketHandle socket, EShutdownMode mode, ENetError* error) override;
    int32_t WaitReadable(SocketHandle socket, uint32_t milliseconds) override;
    int32_t WaitWritable(SocketHandle socket, uint32_t milliseconds) override;
    bool GetLocalAddress(SocketHandle socket, SNetAddress* out, ENetError* error) override;
    bool GetPeerAddress(SocketHandle socket, SNetAddress* out, ENetError* error) override;
    bool ResolveHost(const char* host, uint16_t port, ESocketType type, std::vector<SNetAddress>* out,
                     ENetError* error) override;
    bool GetInterfaceAddresses(std::vector<SNetInterfaceAddress>* out) override;

private:
    enum class EStep { Data, WouldBlock, Error, PeerClose };
    struct SStep {
        EStep m_eKind;
        std::string m_sBytes;
        ENetError m_eError = ENetError::None;
    };
    struct SSocket {
        bool m_bOpen = true;
        std::deque<SStep> m_Steps;
        std::string m_sSent;
        int32_t m_nReceiveCalls = 0;
        int32_t m_nWaitCalls = 0;
        int32_t m_nCloseCalls = 0;
        int64_t m_nLargestRequest = 0;
    };

    SSocket* Find(SocketHandle socket);
    const SSocket* Find(SocketHandle socket) const;
    SSocket* FindOpen(SocketHandle socket, ENetError* error);
    // read(socket record) under the lock, or none for a handle the double does not know.
    template <typename T, typename F>
    T Inspect(SocketHandle socket, T none, F read) const {
        std::lock_guard<std::mutex> guard(m_Lock);
        const SSocket* entry = Find(socket);
        return entry != nullptr ? T(read(*entry)) : none;
    }
    bool CheckOpen(SocketHandle socket, ENetError* error);
    void Queue(SocketHandle socket, SStep step);

    mutable std::mutex m_Lock;
    std::map<SocketHandle, SSocket> m_Sockets;
    SocketHandle m_nNextHandle = kFirstHandle;
};

} // namespace platform
