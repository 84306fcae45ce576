#include "runtime/core/config/TextContainer.h"

#include <cstdint>
#include <cstring>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/config/Xtea.h"
#include "runtime/core/memory/ByteOrder.h"

const uint8_t g_aTextContainerSignature[kTextContainerSignatureSize] = {
    0x22, 0x3D, 0x6F, 0x9A, 0xB3, 0xF8, 0xFE, 0xB6, 0x61, 0xD9, 0xCC, 0x1C, 0x62, 0xDE, 0x83, 0x41,
};

namespace {

template <void (*Cipher)(uint32_t*, const uint32_t*)>
void CipherBlockInPlace(uint8_t* block, const STextContainerKey& key) {
    uint32_t words[2] = {LoadLittleEndian32(block), LoadLittleEndian32(block + 4)};
    Cipher(words, key.m_aWords);
    StoreLittleEndian32(block, words[0]);
    StoreLittleEndian32(block + 4, words[1]);
}

} // namespace

const char* GetTextContainerResultText(ETextContainerResult result) {
    switch (result) {
    case ETextContainerResult::Ok: return "ok";
    case ETextContainerResult::TooShort: return "too short to be an enciphered text container (fewer than 20 bytes)";
    case ETextContainerResult::BadSignature: return "not an enciphered text container (signature missing)";
    case ETextContainerResult::ChecksumMismatch: return "checksum mismatch (damaged or truncated file, or another key)";
    case ETextContainerResult::EmptyText: return "the container holds no text";
    case ETextContainerResult::OutputTooSmall: return "output buffer too small";
    case ETextContainerResult::TextHoldsZero: return "the text holds a zero byte, which would end it early when read";
    case ETextContainerResult::InvalidArgument: return "invalid argument";
    }
    return "unknown result";
}

bool IsTextContainer(const uint8_t* bytes, size_t size) {
    return bytes != nullptr && size >= kTextContainerHeaderSize &&
           memcmp(bytes, g_aTextContainerSignature, kTextContainerSignatureSize) == 0;
}

ETextContainerResult DecodeTextContainer(const uint8_t* bytes, size_t size, char* text,
                                         size_t textCapacity, size_t* textLength,
                                         const STextContainerKey& key) {
    if (textLength != nullptr) *textLength = 0;
    if (bytes == nullptr || size < kTextContainerHeaderSize) return ETextContainerResult::TooShort;
    if (!IsTextContainer(bytes, size)) return ETextContainerResult::BadSignature;

    const uint32_t storedCrc = LoadLittleEndian32(bytes + kTextContainerSignatureSize);
    const size_t payloadSize = size - kTextContainerHeaderSize;
    if (payloadSize == 0) return ETextContainerResult::EmptyText;
    if (text == nullptr || textCapacity < payloadSize) return ETextContainerResult::OutputTooSmall;

    uint8_t* work = reinterpret_cast<uint8_t*>(text);
    memcpy(work, bytes + kTextContainerHeaderSize, payloadSize);
    // Whole blocks only; a shorter final piece stays as it is (well-formed containers have
    // none, and the checksum below still covers it).
    const size_t wholeBlocks = payloadSize / kTextContainerBlockSize;
    for (size_t i = 0; i < wholeBlocks; ++i) {
        CipherBlockInPlace<XteaDecipherBlock>(work + i * kTextContainerBlockSize, key);
    }

    const void* zero = memchr(work, 0, payloadSize);
    const size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - work) : payloadSize;
    if (Crc32(work, length) != storedCrc) return ETextContainerResult::ChecksumMismatch;
    if (length == 0) return ETextContainerResult::EmptyText;
    if (textLength != nullptr) *textLength = length;
    return ETextContainerResult::Ok;
}

size_t GetTextContainerSize(size_t textLength) {
    if (textLength > SIZE_MAX - kTextContainerHeaderSize - kTextContainerBlockSize) return 0;
    const size_t blocks = textLength / kTextContainerBlockSize + (textLength % kTextContainerBlockSize != 0 ? 1 : 0);
    return kTextContainerHeaderSize + blocks * kTextContainerBlockSize;
}

ETextContainerResult EncodeTextContainer(const char* text, size_t textLength, uint8_t* out,
                                         size_t outCapacity, const STextContainerKey& key) {
    if (textLength != 0 && text == nullptr) return ETextContainerResult::InvalidArgument;
    if (textLength != 0 && memchr(text, 0, textLength) != nullptr) return ETextContainerResult::TextHoldsZero;
    const size_t size = GetTextContainerSize(textLength);
    if (size == 0) return ETextContainerResult::InvalidArgument;
    if (out == nullptr || outCapacity < size) return ETextContainerResult::OutputTooSmall;

    memcpy(out, g_aTextContainerSignature, kTextContainerSignatureSize);
    StoreLittleEndian32(out + kTextContainerSignatureSize, Crc32(text, textLength));
    uint8_t* payload = out + kTextContainerHeaderSize;
    const size_t payloadSize = size - kTextContainerHeaderSize;
    if (textLength != 0) memcpy(payload, text, textLength);
    memset(payload + textLength, 0, payloadSize - textLength);
    for (size_t offset = 0; offset < payloadSize; offset += kTextContainerBlockSize) {
        CipherBlockInPlace<XteaEncipherBlock>(payload + offset, key);
    }
    return ETextContainerResult::Ok;
}
