// The BIN1 writer: exact images of small values, placement, sharing, cycles and failures.
#include <gtest/gtest.h>

#include <cstring>

#include "Bin1TestSupport.h"
#include "runtime/core/memory/testing/HexText.h"
#include "runtime/core/string/ZString.h"

using namespace bin1_test;

// A record that holds an array of its own kind.
struct SBin1TestNode {
    TArray<SBin1TestNode> m_aChildren;
    int32_t m_nValue = 0;

    bool operator==(const SBin1TestNode& other) const {
        return m_nValue == other.m_nValue && m_aChildren == other.m_aChildren;
    }
};

namespace {

constinit STypeNameBuffer s_NodeName("SBin1TestNode");
constinit STypeMember s_aNodeMembers[] = {
    VANTOR_TYPE_MEMBER(SBin1TestNode, m_aChildren),
    VANTOR_TYPE_MEMBER(SBin1TestNode, m_nValue),
};
constinit ZClassTypeInfo s_NodeType = MakeClassTypeInfo<SBin1TestNode>(s_NodeName, s_aNodeMembers);
constinit TTemplateTypeNameBuffer<1> s_NodeArrayName("TArray", TypeOf<SBin1TestNode>());
constinit ZArrayTypeInfo s_NodeArrayType = MakeArrayTypeInfo<SBin1TestNode>(s_NodeArrayName);

class Bin1Writer : public testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        GetTypeRegistry()->RegisterType(&s_NodeType);
        GetTypeRegistry()->RegisterType(&s_NodeArrayType);
    }
};

// The type names of an image's type-id segment, in record order.
std::vector<std::string> TypeNamesOf(const Bytes& image) {
    std::vector<std::string> names;
    for (const SSegmentView& segment : SegmentsOf(image)) {
        if (segment.m_nID != bin1::kTypeIDSegment) continue;
        size_t at = segment.m_nPayload;
        const uint32_t n = U32(image, at);
        at += 4 + 4 * size_t(n);
        const uint32_t m = U32(image, at);
        at += 4;
        for (uint32_t k = 0; k < m; ++k) {
            at = segment.m_nPayload + ((at - segment.m_nPayload + 3) & ~size_t(3));
            EXPECT_EQ(U32(image, at), k);
            EXPECT_EQ(U32(image, at + 4), 0xFFFFFFFFu);
            const uint32_t length = U32(image, at + 8);
            names.emplace_back(reinterpret_cast<const char*>(image.data() + at + 12), length - 1);
            at += 12 + length;
        }
    }
    return names;
}

std::vector<uint32_t> SlotsOf(const Bytes& image, uint32_t id) {
    std::vector<uint32_t> slots;
    for (const SSegmentView& segment : SegmentsOf(image)) {
        if (segment.m_nID != id) continue;
        const uint32_t n = U32(image, segment.m_nPayload);
        for (uint32_t i = 0; i < n; ++i) slots.push_back(U32(image, segment.m_nPayload + 4 + 4 * size_t(i)));
    }
    return slots;
}

} // namespace

TEST_F(Bin1Writer, RootInt32IsExactlyFortyEightBytes) {
    const int32_t value = 5;
    const Bytes expected = {0x42, 0x49, 0x4E, 0x31, 0x00, 0x04, 0x02, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00,
                            0x05, 0x00, 0x00, 0x00, 0xED, 0xA5, 0xEB, 0x12, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x9F, 0xBF, 0x89, 0x39, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(WriteValue(value), expected);
}

TEST_F(Bin1Writer, StringCharactersFollowTheirCountAfterTheStringWord) {
    const ZString text = ZString::FromCString("ab");
    const Bytes image = WriteValue(text);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image[5], 8); // ZString's alignment
    const Bytes expectedData = {0x02, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00,
                                0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x00};
    EXPECT_EQ(DataOf(image), expectedData);
    EXPECT_EQ(SlotsOf(image, bin1::kPointerFixupSegment), std::vector<uint32_t>{8});
    EXPECT_TRUE(TypeNamesOf(image).empty());
}

