#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/config/TextContainer.h"
#include "runtime/core/config/Xtea.h"

namespace {

const STextContainerKey kTestKey = {{0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u}};

std::vector<uint8_t> Encode(const std::string& text, const STextContainerKey& key = g_TextContainerKey) {
    std::vector<uint8_t> out(GetTextContainerSize(text.size()));
    EXPECT_EQ(EncodeTextContainer(text.data(), text.size(), out.data(), out.size(), key), ETextContainerResult::Ok);
    return out;
}

ETextContainerResult Decode(const std::vector<uint8_t>& bytes, std::string* text,
                            const STextContainerKey& key = g_TextContainerKey) {
    std::vector<char> buffer(bytes.size() + 1);
    size_t length = 123;
    const ETextContainerResult result =
        DecodeTextContainer(bytes.data(), bytes.size(), buffer.data(), buffer.size(), &length, key);
    text->assign(buffer.data(), length);
    return result;
}

// A container built by hand from the layout: signature, little-endian CRC, zero-padded blocks
// enciphered word by word. Independent of EncodeTextContainer.
std::vector<uint8_t> BuildByHand(const std::string& text, const STextContainerKey& key) {
    std::vector<uint8_t> out(g_aTextContainerSignature, g_aTextContainerSignature + 16);
    const uint32_t crc = Crc32(text.data(), text.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    std::string padded = text;
    padded.resize((text.size() + 7) / 8 * 8, '\0');
    for (size_t at = 0; at < padded.size(); at += 8) {
        uint32_t words[2] = {0, 0};
        for (int i = 0; i < 8; ++i) words[i / 4] |= static_cast<uint32_t>(static_cast<uint8_t>(padded[at + i])) << (8 * (i % 4));
        XteaEncipherBlock(words, key.m_aWords);
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4))));
    }
    return out;
}

TEST(TextContainer, ReadsAContainerBuiltFromTheLayout) {
    const std::string text = "[application]\nName=vantor3\n";
    for (const STextContainerKey* key : {&g_TextContainerKey, &kTestKey}) {
        const std::vector<uint8_t> container = BuildByHand(text, *key);
        EXPECT_EQ(Encode(text, *key), container);
        std::string read;
        EXPECT_EQ(Decode(container, &read, *key), ETextContainerResult::Ok);
        EXPECT_EQ(read, text);
    }
}

TEST(TextContainer, RoundTripsTextsOfEveryPaddingLength) {
    std::string text;
    for (int n = 1; n <= 40; ++n) {
        text += static_cast<char>(n % 3 == 0 ? '\n' : 'a' + n % 26);
        if (n == 20) text += "\xC3\xA9\xE2\x82\xAC"; // UTF-8 passes through as bytes
        const std::vector<uint8_t> container = Encode(text);
        EXPECT_EQ(container.size(), 20 + (text.size() + 7) / 8 * 8);
        std::string read;
        ASSERT_EQ(Decode(container, &read), ETextContainerResult::Ok) << n;
        EXPECT_EQ(read, text);
    }
}

TEST(TextContainer, AnyChangedByteMakesTheContainerUnreadable) {
    const std::vector<uint8_t> container = Encode("ConsoleCmd UI_EnableMouseEvents 0\n");
    for (size_t at = 0; at < container.size(); ++at) {
        std::vector<uint8_t> damaged = container;
        damaged[at] ^= 0x01;
        std::string read;
        const ETextContainerResult result = Decode(damaged, &read);
        EXPECT_EQ(result, at < 16 ? ETextContainerResult::BadSignature : ETextContainerResult::ChecksumMismatch) << at;
        EXPECT_TRUE(read.empty());
    }
}

TEST(TextContainer, ShortTruncatedOrForeignInputIsRefused) {
    const std::vector<uint8_t> container = Encode("abcdefghijklmnop-and-more");
    std::string read;
    for (size_t size = 0; size < 20; ++size) {
        EXPECT_EQ(Decode(std::vector<uint8_t>(container.begin(), container.begin() + size), &read),
                  ETextContainerResult::TooShort) << size;
    }
    EXPECT_EQ(DecodeTextContainer(nullptr, 100, nullptr, 0, nullptr), ETextContainerResult::TooShort);
    // Header only: no text.
    EXPECT_EQ(Decode(std::vector<uint8_t>(container.begin(), container.begin() + 20), &read), ETextContainerResult::EmptyText);
    // A block missing at the end, or a piece of a block.
    EXPECT_EQ(Decode(std::vector<uint8_t>(container.begin(), container.end() - 8), &read), ETextContainerResult::ChecksumMismatch);
    EXPECT_EQ(Decode(std::vector<uint8_t>(container.begin(), container.end() - 3), &read), ETextContainerResult::ChecksumMismatch);
    // Another key.
    EXPECT_EQ(Decode(container, &read, kTestKey), ETextContainerResult::ChecksumMismatch);
    // Plain text.
    const std::string plain = "[application]\nthis is no container\n";
    EXPECT_EQ(Decode(std::vector<uint8_t>(plain.begin(), plain.end()), &read), ETextContainerResult::BadSignature);
    EXPECT_FALSE(IsTextContainer(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()));
    EXPECT_TRUE(IsTextContainer(container.data(), container.size()));
}

