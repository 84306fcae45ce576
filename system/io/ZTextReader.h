#pragma once
// Reads text line by line from an input stream (component "System.IO.TextReader").
//
// The reader fills its read-ahead buffer (of the size it was made with) from the stream whenever
// it has handed out every byte read so far, and takes the bytes in order: a line feed ends the
// line (ReadLine answers true), a zero byte or the end of the data ends it too (false: a last
// line without line feed still comes); carriage returns are dropped. A line holds at most
// kMaxLineLength characters: a longer line is handed out in pieces of that length, each with
// true, the rest following as the next line, so that nothing is lost.
//
// Singly owned (AddRef answers -1, Release deletes). Holds a reference on its stream.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "system/io/ITextReader.h"

class ZTextReader final : public ITextReader {
public:
    static constexpr uint32_t kMaxLineLength = 4095;
    // Used for a buffer size of 0 or less; larger sizes than kMaxBufferSize are cut to it.
    static constexpr int32_t kDefaultBufferSize = 4096;
    static constexpr int32_t kMaxBufferSize = 1 << 20;

    // stream may be null (every line is then empty, with false).
    ZTextReader(IInputStream* stream, int32_t bufferSize);
    ~ZTextReader() override; // releases the stream and frees the buffer
    ZTextReader(const ZTextReader&) = delete;
    ZTextReader& operator=(const ZTextReader&) = delete;

    // A new reader from the default allocator; null when memory ran out.
    static ZTextReader* Create(IInputStream* stream, int32_t bufferSize);

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;  // -1
    int32_t Release() override; // deletes the reader; 0
    // Knows ZTextReader and ITextReader.
    void* QueryInterface(TypeID type) override;

    IInputStream* GetStream() override;
    bool ReadLine(ZString& line) override;
    bool Reserved() override; // false

    uint32_t GetBufferSize() const { return m_aBuffer.Size(); }

    static TypeID StaticTypeID() { return TypeOf<ZTextReader>(); }

private:
    IInputStream* m_pStream;
    TArray<uint8_t> m_aBuffer;
    uint32_t m_nFilled; // bytes the last stream read put into the buffer
    uint32_t m_nTaken;  // of those, bytes handed out
};
