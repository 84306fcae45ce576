// The BIN1 reader: round trips through the writer, relocation, handlers, images from outside
// (every offset, size, count and index checked) and the not-owned marks of loaded arrays and
// strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "Bin1TestSupport.h"
#include "runtime/core/memory/testing/ZCountingAllocator.h"
#include "system/io/ZMemoryInputStream.h"

using namespace bin1_test;

// A record whose string lies right before its two arrays.
struct SBin1NamedLists {
    ZString m_sName;
    TArray<int32_t> m_aFirst;
    TArray<int32_t> m_aSecond;
};

namespace {

constinit STypeNameBuffer s_NamedListsName("SBin1NamedLists");
constinit STypeMember s_aNamedListsMembers[] = {
    VANTOR_TYPE_MEMBER(SBin1NamedLists, m_sName),
    VANTOR_TYPE_MEMBER(SBin1NamedLists, m_aFirst),
    VANTOR_TYPE_MEMBER(SBin1NamedLists, m_aSecond),
};
constinit ZClassTypeInfo s_NamedListsType = MakeClassTypeInfo<SBin1NamedLists>(s_NamedListsName, s_aNamedListsMembers);

class Bin1Reader : public testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        GetTypeRegistry()->RegisterType(&s_NamedListsType);
    }
};

enum class EReadMode { Stream, InPlace, InPlaceFromStream };

// Reads an image in one of the three ways with the type-id handler (and an optional extra one).
// The result lives in storage (stream mode) or in image (in place).
struct SRead {
    explicit SRead(const Bytes& bytes) : m_Image(bytes) {}

    void* Read(EReadMode mode, TypeID rootType, ICustomDeserializer* extra = nullptr) {
        ZBinaryDeserializer reader;
        ZTypeIDCustomDeserializer types;
        reader.AddCustomDeserializer(&types);
        if (extra != nullptr) reader.AddCustomDeserializer(extra);
        ZMemoryInputStream stream(m_Image.Data(), m_Image.Data() + m_Image.Size());
        void* result = nullptr;
        switch (mode) {
        case EReadMode::Stream:
            if (reader.SetStream(&stream)) {
                m_pStorage = MemAllocAligned(reader.GetDataSize() + 1, reader.GetAlignment() < 16 ? 16 : reader.GetAlignment());
                if (reader.ReadFromStream(m_pStorage, rootType)) result = m_pStorage;
            }
            break;
        case EReadMode::InPlace:
            result = reader.ReadInPlace(m_Image.Data(), m_Image.Size(), rootType);
            break;
        case EReadMode::InPlaceFromStream:
            stream.Seek(5, SEEK_ORIGIN_BEGIN); // the image is found from the buffer's first byte
            reader.SetStream(&stream);
            result = reader.ReadInPlace(rootType);
            break;
        }
        m_sError = reader.GetErrorText().CStr();
        return result;
    }
    ~SRead() {
        if (m_pStorage != nullptr) MemFree(m_pStorage);
    }

    AlignedImage m_Image;
    void* m_pStorage = nullptr;
    std::string m_sError;
};

constexpr EReadMode kModes[] = {EReadMode::Stream, EReadMode::InPlace, EReadMode::InPlaceFromStream};

template <typename T>
bool NotOwned(const TArray<T>& array) {
    return !array.OwnsBuffer() && (array.CapacityWord() & TArray<T>::kNotOwnedBit) != 0;
}

// A handler of the tests' own: records the segments it is offered and writes the resource
// segment's slots.
class ZRecordingHandler final : public ICustomDeserializer {
public:
    bool ProcessSegment(uint32_t id, const uint8_t* payload, uint32_t size, uint8_t* data, uint64_t dataSize,
                        ZString& error) override {
        m_aIDs.push_back(id);
        if (id == bin1::kPointerFixupSegment && bin1::LoadU32(payload) > 0) {
            // Offered before the reader relocates: the first slot still holds an offset.
            m_nFirstSlotBefore = bin1::LoadU64(data + bin1::LoadU32(payload + 4));
        }
        if (id == bin1::kResourceIDSegment) {
            if (m_bFail) {
                error = ZString::FromCString("resource segment refused");
                return false;
            }
            const uint32_t n = bin1::LoadU32(payload);
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t offset = bin1::LoadU32(payload + 4 + 4 * i);
                if (offset + 8 > dataSize) return false;
                bin1::StoreU64(data + offset, 0xABCD0000u + i);
            }
        }
        (void)size;
        return true;
    }

    std::vector<uint32_t> m_aIDs;
    uint64_t m_nFirstSlotBefore = 0;
    bool m_bFail = false;
};

