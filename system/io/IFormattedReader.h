#pragma once
// Reads single typed values from an input stream (ZBinaryReader, component
// "System.IO.BinaryReader"). Readers and writers are singly owned: AddRef answers -1 and Release
// deletes the object. Operations after the five of IComponentInterface, in slot order.
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"
#include "system/io/IInputStream.h"

class IFormattedReader : public IComponentInterface {
public:
    // The stream read from (the reader keeps its reference).
    virtual IInputStream* GetStream() = 0;
    // True when the stream delivered exactly count bytes into buffer.
    virtual bool ReadBytes(void* buffer, int64_t count) = 0;
    // Reads one value of the type into value; false when the type is not readable or the bytes
    // did not arrive (the bytes that did arrive may be in value).
    virtual bool ReadValue(void* value, TypeID type) = 0;
    // Answers false; kept for its slot.
    virtual bool Reserved() = 0;

    static TypeID StaticTypeID() { return TypeOf<IFormattedReader>(); }
};
