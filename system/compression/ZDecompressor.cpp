#include "system/compression/ZDecompressor.h"

#include <cstring>

ZDecompressor::ZDecompressor(bool gzip) : m_pInput(nullptr) {
    memset(&m_Stream, 0, sizeof(m_Stream)); // zlib's own memory functions, no input yet
    // Window bits 15 read the zlib wrapper only; 31 (15 + 16) the gzip wrapper only.
    m_bReady = inflateInit2(&m_Stream, gzip ? 31 : 15) == Z_OK;
    if (!m_bReady) m_sError = ZString::FromLiteral("Could not set up the decompressor");
}

ZDecompressor::~ZDecompressor() {
    if (m_bReady) inflateEnd(&m_Stream);
    ZSharedBuffer::Release(m_pInput);
}

void ZDecompressor::SetInput(const uint8_t* data, uint32_t length) {
    if (length == 0) return;
    m_Stream.next_in = const_cast<Bytef*>(data);
    m_Stream.avail_in = length;
    m_bHasInput = true;
}

int64_t ZDecompressor::Inflate(void* destination, int64_t count) {
    if (HasError()) return -1;
    if (count == 0 || m_bAtEnd) return 0;

    // zlib counts output in 32 bits: a larger request is served up to that much.
    const uint32_t room = count > int64_t(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(count);
    m_Stream.next_out = static_cast<Bytef*>(destination);
    m_Stream.avail_out = room;
    // Progress without output (a header, an empty block) is followed up at once, so that 0 is
    // answered only at the end of the data and damage shows in this call.
    int result;
    do {
        result = inflate(&m_Stream, Z_NO_FLUSH);
    } while (result == Z_OK && m_Stream.avail_out == room);
    const int64_t produced = room - m_Stream.avail_out;
    m_Stream.next_out = nullptr;
    m_Stream.avail_out = 0;

    switch (result) {
    case Z_OK: break;
    case Z_STREAM_END: m_bAtEnd = true; break;
    case Z_BUF_ERROR:
        // No progress was possible. Without input that is an empty source; with all of it
        // consumed before the end of the data, the data was cut short.
        if (m_bHasInput && m_Stream.avail_in == 0)
            m_sError = ZString::FromLiteral("Corrupt compressed data: the data ends before the end of the stream");
        break;
    default: {
        // Z_DATA_ERROR, Z_NEED_DICT (a preset dictionary is never available), Z_MEM_ERROR,
        // Z_STREAM_ERROR.
        const char* reason = m_Stream.msg != nullptr ? m_Stream.msg
                             : result == Z_NEED_DICT ? "a preset dictionary is required"
                             : result == Z_MEM_ERROR ? "out of memory"
                                                     : "inflate failed";
        m_sError = ZString::FromLiteral("Corrupt compressed data: ").Concat(reason);
        break;
    }
    }
    if (produced > 0) return produced;
    return HasError() ? -1 : 0;
}