TEST_F(Bin1Writer, EmptyStringHasARunOfOnlyItsZeroByte) {
    const ZString empty;
    const Bytes data = DataOf(WriteValue(empty));
    ASSERT_EQ(data.size(), 21u);
    EXPECT_EQ(U32(data, 0), 0x40000000u);
    EXPECT_EQ(U64(data, 8), 20u);
    EXPECT_EQ(U32(data, 16), 1u);
    EXPECT_EQ(data[20], 0);
}

TEST_F(Bin1Writer, ArraysStoreBeginAndTheEndTwiceAfterTheirCount) {
    struct SCase {
        std::vector<int32_t> m_aValues;
        uint64_t m_nEnd;
        uint32_t m_nDataSize;
        size_t m_nImageSize;
    };
    const SCase cases[] = {{{1, 2}, 36, 36, 92}, {{}, 28, 29, 85}, {{7, 8, 9, 10, 11}, 48, 48, 104}};
    for (const SCase& c : cases) {
        TArray<int32_t> array;
        for (int32_t v : c.m_aValues) array.PushBack(v);
        const Bytes image = WriteValue(array);
        EXPECT_EQ(image.size(), c.m_nImageSize);
        const Bytes data = DataOf(image);
        ASSERT_EQ(data.size(), c.m_nDataSize);
        EXPECT_EQ(U64(data, 0), 28u);
        EXPECT_EQ(U64(data, 8), c.m_nEnd);
        // The capacity word is the end offset as it stands: no mark of the loaded array's.
        EXPECT_EQ(HexText(data.data() + 16, 8), HexText(data.data() + 8, 8));
        EXPECT_EQ(U32(data, 24), c.m_aValues.size());
        for (size_t i = 0; i < c.m_aValues.size(); ++i) EXPECT_EQ(int32_t(U32(data, 28 + 4 * i)), c.m_aValues[i]);
        EXPECT_EQ(SlotsOf(image, bin1::kPointerFixupSegment), (std::vector<uint32_t>{0, 8, 16}));
    }
    // {1, 2}: the third word of the data block, byte for byte.
    TArray<int32_t> pair;
    pair.PushBack(1);
    pair.PushBack(2);
    const Bytes image = WriteValue(pair);
    ASSERT_EQ(image.size(), 92u);
    EXPECT_EQ(HexText(image.data() + 16 + 16, 8), "2400000000000000");
}

TEST_F(Bin1Writer, VariantPointsAtItsValueAndNamesItsType) {
    const ZVariant variant(1.0);
    const Bytes image = WriteVariant(variant);
    const Bytes data = DataOf(image);
    ASSERT_EQ(data.size(), 24u);
    EXPECT_EQ(U64(data, 0), 0u);
    EXPECT_EQ(U64(data, 8), 16u);
    double value;
    std::memcpy(&value, data.data() + 16, 8);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(SlotsOf(image, bin1::kTypeIDSegment), std::vector<uint32_t>{0});
    EXPECT_EQ(SlotsOf(image, bin1::kPointerFixupSegment), std::vector<uint32_t>{8});
    EXPECT_EQ(TypeNamesOf(image), std::vector<std::string>{"float64"});
}

TEST_F(Bin1Writer, EmptyVariantNamesVoidAndHasTheNullOffset) {
    const ZVariant empty;
    const Bytes image = WriteVariant(empty);
    const Bytes data = DataOf(image);
    ASSERT_EQ(data.size(), 16u);
    EXPECT_EQ(U64(data, 8), bin1::kNullOffset);
    EXPECT_EQ(TypeNamesOf(image), std::vector<std::string>{"void"});
    EXPECT_EQ(SlotsOf(image, bin1::kPointerFixupSegment), std::vector<uint32_t>{8});
}

