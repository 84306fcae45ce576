#include "system/serializer/Base64.h"

#include <mbedtls/base64.h>

#include "runtime/core/memory/MemoryManager.h"

ZString BytesToBase64String(const TArray<uint8_t>& bytes) {
    const uint64_t n = bytes.Size();
    if (n == 0) return ZString();

    // Four characters for every three bytes (a partial group is padded), plus the zero byte the
    // encoder writes after the text.
    const uint64_t capacity = (n + 2) / 3 * 4 + 1;
    if (capacity - 1 > ZString::kLengthMask) return ZString();
    auto* text = static_cast<unsigned char*>(MemAlloc(capacity));
    if (text == nullptr) return ZString();

    size_t written = 0;
    const int result = mbedtls_base64_encode(text, capacity, &written, bytes.Data(), n);
    ZString encoded;
    if (result == 0) encoded = ZString::FromBytes(reinterpret_cast<const char*>(text), static_cast<uint32_t>(written));
    MemFree(text);
    return encoded;
}

TArray<uint8_t> Base64StringToBytes(const ZString& text) {
    TArray<uint8_t> bytes;
    const uint32_t length = text.Length();
    if (length == 0) return bytes;

    // Three bytes for every four characters: never less than the decoder needs, since line
    // breaks and padding only shrink the output.
    const uint64_t capacity = (uint64_t(length) + 3) / 4 * 3;
    bytes.Resize(static_cast<uint32_t>(capacity));
    size_t decoded = 0;
    const int result = mbedtls_base64_decode(bytes.Data(), capacity, &decoded,
                                             reinterpret_cast<const unsigned char*>(text.CStr()), length);
    if (result != 0) {
        bytes.Clear();
        return bytes;
    }
    bytes.Resize(static_cast<uint32_t>(decoded));
    return bytes;
}