// Appends a segment to an image and counts it in the header.
void AppendSegment(Bytes& image, uint32_t id, const std::vector<uint32_t>& words) {
    const size_t at = image.size();
    image.resize(at + 8 + 4 * words.size());
    PutU32(image, at, id);
    PutU32(image, at + 4, uint32_t(4 * words.size()));
    for (size_t i = 0; i < words.size(); ++i) PutU32(image, at + 8 + 4 * i, words[i]);
    image[6] = uint8_t(image[6] + 1);
}

STestStruct2 MakeRecord() {
    STestStruct2 root;
    root.arrayField.PushBack(STestStruct{ZString::FromCString("first"), 11, 1.25f, STestStruct::eTestValueFive});
    root.arrayField.PushBack(STestStruct{ZString::FromCString(""), 22, -3.5f, STestStruct::eTestValueThree});
    root.arrayField.PushBack(STestStruct{ZString::FromCString("first"), 33, 0.0f, STestStruct::eTestValueFive});
    TArray<int32_t> nested;
    nested.PushBack(-1);
    nested.PushBack(7);
    root.variantField.Set(nested);
    return root;
}

} // namespace

TEST_F(Bin1Reader, TheInt32ImageReadsAsItsFourBytes) {
    const int32_t value = 5;
    const Bytes image = WriteValue(value);
    ASSERT_EQ(image.size(), 48u);
    for (EReadMode mode : kModes) {
        SRead read(image);
        const auto* loaded = static_cast<const uint8_t*>(read.Read(mode, TypeOf<int32_t>()));
        ASSERT_NE(loaded, nullptr) << read.m_sError;
        EXPECT_EQ(std::memcmp(loaded, "\x05\x00\x00\x00", 4), 0);
    }
}

TEST_F(Bin1Reader, IntArrayRoundTripsAndIsMarkedNotOwned) {
    TArray<int32_t> array;
    array.PushBack(1);
    array.PushBack(2);
    const Bytes image = WriteValue(array);
    for (EReadMode mode : kModes) {
        SRead read(image);
        auto* loaded = static_cast<TArray<int32_t>*>(read.Read(mode, TypeOf<TArray<int32_t>>()));
        ASSERT_NE(loaded, nullptr) << read.m_sError;
        ASSERT_EQ(loaded->Size(), 2u);
        EXPECT_EQ((*loaded)[0], 1);
        EXPECT_EQ((*loaded)[1], 2);
        EXPECT_TRUE(NotOwned(*loaded));
        // Growing moves the elements to a buffer of its own and leaves the image's alone.
        const int32_t* inImage = loaded->Data();
        loaded->PushBack(3);
        EXPECT_NE(loaded->Data(), inImage);
        EXPECT_EQ(inImage[0], 1);
        EXPECT_EQ((*loaded)[2], 3);
        EXPECT_TRUE(loaded->OwnsBuffer());
        loaded->Clear();
    }
}

TEST_F(Bin1Reader, ArraysOfAnImageWithoutTheMarkAreMarkedAndFreeNothingOfItWhenDestroyed) {
    // The writer stores the capacity word unmarked; every read, checked or not, marks it.
    TArray<int32_t> array;
    array.PushBack(1);
    array.PushBack(2);
    const Bytes image = WriteValue(array);
    ASSERT_EQ(U64(DataOf(image), 16), 36u);
    for (EReadMode mode : kModes) {
        for (TypeID root : {TypeOf<TArray<int32_t>>(), TypeID(nullptr)}) {
            SRead read(image);
            auto* loaded = static_cast<TArray<int32_t>*>(read.Read(mode, root));
            ASSERT_NE(loaded, nullptr) << read.m_sError;
            ASSERT_EQ(loaded->Size(), 2u);
            EXPECT_EQ((*loaded)[1], 2);
            EXPECT_TRUE(NotOwned(*loaded));
            const uint8_t* block = static_cast<const uint8_t*>(read.m_pStorage != nullptr ? read.m_pStorage
                                                                                           : read.m_Image.Data());
            const size_t blockSize = read.m_pStorage != nullptr ? 36 : read.m_Image.Size();
            ZScopedCountingAllocator frees(kRecordFrees);
            loaded->~TArray<int32_t>();
            for (void* freed : frees->Freed()) {
                EXPECT_FALSE(freed >= block && freed < block + blockSize) << "a block inside the image was freed";
            }
            EXPECT_EQ(frees->m_nFrees, 0);
        }
    }
}