TEST_F(Bin1Writer, RecordWithEqualStringsSharesOneRunAndNamesEachTypeOnce) {
    STestStruct2 root;
    root.arrayField.PushBack(STestStruct{ZString::FromCString("same"), 1, 1.5f, STestStruct::eTestValueFive});
    root.arrayField.PushBack(STestStruct{ZString::FromCString("same"), 2, 2.5f, STestStruct::eTestValueThree});
    root.variantField.Set(int32_t(42));
    const Bytes image = WriteValue(root);
    const Bytes data = DataOf(image);
    ASSERT_FALSE(data.empty());

    // The array's storage follows the root, preceded by the count 2.
    const uint64_t begin = U64(data, 0);
    EXPECT_EQ(begin % 8, 0u);
    EXPECT_EQ(U32(data, begin - 4), 2u);
    EXPECT_EQ(U64(data, 8), begin + 2 * sizeof(STestStruct));
    // Both strings point at one run of "same".
    const uint64_t run0 = U64(data, begin + 8);
    const uint64_t run1 = U64(data, begin + 32 + 8);
    EXPECT_EQ(run0, run1);
    EXPECT_EQ(std::memcmp(data.data() + run0, "same", 5), 0);
    EXPECT_EQ(U32(data, run0 - 4), 5u);
    EXPECT_EQ(U32(data, begin + 16), 1u);
    EXPECT_EQ(U32(data, begin + 32 + 24), uint32_t(STestStruct::eTestValueThree));
    // The variant's int32 lies 4-aligned.
    const uint64_t held = U64(data, 24 + 8);
    EXPECT_EQ(held % 4, 0u);
    EXPECT_EQ(int32_t(U32(data, held)), 42);
    EXPECT_EQ(TypeNamesOf(image), std::vector<std::string>{"int32"});
    EXPECT_EQ(image[5], 8);
}

TEST_F(Bin1Writer, SerializingTwiceGivesTheSameImage) {
    STestStruct2 root;
    root.arrayField.PushBack(STestStruct{ZString::FromCString("x"), 9, 0.5f, STestStruct::eTestValueFive});
    root.variantField.Set(ZString::FromCString("text"));
    TArray<uint8_t> target;
    ZMemoryOutputStream stream(&target);
    ZBinarySerializer serializer(&stream);
    ASSERT_TRUE(serializer.Serialize(ZVariantRef(root)));
    const Bytes first(target.begin(), target.end());
    target.Clear();
    ASSERT_TRUE(serializer.Serialize(ZVariantRef(root)));
    EXPECT_EQ(Bytes(target.begin(), target.end()), first);
}

TEST_F(Bin1Writer, AVariantThatPointsBackAtItsRecordEnds) {
    // A hand-made variant whose value is the record that holds it.
    STestStruct2 root;
    root.variantField.m_pTypeID = TypeOf<STestStruct2>();
    root.variantField.m_pData = &root;
    const Bytes image = WriteValue(root);
    root.variantField.m_pTypeID = TypeOf<void>();
    root.variantField.m_pData = nullptr;
    ASSERT_FALSE(image.empty());
    const Bytes data = DataOf(image);
    EXPECT_EQ(U64(data, 24 + 8), 0u); // the variant refers to the root itself
    EXPECT_EQ(TypeNamesOf(image), std::vector<std::string>{"STestStruct2"});

    // It reads back as the same cycle.
    AlignedImage copy(image);
    ZBinaryDeserializer reader;
    ZTypeIDCustomDeserializer types;
    reader.AddCustomDeserializer(&types);
    auto* loaded = static_cast<STestStruct2*>(reader.ReadInPlace(copy.Data(), copy.Size(), TypeOf<STestStruct2>()));
    ASSERT_NE(loaded, nullptr) << reader.GetErrorText().CStr();
    EXPECT_EQ(loaded->variantField.m_pData, loaded);
}

