#pragma once
// The deflate side of a compressed output stream: a zlib stream (zlib wrapper, level 4, 32 KiB
// window) and the 16384-byte output buffer it fills. Shared and counted; the stream that made it
// holds one reference.
#include <zlib.h>

#include <cstdint>

#include "runtime/core/io/ZSharedBuffer.h"
#include "runtime/core/jobs/ZSharedPointerTarget.h"

class IOutputStream;

class ZCompressor final : public ZSharedPointerTarget {
public:
    static constexpr uint32_t kBufferSize = 16384;
    static constexpr int kLevel = 4;

    // Sets up the deflate stream and the output buffer; IsReady tells whether both worked.
    ZCompressor();
    ~ZCompressor() override; // ends the deflate stream and releases the buffer
    ZCompressor(const ZCompressor&) = delete;
    ZCompressor& operator=(const ZCompressor&) = delete;

    bool IsReady() const { return m_bReady; }
    // True once the stream's trailer has been produced: nothing more is compressed.
    bool IsFinished() const { return m_bFinished; }

    // Deflates count bytes and hands all output that zlib produced meanwhile to the target, in
    // blocks of at most kBufferSize bytes. The sum of the target's answers; -1 when the target
    // refused a block or the compressor is not ready; 0 once finished.
    int64_t Compress(IOutputStream* target, const void* data, int64_t count);

    // Produces the rest of the stream and its trailer and hands it to the target. False when
    // the compressor is not ready or the target refused a block; a finished stream writes
    // nothing and answers true.
    bool Finish(IOutputStream* target);

    // The output buffer (owned by this compressor alone) and the deflate stream.
    ZSharedBuffer* m_pBuffer;
    z_stream m_Stream;

private:
    // Hands the bytes the buffer holds to the target and points the output at its start again.
    // False when the target refused them; sum grows by the target's answer otherwise.
    bool Drain(IOutputStream* target, int64_t& sum);

    bool m_bReady = false;
    bool m_bFinished = false;
};
