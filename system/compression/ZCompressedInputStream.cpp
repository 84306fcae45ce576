#include "system/compression/ZCompressedInputStream.h"

#include <cstddef>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/DebugPrintf.h"
#include "runtime/core/module/ReferenceCounting.h"
#include "system/io/module/StreamArguments.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(ZCompressedInputStream, m_nRefCount) == 8);
static_assert(offsetof(ZCompressedInputStream, m_pSourceBuffer) == 16);
static_assert(offsetof(ZCompressedInputStream, m_pDecompressor) == 24);
static_assert(offsetof(ZCompressedInputStream, m_pSourceStream) == 32);
static_assert(sizeof(ZCompressedInputStream) == 40);
#pragma GCC diagnostic pop

namespace {

// The source a typed argument names: a shared buffer or an input stream. ok is false when the
// argument is of a type that carries neither.
void SourceOfArgument(const ZVariantRef& argument, ZSharedBuffer*& buffer, IInputStream*& stream, bool& ok) {
    buffer = nullptr;
    stream = nullptr;
    if (ArgumentPointee(argument) == TypeOf<ZSharedBuffer>() && ArgumentObject(argument, &buffer)) {
        ok = true;
        return;
    }
    // Only pointers name a source; a component that is not an input stream names none.
    ok = ArgumentPointee(argument) != nullptr && InputStreamArgument(argument, &stream) &&
         (stream != nullptr || IsNullPointerArgument(argument));
}

} // namespace

ZCompressedInputStream::ZCompressedInputStream(const SComponentArguments& arguments)
    : m_nRefCount(1), m_pSourceBuffer(nullptr), m_pDecompressor(nullptr), m_pSourceStream(nullptr) {
    ZSharedBuffer* buffer = nullptr;
    IInputStream* stream = nullptr;
    bool ok = true;
    bool gzip = false;
    if (arguments.m_pValues != nullptr) {
        if (arguments.m_nCount > 0) SourceOfArgument(arguments.m_pValues[0], buffer, stream, ok);
        if (arguments.m_nCount > 1) {
            if (const bool* flag = arguments.m_pValues[1].As<bool>()) gzip = *flag;
        }
    }
    Start(buffer, stream, gzip);
    if (!ok) {
        DebugPrintf("CompressedInputStream: the first argument is neither a shared buffer nor an input stream\n");
        m_pDecompressor->Fail(ZString::FromLiteral("The source is neither a shared buffer nor an input stream"));
    }
}

ZCompressedInputStream::ZCompressedInputStream(ZSharedBuffer* source, bool gzip)
    : m_nRefCount(1), m_pSourceBuffer(nullptr), m_pDecompressor(nullptr), m_pSourceStream(nullptr) {
    Start(source, nullptr, gzip);
}

ZCompressedInputStream::ZCompressedInputStream(IInputStream* source, bool gzip)
    : m_nRefCount(1), m_pSourceBuffer(nullptr), m_pDecompressor(nullptr), m_pSourceStream(nullptr) {
    Start(nullptr, source, gzip);
}

void ZCompressedInputStream::Start(ZSharedBuffer* buffer, IInputStream* stream, bool gzip) {
    m_pSourceBuffer = buffer;
    m_pDecompressor = NewObject<ZDecompressor>(gzip);
    m_pDecompressor->AddRef();
    if (stream != nullptr) stream->AddRef();
    m_pSourceStream = stream;
}

ZCompressedInputStream::~ZCompressedInputStream() {
    if (m_pDecompressor != nullptr) m_pDecompressor->Release();
    if (m_pSourceStream != nullptr) m_pSourceStream->Release();
}

ZVariantRef ZCompressedInputStream::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

int32_t ZCompressedInputStream::AddRef() { return CountedAddRef(m_nRefCount); }

int32_t ZCompressedInputStream::Release() { return CountedRelease(this, m_nRefCount); }

void* ZCompressedInputStream::QueryInterface(TypeID type) {
    static const SInterfaceTableEntry kTable[] = {
        {StaticTypeID(), 0},
        {IInputStream::StaticTypeID(), 0},
        {IBaseInputStream::StaticTypeID(), 0},
        {nullptr, 0},
    };
    return QueryInterfaceTable(this, kTable, type);
}

bool ZCompressedInputStream::IsOpen() {
    if (m_pDecompressor->HasError()) return false;
    if (m_pSourceStream != nullptr && !m_pDecompressor->HasInput()) return m_pSourceStream->IsOpen();
    return true;
}

bool ZCompressedInputStream::CanSeek() { return false; }
int64_t ZCompressedInputStream::GetSize() { return -1; }
int64_t ZCompressedInputStream::GetPosition() { return -1; }

void ZCompressedInputStream::Close() {
    if (m_pSourceStream != nullptr) m_pSourceStream->Close();
}

ZString ZCompressedInputStream::GetErrorText() {
    if (m_pDecompressor->HasError()) return m_pDecompressor->GetError();
    return m_pSourceStream != nullptr ? m_pSourceStream->GetErrorText() : ZString();
}

int64_t ZCompressedInputStream::Skip(int64_t) { return -1; }
int64_t ZCompressedInputStream::Seek(int64_t, int32_t) { return -1; }

void ZCompressedInputStream::TakeInput() {
    if (m_pDecompressor->HasInput()) return;
    if (m_pSourceBuffer != nullptr) {
        m_pDecompressor->SetInput(m_pSourceBuffer->GetData(), m_pSourceBuffer->m_nLength);
    } else if (m_pSourceStream != nullptr) {
        // Everything that remains, in one read; with nothing there the next Read tries again.
        const int64_t read = ZSharedBuffer::ReadFromStream(m_pDecompressor->m_pInput, m_pSourceStream);
        if (read >= 1) {
            const uint32_t held = ZSharedBuffer::GetLength(m_pDecompressor->m_pInput);
            m_pDecompressor->SetInput(m_pDecompressor->m_pInput->GetData(),
                                      read < int64_t(held) ? static_cast<uint32_t>(read) : held);
        }
    }
}

int64_t ZCompressedInputStream::Read(void* destination, int64_t count) {
    if (count < 0 || (count > 0 && destination == nullptr)) return -1;
    if (m_pDecompressor->HasError()) return -1;
    if (count == 0) return 0;
    TakeInput();
    return m_pDecompressor->Inflate(destination, count);
}

int32_t ZCompressedInputStream::ReadByte() {
    uint8_t byte = 0;
    return Read(&byte, 1) == 1 ? int32_t(byte) : -1;
}

ZCompressedInputStream* CreateCompressedInputStream(ZSharedBuffer* source, bool gzip) {
    return NewObject<ZCompressedInputStream>(source, gzip);
}

ZCompressedInputStream* CreateCompressedInputStream(IInputStream* source, bool gzip) {
    return NewObject<ZCompressedInputStream>(source, gzip);
}
