#pragma once
// Writes single values of the engine's primitive types and ZString to an output stream
// (component "System.IO.BinaryWriter"), chosen by the kind code of the value's type id:
//
//   int8, uint8, char, bool     1 byte, as it is
//   int16, uint16               2 bytes, byte-reversed first when the byte-swap flag is set
//   int32, uint32, float32      4 bytes, likewise
//   int64, uint64, float64      8 bytes, likewise (with the flag the value goes most
//                               significant byte first)
//   ZString                     a 32-bit count n = length + 1 (byte-reversed with the flag), then
//                               the characters and a zero byte
//
// Every other type answers false. The flag defaults to true.
//
// Singly owned (AddRef answers -1, Release deletes). Holds a reference on its stream.
#include <cstdint>

#include "system/io/IFormattedWriter.h"

class ZBinaryWriter final : public IFormattedWriter {
public:
    // stream may be null (every write then fails).
    explicit ZBinaryWriter(IOutputStream* stream, bool byteSwap = true);
    ~ZBinaryWriter() override; // releases the stream
    ZBinaryWriter(const ZBinaryWriter&) = delete;
    ZBinaryWriter& operator=(const ZBinaryWriter&) = delete;

    // A new writer from the default allocator; null when memory ran out.
    static ZBinaryWriter* Create(IOutputStream* stream, bool byteSwap = true);

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;  // -1
    int32_t Release() override; // deletes the writer; 0
    // Knows ZBinaryWriter and IFormattedWriter.
    void* QueryInterface(TypeID type) override;

    bool WriteBytes(const void* buffer, int64_t count) override;
    bool WriteValue(const void* value, TypeID type) override;
    bool Reserved() override; // false

    IOutputStream* GetStream() const { return m_pStream; }
    bool GetByteSwap() const { return m_bByteSwap; }

    static TypeID StaticTypeID() { return TypeOf<ZBinaryWriter>(); }

private:
    bool WriteOrdered(const void* value, uint32_t size);

    IOutputStream* m_pStream;
    bool m_bByteSwap;
};