TEST_F(Bin1Writer, ArrayStorageThatLeadsBackToItsArrayIsPlacedOnce) {
    // Two nodes whose first one's children are the two nodes themselves, and a root whose
    // children are the same two: the storage is reached three times, once from inside itself.
    // The arrays are views made by hand, as arrays read from an image are.
    auto view = [](TArray<SBin1TestNode>& array, SBin1TestNode* first, uint32_t count) {
        const uint64_t words[3] = {reinterpret_cast<uint64_t>(first), reinterpret_cast<uint64_t>(first + count),
                                   reinterpret_cast<uint64_t>(first + count) | bin1::kNotOwnedBit};
        std::memcpy(static_cast<void*>(&array), words, sizeof words);
    };
    SBin1TestNode ring[2];
    ring[0].m_nValue = 1;
    ring[1].m_nValue = 2;
    view(ring[0].m_aChildren, ring, 2);
    SBin1TestNode root;
    root.m_nValue = 7;
    view(root.m_aChildren, ring, 2);
    const Bytes image = WriteValue(root);
    root.m_aChildren.ZeroInit();
    ring[0].m_aChildren.ZeroInit();
    ASSERT_FALSE(image.empty());
    const Bytes data = DataOf(image);
    const uint64_t begin = U64(data, 0);
    EXPECT_EQ(U32(data, begin - 4), 2u);
    EXPECT_EQ(U64(data, begin), begin); // the first node's children: the same storage
    EXPECT_EQ(U64(data, begin + 8), begin + 2 * sizeof(SBin1TestNode));

    // It reads back, checked, as the same structure.
    AlignedImage copy(image);
    ZBinaryDeserializer reader;
    ZTypeIDCustomDeserializer types;
    reader.AddCustomDeserializer(&types);
    auto* loaded = static_cast<SBin1TestNode*>(reader.ReadInPlace(copy.Data(), copy.Size(), TypeOf<SBin1TestNode>()));
    ASSERT_NE(loaded, nullptr) << reader.GetErrorText().CStr();
    EXPECT_EQ(loaded->m_nValue, 7);
    ASSERT_EQ(loaded->m_aChildren.Size(), 2u);
    EXPECT_EQ(loaded->m_aChildren[0].m_aChildren.Data(), loaded->m_aChildren.Data());
    EXPECT_EQ(loaded->m_aChildren[1].m_nValue, 2);
    EXPECT_TRUE(loaded->m_aChildren[1].m_aChildren.IsEmpty());
}

TEST_F(Bin1Writer, BigEndianReversesScalarsAndSegmentNumbers) {
    const int32_t value = 0x01020304;
    const Bytes image = Write(ZVariantRef(value), 0);
    ASSERT_EQ(image.size(), 48u);
    EXPECT_EQ(image[4], 1);
    EXPECT_EQ(DataOf(image), (Bytes{0x01, 0x02, 0x03, 0x04}));
    EXPECT_EQ(image[20], 0x12);
    EXPECT_EQ(image[23], 0xED);
}

TEST_F(Bin1Writer, FailuresAreReported) {
    // No stream.
    ZBinarySerializer detached(nullptr);
    const int32_t value = 1;
    EXPECT_FALSE(detached.Serialize(ZVariantRef(value)));
    EXPECT_FALSE(detached.GetErrorText().IsEmpty());

    // A type the registry does not know.
    struct SUnknown {
        int32_t m_n;
    } unknown{3};
    TArray<uint8_t> target;
    ZMemoryOutputStream stream(&target);
    ZBinarySerializer serializer(&stream);
    EXPECT_FALSE(serializer.Serialize(ZVariantRef(unknown)));
    EXPECT_TRUE(target.IsEmpty());

    // A stream that takes nothing.
    ZMemoryOutputStream refusing(nullptr);
    ZBinarySerializer failing(&refusing);
    EXPECT_FALSE(failing.Serialize(ZVariantRef(value)));
    EXPECT_NE(std::strstr(failing.GetErrorText().CStr(), "output stream"), nullptr);
}
