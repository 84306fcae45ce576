#pragma once
// The byte input-stream interfaces. Every stream is a reference-counted component: after the five
// operations of IComponentInterface come the operations below, in this slot order.
//
// IBaseInputStream holds what every input stream answers, blocking or not (open state, size,
// position, close, error text, skip, seek); IInputStream adds the blocking reads. Sizes, positions,
// skips and counts are 64-bit throughout.
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/reflection/TypeID.h"
#include "runtime/core/string/ZString.h"

// Seek origins. No other value is part of the interface; a stream leaves its position alone for one.
enum ESeekOrigin : int32_t {
    SEEK_ORIGIN_END = 1,     // offset from the end
    SEEK_ORIGIN_BEGIN = 2,   // offset from the start
    SEEK_ORIGIN_CURRENT = 3, // offset from the current position
};

class IBaseInputStream : public IComponentInterface {
public:
    // True while the stream can deliver bytes (an open file; a memory stream not yet at its end).
    virtual bool IsOpen() = 0;
    virtual bool CanSeek() = 0;
    // Total size in bytes, or -1 when unknown.
    virtual int64_t GetSize() = 0;
    // Current read position, or -1 when unknown.
    virtual int64_t GetPosition() = 0;
    virtual void Close() = 0;
    // Why the stream failed to open; empty otherwise.
    virtual ZString GetErrorText() = 0;
    // Moves forward by count bytes; the number skipped, or -1 at the end.
    virtual int64_t Skip(int64_t count) = 0;
    // Moves to offset from origin (ESeekOrigin); each stream documents its result.
    virtual int64_t Seek(int64_t offset, int32_t origin) = 0;

    static inline STypeID s_TypeID{};
    static TypeID StaticTypeID() { return &s_TypeID; }
};

class IInputStream : public IBaseInputStream {
public:
    // Copies up to count bytes into destination; the number read, or -1 at the end or on error.
    virtual int64_t Read(void* destination, int64_t count) = 0;
    // The next byte as a signed value (-128..127), or -1 at the end. A byte 0xFF therefore also
    // reads as -1: callers that must tell the two apart use Read.
    virtual int32_t ReadByte() = 0;

    static inline STypeID s_TypeID{};
    static TypeID StaticTypeID() { return &s_TypeID; }
};
