#include "system/net/ZSocket.h"

#include "platform/os/Clock.h"
#include "runtime/core/module/ReferenceCounting.h"

namespace {

const SInterfaceTableEntry kSocketInterfaces[] = {
    {ZSocket::StaticTypeID(), 0},
    {nullptr, 0},
};

// Nanoseconds of the monotonic clock.
int64_t NowNanoseconds() { return platform::GetPerformanceCounter(); }

} // namespace

ZSocket::ZSocket() = default;

ZSocket::~ZSocket() { Close(); }

ZVariantRef ZSocket::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

int32_t ZSocket::AddRef() { return CountedAddRef(m_nRefCount); }

int32_t ZSocket::Release() { return CountedRelease(this, m_nRefCount); }

void* ZSocket::QueryInterface(TypeID type) {
    if (type == IComponentInterface::StaticTypeID()) return static_cast<IComponentInterface*>(this);
    return QueryInterfaceTable(this, kSocketInterfaces, type);
}

void ZSocket::Attach(platform::SocketHandle handle) {
    Close();
    if (handle == platform::kInvalidSocket) return;
    m_nHandle.store(handle, std::memory_order_release);
    m_nState.store(1, std::memory_order_release);
}

platform::SocketHandle ZSocket::Detach() {
    m_nState.store(0, std::memory_order_release);
    return m_nHandle.exchange(platform::kInvalidSocket, std::memory_order_acq_rel);
}

void ZSocket::Close() {
    // State first, so that a reader on another thread stops waiting on the handle.
    m_nState.store(0, std::memory_order_release);
    const platform::SocketHandle handle = m_nHandle.exchange(platform::kInvalidSocket, std::memory_order_acq_rel);
    if (handle != platform::kInvalidSocket) platform::CloseSocket(handle);
}

int64_t ZSocket::ReceiveAll(void* buffer, int64_t count) {
    if (buffer == nullptr || count <= 0) return 0;
    const platform::SocketHandle handle = GetHandle();
    if (handle == platform::kInvalidSocket || !IsConnected()) return 0;

    uint8_t* destination = static_cast<uint8_t*>(buffer);
    int64_t received = 0;
    int64_t lastProgress = NowNanoseconds();
    while (received < count) {
        platform::ENetError error = platform::ENetError::None;
        const int64_t n =
            platform::Receive(handle, destination + received, count - received, platform::RECEIVE_DONTWAIT, &error);
        if (n > 0) {
            received += n;
            lastProgress = NowNanoseconds();
            continue;
        }
        if (n == 0) { // the peer closed the connection
            Close();
            break;
        }
        if (error != platform::ENetError::WouldBlock && error != platform::ENetError::Interrupted) {
            Close();
            break;
        }
        // Nothing there yet: stop when another holder closed the socket or the peer has been
        // silent for the whole time-out, else wait a moment for more.
        if (!IsConnected()) break;
        const uint32_t timeout = GetReadTimeout();
        if (timeout != 0 && NowNanoseconds() - lastProgress >= int64_t(timeout) * 1000000) break;
        platform::WaitReadable(handle, kPollMilliseconds);
    }
    return received;
}
