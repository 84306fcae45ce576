#pragma once
// ReadBinaryObject: one BIN1 image from a stream into a block of its own.
#include <cstdint>

class IInputStream;

struct SBinaryObject {
    void* m_pObject = nullptr; // from the default allocator (MemFree), null on failure
    uint32_t m_nSize = 0;
};

// When the stream is open: reads a BIN1 header through the binary deserializer
// ("System.Serializer.BinaryDeserializer"), allocates a block of the size and alignment the header
// gives, and reads the body into it. True with the block on success. The caller's reference on the
// stream is released in every case (a null stream gives false).
bool ReadBinaryObject(IInputStream* stream, SBinaryObject& out);
