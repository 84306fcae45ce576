#pragma once
// ZAsyncResourceInputStream (component "Runtime.Resource.ZAsyncResourceInputStream"): reads the
// bytes of one resource, named by its runtime id, without installing it; reads are started with
// StartRead and waited for with Wait. It reads through the resource streamer's device with a
// handle of its own (device priority 192) and finds the file through the streamer's mediator: a
// packaged resource's data window is known at once; a loose file's header is read first.
//
// Construction arguments (SComponentArguments): the resource id (ZRuntimeResourceID), the handle
// class (int32; both users pass 1) and, optionally, a bool that asks the constructor not to wait
// for the open. A waiting constructor returns with the stream open or failed.
//
// Positions are offsets in the file: Seek answers the new file offset (origin 1 from the end of
// the resource, 2 from its start, 3 from the current position); GetPosition and GetSize are
// relative to the resource. Reads never run past the resource's end.
//
// Failures keep a message (GetErrorText) and make the next Wait answer false: "Failed to load
// resource '{0}'" (the id has no file), "Failed to open file '{0}' (resource '{1}')", "Header read
// failed (resource '{0}')", "Read failed (resource '{0}')". A read failure is reported once; the
// stream stays usable. A stream made after streaming has stopped (or without a streamer) fails at
// once with "Resource streaming has stopped (resource '{0}')".
//
// One thread at a time uses a stream; its call-backs run on the device's thread under its lock.
#include <atomic>
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "platform/os/Semaphore.h"
#include "runtime/core/module/IModule.h"
#include "runtime/resource/IAsyncInputStream.h"
#include "runtime/resource/ZRuntimeResourceID.h"

class IResourceDevice;

class ZAsyncResourceInputStream final : public IAsyncInputStream {
public:
    static constexpr uint32_t kDevicePriority = 192;
    enum EStatus : int32_t { STATUS_FINE = 0, STATUS_FAILED = 1, STATUS_CANCELLED = 2 };

    ZAsyncResourceInputStream(const ZRuntimeResourceID& id, int32_t handleClass, bool noWait = false);
    explicit ZAsyncResourceInputStream(const SComponentArguments& arguments);
    // Closes (cancelling reads still in flight).
    ~ZAsyncResourceInputStream() override;
    ZAsyncResourceInputStream(const ZAsyncResourceInputStream&) = delete;
    ZAsyncResourceInputStream& operator=(const ZAsyncResourceInputStream&) = delete;

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;
    int32_t Release() override;
    void* QueryInterface(TypeID type) override;

    bool IsOpen() override { return m_nHandle.load(std::memory_order_acquire) != -1; }
    bool CanSeek() override { return true; }
    int64_t GetSize() override;
    int64_t GetPosition() override;
    void Close() override;
    ZString GetErrorText() override;
    int64_t Skip(int64_t count) override { return Seek(count, SEEK_ORIGIN_CURRENT); }
    int64_t Seek(int64_t offset, int32_t origin) override;
    void StartRead(void* buffer, int64_t size) override;
    bool Wait() override;

    // The bytes the last finished read delivered.
    int64_t GetLastReadBytes();
    int32_t GetStatus();

    static TypeID StaticTypeID() { return TypeOf<ZAsyncResourceInputStream>(); }

private:
    void Begin(bool noWait);
    void Fail(const ZString& text);
    void OnLocated(const ZRuntimeResourceID& id, int32_t index, uint32_t userValue, const ZString& path,
                   uint64_t offset, uint32_t size);
    void OnHeader(int32_t handle, void* buffer, int64_t offset, int64_t bytes);
    void OnRead(int32_t handle, void* buffer, int64_t offset, int64_t bytes);
    void OnCancelled(int32_t handle);

    std::atomic<int32_t> m_nRefCount{1};
    ZRuntimeResourceID m_ID;
    std::atomic<int32_t> m_nHandle{-1};
    platform::RecursiveMutex m_Lock;
    platform::Semaphore m_Semaphore{0, 0x7FFFFFFF};
    std::atomic<int64_t> m_nCurrent{0};
    int64_t m_nBegin = 0;
    int64_t m_nEnd = 0;
    ZString m_sText;
    int32_t m_nStatus = STATUS_FINE;
    int32_t m_nClass;
    int64_t m_nLastBytes = 0;
    IResourceDevice* m_pDevice = nullptr;
    uint8_t m_aHeader[24] = {};
};