TEST(TextContainer, TextFillingWholeBlocksHasNoTerminatorAndIsCheckedWhole) {
    const std::string text = "0123456789abcdef"; // two whole blocks, no padding
    const std::vector<uint8_t> container = Encode(text);
    ASSERT_EQ(container.size(), 36u);
    std::string read;
    EXPECT_EQ(Decode(container, &read), ETextContainerResult::Ok);
    EXPECT_EQ(read, text);
}

TEST(TextContainer, EmptyTextIsWrittenButReadsAsEmpty) {
    const std::vector<uint8_t> container = Encode("");
    EXPECT_EQ(container.size(), 20u);
    std::string read;
    EXPECT_EQ(Decode(container, &read), ETextContainerResult::EmptyText);
}

TEST(TextContainer, WritingRefusesZeroBytesAndSmallBuffers) {
    const std::string withZero("ab\0cd", 5);
    uint8_t out[64];
    EXPECT_EQ(EncodeTextContainer(withZero.data(), withZero.size(), out, sizeof out), ETextContainerResult::TextHoldsZero);
    EXPECT_EQ(EncodeTextContainer("abcdefghi", 9, out, 35), ETextContainerResult::OutputTooSmall);
    EXPECT_EQ(EncodeTextContainer("abcdefghi", 9, out, 36), ETextContainerResult::Ok);
    EXPECT_EQ(EncodeTextContainer(nullptr, 4, out, sizeof out), ETextContainerResult::InvalidArgument);
    EXPECT_EQ(GetTextContainerSize(SIZE_MAX), 0u);

    const std::vector<uint8_t> container = Encode("abcdefghi");
    char small[15];
    size_t length = 99;
    EXPECT_EQ(DecodeTextContainer(container.data(), container.size(), small, sizeof small, &length),
              ETextContainerResult::OutputTooSmall);
    EXPECT_EQ(length, 0u);
}

} // namespace

#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"

namespace {

TArray<uint8_t> ToArray(const std::vector<uint8_t>& bytes) {
    TArray<uint8_t> array;
    array.AssignRange(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return array;
}

TEST(UnwrapTextContainer, ReturnsTheTextOrTheEmptyString) {
    const std::string text = "[s]\na=1\n";
    const ZString unwrapped = UnwrapTextContainer(ToArray(Encode(text)));
    EXPECT_EQ(std::string(unwrapped.CStr(), unwrapped.Length()), text);

    std::vector<uint8_t> damaged = Encode(text);
    damaged[24] ^= 0x80;
    EXPECT_TRUE(UnwrapTextContainer(ToArray(damaged)).IsEmpty());
    EXPECT_TRUE(UnwrapTextContainer(ToArray(std::vector<uint8_t>(19, 0x22))).IsEmpty());
    EXPECT_TRUE(UnwrapTextContainer(TArray<uint8_t>()).IsEmpty());
    EXPECT_TRUE(UnwrapTextContainer(ToArray(Encode(text)), kTestKey).IsEmpty());
    EXPECT_EQ(UnwrapTextContainer(ToArray(Encode(text, kTestKey)), kTestKey), ZString::FromCString(text.c_str()));
}

TEST(WrapTextContainer, WritesWhatUnwrapReads) {
    const ZString text = ZString::FromCString("ConsoleCmd ts_Quality 2\n");
    TArray<uint8_t> container;
    ASSERT_TRUE(WrapTextContainer(text, container, kTestKey));
    EXPECT_EQ(container.Size(), GetTextContainerSize(text.Length()));
    EXPECT_EQ(UnwrapTextContainer(container, kTestKey), text);

    const ZString withZero = ZString::FromBytes("a\0b", 3);
    EXPECT_FALSE(WrapTextContainer(withZero, container));
    EXPECT_EQ(container.Size(), 0u);
}

} // namespace
