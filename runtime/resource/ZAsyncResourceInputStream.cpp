#include "runtime/resource/ZAsyncResourceInputStream.h"

#include <cstring>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/ReferenceCounting.h"
#include "runtime/core/string/ZStringFormat.h"
#include "runtime/resource/IResourceDevice.h"
#include "runtime/resource/PackageFormat.h"
#include "runtime/resource/ZLocalResourceFileMediator.h"
#include "runtime/resource/ZResourceStreamer.h"

using Lock = platform::ScopedLock<platform::RecursiveMutex>;

namespace {

ZRuntimeResourceID IdArgument(const SComponentArguments& arguments) {
    const ZVariantRef* value = arguments.Get(0);
    const ZRuntimeResourceID* id = value != nullptr ? value->As<ZRuntimeResourceID>() : nullptr;
    return id != nullptr ? *id : ZRuntimeResourceID::Invalid();
}

int32_t ClassArgument(const SComponentArguments& arguments) {
    const ZVariantRef* value = arguments.Get(1);
    if (value == nullptr) return 1;
    if (const int32_t* number = value->As<int32_t>()) return *number;
    if (const uint32_t* number = value->As<uint32_t>()) return int32_t(*number);
    return 1;
}

bool NoWaitArgument(const SComponentArguments& arguments) {
    const ZVariantRef* value = arguments.Get(2);
    const bool* flag = value != nullptr ? value->As<bool>() : nullptr;
    return flag != nullptr && *flag;
}

} // namespace

ZAsyncResourceInputStream::ZAsyncResourceInputStream(const ZRuntimeResourceID& id, int32_t handleClass, bool noWait)
    : m_ID(id), m_nClass(handleClass) {
    Begin(noWait);
}

ZAsyncResourceInputStream::ZAsyncResourceInputStream(const SComponentArguments& arguments)
    : m_ID(IdArgument(arguments)), m_nClass(ClassArgument(arguments)) {
    Begin(NoWaitArgument(arguments));
}

ZAsyncResourceInputStream::~ZAsyncResourceInputStream() { Close(); }

void ZAsyncResourceInputStream::Begin(bool noWait) {
    ZResourceStreamer* streamer = GetResourceStreamer();
    if (streamer == nullptr || streamer->IsStopping()) {
        // Nothing would ever answer the lookup: the stream fails at once.
        Fail(ZString::FormatArgs("Resource streaming has stopped (resource '{0}')"_zs, m_ID.ToString()));
    } else {
        m_pDevice = streamer->GetDevice();
        streamer->GetMediator()->Locate(m_ID, 0, ZResourceLocatedDelegate(this, &ZAsyncResourceInputStream::OnLocated));
    }
    if (!noWait) m_Semaphore.Wait();
}

void ZAsyncResourceInputStream::Fail(const ZString& text) {
    {
        Lock guard(m_Lock);
        m_sText = text;
        m_nStatus = STATUS_FAILED;
        m_nLastBytes = 0;
    }
    m_Semaphore.Release();
}

void ZAsyncResourceInputStream::OnLocated(const ZRuntimeResourceID&, int32_t, uint32_t, const ZString& path,
                                          uint64_t offset, uint32_t size) {
    if (path.IsEmpty() || path == "[invalid-path]") {
        Fail(ZString::FormatArgs("Failed to load resource '{0}'"_zs, m_ID.ToString()));
        return;
    }
    // The device is called without the stream's lock: its threads take that lock in call-backs.
    {
        Lock guard(m_Lock);
        m_nBegin = int64_t(offset);
        m_nCurrent.store(int64_t(offset), std::memory_order_release);
        m_nEnd = int64_t(offset) + size;
    }
    const int32_t handle = m_pDevice->Open(path, kDevicePriority, m_nClass, &m_ID);
    if (handle == -1) {
        Fail(ZString::FormatArgs("Failed to open file '{0}' (resource '{1}')"_zs, path, m_ID.ToString()));
        return;
    }
    m_nHandle.store(handle, std::memory_order_release);
    ZResourceStreamer* streamer = GetResourceStreamer();
    const bool packaged = streamer != nullptr && streamer->GetMediator()->UsesPackageFiles();
    if (packaged || size != 0) {
        // The data window is known.
        {
            Lock guard(m_Lock);
            m_nStatus = STATUS_FINE;
        }
        m_Semaphore.Release();
        return;
    }
    // A loose file: its header says where the data lies.
    m_nCurrent.fetch_add(int64_t(sizeof m_aHeader), std::memory_order_acq_rel);
    m_pDevice->Read(handle, m_aHeader, int64_t(offset), int64_t(sizeof m_aHeader),
                    ZResourceReadDoneDelegate(this, &ZAsyncResourceInputStream::OnHeader),
                    ZResourceReadCancelDelegate(this, &ZAsyncResourceInputStream::OnCancelled));
}

