#include "runtime/core/reflection/ZGuid.h"

#include <cstring>
#include <random>

#include "platform/os/FileTime.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void PutHex(char*& out, uint64_t value, int digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) *out++ = kDigits[(value >> shift) & 15];
}

} // namespace

void ZGuid::ToChars(char (&out)[37]) const {
    char* p = out;
    PutHex(p, _a, 8);
    *p++ = '-';
    PutHex(p, _b, 4);
    *p++ = '-';
    PutHex(p, _c, 4);
    *p++ = '-';
    const uint8_t* bytes = Bytes();
    PutHex(p, bytes[0], 2);
    PutHex(p, bytes[1], 2);
    *p++ = '-';
    for (int i = 2; i < 8; ++i) PutHex(p, bytes[i], 2);
    *p = 0;
}

ZString ZGuid::ToString() const {
    char text[37];
    ToChars(text);
    return ZString::FromBytes(text, 36);
}

bool ZGuid::FromChars(const char* text, size_t length, ZGuid& out) {
    out = ZGuid();
    if (text == nullptr) return false;
    uint64_t high = 0;
    uint64_t low = 0;
    uint32_t digits = 0;
    for (size_t i = 0; i < length; ++i) {
        const int v = HexValue(text[i]);
        if (v < 0) continue;
        if (++digits > 32) return false;
        if (digits <= 16) {
            high = (high << 4) | uint64_t(v);
        } else {
            low = (low << 4) | uint64_t(v);
        }
    }
    if (digits != 32) return false;
    out._a = uint32_t(high >> 32);
    out._b = uint16_t(high >> 16);
    out._c = uint16_t(high);
    uint8_t* bytes = out.Bytes();
    for (int i = 0; i < 8; ++i) bytes[i] = uint8_t(low >> (56 - 8 * i));
    return true;
}

bool ZGuid::FromString(const ZString& text, ZGuid& out) { return FromChars(text.CStr(), text.Length(), out); }

ZGuid ZGuid::CreateNew() {
    std::random_device source;
    std::mt19937 twister(source());
    const uint32_t a = twister();
    const uint32_t t = uint32_t(platform::GetSystemTimeAsFileTime());
    const uint32_t b = twister();
    const uint32_t c = twister();
    ZGuid guid;
    guid._a = c;
    guid._b = uint16_t(a >> 16);
    guid._c = uint16_t((a & 0x0FFF) | 0x4000);
    uint8_t* bytes = guid.Bytes();
    bytes[0] = uint8_t(((t >> 24) & 0x3F) | 0x80);
    bytes[1] = uint8_t(t >> 16);
    bytes[2] = uint8_t(t >> 8);
    bytes[3] = uint8_t(t);
    bytes[4] = uint8_t(b >> 24);
    bytes[5] = uint8_t(b >> 16);
    bytes[6] = uint8_t(b >> 8);
    bytes[7] = uint8_t(b);
    return guid;
}

bool ZGuid::operator<(const ZGuid& other) const {
    if (_a != other._a) return _a < other._a;
    if (_b != other._b) return _b < other._b;
    if (_c != other._c) return _c < other._c;
    return std::memcmp(Bytes(), other.Bytes(), 8) < 0;
}

bool ZGuid::operator==(const ZGuid& other) const { return std::memcmp(this, &other, sizeof(ZGuid)) == 0; }

ZGuidString::ZGuidString(const ZGuid& guid) : m_sText(guid.ToString()), m_Guid(guid) {}
