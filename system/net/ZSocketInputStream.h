#pragma once
// ZSocketInputStream: the "System.Net.SocketInputStream" component, an input stream that reads
// from a Socket (ZSocket.h). It holds a reference on the Socket; closing the stream closes the
// shared Socket for every holder.
//
// Operations: IsOpen is the Socket's connected state; the stream cannot seek, and its size and
// position are unknown (-1); Seek does nothing and answers 0; Read is the Socket's ReceiveAll
// (0 when the Socket has no handle); Skip receives through a fixed buffer of kSkipBufferSize
// bytes on the stack, never allocating what the count asks for, and answers the bytes skipped.
// A stream made without a Socket is closed: Read and ReadByte answer -1, Skip 0.
#include <atomic>
#include <cstdint>

#include "runtime/core/module/IModule.h"
#include "system/io/IInputStream.h"
#include "system/net/ZSocket.h"

class ZSocketInputStream final : public IInputStream {
public:
    static constexpr int64_t kSkipBufferSize = 4096;

    // The creation arguments: argument 0 is the Socket (a ZSocket*), which may be absent or null.
    explicit ZSocketInputStream(const SComponentArguments& arguments);
    explicit ZSocketInputStream(ZSocket* socket);
    // Releases the Socket.
    ~ZSocketInputStream() override;
    ZSocketInputStream(const ZSocketInputStream&) = delete;
    ZSocketInputStream& operator=(const ZSocketInputStream&) = delete;

    // IComponentInterface: counted (1 at creation, atomic).
    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;
    int32_t Release() override;
    void* QueryInterface(TypeID type) override;

    // IBaseInputStream.
    bool IsOpen() override;
    bool CanSeek() override;
    int64_t GetSize() override;
    int64_t GetPosition() override;
    void Close() override;
    ZString GetErrorText() override;
    int64_t Skip(int64_t count) override;
    int64_t Seek(int64_t offset, int32_t origin) override;

    // IInputStream. Read answers -1 for a negative count or a missing buffer.
    int64_t Read(void* destination, int64_t count) override;
    // The next byte (0..255), or -1 when none arrived (the peer closed, an error, the time-out).
    int32_t ReadByte() override;

    ZSocket* GetSocket() const { return m_pSocket; }

    static TypeID StaticTypeID() { return TypeOf<ZSocketInputStream>(); }

private:
    std::atomic<int32_t> m_nRefCount{1};
    ZSocket* m_pSocket = nullptr;
};