void ZAsyncResourceInputStream::OnHeader(int32_t, void*, int64_t, int64_t bytes) {
    bool failed;
    {
        Lock guard(m_Lock);
        failed = bytes != int64_t(sizeof m_aHeader);
        if (!failed) {
            SResourceHeader header;
            static_assert(sizeof header == sizeof m_aHeader);
            std::memcpy(&header, m_aHeader, sizeof header);
            m_nBegin = m_nCurrent.load(std::memory_order_acquire) + int64_t(header.m_nReferenceBlockSize) +
                       int64_t(header.m_nExtraBlockSize);
            m_nCurrent.store(m_nBegin, std::memory_order_release);
            m_nEnd = m_nBegin + header.m_nDataSize;
            m_sText = ZString();
            m_nStatus = STATUS_FINE;
        } else {
            m_sText = ZString::FormatArgs("Header read failed (resource '{0}')"_zs, m_ID.ToString());
            m_nStatus = STATUS_FAILED;
        }
    }
    if (failed) Close();
    m_Semaphore.Release();
}

void ZAsyncResourceInputStream::OnRead(int32_t, void*, int64_t, int64_t bytes) {
    {
        Lock guard(m_Lock);
        m_nLastBytes = bytes;
        if (bytes == 0) {
            m_sText = ZString::FormatArgs("Read failed (resource '{0}')"_zs, m_ID.ToString());
            m_nStatus = STATUS_FAILED;
        }
    }
    m_Semaphore.Release();
}

void ZAsyncResourceInputStream::OnCancelled(int32_t) {
    {
        Lock guard(m_Lock);
        m_nStatus = STATUS_CANCELLED;
        m_nLastBytes = 0;
    }
    m_Semaphore.Release();
}

ZVariantRef ZAsyncResourceInputStream::GetTypedSelf() { return ZVariantRef(TypeOf<ZAsyncResourceInputStream>(), this); }

int32_t ZAsyncResourceInputStream::AddRef() { return CountedAddRef(m_nRefCount); }

int32_t ZAsyncResourceInputStream::Release() { return CountedRelease(this, m_nRefCount); }

void* ZAsyncResourceInputStream::QueryInterface(TypeID type) {
    if (type == TypeOf<ZAsyncResourceInputStream>()) return this;
    if (type == TypeOf<IAsyncInputStream>()) return static_cast<IAsyncInputStream*>(this);
    if (type == TypeOf<IBaseInputStream>()) return static_cast<IBaseInputStream*>(this);
    if (type == TypeOf<IComponentInterface>()) return static_cast<IComponentInterface*>(this);
    return nullptr;
}

int64_t ZAsyncResourceInputStream::GetSize() {
    Lock guard(m_Lock);
    return m_nEnd - m_nBegin;
}

int64_t ZAsyncResourceInputStream::GetPosition() {
    Lock guard(m_Lock);
    return m_nCurrent.load(std::memory_order_acquire) - m_nBegin;
}

void ZAsyncResourceInputStream::Close() {
    const int32_t handle = m_nHandle.exchange(-1, std::memory_order_acq_rel);
    if (handle == -1) return;
    m_pDevice->Cancel(handle);
    m_pDevice->Close(handle);
}

ZString ZAsyncResourceInputStream::GetErrorText() {
    Lock guard(m_Lock);
    return m_sText;
}

int64_t ZAsyncResourceInputStream::Seek(int64_t offset, int32_t origin) {
    Lock guard(m_Lock);
    switch (origin) {
    case SEEK_ORIGIN_CURRENT: return m_nCurrent.fetch_add(offset, std::memory_order_acq_rel) + offset;
    case SEEK_ORIGIN_BEGIN: m_nCurrent.store(m_nBegin + offset, std::memory_order_release); break;
    case SEEK_ORIGIN_END: m_nCurrent.store(m_nEnd - offset, std::memory_order_release); break;
    default: break;
    }
    return m_nCurrent.load(std::memory_order_acquire);
}

void ZAsyncResourceInputStream::StartRead(void* buffer, int64_t size) {
    int64_t current;
    int32_t handle;
    {
        Lock guard(m_Lock);
        current = m_nCurrent.load(std::memory_order_acquire);
        // Never past the resource's end (the bytes after it belong to other resources).
        const int64_t left = m_nEnd - current;
        if (size > left) size = left;
        handle = m_nHandle.load(std::memory_order_acquire);
        if (size <= 0 || buffer == nullptr || current < m_nBegin) {
            m_nLastBytes = 0;
            handle = -2; // nothing to read
        } else if (handle == -1) {
            m_sText = ZString::FormatArgs("Read failed (resource '{0}')"_zs, m_ID.ToString());
            m_nStatus = STATUS_FAILED;
            m_nLastBytes = 0;
        } else {
            m_nCurrent.store(current + size, std::memory_order_release);
        }
    }
    if (handle < 0) {
        m_Semaphore.Release();
        return;
    }
    // Without the stream's lock: the device's threads take it in call-backs.
    m_pDevice->Read(handle, buffer, current, size, ZResourceReadDoneDelegate(this, &ZAsyncResourceInputStream::OnRead),
                    ZResourceReadCancelDelegate(this, &ZAsyncResourceInputStream::OnCancelled));
}

bool ZAsyncResourceInputStream::Wait() {
    m_Semaphore.Wait();
    Lock guard(m_Lock);
    const bool fine = m_nStatus == STATUS_FINE;
    if (m_nStatus == STATUS_FAILED) m_nStatus = STATUS_FINE; // reported once
    return fine;
}

int64_t ZAsyncResourceInputStream::GetLastReadBytes() {
    Lock guard(m_Lock);
    return m_nLastBytes;
}

int32_t ZAsyncResourceInputStream::GetStatus() {
    Lock guard(m_Lock);
    return m_nStatus;
}
