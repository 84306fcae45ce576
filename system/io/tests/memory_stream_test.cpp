// The memory streams and the hashing stream.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "system/io/ZHashingOutputStream.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/io/ZMemoryOutputStream.h"
#include "system/io/tests/StreamTestSupport.h"

namespace {

using stream_test::Bytes;
using stream_test::Ref;
using stream_test::Text;

TEST(MemoryInputStream, SeeksClampToTheMemoryAndReadsStopAtItsEnd) {
    uint8_t memory[100];
    for (int i = 0; i < 100; ++i) memory[i] = uint8_t(i);
    Ref<ZMemoryInputStream> in(ZMemoryInputStream::Create(memory, memory + 100));
    EXPECT_TRUE(in->IsOpen());
    EXPECT_TRUE(in->CanSeek());
    EXPECT_EQ(in->GetSize(), 100);
    EXPECT_EQ(in->GetData(), memory);
    EXPECT_TRUE(in->GetErrorText().IsEmpty());

    const struct {
        int64_t m_nStart;
        int64_t m_nOffset;
        int32_t m_nOrigin;
        int64_t m_nResult;
    } cases[] = {
        {0, -10, SEEK_ORIGIN_END, 90},        {0, 500, SEEK_ORIGIN_BEGIN, 100},    {3, -5, SEEK_ORIGIN_CURRENT, 0},
        {50, 10, SEEK_ORIGIN_CURRENT, 60},    {0, -500, SEEK_ORIGIN_END, 0},       {0, INT64_MAX, SEEK_ORIGIN_END, 100},
        {7, INT64_MIN, SEEK_ORIGIN_CURRENT, 0}, {40, 1, 0, 40},                   {40, 1, 9, 40},
    };
    for (const auto& c : cases) {
        in->Seek(c.m_nStart, SEEK_ORIGIN_BEGIN);
        EXPECT_EQ(in->Seek(c.m_nOffset, c.m_nOrigin), c.m_nResult) << c.m_nStart << " " << c.m_nOffset;
        EXPECT_EQ(in->GetPosition(), c.m_nResult);
    }

    uint8_t buffer[20];
    in->Seek(90, SEEK_ORIGIN_BEGIN);
    ASSERT_EQ(in->Read(buffer, 20), 10);
    EXPECT_EQ(0, memcmp(buffer, memory + 90, 10));
    EXPECT_EQ(in->Read(buffer, 20), 0);
    EXPECT_EQ(in->Read(buffer, -1), -1);

    in->Seek(95, SEEK_ORIGIN_BEGIN);
    EXPECT_EQ(in->Skip(3), 3);
    EXPECT_EQ(in->Skip(10), 2);
    EXPECT_EQ(in->Skip(10), 0);
    EXPECT_EQ(in->Skip(-5), 0);
    EXPECT_EQ(in->GetPosition(), 100);
}

TEST(MemoryInputStream, ReadByteTellsTheByte0xFFFromTheEnd) {
    const uint8_t memory[] = {0xFF, 0x80, 0x00};
    Ref<ZMemoryInputStream> in(ZMemoryInputStream::Create(memory, memory + 3));
    const int32_t expected[] = {255, 128, 0, -1, -1};
    for (int32_t value : expected) EXPECT_EQ(in->ReadByte(), value);

    // An empty or reversed range is an empty stream.
    Ref<ZMemoryInputStream> reversed(ZMemoryInputStream::Create(memory + 3, memory));
    EXPECT_EQ(reversed->GetSize(), 0);
    EXPECT_EQ(reversed->ReadByte(), -1);
}

TEST(MemoryOutputStream, GrowsByItsFactorAndExtraAndAppends) {
    TArray<uint8_t> array;
    Ref<ZMemoryOutputStream> out(ZMemoryOutputStream::Create(&array));
    EXPECT_TRUE(out->IsOpen());
    EXPECT_FALSE(out->CanSeek());
    EXPECT_EQ(out->Write("0123456789", 0), 0);
    EXPECT_EQ(array.Size(), 0u);
    ASSERT_EQ(out->Write("0123456789", 10), 10);
    EXPECT_EQ(array.Capacity(), 30u); // 10 x 3.0 + 0
    ASSERT_EQ(out->Write("abc", 3), 3);
    EXPECT_EQ(array.Capacity(), 30u);
    EXPECT_EQ(Text(array), "0123456789abc");
    EXPECT_EQ(out->Seek(0, SEEK_ORIGIN_BEGIN), 13); // does not move: answers the size
    EXPECT_TRUE(out->Flush());
    EXPECT_TRUE(out->Close());

    const struct {
        float m_fFactor;
        uint32_t m_nExtra;
        uint32_t m_nWrite;
        uint32_t m_nCapacity;
    } cases[] = {
        {1.0f, 100, 20, 120}, {1.5f, 0, 40, 60}, {0.5f, 0, 40, 40}, {-2.0f, 0, 40, 40}, {2.0f, 0, 4, 8},
    };
    std::vector<uint8_t> bytes(64, 7);
    for (const auto& c : cases) {
        TArray<uint8_t> target;
        Ref<ZMemoryOutputStream> grown(ZMemoryOutputStream::Create(&target, c.m_fFactor, c.m_nExtra));
        ASSERT_EQ(grown->Write(bytes.data(), c.m_nWrite), int64_t(c.m_nWrite));
        EXPECT_EQ(target.Capacity(), c.m_nCapacity) << c.m_fFactor << " " << c.m_nExtra;
        EXPECT_EQ(target.IsInline(), c.m_nCapacity <= 16);
        EXPECT_EQ(Bytes(target), std::vector<uint8_t>(c.m_nWrite, 7));
    }
}

TEST(MemoryOutputStream, RefusesWhatTheArrayCannotHoldAndWorksWithoutTarget) {
    TArray<uint8_t> array;
    Ref<ZMemoryOutputStream> out(ZMemoryOutputStream::Create(&array));
    const char byte = 'x';
    // More than an array can count: refused before a byte is read or the array touched.
    EXPECT_EQ(out->Write(&byte, int64_t(1) << 32), -1);
    EXPECT_EQ(out->Write(&byte, -1), -1);
    EXPECT_EQ(out->Write(nullptr, 1), -1);
    EXPECT_EQ(array.Size(), 0u);
    EXPECT_EQ(array.Capacity(), 0u);

    Ref<ZMemoryOutputStream> none(ZMemoryOutputStream::Create(nullptr));
    EXPECT_FALSE(none->IsOpen());
    EXPECT_EQ(none->Write(&byte, 1), 0);
    EXPECT_EQ(none->Seek(0, SEEK_ORIGIN_BEGIN), -1);
}

TEST(HashingOutputStream, OneWriteGivesTheCrcAndSeveralWritesChainIt) {
    TArray<uint8_t> whole;
    TArray<uint8_t> pieces;
    Ref<ZMemoryOutputStream> wholeTarget(ZMemoryOutputStream::Create(&whole));
    Ref<ZMemoryOutputStream> piecesTarget(ZMemoryOutputStream::Create(&pieces));
    Ref<ZHashingOutputStream> once(ZHashingOutputStream::Create(wholeTarget.Get()));
    Ref<ZHashingOutputStream> thrice(ZHashingOutputStream::Create(piecesTarget.Get()));

    EXPECT_EQ(once->GetHash(), 0xFFFFFFFFu);
    ASSERT_EQ(once->Write("abc", 3), 3);
    ASSERT_EQ(thrice->Write("a", 1), 1);
    ASSERT_EQ(thrice->Write("b", 1), 1);
    ASSERT_EQ(thrice->Write("c", 1), 1);
    EXPECT_EQ(once->GetHash(), 0x352441C2u);
    EXPECT_EQ(thrice->GetHash(), 0xA6FFBCB0u);
    EXPECT_EQ(once->GetTotalBytes(), 3);
    EXPECT_EQ(thrice->GetTotalBytes(), 3);
    // The bytes went on to the targets.
    EXPECT_EQ(Text(whole), "abc");
    EXPECT_EQ(Text(pieces), "abc");
    // The other operations answer what the target answers.
    EXPECT_TRUE(once->IsOpen());
    EXPECT_FALSE(once->CanSeek());
    EXPECT_EQ(once->Seek(0, SEEK_ORIGIN_BEGIN), 3);
    EXPECT_TRUE(once->Flush());
    EXPECT_TRUE(once->Close());
}

TEST(HashingOutputStream, WithoutTargetNothingIsCountedOrHashed) {
    Ref<ZHashingOutputStream> none(ZHashingOutputStream::Create(nullptr));
    EXPECT_EQ(none->Write("abc", 3), -1);
    EXPECT_EQ(none->GetTotalBytes(), 0);
    EXPECT_EQ(none->GetHash(), 0xFFFFFFFFu);
    EXPECT_FALSE(none->IsOpen());
    EXPECT_FALSE(none->Flush());
    EXPECT_FALSE(none->Close());
    EXPECT_FALSE(none->CanSeek());
    EXPECT_EQ(none->Seek(0, SEEK_ORIGIN_BEGIN), -1);
    EXPECT_TRUE(none->GetErrorText().IsEmpty());
}

TEST(HashingOutputStream, HoldsAReferenceOnItsTarget) {
    TArray<uint8_t> array;
    ZMemoryOutputStream* target = ZMemoryOutputStream::Create(&array);
    ZHashingOutputStream* hashing = ZHashingOutputStream::Create(target);
    EXPECT_EQ(target->AddRef(), 3); // the creator's, the hashing stream's and this one
    EXPECT_EQ(target->Release(), 2);
    EXPECT_EQ(hashing->AddRef(), 2);
    EXPECT_EQ(hashing->Release(), 1);
    EXPECT_EQ(hashing->Release(), 0); // deleted: gives its reference back
    EXPECT_EQ(target->Release(), 0);
}

TEST(Streams, QueryInterfaceKnowsEachStreamsInterfaces) {
    const uint8_t memory[1] = {};
    TArray<uint8_t> array;
    Ref<ZMemoryInputStream> in(ZMemoryInputStream::Create(memory, memory + 1));
    Ref<ZMemoryOutputStream> out(ZMemoryOutputStream::Create(&array));
    EXPECT_EQ(in->QueryInterface(IInputStream::StaticTypeID()), static_cast<IInputStream*>(in.Get()));
    EXPECT_EQ(in->QueryInterface(IBaseInputStream::StaticTypeID()), static_cast<IBaseInputStream*>(in.Get()));
    EXPECT_EQ(in->QueryInterface(ZMemoryInputStream::StaticTypeID()), in.Get());
    EXPECT_EQ(in->QueryInterface(IOutputStream::StaticTypeID()), nullptr);
    EXPECT_EQ(out->QueryInterface(IOutputStream::StaticTypeID()), static_cast<IOutputStream*>(out.Get()));
    EXPECT_EQ(out->QueryInterface(IInputStream::StaticTypeID()), nullptr);
    EXPECT_EQ(in->GetTypedSelf().GetTypeID(), ZMemoryInputStream::StaticTypeID());
    EXPECT_EQ(in->GetTypedSelf().GetData(), in.Get());
}

} // namespace
