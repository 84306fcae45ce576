#include "system/compression/ZCompressedOutputStream.h"

#include <cstddef>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/DebugPrintf.h"
#include "runtime/core/module/ReferenceCounting.h"
#include "system/io/module/StreamArguments.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(ZCompressedOutputStream, m_nRefCount) == 8);
static_assert(offsetof(ZCompressedOutputStream, m_pCompressor) == 16);
static_assert(offsetof(ZCompressedOutputStream, m_pTarget) == 24);
static_assert(sizeof(ZCompressedOutputStream) == 32);
#pragma GCC diagnostic pop

namespace {

// The output stream a typed argument refers to; ok is false when the argument is of a type that
// cannot carry one.
IOutputStream* OutputStreamOfArgument(const ZVariantRef& argument, bool& ok) {
    if (argument.GetData() == nullptr || ArgumentType(argument) == nullptr) {
        ok = true;
        return nullptr;
    }
    IOutputStream* stream = nullptr;
    ok = ArgumentPointee(argument) != nullptr && OutputStreamArgument(argument, &stream) &&
         (stream != nullptr || IsNullPointerArgument(argument));
    return stream;
}

} // namespace

ZCompressedOutputStream::ZCompressedOutputStream(const SComponentArguments& arguments)
    : m_nRefCount(1), m_pCompressor(nullptr), m_pTarget(nullptr) {
    IOutputStream* target = nullptr;
    if (arguments.m_nCount > 0 && arguments.m_pValues != nullptr) {
        bool ok;
        target = OutputStreamOfArgument(arguments.m_pValues[0], ok);
        if (!ok) DebugPrintf("CompressedOutputStream: the first argument is not an output stream; no target\n");
    }
    Start(target);
}

ZCompressedOutputStream::ZCompressedOutputStream(IOutputStream* target)
    : m_nRefCount(1), m_pCompressor(nullptr), m_pTarget(nullptr) {
    Start(target);
}

void ZCompressedOutputStream::Start(IOutputStream* target) {
    m_pCompressor = NewObject<ZCompressor>();
    m_pCompressor->AddRef();
    if (target != nullptr) target->AddRef();
    m_pTarget = target;
}

ZCompressedOutputStream::~ZCompressedOutputStream() {
    if (m_pCompressor != nullptr) m_pCompressor->Release();
    if (m_pTarget != nullptr) m_pTarget->Release();
}

ZVariantRef ZCompressedOutputStream::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

int32_t ZCompressedOutputStream::AddRef() { return CountedAddRef(m_nRefCount); }

int32_t ZCompressedOutputStream::Release() { return CountedRelease(this, m_nRefCount); }

void* ZCompressedOutputStream::QueryInterface(TypeID type) {
    static const SInterfaceTableEntry kTable[] = {
        {StaticTypeID(), 0},
        {IOutputStream::StaticTypeID(), 0},
        {nullptr, 0},
    };
    return QueryInterfaceTable(this, kTable, type);
}

bool ZCompressedOutputStream::IsOpen() { return m_pTarget != nullptr && m_pTarget->IsOpen(); }

int64_t ZCompressedOutputStream::Write(const void* source, int64_t count) {
    if (m_pTarget == nullptr) return -1;
    if (count < 0 || (count > 0 && source == nullptr)) return -1;
    return m_pCompressor->Compress(m_pTarget, source, count);
}

bool ZCompressedOutputStream::Flush() {
    if (m_pTarget == nullptr) return false;
    const bool finished = m_pCompressor->Finish(m_pTarget);
    const bool flushed = m_pTarget->Flush();
    return finished && flushed;
}

bool ZCompressedOutputStream::Close() {
    if (m_pTarget == nullptr) return false;
    const bool finished = m_pCompressor->Finish(m_pTarget);
    const bool closed = m_pTarget->Close();
    return finished && closed;
}

bool ZCompressedOutputStream::CanSeek() { return false; }

int64_t ZCompressedOutputStream::Seek(int64_t, int32_t) { return -1; }

ZString ZCompressedOutputStream::GetErrorText() { return m_pTarget != nullptr ? m_pTarget->GetErrorText() : ZString(); }

ZCompressedOutputStream* CreateCompressedOutputStream(IOutputStream* target) {
    return NewObject<ZCompressedOutputStream>(target);
}
