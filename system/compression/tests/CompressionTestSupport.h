#pragma once
// Helpers of the compressed-stream tests: a target output stream that records what it is given
// (and can be told to refuse), byte helpers, and zlib-made gzip data.
#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/io/ZSharedBuffer.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/ReferenceCounting.h"
#include "system/io/IOutputStream.h"

namespace compression_test {

using Bytes = std::vector<uint8_t>;

// An output stream that keeps every byte written to it. Counted; tests keep it alive with one
// reference of their own.
class ZRecordingOutputStream final : public IOutputStream {
public:
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZRecordingOutputStream>(), this); }
    int32_t AddRef() override { return CountedAddRef(m_nRefCount); }
    int32_t Release() override { return CountedRelease(this, m_nRefCount); }
    void* QueryInterface(TypeID type) override {
        return type == IOutputStream::StaticTypeID() ? static_cast<IOutputStream*>(this) : nullptr;
    }
    bool IsOpen() override { return !m_bClosed; }
    int64_t Write(const void* source, int64_t count) override {
        ++m_nWrites;
        if (count > m_nLargestWrite) m_nLargestWrite = count;
        if (m_bRefuse) return -1;
        const auto* bytes = static_cast<const uint8_t*>(source);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + count);
        return count;
    }
    bool Flush() override {
        ++m_nFlushes;
        return true;
    }
    bool Close() override {
        ++m_nCloses;
        m_bClosed = true;
        return true;
    }
    bool CanSeek() override { return false; }
    int64_t Seek(int64_t, int32_t) override { return -1; }
    ZString GetErrorText() override { return m_bRefuse ? ZString::FromLiteral("disk full") : ZString(); }

    std::atomic<int32_t> m_nRefCount{1};
    Bytes m_Bytes;
    int m_nWrites = 0;
    int64_t m_nLargestWrite = 0;
    int m_nFlushes = 0;
    int m_nCloses = 0;
    bool m_bClosed = false;
    bool m_bRefuse = false;
};

inline ZRecordingOutputStream* NewRecorder() { return NewObject<ZRecordingOutputStream>(); }

// Compressible, but not trivially: words from a small vocabulary chosen by a fixed generator,
// with some raw bytes mixed in.
inline Bytes SampleData(size_t size, uint32_t seed = 1) {
    static const char* const kWords[] = {"guard ", "door ", "suit ", "alarm ", "crowd ", "\n", "exit "};
    Bytes data;
    data.reserve(size);
    uint32_t state = seed;
    while (data.size() < size) {
        state = state * 1664525u + 1013904223u;
        if ((state >> 28) == 0) {
            data.push_back(static_cast<uint8_t>(state >> 16));
            continue;
        }
        for (const char* c = kWords[(state >> 24) % 7]; *c != '\0' && data.size() < size; ++c) data.push_back(uint8_t(*c));
    }
    return data;
}

// A shared buffer holding a copy of the bytes (null for none); release it with ZSharedBuffer::Release.
inline ZSharedBuffer* BufferOf(const Bytes& bytes) {
    ZSharedBuffer* buffer = nullptr;
    if (!bytes.empty()) ZSharedBuffer::Resize(buffer, bytes.data(), bytes.size());
    return buffer;
}

// The bytes compressed by zlib itself with the gzip wrapper.
inline Bytes GzipOf(const Bytes& data) {
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, data.size()) + 32);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

} // namespace compression_test
