#include "runtime/core/io/ZBufferOutputStream.h"

#include <cstring>
#include <new>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/ReferenceCounting.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(ZBufferOutputStream, m_nRefCount) == 8);
static_assert(offsetof(ZBufferOutputStream, m_aStaging) == 12);
static_assert(offsetof(ZBufferOutputStream, m_nStaged) == 1036);
static_assert(offsetof(ZBufferOutputStream, m_nWritten) == 1040);
static_assert(offsetof(ZBufferOutputStream, m_pHandle) == 1048);
static_assert(sizeof(ZBufferOutputStream) == 1056);
#pragma GCC diagnostic pop

namespace {

const SInterfaceTableEntry s_aInterfaces[] = {
    {ZBufferOutputStream::StaticTypeID(), 0},
    {IOutputStream::StaticTypeID(), 0},
    {nullptr, 0},
};

} // namespace

ZBufferOutputStream::ZBufferOutputStream(ZSharedBuffer** handle)
    : m_nRefCount(1), m_nStaged(0), m_nWritten(0), m_pHandle(handle) {}

ZBufferOutputStream::~ZBufferOutputStream() { Flush(); }

ZVariantRef ZBufferOutputStream::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

int32_t ZBufferOutputStream::AddRef() { return CountedAddRef(m_nRefCount); }
int32_t ZBufferOutputStream::Release() { return CountedRelease(this, m_nRefCount); }
void* ZBufferOutputStream::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aInterfaces, type); }

bool ZBufferOutputStream::IsOpen() { return true; }

int64_t ZBufferOutputStream::Write(const void* source, int64_t count) {
    if (count < 0 || (count > 0 && source == nullptr)) return -1;
    // Every byte the stream writes must fit one block, and so must any up-front growth of the
    // block it already holds.
    const uint64_t length = ZSharedBuffer::GetLength(*m_pHandle);
    const uint64_t total = static_cast<uint64_t>(m_nStaged) + static_cast<uint64_t>(count);
    if (m_nWritten + total > ZSharedBuffer::kMaxLength) return -1;

    if (static_cast<uint64_t>(count) >= kStagingSize - m_nStaged) {
        // Grow once for the whole write instead of once per staged kilobyte.
        const uint64_t grown = length + (total / kStagingSize) * kStagingSize;
        if (grown > ZSharedBuffer::kMaxLength) return -1;
        if (!ZSharedBuffer::Resize(*m_pHandle, nullptr, grown)) return -1;
    }

    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    int64_t left = count;
    while (left > 0) {
        const uint32_t room = kStagingSize - m_nStaged;
        const uint32_t chunk = left < room ? static_cast<uint32_t>(left) : room;
        memcpy(m_aStaging + m_nStaged, bytes, chunk);
        m_nStaged += chunk;
        bytes += chunk;
        left -= chunk;
        if (m_nStaged == kStagingSize && !Flush()) return -1;
    }
    return count;
}

bool ZBufferOutputStream::Flush() {
    if (m_nStaged == 0) return true;
    const uint32_t needed = m_nWritten + m_nStaged;
    if (ZSharedBuffer::GetLength(*m_pHandle) < needed) {
        // Keeps the bytes already there; a longer buffer keeps its length and its tail.
        if (!ZSharedBuffer::Resize(*m_pHandle, nullptr, needed)) return false;
    }
    memcpy((*m_pHandle)->GetData() + m_nWritten, m_aStaging, m_nStaged);
    m_nWritten = needed;
    m_nStaged = 0;
    return true;
}

bool ZBufferOutputStream::Close() {
    Flush();
    return true;
}

bool ZBufferOutputStream::CanSeek() { return false; }
int64_t ZBufferOutputStream::Seek(int64_t, int32_t) { return -1; }
ZString ZBufferOutputStream::GetErrorText() { return ZString(); }

ZBufferOutputStream* CreateBufferOutputStream(ZSharedBuffer** handle) {
    if (handle == nullptr) return nullptr;
    void* memory = MemAllocAligned(sizeof(ZBufferOutputStream), alignof(ZBufferOutputStream) < 16 ? 16 : alignof(ZBufferOutputStream));
    if (memory == nullptr) return nullptr;
    return new (memory) ZBufferOutputStream(handle);
}
