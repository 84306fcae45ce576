#pragma once
// The inflate side of a compressed input stream: a zlib stream that reads either the zlib wrapper
// (RFC 1950) or, when made for gzip, the gzip wrapper (RFC 1952), and the buffer that holds the
// bytes taken from a source stream. Shared and counted; the stream that made it holds one
// reference. It also keeps the first error it met, which sticks.
#include <zlib.h>

#include <cstdint>

#include "runtime/core/io/ZSharedBuffer.h"
#include "runtime/core/jobs/ZSharedPointerTarget.h"
#include "runtime/core/string/ZString.h"

class ZDecompressor final : public ZSharedPointerTarget {
public:
    explicit ZDecompressor(bool gzip);
    ~ZDecompressor() override; // ends the inflate stream and releases the input buffer
    ZDecompressor(const ZDecompressor&) = delete;
    ZDecompressor& operator=(const ZDecompressor&) = delete;

    // True once the whole input has been handed over (SetInput with at least one byte).
    bool HasInput() const { return m_bHasInput; }
    // The compressed bytes; they must stay alive and unchanged while the stream inflates.
    void SetInput(const uint8_t* data, uint32_t length);

    // Inflates into count bytes at destination: the number of bytes produced, 0 at the end of
    // the data (or while there is no input), -1 once an error is recorded. Bytes produced before
    // an error are answered first; the error shows on the next call.
    int64_t Inflate(void* destination, int64_t count);

    bool HasError() const { return !m_sError.IsEmpty(); }
    // Records an error found outside inflating (a refused source); the first error stays.
    void Fail(const ZString& reason) {
        if (!HasError()) m_sError = reason;
    }
    // Why inflating failed ("Corrupt compressed data: ..."); empty while it has not.
    const ZString& GetError() const { return m_sError; }
    // True once the end of the compressed data was reached.
    bool IsAtEnd() const { return m_bAtEnd; }

    z_stream m_Stream;
    ZSharedBuffer* m_pInput; // bytes read from a source stream

private:
    ZString m_sError;
    bool m_bHasInput = false;
    bool m_bAtEnd = false;
    bool m_bReady = false;
};
