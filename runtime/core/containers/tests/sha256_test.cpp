#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/core/containers/SHA256.h"
#include "runtime/core/memory/testing/HexText.h"

namespace {

std::string HashOf(const std::string& message, size_t chunk) {
    SSHA256Context context;
    SHA256Init(&context);
    for (size_t at = 0; at < message.size(); at += chunk) {
        const size_t n = message.size() - at < chunk ? message.size() - at : chunk;
        SHA256Update(&context, message.data() + at, n);
    }
    uint8_t digest[32];
    SHA256Final(&context, digest);
    return HexText(digest, 32);
}

TEST(SHA256, StandardVectors) {
    struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrs"
         "tnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // Around the block boundary: 55 bytes pad into one block, 56 into two.
        {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
        {std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
        {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
    };
    for (const auto& c : cases) {
        // Feeding in whole and in odd-sized pieces must agree.
        EXPECT_EQ(HashOf(c.message, c.message.size() + 1), c.digest) << c.message.size();
        EXPECT_EQ(HashOf(c.message, 7), c.digest) << c.message.size();
    }
}

// The block function alone, with the caller doing the padding: the compression step of one
// block must give the same digest as the padded whole-message path.
TEST(SHA256, OneTransformOfAPaddedBlock) {
    SSHA256Context context;
    SHA256Init(&context);
    uint8_t block[64] = {0x61, 0x62, 0x63, 0x80};
    block[63] = 24; // 3 bytes = 24 bits, big-endian in the last 8 bytes
    SHA256Transform(&context, block);
    uint8_t digest[32];
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 4; ++k) digest[4 * i + k] = uint8_t(context.m_aState[i] >> (24 - 8 * k));
    EXPECT_EQ(HexText(digest, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(context.m_nBitCount, 0u); // the block function touches only the hash words
}

// 55 bytes plus the 0x80 byte and the 8-byte length fill exactly one block; 56 bytes need two.
TEST(SHA256, PaddingBoundary) {
    for (size_t length : {55u, 56u, 63u, 64u}) {
        const std::string message(length, 'x');
        uint8_t padded[128] = {};
        std::memcpy(padded, message.data(), length);
        padded[length] = 0x80;
        const size_t blocks = length <= 55 ? 1 : 2;
        const uint64_t bits = uint64_t(length) * 8;
        for (int i = 0; i < 8; ++i) padded[blocks * 64 - 1 - i] = uint8_t(bits >> (8 * i));

        SSHA256Context context;
        SHA256Init(&context);
        for (size_t b = 0; b < blocks; ++b) SHA256Transform(&context, padded + 64 * b);
        uint8_t digest[32];
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < 4; ++k) digest[4 * i + k] = uint8_t(context.m_aState[i] >> (24 - 8 * k));
        EXPECT_EQ(HexText(digest, 32), HashOf(message, 64)) << length;
    }
}

} // namespace