TEST_F(Bin1Reader, UncheckedReadsFindEveryArrayByItsSlots) {
    // A record: an array of records holding strings, beside a variant holding another array.
    SRead read(WriteValue(MakeRecord()));
    auto* loaded = static_cast<STestStruct2*>(read.Read(EReadMode::InPlace, nullptr));
    ASSERT_NE(loaded, nullptr) << read.m_sError;
    EXPECT_TRUE(NotOwned(loaded->arrayField));
    ASSERT_EQ(loaded->arrayField.Size(), 3u);
    EXPECT_STREQ(loaded->arrayField[0].stringField.CStr(), "first");
    const auto* nested = loaded->variantField.GetValue<TArray<int32_t>>();
    ASSERT_NE(nested, nullptr);
    EXPECT_TRUE(NotOwned(*nested));
    EXPECT_EQ((*nested)[1], 7);

    // A string directly before two arrays: its slot starts a run of seven adjacent slots.
    SBin1NamedLists lists;
    lists.m_sName = ZString::FromCString("lists");
    lists.m_aFirst.PushBack(1);
    lists.m_aSecond.PushBack(2);
    lists.m_aSecond.PushBack(3);
    for (EReadMode mode : kModes) {
        SRead second(WriteValue(lists));
        auto* again = static_cast<SBin1NamedLists*>(second.Read(mode, nullptr));
        ASSERT_NE(again, nullptr) << second.m_sError;
        EXPECT_STREQ(again->m_sName.CStr(), "lists");
        EXPECT_TRUE(NotOwned(again->m_aFirst));
        EXPECT_TRUE(NotOwned(again->m_aSecond));
        EXPECT_TRUE(again->m_aFirst == lists.m_aFirst);
        EXPECT_TRUE(again->m_aSecond == lists.m_aSecond);
        ZScopedCountingAllocator frees;
        again->~SBin1NamedLists();
        EXPECT_EQ(frees->m_nFrees, 0);
    }
}

TEST_F(Bin1Reader, UncheckedReadsRejectSlotsThatFormNoWholeArrays) {
    TArray<int32_t> array;
    array.PushBack(4);
    Bytes image = WriteValue(array);
    for (const SSegmentView& segment : SegmentsOf(image))
        if (segment.m_nID == bin1::kPointerFixupSegment) PutU32(image, segment.m_nPayload, 2); // slots 0 and 8 only
    for (EReadMode mode : {EReadMode::Stream, EReadMode::InPlace}) {
        SRead read(image);
        EXPECT_EQ(read.Read(mode, nullptr), nullptr);
        EXPECT_NE(read.m_sError.find("no whole arrays"), std::string::npos) << read.m_sError;
    }
}

TEST_F(Bin1Reader, RecordRoundTripsWithBorrowedStringsAndNestedArray) {
    const STestStruct2 original = MakeRecord();
    const Bytes image = WriteValue(original);
    for (EReadMode mode : kModes) {
        SRead read(image);
        auto* loaded = static_cast<STestStruct2*>(read.Read(mode, TypeOf<STestStruct2>()));
        ASSERT_NE(loaded, nullptr) << read.m_sError;
        ASSERT_EQ(loaded->arrayField.Size(), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(loaded->arrayField[i] == original.arrayField[i]) << i;
            EXPECT_TRUE(loaded->arrayField[i].stringField.IsBorrowed()) << i;
        }
        EXPECT_EQ(loaded->arrayField[0].stringField.CStr(), loaded->arrayField[2].stringField.CStr());
        EXPECT_TRUE(NotOwned(loaded->arrayField));
        const auto* nested = loaded->variantField.GetValue<TArray<int32_t>>();
        ASSERT_NE(nested, nullptr);
        ASSERT_EQ(nested->Size(), 2u);
        EXPECT_EQ((*nested)[0], -1);
        EXPECT_EQ((*nested)[1], 7);
        EXPECT_TRUE(NotOwned(*nested));
        // A copy owns its own storage and strings, and outlives the image.
        TArray<STestStruct> copy = loaded->arrayField;
        EXPECT_TRUE(copy.OwnsBuffer());
        EXPECT_FALSE(copy[0].stringField.IsBorrowed());
        EXPECT_TRUE(copy[0] == original.arrayField[0]);
        // Dropping elements of the loaded array frees nothing of the image.
        loaded->arrayField.Resize(1);
        EXPECT_EQ(loaded->arrayField.Size(), 1u);
    }
}

