#pragma once
// Writes strings, lines ("\r\n" endings) and printf-formatted text to an output stream (component
// "System.IO.TextWriter"). Every operation answers true when the stream took every byte.
//
// Singly owned (AddRef answers -1, Release deletes). Holds a reference on its stream.
#include <cstdarg>
#include <cstdint>

#include "system/io/ITextWriter.h"

class ZTextWriter final : public ITextWriter {
public:
    // Formatted text is cut to this many characters.
    static constexpr uint32_t kMaxFormattedLength = 4095;

    // stream may be null (every write then fails).
    explicit ZTextWriter(IOutputStream* stream);
    ~ZTextWriter() override; // releases the stream
    ZTextWriter(const ZTextWriter&) = delete;
    ZTextWriter& operator=(const ZTextWriter&) = delete;

    // A new writer from the default allocator; null when memory ran out.
    static ZTextWriter* Create(IOutputStream* stream);

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;  // -1
    int32_t Release() override; // deletes the writer; 0
    // Knows ZTextWriter and ITextWriter.
    void* QueryInterface(TypeID type) override;

    IOutputStream* GetStream() override;
    bool Write(const void* buffer, int64_t count) override;
    bool WriteString(const ZString& text) override;
    bool WriteLine(const ZString& text) override;
    bool Printf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    bool PrintfAndLog(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    static TypeID StaticTypeID() { return TypeOf<ZTextWriter>(); }

private:
    bool WriteFormatted(bool log, const char* format, va_list arguments);

    IOutputStream* m_pStream;
};
