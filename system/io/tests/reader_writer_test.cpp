// The binary and text readers and writers over memory streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/DebugOutputCapture.h"
#include "system/io/ZBinaryReader.h"
#include "system/io/ZBinaryWriter.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/io/ZMemoryOutputStream.h"
#include "system/io/ZTextReader.h"
#include "system/io/ZTextWriter.h"
#include "system/io/tests/StreamTestSupport.h"

namespace {

using stream_test::Bytes;
using stream_test::Ref;
using stream_test::Text;

// The bytes a binary writer with the given flag makes of one value.
template <typename T>
std::vector<uint8_t> Written(const T& value, bool byteSwap, bool* ok = nullptr) {
    TArray<uint8_t> array;
    Ref<ZMemoryOutputStream> out(ZMemoryOutputStream::Create(&array));
    Ref<ZBinaryWriter> writer(ZBinaryWriter::Create(out.Get(), byteSwap));
    const bool written = writer->WriteValue(&value, TypeOf<T>());
    if (ok != nullptr) *ok = written;
    return Bytes(array);
}

TEST(BinaryWriter, WritesEachKindInItsByteOrder) {
    using V = std::vector<uint8_t>;
    EXPECT_EQ(Written("abc"_zs, false), (V{4, 0, 0, 0, 'a', 'b', 'c', 0}));
    EXPECT_EQ(Written("abc"_zs, true), (V{0, 0, 0, 4, 'a', 'b', 'c', 0}));
    EXPECT_EQ(Written(ZString(), false), (V{1, 0, 0, 0, 0}));
    EXPECT_EQ(Written(uint16_t(0x1234), true), (V{0x12, 0x34}));
    EXPECT_EQ(Written(uint16_t(0x1234), false), (V{0x34, 0x12}));
    EXPECT_EQ(Written(int32_t(-2), true), (V{0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ(Written(uint32_t(0x01020304), false), (V{4, 3, 2, 1}));
    EXPECT_EQ(Written(int64_t(0x0102030405060708), true), (V{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Written(uint64_t(1), false), (V{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Written(1.0f, true), (V{0x3F, 0x80, 0, 0}));
    EXPECT_EQ(Written(1.0, false), (V{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_EQ(Written(int8_t(-1), true), (V{0xFF}));
    EXPECT_EQ(Written('z', true), (V{'z'}));
    EXPECT_EQ(Written(true, true), (V{1}));
    // A const-qualified type id is the same kind.
    TArray<uint8_t> array;
    Ref<ZMemoryOutputStream> out(ZMemoryOutputStream::Create(&array));
    Ref<ZBinaryWriter> writer(ZBinaryWriter::Create(out.Get()));
    const uint16_t value = 0x0102;
    EXPECT_TRUE(writer->WriteValue(&value, TypeOf<const uint16_t>()));
    EXPECT_EQ(Bytes(array), (V{1, 2}));
    // Types without an encoding write nothing.
    bool ok = true;
    struct SOther {
        int m_n;
    };
    EXPECT_TRUE(Written(SOther{1}, true, &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(writer->WriteValue(&value, nullptr));
    EXPECT_FALSE(writer->Reserved());
}

TEST(BinaryWriter, FailsWhenTheStreamDoesNotTakeEveryByte) {
    Ref<ZMemoryOutputStream> none(ZMemoryOutputStream::Create(nullptr)); // takes nothing
    Ref<ZBinaryWriter> writer(ZBinaryWriter::Create(none.Get()));
    const int32_t value = 5;
    EXPECT_FALSE(writer->WriteValue(&value, TypeOf<int32_t>()));
    EXPECT_FALSE(writer->WriteBytes("ab", 2));
    EXPECT_TRUE(writer->WriteBytes("ab", 0));
    Ref<ZBinaryWriter> withoutStream(ZBinaryWriter::Create(nullptr));
    EXPECT_FALSE(withoutStream->WriteValue(&value, TypeOf<int32_t>()));
}

struct SReadFixture {
    explicit SReadFixture(std::vector<uint8_t> bytes)
        : m_aBytes(std::move(bytes)),
          m_Stream(ZMemoryInputStream::Create(m_aBytes.data(), m_aBytes.data() + m_aBytes.size())),
          m_Reader(ZBinaryReader::Create(m_Stream.Get(), false)) {}
    std::vector<uint8_t> m_aBytes;
    Ref<ZMemoryInputStream> m_Stream;
    Ref<ZBinaryReader> m_Reader;
};

TEST(BinaryReader, ReadsTheBytesAsTheyAre) {
    SReadFixture f({4, 0, 0, 0, 'a', 'b', 'c', 0, 0x12, 0x34, 0x78, 0x56, 0x34, 0x12, 0, 0, 0x80, 0x3F, 2, 0xFE});
    ZString text;
    ASSERT_TRUE(f.m_Reader->ReadValue(&text, TypeOf<ZString>()));
    EXPECT_STREQ(text.CStr(), "abc");
    uint16_t u16 = 0;
    ASSERT_TRUE(f.m_Reader->ReadValue(&u16, TypeOf<uint16_t>()));
    EXPECT_EQ(u16, 0x3412); // the flag is not used for reading
    uint32_t u32 = 0;
    ASSERT_TRUE(f.m_Reader->ReadValue(&u32, TypeOf<uint32_t>()));
    EXPECT_EQ(u32, 0x12345678u);
    float f32 = 0;
    ASSERT_TRUE(f.m_Reader->ReadValue(&f32, TypeOf<float>()));
    EXPECT_EQ(f32, 1.0f);
    bool flag = false;
    ASSERT_TRUE(f.m_Reader->ReadValue(&flag, TypeOf<bool>()));
    EXPECT_TRUE(flag);
    int8_t i8 = 0;
    ASSERT_TRUE(f.m_Reader->ReadValue(&i8, TypeOf<int8_t>()));
    EXPECT_EQ(i8, -2);
    EXPECT_FALSE(f.m_Reader->ReadValue(&i8, TypeOf<int8_t>())); // the end
    EXPECT_EQ(f.m_Reader->GetStream(), f.m_Stream.Get());
    EXPECT_FALSE(f.m_Reader->Reserved());
}

TEST(BinaryReader, Int64AndUnknownTypesReadNothing) {
    SReadFixture f({1, 2, 3, 4, 5, 6, 7, 8});
    int64_t i64 = 0;
    uint64_t u64 = 0;
    EXPECT_FALSE(f.m_Reader->ReadValue(&i64, TypeOf<int64_t>()));
    EXPECT_FALSE(f.m_Reader->ReadValue(&u64, TypeOf<uint64_t>()));
    EXPECT_FALSE(f.m_Reader->ReadValue(&u64, TypeOf<ZVariant>()));
    EXPECT_EQ(f.m_Stream->GetPosition(), 0);
    double f64 = 0;
    EXPECT_TRUE(f.m_Reader->ReadValue(&f64, TypeOf<double>()));
    EXPECT_EQ(f.m_Stream->GetPosition(), 8);
}

TEST(BinaryReader, StringCountsAreCheckedAgainstTheData) {
    const struct {
        std::vector<uint8_t> m_aBytes;
        bool m_bOk;
        const char* m_pText;
    } cases[] = {
        {{0, 0, 0, 0}, true, ""},                          // a count of 0 is the empty string
        {{1, 0, 0, 0, 0}, true, ""},                       // only the terminator
        {{5, 0, 0, 0, 'a', 0, 'b', 'c', 0}, true, "a"},    // up to the first zero byte
        {{4, 0, 0, 0, 'a', 'b'}, false, nullptr},          // cut short
        {{0xFF, 0xFF, 0xFF, 0x7F, 'a'}, false, nullptr},   // a damaged count far beyond the data
        {{0xFF, 0xFF, 0xFF, 0xFF}, false, nullptr},        // beyond the longest string
        {{4, 0}, false, nullptr},                          // the count itself cut short
    };
    for (const auto& c : cases) {
        SReadFixture f(c.m_aBytes);
        ZString text = "before"_zs;
        EXPECT_EQ(f.m_Reader->ReadValue(&text, TypeOf<ZString>()), c.m_bOk);
        if (c.m_bOk) {
            EXPECT_STREQ(text.CStr(), c.m_pText);
        }
    }
}

TEST(BinaryReaderWriter, ValuesRoundTripWithTheFlagClear) {
    TArray<uint8_t> array;
    {
        Ref<ZMemoryOutputStream> out(ZMemoryOutputStream::Create(&array));
        Ref<ZBinaryWriter> writer(ZBinaryWriter::Create(out.Get(), false));
        const ZString text = "round trip"_zs;
        const int32_t i32 = -123456;
        const double f64 = 3.25;
        ASSERT_TRUE(writer->WriteValue(&text, TypeOf<ZString>()));
        ASSERT_TRUE(writer->WriteValue(&i32, TypeOf<int32_t>()));
        ASSERT_TRUE(writer->WriteValue(&f64, TypeOf<double>()));
    }
    Ref<ZMemoryInputStream> in(ZMemoryInputStream::Create(array.Data(), array.Data() + array.Size()));
    Ref<ZBinaryReader> reader(ZBinaryReader::Create(in.Get()));
    ZString text;
    int32_t i32 = 0;
    double f64 = 0;
    ASSERT_TRUE(reader->ReadValue(&text, TypeOf<ZString>()));
    ASSERT_TRUE(reader->ReadValue(&i32, TypeOf<int32_t>()));
    ASSERT_TRUE(reader->ReadValue(&f64, TypeOf<double>()));
    EXPECT_STREQ(text.CStr(), "round trip");
    EXPECT_EQ(i32, -123456);
    EXPECT_EQ(f64, 3.25);
}

TEST(ReadersAndWriters, HoldAReferenceOnTheirStreamAndAreNotCounted) {
    const uint8_t memory[1] = {};
    ZMemoryInputStream* in = ZMemoryInputStream::Create(memory, memory + 1);
    ZBinaryReader* binary = ZBinaryReader::Create(in);
    ZTextReader* text = ZTextReader::Create(in, 16);
    EXPECT_EQ(in->AddRef(), 4);
    EXPECT_EQ(in->Release(), 3);
    EXPECT_EQ(binary->AddRef(), -1);
    EXPECT_EQ(binary->Release(), 0); // deleted at once
    EXPECT_EQ(text->Release(), 0);
    EXPECT_EQ(in->Release(), 0);

    TArray<uint8_t> array;
    ZMemoryOutputStream* out = ZMemoryOutputStream::Create(&array);
    ZTextWriter* writer = ZTextWriter::Create(out);
    ZBinaryWriter* binaryWriter = ZBinaryWriter::Create(out);
    EXPECT_EQ(out->AddRef(), 4);
    EXPECT_EQ(out->Release(), 3);
    EXPECT_EQ(writer->Release(), 0);
    EXPECT_EQ(binaryWriter->Release(), 0);
    EXPECT_EQ(out->Release(), 0);
}

// Every line ReadLine gives for the text, with its answer, read with the given buffer size.
std::vector<std::pair<std::string, bool>> Lines(const std::string& text, int32_t bufferSize, int extraCalls = 1) {
    Ref<ZMemoryInputStream> in(ZMemoryInputStream::Create(text.data(), text.data() + text.size()));
    Ref<ZTextReader> reader(ZTextReader::Create(in.Get(), bufferSize));
    std::vector<std::pair<std::string, bool>> lines;
    int after = 0;
    for (int guard = 0; guard < 100 && after <= extraCalls; ++guard) {
        ZString line;
        const bool more = reader->ReadLine(line);
        lines.emplace_back(std::string(line.CStr(), line.Length()), more);
        if (!more) ++after;
    }
    return lines;
}

TEST(TextReader, SplitsLinesAtLineFeedsForAnyBufferSize) {
    using L = std::vector<std::pair<std::string, bool>>;
    for (int32_t size : {1, 2, 3, 7, 256, 0}) {
        EXPECT_EQ(Lines("one\r\ntwo", size), (L{{"one", true}, {"two", false}, {"", false}})) << size;
        EXPECT_EQ(Lines("a\n\nb\n", size), (L{{"a", true}, {"", true}, {"b", true}, {"", false}, {"", false}}))
            << size;
    }
    // A zero byte ends the line like the end of the data; what follows it comes next.
    EXPECT_EQ(Lines(std::string("ab\0cd", 5), 4), (L{{"ab", false}, {"cd", false}}));
    // Bytes above 0x7F pass unchanged.
    EXPECT_EQ(Lines("\xC3\xA9\xFF\n", 2, 0), (L{{"\xC3\xA9\xFF", true}, {"", false}}));
}

TEST(TextReader, AVeryLongLineComesInPiecesWithoutLosingBytes) {
    const std::string longLine(ZTextReader::kMaxLineLength + 10, 'x');
    const auto lines = Lines(longLine + "\nend", 100);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::make_pair(std::string(ZTextReader::kMaxLineLength, 'x'), true));
    EXPECT_EQ(lines[1], std::make_pair(std::string(10, 'x'), true));
    EXPECT_EQ(lines[2], std::make_pair(std::string("end"), false));
}

TEST(TextReader, WithoutStreamEveryLineIsEmpty) {
    Ref<ZTextReader> reader(ZTextReader::Create(nullptr, 16));
    ZString line = "x"_zs;
    EXPECT_FALSE(reader->ReadLine(line));
    EXPECT_TRUE(line.IsEmpty());
    EXPECT_FALSE(reader->Reserved());
}

TEST(TextWriter, WritesStringsLinesAndFormattedText) {
    TArray<uint8_t> array;
    Ref<ZMemoryOutputStream> out(ZMemoryOutputStream::Create(&array));
    Ref<ZTextWriter> writer(ZTextWriter::Create(out.Get()));
    ASSERT_TRUE(writer->WriteLine(ZString()));
    EXPECT_EQ(Bytes(array), (std::vector<uint8_t>{0x0D, 0x0A}));
    ASSERT_TRUE(writer->WriteString("ab"_zs));
    ASSERT_TRUE(writer->WriteLine("cd"_zs));
    ASSERT_TRUE(writer->Printf("%d-%s-%.1f", 42, "x", 0.5));
    ASSERT_TRUE(writer->Write("!", 1));
    EXPECT_EQ(Text(array), "\r\nabcd\r\n42-x-0.5!");
    EXPECT_EQ(writer->GetStream(), out.Get());

    // Formatted text is cut to 4095 characters.
    array.Clear();
    const std::string big(5000, 'y');
    ASSERT_TRUE(writer->Printf("%s", big.c_str()));
    EXPECT_EQ(array.Size(), ZTextWriter::kMaxFormattedLength);

    // PrintfAndLog also goes to the debugger output.
    array.Clear();
    platform::DebugOutputCapture capture;
    ASSERT_TRUE(writer->PrintfAndLog("value %u\n", 7u));
    EXPECT_EQ(Text(array), "value 7\n");
    EXPECT_EQ(capture.Text(), "value 7\n");
}

TEST(TextWriter, FailsWhenTheStreamDoesNotTakeEveryByte) {
    Ref<ZMemoryOutputStream> none(ZMemoryOutputStream::Create(nullptr));
    Ref<ZTextWriter> writer(ZTextWriter::Create(none.Get()));
    EXPECT_FALSE(writer->WriteLine("x"_zs));
    EXPECT_FALSE(writer->Printf("%s", "x"));
    Ref<ZTextWriter> withoutStream(ZTextWriter::Create(nullptr));
    EXPECT_FALSE(withoutStream->WriteString("x"_zs));
    EXPECT_FALSE(withoutStream->Printf("x"));
}

} // namespace