TEST_F(Bin1Reader, VariantHoldingADoubleRoundTrips) {
    const ZVariant original(1.0);
    for (EReadMode mode : kModes) {
        SRead read(WriteVariant(original));
        auto* loaded = static_cast<ZVariant*>(read.Read(mode, TypeOf<ZVariant>()));
        ASSERT_NE(loaded, nullptr) << read.m_sError;
        ASSERT_EQ(loaded->GetTypeID(), TypeOf<double>());
        EXPECT_EQ(*loaded->GetValue<double>(), 1.0);
    }
}

TEST_F(Bin1Reader, EmptyVariantReadsAsVoidWithANullValue) {
    const ZVariant empty;
    SRead read(WriteVariant(empty));
    auto* loaded = static_cast<ZVariant*>(read.Read(EReadMode::InPlace, TypeOf<ZVariant>()));
    ASSERT_NE(loaded, nullptr) << read.m_sError;
    EXPECT_EQ(loaded->GetTypeID(), TypeOf<void>());
    EXPECT_EQ(loaded->GetData(), nullptr);
}

TEST_F(Bin1Reader, AnUnregisteredTypeNameResolvesToVoid) {
    ZVariant original;
    original.Set(STestStruct{ZString::FromCString("v"), 1, 2.0f, STestStruct::eTestValueThree});
    Bytes image = WriteVariant(original);
    // Rename "STestStruct" in the type-name table to a name nobody registered.
    const std::string name = "STestStruct";
    auto found = std::search(image.begin(), image.end(), name.begin(), name.end());
    ASSERT_NE(found, image.end());
    *found = 'X';
    for (EReadMode mode : {EReadMode::Stream, EReadMode::InPlace}) {
        SRead read(image);
        auto* loaded = static_cast<ZVariant*>(read.Read(mode, TypeOf<ZVariant>()));
        ASSERT_NE(loaded, nullptr) << read.m_sError;
        EXPECT_EQ(loaded->GetTypeID(), TypeOf<void>());
        EXPECT_NE(loaded->GetData(), nullptr); // the pointer stays, into the block
    }
}

TEST_F(Bin1Reader, HandlersSeeEverySegmentAndOthersPassUnchanged) {
    TArray<int32_t> array;
    array.PushBack(1);
    Bytes image = WriteValue(array);
    // Two resource segments, each naming the 8-byte slot at 24 (the count word and the element).
    AppendSegment(image, bin1::kResourceIDSegment, {1, 24});
    AppendSegment(image, bin1::kResourceIDAndPointerSegment, {1, 24});

    // Only the type-id handler: the resource slot is left as the writer made it.
    {
        SRead read(image);
        auto* data = static_cast<uint8_t*>(read.Read(EReadMode::InPlace, nullptr));
        ASSERT_NE(data, nullptr) << read.m_sError;
        EXPECT_EQ(bin1::LoadU32(data + 24), 1u); // the count word
    }
    // With a handler of our own: it sees all four segments in order, the pointer segment before
    // relocation, and writes its slots.
    {
        SRead read(image);
        ZRecordingHandler handler;
        auto* data = static_cast<uint8_t*>(read.Read(EReadMode::InPlace, nullptr, &handler));
        ASSERT_NE(data, nullptr) << read.m_sError;
        EXPECT_EQ(handler.m_aIDs, (std::vector<uint32_t>{bin1::kPointerFixupSegment, bin1::kTypeIDSegment,
                                                         bin1::kResourceIDSegment, bin1::kResourceIDAndPointerSegment}));
        EXPECT_EQ(handler.m_nFirstSlotBefore, 28u);
        EXPECT_EQ(bin1::LoadU64(data + 24), 0xABCD0000u);
    }
    // A handler that refuses a segment fails the read with its reason.
    {
        SRead read(image);
        ZRecordingHandler handler;
        handler.m_bFail = true;
        EXPECT_EQ(read.Read(EReadMode::Stream, nullptr, &handler), nullptr);
        EXPECT_EQ(read.m_sError, "resource segment refused");
    }
}

