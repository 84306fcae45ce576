#pragma once
// Reads single values of the engine's primitive types and ZString from an input stream
// (component "System.IO.BinaryReader"), chosen by the kind code of the value's type id:
//
//   int8, uint8, char, bool     1 byte      int16, uint16             2 bytes
//   int32, uint32, float32      4 bytes     float64                   8 bytes
//   ZString                     a 32-bit count n = length + 1, then n bytes: the characters and
//                               a zero byte (a count of 0 reads as the empty string)
//
// Bytes are taken as they are (little-endian data reads as such); the byte-swap flag is kept for
// the writer's sake and not used for reading. int64, uint64 and every other type answer false and
// read nothing. A bool reads as true for any non-zero byte.
//
// Singly owned (AddRef answers -1, Release deletes). Holds a reference on its stream.
#include <cstdint>

#include "system/io/IFormattedReader.h"

class ZBinaryReader final : public IFormattedReader {
public:
    // stream may be null (every read then fails).
    explicit ZBinaryReader(IInputStream* stream, bool byteSwap = true);
    ~ZBinaryReader() override; // releases the stream
    ZBinaryReader(const ZBinaryReader&) = delete;
    ZBinaryReader& operator=(const ZBinaryReader&) = delete;

    // A new reader from the default allocator; null when memory ran out.
    static ZBinaryReader* Create(IInputStream* stream, bool byteSwap = true);

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;  // -1
    int32_t Release() override; // deletes the reader; 0
    // Knows ZBinaryReader and IFormattedReader.
    void* QueryInterface(TypeID type) override;

    IInputStream* GetStream() override;
    bool ReadBytes(void* buffer, int64_t count) override;
    // As described above. A ZString whose count runs past the end of a stream of known size, or
    // beyond the longest string there can be, answers false after reading only the count, so that
    // a damaged count never asks for gigabytes.
    bool ReadValue(void* value, TypeID type) override;
    bool Reserved() override; // false

    bool GetByteSwap() const { return m_bByteSwap; }

    static TypeID StaticTypeID() { return TypeOf<ZBinaryReader>(); }

private:
    bool ReadString(ZString& value);

    IInputStream* m_pStream;
    bool m_bByteSwap;
};
