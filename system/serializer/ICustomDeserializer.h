#pragma once
// A handler of BIN1 segments. The binary deserializer offers every segment of an image to each
// of its handlers in turn, in the order the segments are stored; a handler acts on the segment
// ids it knows and answers true for the rest.
//
// Operations in slot order: ProcessSegment, then the destructor.
//
// ProcessSegment receives the segment's id, its payload and payload size, and the data block
// with its size. The pointer-fixup segment (0x12EBA5ED) is offered before the deserializer
// applies its fixups, every later segment after them. A handler checks every offset, count and
// index of a segment it acts on against the payload and the data block before it patches
// anything; for a malformed segment it answers false with the reason in error, and the read
// fails.
#include <cstdint>

#include "runtime/core/string/ZString.h"

class ICustomDeserializer {
public:
    virtual bool ProcessSegment(uint32_t id, const uint8_t* payload, uint32_t payloadSize, uint8_t* data,
                                uint64_t dataSize, ZString& error) = 0;
    virtual ~ICustomDeserializer() = default;
};
