#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/config/Md5.h"
#include "runtime/core/config/Xtea.h"
#include "runtime/core/memory/testing/HexText.h"

namespace {

TEST(Crc32, PublishedVectors) {
    struct Case { const char* text; uint32_t crc; };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases) EXPECT_EQ(Crc32(c.text, strlen(c.text)), c.crc) << c.text;
    EXPECT_EQ(Crc32(nullptr, 0), 0u);
}

TEST(Crc32, UpdateContinuesAcrossPieces) {
    const char* text = "The quick brown fox jumps over the lazy dog";
    const size_t n = strlen(text);
    for (size_t split = 0; split <= n; split += 7) {
        EXPECT_EQ(Crc32Update(Crc32(text, split), text + split, n - split), 0x414FA339u) << split;
    }
}

TEST(Md5, Rfc1321TestSuite) {
    struct Case { std::string text; const char* digest; };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Lengths around the padding and block boundaries.
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
        {std::string(128, 'a'), "e510683b3f5ffe4093d021808bc6ff70"},
    };
    for (const Case& c : cases) {
        uint8_t digest[kMd5DigestSize];
        Md5(c.text.data(), c.text.size(), digest);
        EXPECT_EQ(HexText(digest, sizeof digest), c.digest) << c.text.size() << " bytes";
    }
}

TEST(Md5, PiecewiseUpdatesGiveTheSameDigest) {
    const std::string text(1000, 'a');
    const size_t pieces[] = {1, 3, 63, 64, 65, 200};
    for (size_t piece : pieces) {
        SMd5Context context;
        Md5Init(&context);
        for (size_t at = 0; at < text.size(); at += piece) {
            Md5Update(&context, text.data() + at, std::min(piece, text.size() - at));
        }
        Md5Update(&context, nullptr, 0);
        uint8_t digest[kMd5DigestSize];
        Md5Final(&context, digest);
        EXPECT_EQ(HexText(digest, sizeof digest), "cabe45dcc9ae5b66ba86600cca6b8ba8") << piece;
    }
}

TEST(Xtea, PublishedVectorsAndInverse) {
    // Block and key words as the published vectors write them, most significant byte first.
    struct Case { uint32_t key[4]; uint32_t plain[2]; uint32_t cipher[2]; };
    const Case cases[] = {
        {{0x00010203u, 0x04050607u, 0x08090A0Bu, 0x0C0D0E0Fu}, {0x41424344u, 0x45464748u}, {0x497DF3D0u, 0x72612CB5u}},
        {{0, 0, 0, 0}, {0, 0}, {0xDEE9D4D8u, 0xF7131ED9u}},
    };
    for (const Case& c : cases) {
        uint32_t block[2] = {c.plain[0], c.plain[1]};
        XteaEncipherBlock(block, c.key);
        EXPECT_EQ(block[0], c.cipher[0]);
        EXPECT_EQ(block[1], c.cipher[1]);
        XteaDecipherBlock(block, c.key);
        EXPECT_EQ(block[0], c.plain[0]);
        EXPECT_EQ(block[1], c.plain[1]);
    }
}

} // namespace
