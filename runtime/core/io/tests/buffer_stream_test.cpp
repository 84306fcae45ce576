#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/core/io/ZBufferInputStream.h"
#include "runtime/core/io/ZBufferOutputStream.h"
#include "runtime/core/io/ZSharedBuffer.h"

namespace {

// A buffer handle filled with bytes 0, 1, 2, ... (mod 256), released at the end of the test.
struct SBufferFixture {
    explicit SBufferFixture(uint32_t length) {
        std::vector<uint8_t> bytes(length);
        for (uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i);
        EXPECT_TRUE(ZSharedBuffer::Resize(m_pHandle, bytes.data(), length));
    }
    ~SBufferFixture() { ZSharedBuffer::Release(m_pHandle); }
    ZSharedBuffer* m_pHandle = nullptr;
};

// ---- ZSharedBuffer ----------------------------------------------------------------------

TEST(ZSharedBuffer, ResizeKeepsTheLeadingBytesAndReplacesASharedBlock) {
    SBufferFixture a(10);
    ZSharedBuffer* b = nullptr;
    ZSharedBuffer::Assign(b, a.m_pHandle);
    ZSharedBuffer* shared = a.m_pHandle;
    EXPECT_EQ(shared->m_nRefCount, 2u);

    ASSERT_TRUE(ZSharedBuffer::Resize(b, nullptr, 4));
    EXPECT_NE(b, shared);
    EXPECT_EQ(b->m_nRefCount, 1u);
    EXPECT_EQ(b->m_nLength, 4u);
    EXPECT_EQ(memcmp(b->GetData(), "\x00\x01\x02\x03", 4), 0);
    EXPECT_EQ(shared->m_nRefCount, 1u); // the old block lost b's reference, not a's
    EXPECT_EQ(shared->m_nLength, 10u);

    ASSERT_TRUE(ZSharedBuffer::Resize(b, nullptr, 0));
    EXPECT_EQ(b, nullptr);
}

TEST(ZSharedBuffer, ResizeFromASourceInsideTheOldBlock) {
    SBufferFixture a(8);
    ASSERT_TRUE(ZSharedBuffer::Resize(a.m_pHandle, a.m_pHandle->GetData() + 4, 4));
    EXPECT_EQ(memcmp(a.m_pHandle->GetData(), "\x04\x05\x06\x07", 4), 0);
}

TEST(ZSharedBuffer, ResizeRefusesALengthNoBlockCanDescribe) {
    SBufferFixture a(3);
    ZSharedBuffer* before = a.m_pHandle;
    EXPECT_FALSE(ZSharedBuffer::Resize(a.m_pHandle, nullptr, uint64_t(1) << 32));
    EXPECT_EQ(a.m_pHandle, before);
    EXPECT_EQ(a.m_pHandle->m_nLength, 3u);
}

TEST(ZSharedBuffer, AssignOfTheSameBlockChangesNoCount) {
    SBufferFixture a(3);
    ZSharedBuffer::Assign(a.m_pHandle, a.m_pHandle);
    EXPECT_EQ(a.m_pHandle->m_nRefCount, 1u);
    ZSharedBuffer* copy = nullptr;
    ZSharedBuffer::Assign(copy, a.m_pHandle);
    ZSharedBuffer::Assign(copy, a.m_pHandle);
    EXPECT_EQ(a.m_pHandle->m_nRefCount, 2u);
    ZSharedBuffer* none = nullptr;
    ZSharedBuffer::Assign(copy, none);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(a.m_pHandle->m_nRefCount, 1u);
}

TEST(ZSharedBuffer, ReadFromStreamTakesTheRestOfTheStream) {
    SBufferFixture source(100);
    ZBufferInputStream* stream = CreateBufferInputStream(source.m_pHandle);
    ASSERT_EQ(stream->Skip(60), 60);
    ZSharedBuffer* copy = nullptr;
    EXPECT_EQ(ZSharedBuffer::ReadFromStream(copy, stream), 40);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_nLength, 40u);
    EXPECT_EQ(copy->GetData()[0], 60);

    // At the end of the stream: -1 and the handle released and null.
    EXPECT_EQ(ZSharedBuffer::ReadFromStream(copy, stream), -1);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(stream->Release(), 0);
}

// ---- ZBufferInputStream -----------------------------------------------------------------

