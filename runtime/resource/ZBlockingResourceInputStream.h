#pragma once
// ZBlockingResourceInputStream (component "Runtime.Resource.ZBlockingResourceInputStream"): the
// resource input stream whose reads wait for their data (an IInputStream). It forwards to an
// embedded ZAsyncResourceInputStream made from the same arguments.
//
// Read answers the bytes really read (short at the resource's end or on a short file), or -1
// when the read failed (the reason stays in GetErrorText); ReadByte answers the byte (0..255) or
// -1 at the end or on a failure.
#include <atomic>
#include <cstdint>

#include "runtime/resource/ZAsyncResourceInputStream.h"
#include "system/io/IInputStream.h"

class ZBlockingResourceInputStream final : public IInputStream {
public:
    ZBlockingResourceInputStream(const ZRuntimeResourceID& id, int32_t handleClass, bool noWait = false)
        : m_Stream(id, handleClass, noWait) {}
    explicit ZBlockingResourceInputStream(const SComponentArguments& arguments) : m_Stream(arguments) {}
    ~ZBlockingResourceInputStream() override = default;

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;
    int32_t Release() override;
    void* QueryInterface(TypeID type) override;

    bool IsOpen() override { return m_Stream.IsOpen(); }
    bool CanSeek() override { return true; }
    int64_t GetSize() override { return m_Stream.GetSize(); }
    int64_t GetPosition() override { return m_Stream.GetPosition(); }
    void Close() override { m_Stream.Close(); }
    ZString GetErrorText() override { return m_Stream.GetErrorText(); }
    int64_t Skip(int64_t count) override { return m_Stream.Skip(count); }
    int64_t Seek(int64_t offset, int32_t origin) override { return m_Stream.Seek(offset, origin); }
    int64_t Read(void* destination, int64_t count) override;
    int32_t ReadByte() override;

    static TypeID StaticTypeID() { return TypeOf<ZBlockingResourceInputStream>(); }

private:
    std::atomic<int32_t> m_nRefCount{1};
    ZAsyncResourceInputStream m_Stream;
};
