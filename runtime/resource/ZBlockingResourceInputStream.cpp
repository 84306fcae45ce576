#include "runtime/resource/ZBlockingResourceInputStream.h"

#include "runtime/core/module/ReferenceCounting.h"

ZVariantRef ZBlockingResourceInputStream::GetTypedSelf() {
    return ZVariantRef(TypeOf<ZBlockingResourceInputStream>(), this);
}

int32_t ZBlockingResourceInputStream::AddRef() { return CountedAddRef(m_nRefCount); }

int32_t ZBlockingResourceInputStream::Release() { return CountedRelease(this, m_nRefCount); }

void* ZBlockingResourceInputStream::QueryInterface(TypeID type) {
    if (type == TypeOf<ZBlockingResourceInputStream>()) return this;
    if (type == TypeOf<IInputStream>()) return static_cast<IInputStream*>(this);
    if (type == TypeOf<IBaseInputStream>()) return static_cast<IBaseInputStream*>(this);
    if (type == TypeOf<IComponentInterface>()) return static_cast<IComponentInterface*>(this);
    return nullptr;
}

int64_t ZBlockingResourceInputStream::Read(void* destination, int64_t count) {
    if (count < 0 || (count > 0 && destination == nullptr)) return -1;
    const int64_t start = m_Stream.Seek(0, SEEK_ORIGIN_CURRENT);
    m_Stream.StartRead(destination, count);
    if (!m_Stream.Wait()) {
        m_Stream.Seek(start - m_Stream.Seek(0, SEEK_ORIGIN_CURRENT), SEEK_ORIGIN_CURRENT);
        return -1;
    }
    const int64_t bytes = m_Stream.GetLastReadBytes();
    // A short read leaves the position after what was read.
    m_Stream.Seek(start + bytes - m_Stream.Seek(0, SEEK_ORIGIN_CURRENT), SEEK_ORIGIN_CURRENT);
    return bytes;
}

int32_t ZBlockingResourceInputStream::ReadByte() {
    uint8_t byte = 0;
    return Read(&byte, 1) == 1 ? int32_t(byte) : -1;
}
