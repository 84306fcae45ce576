#pragma once
// Writes single typed values to an output stream (ZBinaryWriter, component
// "System.IO.BinaryWriter"). Singly owned: AddRef answers -1 and Release deletes the object.
// Operations after the five of IComponentInterface, in slot order.
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"
#include "system/io/IOutputStream.h"

class IFormattedWriter : public IComponentInterface {
public:
    // True when the stream took exactly count bytes.
    virtual bool WriteBytes(const void* buffer, int64_t count) = 0;
    // Writes one value of the type; false when the type is not writable or the stream did not
    // take every byte.
    virtual bool WriteValue(const void* value, TypeID type) = 0;
    // Answers false; kept for its slot.
    virtual bool Reserved() = 0;

    static TypeID StaticTypeID() { return TypeOf<IFormattedWriter>(); }
};
