#include "runtime/core/io/ZSharedBuffer.h"

#include <cstring>

#include "runtime/core/memory/MemoryManager.h"
#include "system/io/IInputStream.h"

namespace {

void ReleaseBlock(ZSharedBuffer* block) {
    if (block == nullptr) return;
    if (block->m_nRefCount > 1) {
        --block->m_nRefCount;
    } else {
        MemFreeAny(block);
    }
}

} // namespace

bool ZSharedBuffer::Resize(ZSharedBuffer*& handle, const void* source, uint64_t length) {
    if (length == 0) {
        Release(handle);
        return true;
    }
    if (length > kMaxLength) return false;

    auto* block = static_cast<ZSharedBuffer*>(MemAlloc(static_cast<size_t>(length) + sizeof(ZSharedBuffer)));
    if (block == nullptr) return false;
    ZSharedBuffer* old = handle;
    if (source != nullptr) {
        memcpy(block->GetData(), source, static_cast<size_t>(length));
    } else if (old != nullptr) {
        const uint64_t keep = length < old->m_nLength ? length : old->m_nLength;
        memcpy(block->GetData(), old->GetData(), static_cast<size_t>(keep));
    }
    block->m_nRefCount = 1;
    block->m_nLength = static_cast<uint32_t>(length);
    ReleaseBlock(old);
    handle = block;
    return true;
}

void ZSharedBuffer::Assign(ZSharedBuffer*& handle, ZSharedBuffer* const& other) {
    if (&handle == &other || handle == other) return;
    ZSharedBuffer* taken = other;
    if (taken != nullptr) ++taken->m_nRefCount;
    ReleaseBlock(handle);
    handle = taken;
}

void ZSharedBuffer::Release(ZSharedBuffer*& handle) {
    ReleaseBlock(handle);
    handle = nullptr;
}

int64_t ZSharedBuffer::ReadFromStream(ZSharedBuffer*& handle, IInputStream* stream) {
    Release(handle);
    if (stream == nullptr) return -1;
    const int64_t size = stream->GetSize();
    const int64_t position = stream->GetPosition();
    if (size < 0 || position < 0) return -1;
    const int64_t remaining = size - position;
    if (remaining < 1 || static_cast<uint64_t>(remaining) > kMaxLength) return -1;
    if (!Resize(handle, nullptr, static_cast<uint64_t>(remaining))) return -1;
    return stream->Read(handle->GetData(), remaining);
}
