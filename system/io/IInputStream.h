#pragma once
// The byte input-stream interfaces. Every stream is a reference-counted component: after the five
// operations of IComponentInterface come the operations below, in this slot order.
//
// IBaseInputStream holds what every input stream answers, blocking or not (open state, size,
// position, close, error text, skip, seek); IInputStream adds the blocking reads. Sizes, positions,
// skips and counts are 64-bit throughout.
//
// Reference counting: AddRef increments the count atomically and answers the new value; Release
// decrements it and, when it reaches zero, deletes the stream (DeleteObject) and answers 0.
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/reflection/TypeID.h"
#include "runtime/core/string/ZString.h"

// Seek origins. No other value is part of the interface; each stream documents what it does with
// one (none of them moves).
enum ESeekOrigin : int32_t {
    SEEK_ORIGIN_END = 1,     // offset from the end
    SEEK_ORIGIN_BEGIN = 2,   // offset from the start
    SEEK_ORIGIN_CURRENT = 3, // offset from the current position
};

class IBaseInputStream : public IComponentInterface {
public:
    // True while the stream can deliver bytes (an open file; a memory stream).
    virtual bool IsOpen() = 0;
    virtual bool CanSeek() = 0;
    // Total size in bytes, or -1 when unknown.
    virtual int64_t GetSize() = 0;
    // Current read position, or -1 when unknown.
    virtual int64_t GetPosition() = 0;
    virtual void Close() = 0;
    // Why the stream failed to open; empty otherwise.
    virtual ZString GetErrorText() = 0;
    // Moves forward by count bytes; the number skipped. Each stream documents its failure answer.
    virtual int64_t Skip(int64_t count) = 0;
    // Moves to offset from origin (ESeekOrigin); each stream documents its result.
    virtual int64_t Seek(int64_t offset, int32_t origin) = 0;

    static TypeID StaticTypeID() { return TypeOf<IBaseInputStream>(); }
};

class IInputStream : public IBaseInputStream {
public:
    // Copies up to count bytes into destination; the number read (short only at the end of the
    // data), or -1 on error.
    virtual int64_t Read(void* destination, int64_t count) = 0;
    // The next byte as an unsigned value (0..255), or -1 at the end of the data (or on an
    // error): a byte 0xFF stands apart from the end on every stream.
    virtual int32_t ReadByte() = 0;

    static TypeID StaticTypeID() { return TypeOf<IInputStream>(); }
};
