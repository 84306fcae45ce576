// Resource readers and the two BIN1 reference deserializers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/resource/ZResourceReader.h"
#include "runtime/resource/ZRuntimeResourceIDCustomDeserializer.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "system/serializer/Bin1Format.h"

namespace {

constexpr uint8_t kInstall = MakeResourceReferenceFlags(RESOURCE_REFERENCE_INSTALL_DEPENDENCY);
constexpr uint8_t kWeak = MakeResourceReferenceFlags(RESOURCE_REFERENCE_WEAK);

ZRuntimeResourceID Id(uint32_t n) { return ZRuntimeResourceID(0x00200000u + n, 0xABC00000u + n); }

// A table entry (index returned) with references: Id(1) install, null, Id(2) weak, and one
// unresolved reference.
class ResourceReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZResourceTable& table = m_Resources.Table();
        m_nOwner = table.CreateEntry(Id(100));
        table.GetEntry(m_nOwner).m_nType = MakeResourceType("TEMP");
        const int32_t first = table.GetReferenceWordCount();
        table.AppendReferenceWord(Id(1), kInstall);
        table.AppendReferenceWord(ZRuntimeResourceID::Invalid(), kInstall);
        table.AppendReferenceWord(Id(2), kWeak);
        table.SetReferences(m_nOwner, first, 3);
    }

    ZResourceReader* MakeReader(const std::vector<uint8_t>& bytes) {
        void* memory = MemAllocAligned(bytes.empty() ? 1 : bytes.size(), 16);
        if (!bytes.empty()) std::memcpy(memory, bytes.data(), bytes.size());
        ZResourceDataBuffer* buffer = ZResourceDataBuffer::Create(memory, uint32_t(bytes.size()));
        ZResourceReader* reader = ZResourceReader::Create(m_nOwner, buffer, uint32_t(bytes.size()));
        EXPECT_EQ(buffer, nullptr);
        return reader;
    }

    ZTestResourceSystem m_Resources;
    int32_t m_nOwner = -1;
};

TEST_F(ResourceReaderTest, ReaderCopiesTheReferenceListAndAnswersPerReference) {
    ZResourceReader* reader = MakeReader({1, 2, 3});
    EXPECT_EQ(reader->GetResourceType(), MakeResourceType("TEMP"));
    EXPECT_EQ(reader->GetDataSize(), 3u);
    ASSERT_EQ(reader->GetNumReferences(), 3u);
    EXPECT_EQ(reader->GetReferenceId(0), Id(1));
    EXPECT_FALSE(reader->GetReferenceRuntimeResourceID(1).IsValid());
    EXPECT_EQ(reader->GetReferenceRuntimeResourceID(2), Id(2));
    EXPECT_FALSE(reader->GetReferenceRuntimeResourceID(0xFFFFFFFFu).IsValid());
    EXPECT_EQ(reader->GetReferenceFlags(2), kWeak);
    TArray<ZRuntimeResourceID> ids;
    reader->GetReferenceRuntimeResourceIDs(ids);
    ASSERT_EQ(ids.Size(), 3u);
    EXPECT_EQ(ids[0], Id(1));
    {
        ZResourcePtr pointer = reader->GetReference(0);
        EXPECT_EQ(pointer.GetRuntimeResourceID(), Id(1));
        EXPECT_EQ(pointer.GetEntry()->GetRefCount(), 1);
        EXPECT_TRUE(reader->GetReferenceResourcePtr(1).IsNull());
    }
    EXPECT_EQ(m_Resources.Table().GetEntry(m_Resources.Table().FindIndex(Id(1))).GetRefCount(), 0);
    reader->Release();
}

TEST_F(ResourceReaderTest, FailedResourceAndEmptyListGiveNoReferences) {
    const int32_t plain = m_Resources.Table().CreateEntry(Id(200));
    ZResourceDataBuffer* none = nullptr;
    ZResourceReader* reader = ZResourceReader::Create(plain, none, 0);
    EXPECT_EQ(reader->GetNumReferences(), 0u);
    TArray<ZRuntimeResourceID> ids;
    reader->GetReferenceRuntimeResourceIDs(ids);
    EXPECT_TRUE(ids.IsEmpty());
    reader->Release();
    m_Resources.Table().SetState(m_nOwner, RESOURCE_STATE_FAILED);
    reader = MakeReader({});
    EXPECT_EQ(reader->GetNumReferences(), 0u);
    reader->Release();
}

