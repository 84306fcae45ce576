#include "system/net/ZSocketInputStream.h"

#include "runtime/core/module/ReferenceCounting.h"

namespace {

const SInterfaceTableEntry kStreamInterfaces[] = {
    {ZSocketInputStream::StaticTypeID(), 0},
    {IInputStream::StaticTypeID(), 0},
    {IBaseInputStream::StaticTypeID(), 0},
    {nullptr, 0},
};

ZSocket* SocketFromArguments(const SComponentArguments& arguments) {
    if (arguments.m_nCount < 1 || arguments.m_pValues == nullptr) return nullptr;
    ZSocket* socket = nullptr;
    return arguments.m_pValues[0].TryGet(socket) ? socket : nullptr;
}

} // namespace

ZSocketInputStream::ZSocketInputStream(const SComponentArguments& arguments)
    : ZSocketInputStream(SocketFromArguments(arguments)) {}

ZSocketInputStream::ZSocketInputStream(ZSocket* socket) : m_pSocket(socket) {
    if (m_pSocket != nullptr) m_pSocket->AddRef();
}

ZSocketInputStream::~ZSocketInputStream() {
    if (m_pSocket != nullptr) m_pSocket->Release();
}

ZVariantRef ZSocketInputStream::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

int32_t ZSocketInputStream::AddRef() { return CountedAddRef(m_nRefCount); }

int32_t ZSocketInputStream::Release() { return CountedRelease(this, m_nRefCount); }

void* ZSocketInputStream::QueryInterface(TypeID type) {
    if (type == IComponentInterface::StaticTypeID()) return static_cast<IComponentInterface*>(this);
    return QueryInterfaceTable(this, kStreamInterfaces, type);
}

bool ZSocketInputStream::IsOpen() { return m_pSocket != nullptr && m_pSocket->IsConnected(); }

bool ZSocketInputStream::CanSeek() { return false; }

int64_t ZSocketInputStream::GetSize() { return -1; }

int64_t ZSocketInputStream::GetPosition() { return -1; }

void ZSocketInputStream::Close() {
    if (m_pSocket != nullptr) m_pSocket->Close();
}

ZString ZSocketInputStream::GetErrorText() { return ZString(); }

int64_t ZSocketInputStream::Skip(int64_t count) {
    if (m_pSocket == nullptr || count <= 0) return 0;
    uint8_t scratch[kSkipBufferSize];
    int64_t skipped = 0;
    while (skipped < count) {
        const int64_t chunk = count - skipped < kSkipBufferSize ? count - skipped : kSkipBufferSize;
        const int64_t received = m_pSocket->ReceiveAll(scratch, chunk);
        skipped += received;
        if (received < chunk) break; // closed or timed out
    }
    return skipped;
}

int64_t ZSocketInputStream::Seek(int64_t, int32_t) { return 0; }

int64_t ZSocketInputStream::Read(void* destination, int64_t count) {
    if (m_pSocket == nullptr || count < 0 || (destination == nullptr && count > 0)) return -1;
    return m_pSocket->ReceiveAll(destination, count);
}

int32_t ZSocketInputStream::ReadByte() {
    uint8_t value = 0;
    return Read(&value, 1) == 1 ? int32_t(value) : -1;
}