TEST_F(Bin1Reader, NullOffsetsBecomeNullAndAnEmptyFixupListChangesNothing) {
    const ZVariant empty;
    SRead read(WriteVariant(empty));
    auto* data = static_cast<uint8_t*>(read.Read(EReadMode::InPlace, nullptr));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(bin1::LoadU64(data + 8), 0u);

    const int32_t value = 77;
    SRead plain(WriteValue(value));
    auto* loaded = static_cast<int32_t*>(plain.Read(EReadMode::InPlace, nullptr));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(*loaded, 77);
}

// ---- images from outside ----------------------------------------------------------------------

namespace {

// A valid image of a record, and where its parts lie.
struct SRecordImage {
    Bytes m_Image;
    size_t m_nPointerPayload;
    size_t m_nTypePayload;
};

SRecordImage MakeRecordImage() {
    SRecordImage r;
    r.m_Image = WriteValue(MakeRecord());
    for (const SSegmentView& s : SegmentsOf(r.m_Image)) {
        if (s.m_nID == bin1::kPointerFixupSegment) r.m_nPointerPayload = s.m_nPayload;
        if (s.m_nID == bin1::kTypeIDSegment) r.m_nTypePayload = s.m_nPayload;
    }
    return r;
}

struct SDamage {
    const char* m_pName;
    std::function<void(SRecordImage&)> m_Damage;
    const char* m_pError; // a part of the expected error text
};

} // namespace

TEST_F(Bin1Reader, DamagedImagesFailWithAClearError) {
    const SDamage damages[] = {
        {"signature", [](SRecordImage& r) { r.m_Image[0] = 'X'; }, "BIN1"},
        {"byte order", [](SRecordImage& r) { r.m_Image[4] = 1; }, "byte order"},
        {"alignment", [](SRecordImage& r) { r.m_Image[5] = 12; }, "power of two"},
        {"data size", [](SRecordImage& r) { r.m_Image[8] = 0x10; }, "does not fit"},
        {"truncated", [](SRecordImage& r) { r.m_Image.resize(r.m_Image.size() - 3); }, "ends"},
        {"missing segment", [](SRecordImage& r) { r.m_Image[6] = 3; }, "before segment"},
        {"segment size", [](SRecordImage& r) { PutU32(r.m_Image, r.m_nPointerPayload - 4, 0x7FFFFFF0); }, "segment"},
        {"fixup count", [](SRecordImage& r) { PutU32(r.m_Image, r.m_nPointerPayload, 1000); }, "do not fit"},
        {"fixup offset", [](SRecordImage& r) { PutU32(r.m_Image, r.m_nPointerPayload + 4, 0x00100000); }, "8-byte slot"},
        {"fixup alignment", [](SRecordImage& r) { PutU32(r.m_Image, r.m_nPointerPayload + 4, 4); }, "8-byte slot"},
        {"fixup twice",
         [](SRecordImage& r) { PutU32(r.m_Image, r.m_nPointerPayload + 8, U32(r.m_Image, r.m_nPointerPayload + 4)); },
         "twice"},
        {"offset past the block", [](SRecordImage& r) { PutU64(r.m_Image, 16, 0x1000000); }, "past the"},
        {"type slot count", [](SRecordImage& r) { PutU32(r.m_Image, r.m_nTypePayload, 0x10000000); }, "do not fit"},
        {"type slot offset", [](SRecordImage& r) { PutU32(r.m_Image, r.m_nTypePayload + 4, 0xFFFFFFF8); }, "8-byte slot"},
        {"type index",
         [](SRecordImage& r) {
             // The variant's type slot (offset 24 of the root) names record 9 of 1.
             PutU64(r.m_Image, 16 + 24, 9);
         },
         "type index"},
        {"name count",
         [](SRecordImage& r) {
             const uint32_t n = U32(r.m_Image, r.m_nTypePayload);
             PutU32(r.m_Image, r.m_nTypePayload + 4 + 4 * n, 5000);
         },
         "type names"},
        {"name length",
         [](SRecordImage& r) {
             const uint32_t n = U32(r.m_Image, r.m_nTypePayload);
             PutU32(r.m_Image, r.m_nTypePayload + 8 + 4 * n + 8, 4000);
         },
         "past the payload"},
        {"name without its zero",
         [](SRecordImage& r) {
             const uint32_t n = U32(r.m_Image, r.m_nTypePayload);
             const size_t record = r.m_nTypePayload + 8 + 4 * n;
             const uint32_t length = U32(r.m_Image, record + 8);
             r.m_Image[record + 12 + length - 1] = 'x';
         },
         "zero byte"},
    };
    for (const SDamage& damage : damages) {
        for (EReadMode mode : {EReadMode::Stream, EReadMode::InPlace}) {
            SRecordImage r = MakeRecordImage();
            damage.m_Damage(r);
            SRead read(r.m_Image);
            EXPECT_EQ(read.Read(mode, nullptr), nullptr) << damage.m_pName;
            EXPECT_NE(read.m_sError.find(damage.m_pError), std::string::npos)
                << damage.m_pName << ": " << read.m_sError;
        }
    }
}

