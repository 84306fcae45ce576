#pragma once
// ZSocket: the "System.Net.Socket" component, a reference-counted holder of a socket handle of the
// socket layer (platform/net/Socket.h). It is created without a connection: its user connects a
// socket and puts the handle in with Attach, which marks it connected.
//
// Reading (ReceiveAll) never blocks inside the operating system: it receives what is there and
// waits for more in slices of 1 ms, so that a close by another holder is seen, and it gives up
// after the read time-out (GetReadTimeout, 30 s unless set; 0 waits without limit) passes
// without a byte arriving. A receive error or the peer's close closes the socket for every
// holder; a time-out leaves it open. Either way the read answers the bytes that had arrived.
#include <atomic>
#include <cstdint>

#include "platform/net/Socket.h"
#include "runtime/core/module/IComponentInterface.h"

class ZSocket final : public IComponentInterface {
public:
    static constexpr uint32_t kDefaultReadTimeoutMilliseconds = 30000;
    // Waits between two receive attempts are at most this long.
    static constexpr uint32_t kPollMilliseconds = 1;

    ZSocket();
    // Closes a handle it still holds.
    ~ZSocket() override;
    ZSocket(const ZSocket&) = delete;
    ZSocket& operator=(const ZSocket&) = delete;

    // IComponentInterface: counted (1 at creation, atomic); the last Release deletes it.
    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;
    int32_t Release() override;
    void* QueryInterface(TypeID type) override;

    // Takes a connected socket handle (state 1); a handle held before is closed first.
    // kInvalidSocket leaves the component closed.
    void Attach(platform::SocketHandle handle);
    // Hands the handle back without closing it; the component is then closed (state 0).
    platform::SocketHandle Detach();
    // Closes the handle when there is one; state 0, no handle.
    void Close();

    platform::SocketHandle GetHandle() const { return m_nHandle.load(std::memory_order_acquire); }
    // 1 while connected, 0 otherwise.
    int32_t GetState() const { return m_nState.load(std::memory_order_acquire); }
    bool IsConnected() const { return GetState() == 1; }

    void SetReadTimeout(uint32_t milliseconds) { m_nReadTimeout.store(milliseconds, std::memory_order_relaxed); }
    uint32_t GetReadTimeout() const { return m_nReadTimeout.load(std::memory_order_relaxed); }

    // Receives count bytes into the buffer (see the top of the file); the number placed there.
    // 0 without a handle, when not connected, or for a count of 0 or less.
    int64_t ReceiveAll(void* buffer, int64_t count);

    static TypeID StaticTypeID() { return TypeOf<ZSocket>(); }

private:
    std::atomic<int32_t> m_nRefCount{1};
    std::atomic<platform::SocketHandle> m_nHandle{platform::kInvalidSocket};
    std::atomic<int32_t> m_nState{0};
    // Two settings the component is created with (256 and 0); nothing reads them.
    uint32_t m_nSetting0 = 256;
    uint32_t m_nSetting1 = 0;
    std::atomic<uint32_t> m_nReadTimeout{kDefaultReadTimeoutMilliseconds};
};
