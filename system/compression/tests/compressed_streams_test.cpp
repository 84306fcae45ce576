// The compressed streams: the exact bytes of an empty stream, round trips, what Write answers,
// finishing twice, gzip, the end of the data, and damaged or missing input and targets.
#include <gtest/gtest.h>

#include "runtime/core/io/ZBufferInputStream.h"
#include "runtime/core/io/ZBufferOutputStream.h"
#include "system/compression/ZCompressedInputStream.h"
#include "system/compression/ZCompressedOutputStream.h"
#include "system/compression/tests/CompressionTestSupport.h"

using namespace compression_test;

namespace {

// Compresses data in writes of at most piece bytes (0: one write) and closes the stream.
Bytes Compress(const Bytes& data, size_t piece = 0) {
    ZRecordingOutputStream* target = NewRecorder();
    ZCompressedOutputStream* stream = CreateCompressedOutputStream(target);
    if (piece == 0) piece = data.size() + 1;
    for (size_t at = 0; at < data.size(); at += piece) {
        const size_t n = std::min(piece, data.size() - at);
        EXPECT_GE(stream->Write(data.data() + at, int64_t(n)), 0);
    }
    EXPECT_TRUE(stream->Close());
    stream->Release();
    Bytes bytes = target->m_Bytes;
    target->Release();
    return bytes;
}

// Reads the stream to its end in reads of piece bytes; last is the answer that ended it.
Bytes ReadAll(IInputStream* stream, size_t piece, int64_t* last = nullptr) {
    Bytes out;
    std::vector<uint8_t> chunk(piece);
    int64_t n;
    while ((n = stream->Read(chunk.data(), int64_t(piece))) > 0) out.insert(out.end(), chunk.begin(), chunk.begin() + n);
    if (last != nullptr) *last = n;
    return out;
}

Bytes Decompress(const Bytes& compressed, size_t piece, bool gzip = false) {
    ZSharedBuffer* buffer = BufferOf(compressed);
    ZCompressedInputStream* stream = CreateCompressedInputStream(buffer, gzip);
    int64_t last = 1;
    Bytes out = ReadAll(stream, piece, &last);
    EXPECT_EQ(last, 0) << stream->GetErrorText().CStr();
    stream->Release();
    ZSharedBuffer::Release(buffer);
    return out;
}

} // namespace