TEST_F(Bin1Reader, CheckedReadsRejectValuesThatDoNotFitTheirType) {
    // Offsets inside the data block of the record image (see MakeRecord): the array words at 0,
    // 8, 16 and the variant at 24. Damage is done to the data block before reading.
    const SDamage damages[] = {
        {"array end not whole", [](SRecordImage& r) { PutU64(r.m_Image, 16 + 8, U64(r.m_Image, 16 + 8) - 4); },
         "whole, aligned elements"},
        {"array begin after end", [](SRecordImage& r) { PutU64(r.m_Image, 16 + 0, U64(r.m_Image, 16 + 8) + 32); },
         "whole, aligned elements"},
        {"arrays sharing bytes",
         [](SRecordImage& r) {
             // The variant's int32 array is pointed at the first two words of the record array's
             // elements (a string): the values overlap.
             const uint64_t held = U64(r.m_Image, 16 + 32);
             const uint64_t elements = U64(r.m_Image, 16 + 0);
             PutU64(r.m_Image, 16 + held, elements);
             PutU64(r.m_Image, 16 + held + 8, elements + 8);
         },
         "overlaps"},
        {"long string",
         [](SRecordImage& r) {
             const uint64_t elements = U64(r.m_Image, 16);
             PutU32(r.m_Image, 16 + elements, 0x40000000 | 0x00FFFFFF);
         },
         "outside the data block"},
        {"string without its zero",
         [](SRecordImage& r) {
             const uint64_t elements = U64(r.m_Image, 16);
             PutU32(r.m_Image, 16 + elements, 0x40000000 | 3); // "first" cut to three characters
         },
         "zero byte"},
        {"variant value without room",
         [](SRecordImage& r) {
             const uint32_t size = DataSizeOf(r.m_Image);
             PutU64(r.m_Image, 16 + 32, size - 8);
         },
         "does not lie aligned"},
    };
    for (const SDamage& damage : damages) {
        SRecordImage r = MakeRecordImage();
        damage.m_Damage(r);
        // Unchecked, the image relocates (the damage is in the values, not the segments) ...
        {
            SRead unchecked(r.m_Image);
            EXPECT_NE(unchecked.Read(EReadMode::InPlace, nullptr), nullptr) << damage.m_pName << unchecked.m_sError;
        }
        // ... checked, it fails.
        for (EReadMode mode : {EReadMode::Stream, EReadMode::InPlace}) {
            SRead read(r.m_Image);
            EXPECT_EQ(read.Read(mode, TypeOf<STestStruct2>()), nullptr) << damage.m_pName;
            EXPECT_NE(read.m_sError.find(damage.m_pError), std::string::npos)
                << damage.m_pName << ": " << read.m_sError;
        }
    }
}