TEST_F(ResourceReaderTest, DataThatIsNoBin1DocumentGivesNoObject) {
    ZResourceReader* reader = MakeReader({'B', 'I', 'N', '2', 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(reader->ReadBIN1Object(), nullptr);
    reader->Release();
}

// A segment payload: count, then offsets.
std::vector<uint8_t> Segment(std::initializer_list<uint32_t> offsets) {
    std::vector<uint8_t> payload(4 + 4 * offsets.size());
    bin1::StoreU32(payload.data(), uint32_t(offsets.size()));
    size_t at = 4;
    for (const uint32_t offset : offsets) {
        bin1::StoreU32(payload.data() + at, offset);
        at += 4;
    }
    return payload;
}

struct SField {
    uint32_t m_nA;
    uint32_t m_nB;
};

TEST_F(ResourceReaderTest, IdSegmentRewritesReferenceNumbersAsIds) {
    ZResourceReader* reader = MakeReader({});
    ZRuntimeResourceIDCustomDeserializer handler(reader);
    SField data[4] = {{0x1234, 0}, {0, 1}, {0, 0xFFFFFFFF}, {7, 7}};
    const std::vector<uint8_t> payload = Segment({0, 8, 16});
    ZString error;
    // Other segments are left alone.
    EXPECT_TRUE(handler.ProcessSegment(bin1::kTypeIDSegment, payload.data(), uint32_t(payload.size()),
                                       reinterpret_cast<uint8_t*>(data), sizeof data, error));
    EXPECT_EQ(data[0].m_nA, 0x1234u);
    ASSERT_TRUE(handler.ProcessSegment(bin1::kResourceIDSegment, payload.data(), uint32_t(payload.size()),
                                       reinterpret_cast<uint8_t*>(data), sizeof data, error))
        << error.CStr();
    EXPECT_EQ(data[0].m_nA, Id(1).m_IDHigh);
    EXPECT_EQ(data[0].m_nB, Id(1).m_IDLow);
    EXPECT_EQ(data[1].m_nA, 0xFFFFFFFFu); // a null reference
    EXPECT_EQ(data[1].m_nB, 0xFFFFFFFFu);
    EXPECT_EQ(data[2].m_nA, 0xFFFFFFFFu); // reference number 0xFFFFFFFF
    EXPECT_EQ(data[3].m_nA, 7u);          // not listed
    reader->Release();
}

TEST_F(ResourceReaderTest, PointerSegmentSortsPointersIdsAndNulls) {
    ZResourceReader* reader = MakeReader({});
    ZRuntimeResourceIDAndResourcePtrCustomDeserializer handler(reader);
    SField data[5] = {{0x80000000u, 0}, {0x80000000u, ~0u}, {0x7FFFFFFFu, 0xFFFFFFFFu}, {0, 2}, {0x80000001u, ~1u}};
    const std::vector<uint8_t> payload = Segment({0, 8, 16, 24, 32});
    ZString error;
    ASSERT_TRUE(handler.ProcessSegment(bin1::kResourceIDAndPointerSegment, payload.data(), uint32_t(payload.size()),
                                       reinterpret_cast<uint8_t*>(data), sizeof data, error))
        << error.CStr();
    const int32_t target = m_Resources.Table().FindIndex(Id(1));
    EXPECT_EQ(int32_t(data[0].m_nA), -1); // null pointer
    EXPECT_EQ(data[0].m_nB, 0u);
    EXPECT_EQ(int32_t(data[1].m_nA), target); // reference 0 as a pointer
    EXPECT_EQ(data[1].m_nB, 0u);
    EXPECT_EQ(data[2].m_nA, 0xFFFFFFFFu); // the invalid id
    EXPECT_EQ(data[2].m_nB, 0xFFFFFFFFu);
    EXPECT_EQ(data[3].m_nA, Id(2).m_IDHigh); // reference 2 as an id
    EXPECT_EQ(data[3].m_nB, Id(2).m_IDLow);
    EXPECT_EQ(int32_t(data[4].m_nA), -1); // reference 1 is null: no pointer
    ASSERT_EQ(handler.GetResourcePtrs().Size(), 1u);
    EXPECT_EQ(handler.GetResourcePtrs()[0].GetIndex(), target);
    EXPECT_EQ(m_Resources.Table().GetEntry(target).GetRefCount(), 1);
    handler.GetResourcePtrs().Clear();
    reader->Release();
}

TEST_F(ResourceReaderTest, BadSegmentsFailTheReadAndWriteNothing) {
    ZResourceReader* reader = MakeReader({});
    struct SCase {
        const char* m_pName;
        uint32_t m_nSegment;
        std::vector<uint8_t> m_aPayload;
        SField m_Field;
    };
    const SCase cases[] = {
        {"offset past the block", bin1::kResourceIDSegment, Segment({16}), {0, 0}},
        {"misaligned offset", bin1::kResourceIDSegment, Segment({2}), {0, 0}},
        {"reference number out of range", bin1::kResourceIDSegment, Segment({0}), {0, 3}},
        {"count beyond the payload", bin1::kResourceIDSegment, {9, 0, 0, 0, 0, 0, 0, 0}, {0, 0}},
        {"short payload", bin1::kResourceIDAndPointerSegment, {1, 0}, {0, 0}},
        {"pointer reference out of range", bin1::kResourceIDAndPointerSegment, Segment({0}), {0x80000000u, ~5u}},
        {"id reference out of range", bin1::kResourceIDAndPointerSegment, Segment({0}), {0, 9}},
    };
    for (const SCase& c : cases) {
        SField data[2] = {c.m_Field, {0x5555, 0x5555}};
        const SField before[2] = {data[0], data[1]};
        ZString error;
        ZRuntimeResourceIDCustomDeserializer ids(reader);
        ZRuntimeResourceIDAndResourcePtrCustomDeserializer pointers(reader);
        ICustomDeserializer* handler = c.m_nSegment == bin1::kResourceIDSegment
                                           ? static_cast<ICustomDeserializer*>(&ids)
                                           : static_cast<ICustomDeserializer*>(&pointers);
        EXPECT_FALSE(handler->ProcessSegment(c.m_nSegment, c.m_aPayload.data(), uint32_t(c.m_aPayload.size()),
                                             reinterpret_cast<uint8_t*>(data), sizeof data, error))
            << c.m_pName;
        EXPECT_FALSE(error.IsEmpty()) << c.m_pName;
        EXPECT_EQ(std::memcmp(data, before, sizeof data), 0) << c.m_pName;
        EXPECT_TRUE(pointers.GetResourcePtrs().IsEmpty()) << c.m_pName;
    }
    reader->Release();
}

} // namespace