TEST(ZBufferInputStream, ReadPastTheEndAnswersMinusOneAndStaysAtTheEnd) {
    SBufferFixture source(100);
    ZBufferInputStream* stream = CreateBufferInputStream(source.m_pHandle);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetSize(), 100);
    uint8_t bytes[64] = {};
    EXPECT_EQ(stream->Seek(90, SEEK_ORIGIN_BEGIN), 0);
    EXPECT_EQ(stream->Read(bytes, 64), 10);
    EXPECT_EQ(bytes[0], 90);
    EXPECT_EQ(bytes[9], 99);
    EXPECT_FALSE(stream->IsOpen());
    EXPECT_EQ(stream->Read(bytes, 1), -1);
    EXPECT_EQ(stream->ReadByte(), -1);
    EXPECT_EQ(stream->Skip(1), -1);
    EXPECT_EQ(stream->GetPosition(), 100);
    stream->Release();
}

TEST(ZBufferInputStream, SeekResults) {
    SBufferFixture source(100);
    ZBufferInputStream* stream = CreateBufferInputStream(source.m_pHandle);
    const struct {
        int64_t m_nStart, m_nOffset;
        int32_t m_nOrigin;
        int64_t m_nResult, m_nPosition;
    } cases[] = {
        {0, 101, SEEK_ORIGIN_BEGIN, -1, 100},  // beyond the size: stops at the size
        {0, -10, SEEK_ORIGIN_END, 0, 90},
        {0, 5, SEEK_ORIGIN_END, -1, 100},
        {30, 20, SEEK_ORIGIN_CURRENT, 0, 50},
        {30, 0, 7, 0, 30},                     // unknown origin: the position stays
        {30, -31, SEEK_ORIGIN_CURRENT, -1, 30}, // before the start: refused, the position stays
        {30, -101, SEEK_ORIGIN_END, -1, 30},
        {30, INT64_MIN, SEEK_ORIGIN_END, -1, 30},
        {30, INT64_MAX, SEEK_ORIGIN_CURRENT, -1, 100},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(stream->Seek(c.m_nStart, SEEK_ORIGIN_BEGIN), 0);
        EXPECT_EQ(stream->Seek(c.m_nOffset, c.m_nOrigin), c.m_nResult) << c.m_nOffset << " from " << c.m_nOrigin;
        EXPECT_EQ(stream->GetPosition(), c.m_nPosition) << c.m_nOffset << " from " << c.m_nOrigin;
    }
    stream->Release();
}

TEST(ZBufferInputStream, ReadByteAnswersTheByteUnsignedSoThat0xFFIsNotTheEnd) {
    const uint8_t bytes[4] = {0x00, 0x7F, 0x80, 0xFF};
    SBufferFixture source(0);
    ASSERT_TRUE(ZSharedBuffer::Resize(source.m_pHandle, bytes, 4));
    ZBufferInputStream* stream = CreateBufferInputStream(source.m_pHandle);
    EXPECT_EQ(stream->ReadByte(), 0);
    EXPECT_EQ(stream->ReadByte(), 0x7F);
    EXPECT_EQ(stream->ReadByte(), 0x80);
    EXPECT_EQ(stream->ReadByte(), 0xFF);
    EXPECT_EQ(stream->GetPosition(), 4);
    EXPECT_EQ(stream->ReadByte(), -1); // only the end answers -1
    EXPECT_EQ(stream->GetPosition(), 4);
    stream->Release();
}

TEST(ZBufferInputStream, NegativeCountsAndNullDestinationsAreRefused) {
    SBufferFixture source(10);
    ZBufferInputStream* stream = CreateBufferInputStream(source.m_pHandle);
    ASSERT_EQ(stream->Skip(4), 4);
    EXPECT_EQ(stream->Skip(-3), -1);
    EXPECT_EQ(stream->Read(nullptr, 2), -1);
    uint8_t byte = 0;
    EXPECT_EQ(stream->Read(&byte, -1), -1);
    EXPECT_EQ(stream->GetPosition(), 4);
    EXPECT_EQ(stream->Read(&byte, 0), 0);
    EXPECT_EQ(stream->Read(&byte, 1), 1);
    EXPECT_EQ(byte, 4);
    stream->Release();
}

TEST(ZBufferInputStream, NullHandleGivesAnEmptyStream) {
    ZBufferInputStream* stream = CreateBufferInputStream(nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetSize(), 0);
    EXPECT_FALSE(stream->IsOpen());
    uint8_t byte;
    EXPECT_EQ(stream->Read(&byte, 1), -1);
    EXPECT_EQ(stream->ReadByte(), -1);
    stream->Release();
}

TEST(ZBufferInputStream, ComponentFaces) {
    ZBufferInputStream* stream = CreateBufferInputStream(nullptr);
    EXPECT_EQ(stream->GetTypedSelf().GetTypeID(), ZBufferInputStream::StaticTypeID());
    EXPECT_EQ(stream->GetTypedSelf().GetData(), stream);
    EXPECT_EQ(stream->QueryInterface(IInputStream::StaticTypeID()), static_cast<IInputStream*>(stream));
    EXPECT_EQ(stream->QueryInterface(IBaseInputStream::StaticTypeID()), static_cast<IBaseInputStream*>(stream));
    EXPECT_EQ(stream->QueryInterface(IOutputStream::StaticTypeID()), nullptr);
    EXPECT_TRUE(stream->CanSeek());
    EXPECT_TRUE(stream->GetErrorText().IsEmpty());
    EXPECT_EQ(stream->AddRef(), 2);
    EXPECT_EQ(stream->Release(), 1);
    EXPECT_EQ(stream->Release(), 0);
}

