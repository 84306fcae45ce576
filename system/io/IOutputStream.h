#pragma once
// The byte output-stream interface: a reference-counted component whose operations after the five
// of IComponentInterface come in this slot order. Counts and offsets are 64-bit. Reference
// counting works as for the input streams (IInputStream.h).
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/reflection/TypeID.h"
#include "runtime/core/string/ZString.h"
#include "system/io/IInputStream.h" // ESeekOrigin

class IOutputStream : public IComponentInterface {
public:
    virtual bool IsOpen() = 0;
    // Writes count bytes from source; the number written, or -1 on error.
    virtual int64_t Write(const void* source, int64_t count) = 0;
    virtual bool Flush() = 0;
    virtual bool Close() = 0;
    // False for streams that cannot move their write position (memory streams among them).
    virtual bool CanSeek() = 0;
    // Moves the write position to offset from origin (ESeekOrigin); each stream documents its
    // result.
    virtual int64_t Seek(int64_t offset, int32_t origin) = 0;
    // Why the stream failed to open; empty otherwise.
    virtual ZString GetErrorText() = 0;

    static TypeID StaticTypeID() { return TypeOf<IOutputStream>(); }
};