TEST_F(Bin1Reader, CheckedReadsWalkEveryElementOfSharedStorage) {
    // The variant's array of one record is pointed at the first record of the root's array of
    // two: the shorter array is walked first, and the second record must still be checked.
    STestStruct2 root;
    root.arrayField.PushBack(STestStruct{ZString::FromCString("one"), 1, 1.0f, STestStruct::eTestValueFive});
    root.arrayField.PushBack(STestStruct{ZString::FromCString("two"), 2, 2.0f, STestStruct::eTestValueThree});
    TArray<STestStruct> single;
    single.PushBack(STestStruct{ZString::FromCString("own"), 3, 3.0f, STestStruct::eTestValueFive});
    root.variantField.Set(single);
    Bytes image = WriteValue(root);
    const uint64_t shared = U64(image, 16);
    const uint64_t held = U64(image, 16 + 32);
    PutU64(image, 16 + held, shared);
    PutU64(image, 16 + held + 8, shared + sizeof(STestStruct));
    {
        SRead read(image);
        auto* loaded = static_cast<STestStruct2*>(read.Read(EReadMode::InPlace, TypeOf<STestStruct2>()));
        ASSERT_NE(loaded, nullptr) << read.m_sError;
        const auto* view = loaded->variantField.GetValue<TArray<STestStruct>>();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->Size(), 1u);
        EXPECT_EQ(view->Data(), loaded->arrayField.Data());
        EXPECT_EQ(loaded->arrayField[1].intField, 2u);
    }
    // The second record's string claims more characters than the block holds.
    PutU32(image, 16 + shared + sizeof(STestStruct), 0x40000000 | 0x00FFFFFF);
    SRead read(image);
    EXPECT_EQ(read.Read(EReadMode::InPlace, TypeOf<STestStruct2>()), nullptr);
    EXPECT_NE(read.m_sError.find("outside the data block"), std::string::npos) << read.m_sError;
}

namespace {

// Stores a type id the image never named into the variant slot of the record image.
class ZForeignTypeHandler final : public ICustomDeserializer {
public:
    bool ProcessSegment(uint32_t id, const uint8_t*, uint32_t, uint8_t* data, uint64_t, ZString&) override {
        if (id == bin1::kTypeIDSegment) bin1::StoreU64(data + 24, reinterpret_cast<uint64_t>(TypeOf<float>()));
        return true;
    }
};

} // namespace

TEST_F(Bin1Reader, CheckedReadsAcceptOnlyTypesTheImageNames) {
    const Bytes image = MakeRecordImage().m_Image;
    ZForeignTypeHandler foreign;
    {
        SRead unchecked(image);
        EXPECT_NE(unchecked.Read(EReadMode::InPlace, nullptr, &foreign), nullptr) << unchecked.m_sError;
    }
    SRead read(image);
    EXPECT_EQ(read.Read(EReadMode::InPlace, TypeOf<STestStruct2>(), &foreign), nullptr);
    EXPECT_NE(read.m_sError.find("does not name"), std::string::npos) << read.m_sError;
}

TEST_F(Bin1Reader, CheckedReadsRejectBooleansOtherThanZeroAndOne) {
    TArray<bool> flags;
    flags.PushBack(true);
    flags.PushBack(false);
    Bytes image = WriteValue(flags);
    {
        SRead read(image);
        auto* loaded = static_cast<TArray<bool>*>(read.Read(EReadMode::InPlace, TypeOf<TArray<bool>>()));
        ASSERT_NE(loaded, nullptr) << read.m_sError;
        EXPECT_TRUE((*loaded)[0]);
    }
    image[16 + 28] = 2;
    SRead read(image);
    EXPECT_EQ(read.Read(EReadMode::InPlace, TypeOf<TArray<bool>>()), nullptr);
    EXPECT_NE(read.m_sError.find("bool"), std::string::npos) << read.m_sError;
}

TEST_F(Bin1Reader, ARootLargerThanTheDataBlockIsRejected) {
    const int32_t value = 1;
    SRead read(WriteValue(value));
    EXPECT_EQ(read.Read(EReadMode::InPlace, TypeOf<STestStruct2>()), nullptr);
    EXPECT_NE(read.m_sError.find("does not fit"), std::string::npos) << read.m_sError;
}

TEST_F(Bin1Reader, ReadingWithoutAStreamOrMemoryFails) {
    ZBinaryDeserializer reader;
    EXPECT_FALSE(reader.SetStream(nullptr));
    EXPECT_EQ(reader.GetDataSize(), 0u);
    EXPECT_EQ(reader.GetAlignment(), 1u);
    uint8_t buffer[16];
    EXPECT_FALSE(reader.ReadFromStream(buffer));
    EXPECT_EQ(reader.ReadInPlace(), nullptr);
    EXPECT_FALSE(reader.GetErrorText().IsEmpty());
    EXPECT_EQ(reader.ReadInPlace(nullptr, 0), nullptr);
}