// ---- ZBufferOutputStream ----------------------------------------------------------------

TEST(ZBufferOutputStream, ALargeWriteGrowsTheBufferOnceThenFlushSetsTheExactLength) {
    ZSharedBuffer* handle = nullptr;
    ZBufferOutputStream* stream = CreateBufferOutputStream(&handle);
    ASSERT_NE(stream, nullptr);
    std::vector<uint8_t> bytes(3000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(stream->Write(bytes.data(), 3000), 3000);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->m_nLength, 2048u);
    EXPECT_TRUE(stream->Close());
    EXPECT_EQ(handle->m_nLength, 3000u);
    EXPECT_EQ(memcmp(handle->GetData(), bytes.data(), 3000), 0);
    stream->Release();
    ZSharedBuffer::Release(handle);
}

TEST(ZBufferOutputStream, ReleasingTheLastReferenceFlushes) {
    ZSharedBuffer* handle = nullptr;
    ZBufferOutputStream* stream = CreateBufferOutputStream(&handle);
    EXPECT_EQ(stream->Write("hello", 5), 5);
    EXPECT_EQ(stream->Write(" world", 6), 6);
    EXPECT_EQ(handle, nullptr); // still staged
    EXPECT_EQ(stream->AddRef(), 2);
    EXPECT_EQ(stream->Release(), 1);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(stream->Release(), 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->m_nLength, 11u);
    EXPECT_EQ(memcmp(handle->GetData(), "hello world", 11), 0);
    ZSharedBuffer::Release(handle);
}

TEST(ZBufferOutputStream, ManySmallWritesRoundTripThroughAnInputStream) {
    ZSharedBuffer* handle = nullptr;
    ZBufferOutputStream* out = CreateBufferOutputStream(&handle);
    for (int32_t i = 0; i < 5000; ++i) {
        const uint8_t b = static_cast<uint8_t>(i % 251);
        ASSERT_EQ(out->Write(&b, 1), 1);
    }
    EXPECT_TRUE(out->Flush());
    ZBufferInputStream* in = CreateBufferInputStream(handle);
    EXPECT_EQ(in->GetSize(), 5000);
    for (int32_t i = 0; i < 5000; ++i) {
        uint8_t b = 0;
        ASSERT_EQ(in->Read(&b, 1), 1);
        ASSERT_EQ(b, i % 251) << i;
    }
    in->Release();
    out->Release();
    ZSharedBuffer::Release(handle);
}

TEST(ZBufferOutputStream, ALongerBufferKeepsItsLengthAndItsTail) {
    SBufferFixture target(10);
    ZBufferOutputStream* stream = CreateBufferOutputStream(&target.m_pHandle);
    EXPECT_EQ(stream->Write("ab", 2), 2);
    EXPECT_TRUE(stream->Flush());
    EXPECT_EQ(target.m_pHandle->m_nLength, 10u);
    EXPECT_EQ(memcmp(target.m_pHandle->GetData(), "ab\x02\x03", 4), 0);
    stream->Release();
}

TEST(ZBufferOutputStream, RefusesBadArgumentsAndAnswersLikeAMemoryStream) {
    ZSharedBuffer* handle = nullptr;
    ZBufferOutputStream* stream = CreateBufferOutputStream(&handle);
    EXPECT_EQ(stream->Write(nullptr, 3), -1);
    EXPECT_EQ(stream->Write("x", -1), -1);
    EXPECT_EQ(stream->Write(nullptr, 0), 0);
    EXPECT_EQ(stream->Write("x", int64_t(1) << 32), -1); // more than one block can hold
    EXPECT_EQ(handle, nullptr);
    EXPECT_TRUE(stream->IsOpen());
    EXPECT_FALSE(stream->CanSeek());
    EXPECT_EQ(stream->Seek(0, SEEK_ORIGIN_BEGIN), -1);
    EXPECT_TRUE(stream->GetErrorText().IsEmpty());
    EXPECT_EQ(stream->QueryInterface(IOutputStream::StaticTypeID()), static_cast<IOutputStream*>(stream));
    EXPECT_EQ(stream->QueryInterface(IInputStream::StaticTypeID()), nullptr);
    EXPECT_EQ(CreateBufferOutputStream(nullptr), nullptr);
    stream->Release();
}

} // namespace