TEST(CompressedOutputStream, AnEmptyClosedStreamIsTheEightBytesOfAnEmptyZlibStream) {
    ZSharedBuffer* buffer = nullptr;
    IOutputStream* target = CreateBufferOutputStream(&buffer);
    ZCompressedOutputStream* stream = CreateCompressedOutputStream(target);
    target->Release(); // the compressed stream holds its own reference
    EXPECT_TRUE(stream->IsOpen());
    EXPECT_TRUE(stream->Close());
    stream->Release();

    const Bytes expected = {0x78, 0x5E, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
    ASSERT_EQ(ZSharedBuffer::GetLength(buffer), expected.size());
    EXPECT_EQ(Bytes(buffer->GetData(), buffer->GetData() + expected.size()), expected);
    ZSharedBuffer::Release(buffer);
}

TEST(CompressedStreams, DataRoundTrips) {
    struct SCase {
        size_t m_nSize;
        size_t m_nWritePiece; // 0: one write
        size_t m_nReadPiece;
    };
    const SCase kCases[] = {
        {1, 0, 1}, {5, 0, 4096}, {70000, 0, 4096}, {70000, 1000, 333}, {300000, 65536, 100000}, {20000, 1, 20000},
    };
    for (const SCase& c : kCases) {
        const Bytes data = SampleData(c.m_nSize, uint32_t(c.m_nSize));
        const Bytes compressed = Compress(data, c.m_nWritePiece);
        ASSERT_GE(compressed.size(), 8u);
        EXPECT_EQ(compressed[0], 0x78);
        EXPECT_EQ(compressed[1], 0x5E);
        EXPECT_EQ(Decompress(compressed, c.m_nReadPiece), data)
            << "size " << c.m_nSize << ", writes of " << c.m_nWritePiece << ", reads of " << c.m_nReadPiece;
    }
}

TEST(CompressedStreams, AStreamSourceIsReadOnceAndHeldUntilTheEnd) {
    const Bytes data = SampleData(50000);
    const Bytes compressed = Compress(data);
    ZSharedBuffer* buffer = BufferOf(compressed);
    ZBufferInputStream* source = CreateBufferInputStream(buffer);
    ZCompressedInputStream* stream = CreateCompressedInputStream(source, false);
    EXPECT_EQ(source->m_nRefCount.load(), 2);
    EXPECT_TRUE(stream->IsOpen());

    uint8_t first[10];
    ASSERT_EQ(stream->Read(first, 10), 10);
    EXPECT_EQ(source->GetPosition(), int64_t(compressed.size())); // all of it taken at once
    EXPECT_TRUE(stream->IsOpen()); // the data now lives in the stream, although the source is drained
    Bytes out(first, first + 10);
    const Bytes rest = ReadAll(stream, 4096);
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_EQ(out, data);

    stream->Release();
    EXPECT_EQ(source->m_nRefCount.load(), 1);
    source->Release();
    ZSharedBuffer::Release(buffer);
}

TEST(CompressedOutputStream, WriteAnswersTheCompressedBytesHandedOnDuringTheCall) {
    const Bytes data = SampleData(100000, 7);
    ZRecordingOutputStream* target = NewRecorder();
    ZCompressedOutputStream* stream = CreateCompressedOutputStream(target);

    const int64_t answered = stream->Write(data.data(), int64_t(data.size()));
    EXPECT_EQ(answered, int64_t(target->m_Bytes.size()));
    EXPECT_LT(answered, int64_t(data.size()));
    const size_t beforeClose = target->m_Bytes.size();

    EXPECT_TRUE(stream->Close());
    EXPECT_GT(target->m_Bytes.size(), beforeClose); // the rest and the trailer come at the finish
    EXPECT_EQ(target->m_nCloses, 1);
    EXPECT_EQ(Decompress(target->m_Bytes, 8192), data);

    stream->Release();
    target->Release();
}

TEST(CompressedOutputStream, OutputGoesToTheTargetInBlocksOfAtMost16384Bytes) {
    // Incompressible bytes, so that the output fills several blocks.
    Bytes data(100000);
    uint32_t state = 99;
    for (uint8_t& b : data) b = uint8_t((state = state * 1103515245u + 12345u) >> 23);

    ZRecordingOutputStream* target = NewRecorder();
    ZCompressedOutputStream* stream = CreateCompressedOutputStream(target);
    stream->Write(data.data(), int64_t(data.size()));
    EXPECT_TRUE(stream->Close());
    EXPECT_GT(target->m_Bytes.size(), 3u * 16384);
    EXPECT_EQ(target->m_nLargestWrite, 16384);
    EXPECT_EQ(Decompress(target->m_Bytes, 4096), data);
    stream->Release();
    target->Release();
}

TEST(CompressedOutputStream, AfterTheFinishNothingMoreIsWritten) {
    ZRecordingOutputStream* target = NewRecorder();
    ZCompressedOutputStream* stream = CreateCompressedOutputStream(target);
    const Bytes data = SampleData(1000);
    stream->Write(data.data(), int64_t(data.size()));
    EXPECT_TRUE(stream->Flush());
    EXPECT_EQ(target->m_nFlushes, 1);
    const Bytes finished = target->m_Bytes;

    EXPECT_EQ(stream->Write(data.data(), int64_t(data.size())), 0);
    EXPECT_TRUE(stream->Close());
    EXPECT_TRUE(stream->Close()); // a second Close writes nothing and passes on the target's answer
    EXPECT_EQ(target->m_nCloses, 2);
    EXPECT_EQ(target->m_Bytes, finished);
    EXPECT_EQ(Decompress(finished, 4096), data);
    stream->Release();
    target->Release();
}

TEST(CompressedOutputStream, WithoutTargetEveryOperationFails) {
    ZCompressedOutputStream* stream = CreateCompressedOutputStream(nullptr);
    const uint8_t byte = 1;
    EXPECT_FALSE(stream->IsOpen());
    EXPECT_EQ(stream->Write(&byte, 1), -1);
    EXPECT_FALSE(stream->Flush());
    EXPECT_FALSE(stream->Close());
    EXPECT_FALSE(stream->CanSeek());
    EXPECT_EQ(stream->Seek(0, SEEK_ORIGIN_BEGIN), -1);
    EXPECT_TRUE(stream->GetErrorText().IsEmpty());
    stream->Release();
}

TEST(CompressedOutputStream, ATargetThatRefusesBytesMakesWriteAndCloseFail) {
    ZRecordingOutputStream* target = NewRecorder();
    target->m_bRefuse = true;
    ZCompressedOutputStream* stream = CreateCompressedOutputStream(target);
    const Bytes data = SampleData(200000);
    EXPECT_EQ(stream->Write(data.data(), int64_t(data.size())), -1);
    EXPECT_FALSE(stream->Close());
    EXPECT_EQ(target->m_nCloses, 1); // the target is closed all the same
    EXPECT_STREQ(stream->GetErrorText().CStr(), "disk full");

    const uint8_t byte = 0;
    EXPECT_EQ(stream->Write(nullptr, 1), -1);
    EXPECT_EQ(stream->Write(&byte, -1), -1);
    stream->Release();
    target->Release();
}

TEST(CompressedInputStream, GzipDataNeedsTheGzipFlag) {
    const Bytes data = SampleData(30000, 3);
    const Bytes gzip = GzipOf(data);
    ASSERT_EQ(gzip[0], 0x1F);
    EXPECT_EQ(Decompress(gzip, 4096, true), data);

    // Read as zlib data, the gzip header is damage.
    ZSharedBuffer* buffer = BufferOf(gzip);
    ZCompressedInputStream* stream = CreateCompressedInputStream(buffer, false);
    uint8_t out[64];
    EXPECT_EQ(stream->Read(out, sizeof(out)), -1);
    EXPECT_STREQ(stream->GetErrorText().CStr(), "Corrupt compressed data: incorrect header check");
    EXPECT_FALSE(stream->IsOpen());
    stream->Release();

    // And zlib data read with the gzip flag.
    const Bytes zlib = Compress(data);
    ZSharedBuffer* zlibBuffer = BufferOf(zlib);
    stream = CreateCompressedInputStream(zlibBuffer, true);
    EXPECT_EQ(stream->Read(out, sizeof(out)), -1);
    EXPECT_FALSE(stream->GetErrorText().IsEmpty());
    stream->Release();
    ZSharedBuffer::Release(zlibBuffer);
    ZSharedBuffer::Release(buffer);
}

TEST(CompressedInputStream, AReadPastTheEndAnswersWhatRemainsThenZero) {
    const Bytes data = SampleData(100);
    ZSharedBuffer* buffer = BufferOf(Compress(data));
    ZCompressedInputStream* stream = CreateCompressedInputStream(buffer);
    uint8_t out[500];
    EXPECT_EQ(stream->Read(out, 60), 60);
    EXPECT_EQ(stream->Read(out + 60, 400), 40);
    EXPECT_EQ(Bytes(out, out + 100), data);
    EXPECT_EQ(stream->Read(out, 400), 0);
    EXPECT_EQ(stream->Read(out, 400), 0);
    EXPECT_EQ(stream->ReadByte(), -1);
    EXPECT_TRUE(stream->GetErrorText().IsEmpty());
    stream->Release();
    ZSharedBuffer::Release(buffer);
}

TEST(CompressedInputStream, ReadByteAnswersUnsignedBytesAndMinusOneAtTheEnd) {
    const Bytes data = {0x41, 0xFF, 0x80};
    ZSharedBuffer* buffer = BufferOf(Compress(data));
    ZCompressedInputStream* stream = CreateCompressedInputStream(buffer);
    EXPECT_EQ(stream->ReadByte(), 0x41);
    EXPECT_EQ(stream->ReadByte(), 0xFF);
    EXPECT_EQ(stream->ReadByte(), 0x80);
    EXPECT_EQ(stream->ReadByte(), -1);
    stream->Release();
    ZSharedBuffer::Release(buffer);
}

TEST(CompressedInputStream, EmptySourcesGiveZeroBytes) {
    uint8_t out[16];
    ZCompressedInputStream* noBuffer = CreateCompressedInputStream(static_cast<ZSharedBuffer*>(nullptr));
    EXPECT_EQ(noBuffer->Read(out, 16), 0);
    EXPECT_EQ(noBuffer->Read(out, 16), 0);
    EXPECT_TRUE(noBuffer->IsOpen());
    noBuffer->Release();

    ZBufferInputStream* empty = CreateBufferInputStream(nullptr);
    ZCompressedInputStream* fromEmpty = CreateCompressedInputStream(empty);
    EXPECT_FALSE(fromEmpty->IsOpen()); // the source stream has nothing to give
    EXPECT_EQ(fromEmpty->Read(out, 16), 0);
    EXPECT_EQ(fromEmpty->Read(out, 16), 0);
    EXPECT_TRUE(fromEmpty->GetErrorText().IsEmpty());
    fromEmpty->Release();
    empty->Release();
}

TEST(CompressedInputStream, TheInterfaceOperationsItDoesNotSupportAnswerMinusOne) {
    ZCompressedInputStream* stream = CreateCompressedInputStream(static_cast<ZSharedBuffer*>(nullptr));
    EXPECT_FALSE(stream->CanSeek());
    EXPECT_EQ(stream->GetSize(), -1);
    EXPECT_EQ(stream->GetPosition(), -1);
    EXPECT_EQ(stream->Skip(4), -1);
    EXPECT_EQ(stream->Seek(0, SEEK_ORIGIN_BEGIN), -1);
    uint8_t out[4];
    EXPECT_EQ(stream->Read(nullptr, 4), -1);
    EXPECT_EQ(stream->Read(out, -1), -1);
    EXPECT_EQ(stream->Read(out, 0), 0);
    stream->Release();
}

TEST(CompressedInputStream, DamagedDataGivesAnErrorNotACrash) {
    const Bytes data = SampleData(40000, 11);
    const Bytes good = Compress(data);

    struct SCase {
        const char* m_pName;
        Bytes m_Bytes;
    };
    std::vector<SCase> cases;
    cases.push_back({"cut in the middle", Bytes(good.begin(), good.begin() + good.size() / 2)});
    cases.push_back({"header only", Bytes(good.begin(), good.begin() + 2)});
    cases.push_back({"without the checksum", Bytes(good.begin(), good.end() - 4)});
    Bytes badChecksum = good;
    badChecksum.back() ^= 0x55;
    cases.push_back({"wrong checksum", badChecksum});
    Bytes badBlock = good;
    badBlock[2] |= 0x06; // block type 3 does not exist
    cases.push_back({"reserved block type", badBlock});
    Bytes garbage(5000);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 131 + 7);
    cases.push_back({"garbage", garbage});
    Bytes noise = good;
    for (size_t i = 40; i < noise.size() - 10; i += 97) noise[i] ^= 0xA5;
    cases.push_back({"noise", noise});

    for (const SCase& c : cases) {
        ZSharedBuffer* buffer = BufferOf(c.m_Bytes);
        ZCompressedInputStream* stream = CreateCompressedInputStream(buffer);
        int64_t last = 0;
        const Bytes out = ReadAll(stream, 3000, &last);
        EXPECT_EQ(last, -1) << c.m_pName;
        EXPECT_LE(out.size(), data.size()) << c.m_pName;
        EXPECT_EQ(Bytes(data.begin(), data.begin() + out.size()), out) << c.m_pName << ": what came out was right";
        EXPECT_TRUE(stream->GetErrorText().StartsWith("Corrupt compressed data: "_zs)) << c.m_pName;
        EXPECT_FALSE(stream->IsOpen()) << c.m_pName;
        EXPECT_EQ(stream->Read(const_cast<uint8_t*>(data.data()), 10), -1) << c.m_pName << ": the error sticks";
        stream->Release();
        ZSharedBuffer::Release(buffer);
    }
}
