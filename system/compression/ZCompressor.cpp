#include "system/compression/ZCompressor.h"

#include <cstring>

#include "system/io/IOutputStream.h"

ZCompressor::ZCompressor() : m_pBuffer(nullptr) {
    memset(&m_Stream, 0, sizeof(m_Stream)); // zlib's own memory functions (null allocators)

    // Level 4 with a 32 KiB window and the zlib wrapper: the stream starts with 0x78 0x5E.
    const int init = deflateInit2(&m_Stream, kLevel, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    if (!ZSharedBuffer::Resize(m_pBuffer, nullptr, kBufferSize)) {
        if (init == Z_OK) deflateEnd(&m_Stream);
        return;
    }
    if (init != Z_OK) return;
    m_Stream.next_out = m_pBuffer->GetData();
    m_Stream.avail_out = kBufferSize;
    m_bReady = true;
}

ZCompressor::~ZCompressor() {
    if (m_bReady) deflateEnd(&m_Stream);
    ZSharedBuffer::Release(m_pBuffer);
}

bool ZCompressor::Drain(IOutputStream* target, int64_t& sum) {
    const uint32_t held = kBufferSize - m_Stream.avail_out;
    m_Stream.next_out = m_pBuffer->GetData();
    m_Stream.avail_out = kBufferSize;
    if (held == 0) return true;
    const int64_t written = target->Write(m_pBuffer->GetData(), held);
    if (written < 0) return false;
    sum += written;
    return true;
}

int64_t ZCompressor::Compress(IOutputStream* target, const void* data, int64_t count) {
    if (!m_bReady) return -1;
    if (m_bFinished) return 0;

    int64_t sum = 0;
    bool refused = false;
    const auto* at = static_cast<const Bytef*>(data);
    int64_t remaining = count;
    // zlib counts input in 32 bits: larger writes are fed in pieces.
    do {
        const uint32_t piece = remaining > int64_t(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(remaining);
        m_Stream.next_in = const_cast<Bytef*>(at);
        m_Stream.avail_in = piece;
        for (;;) {
            deflate(&m_Stream, Z_NO_FLUSH);
            if (m_Stream.avail_out != 0) break; // all input taken, room left
            if (!Drain(target, sum)) refused = true;
        }
        at += piece;
        remaining -= piece;
    } while (remaining > 0);
    if (!Drain(target, sum)) refused = true;

    // The caller's bytes are not kept: zlib has copied what it holds back into its window.
    m_Stream.next_in = nullptr;
    m_Stream.avail_in = 0;
    return refused ? -1 : sum;
}

bool ZCompressor::Finish(IOutputStream* target) {
    if (!m_bReady) return false;
    if (m_bFinished) return true;

    bool refused = false;
    int64_t sum = 0;
    int result;
    do {
        result = deflate(&m_Stream, Z_FINISH);
        if (!Drain(target, sum)) refused = true;
    } while (result == Z_OK);
    m_bFinished = result == Z_STREAM_END;
    return !refused && m_bFinished;
}
