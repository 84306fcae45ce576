#pragma once
// A reference-counted block of bytes held through a pointer, the handle (null means no bytes).
// The block is 8 bytes of header followed directly by the bytes. Counts change with plain
// arithmetic: a buffer, its handles and the streams over it belong to one thread at a time.
#include <cstddef>
#include <cstdint>

class IInputStream;

class ZSharedBuffer {
public:
    uint32_t m_nRefCount;
    uint32_t m_nLength; // in bytes

    uint8_t* GetData() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* GetData() const { return reinterpret_cast<const uint8_t*>(this + 1); }

    // The largest length a block can describe.
    static constexpr uint32_t kMaxLength = UINT32_MAX - 8;

    // Gives the handle a new block of exactly length bytes, count 1. With a source the bytes are
    // copied from it (the source may lie inside the old block); without one the first
    // min(length, old length) bytes of the old block are kept and the rest is not initialised.
    // The old block is released afterwards. Length 0 releases the block and nulls the handle.
    // False (the handle unchanged) when the length is beyond kMaxLength or memory runs out.
    static bool Resize(ZSharedBuffer*& handle, const void* source, uint64_t length);

    // Makes handle refer to other's block, raising its count and releasing the handle's own.
    // Nothing happens when both are the same handle or already hold the same block.
    static void Assign(ZSharedBuffer*& handle, ZSharedBuffer* const& other);

    // Drops the handle's reference (the block is freed with its last one) and nulls the handle.
    static void Release(ZSharedBuffer*& handle);

    // Releases the handle's block, then reads everything from the stream's position to its end
    // into a new block. The result is what the stream's read returns; -1 (the handle null) when
    // nothing remains to read, or when the remainder does not fit one block.
    static int64_t ReadFromStream(ZSharedBuffer*& handle, IInputStream* stream);

    // Length of the handle's block, 0 for a null handle.
    static uint32_t GetLength(const ZSharedBuffer* handle) { return handle != nullptr ? handle->m_nLength : 0; }
};
static_assert(sizeof(ZSharedBuffer) == 8);
static_assert(offsetof(ZSharedBuffer, m_nRefCount) == 0);
static_assert(offsetof(ZSharedBuffer, m_nLength) == 4);
