#pragma once
// ZGuid: the engine's 128-bit identifier (repository items, contracts, online and save data),
// written as 36 characters of lower-case hexadecimal in groups 8-4-4-4-12.
// ZRepositoryID: a ZGuid that names a repository item.
// ZGuidString: a GUID together with its text form.
//
// The field names are those the type registry publishes for ZGuid ("_a" to "_k").
#include <cstddef>
#include <cstdint>

#include "runtime/core/string/ZString.h"

class ZGuid {
public:
    constexpr ZGuid() = default;
    constexpr ZGuid(uint32_t a, uint16_t b, uint16_t c, const uint8_t (&bytes)[8])
        : _a(a), _b(b), _c(c), _d(bytes[0]), _e(bytes[1]), _f(bytes[2]), _g(bytes[3]), _h(bytes[4]),
          _i(bytes[5]), _j(bytes[6]), _k(bytes[7]) {}

    // 8-4-4-4-12 lower-case hexadecimal: the 32-bit field, the two 16-bit fields, then the eight
    // bytes in order with a hyphen after the second. The null GUID gives
    // 00000000-0000-0000-0000-000000000000.
    ZString ToString() const;
    // Writes those 36 characters and a terminating zero into out[37].
    void ToChars(char (&out)[37]) const;

    // Collects the hexadecimal digits of the text in order, skipping every other character
    // wherever it stands ("{01234567-89AB-...}" reads like "0123456789ab..."). Exactly 32 digits
    // give the GUID and true; any other count gives the null GUID and false. out is set to the
    // null GUID first either way.
    static bool FromString(const ZString& text, ZGuid& out);
    static bool FromChars(const char* text, size_t length, ZGuid& out);

    // A new random GUID (version 4, RFC 4122 variant), drawn from a Mersenne Twister seeded from
    // the system's random source and mixed with the system time.
    static ZGuid CreateNew();

    bool IsNull() const { return *this == ZGuid(); }

    // Field by field: the 32-bit field, the two 16-bit fields, then the eight bytes, unsigned.
    bool operator<(const ZGuid& other) const;
    bool operator==(const ZGuid& other) const;
    bool operator!=(const ZGuid& other) const { return !(*this == other); }

    // The eight bytes of the last two groups.
    uint8_t* Bytes() { return &_d; }
    const uint8_t* Bytes() const { return &_d; }

    uint32_t _a = 0;
    uint16_t _b = 0;
    uint16_t _c = 0;
    uint8_t _d = 0, _e = 0, _f = 0, _g = 0, _h = 0, _i = 0, _j = 0, _k = 0;
};
static_assert(sizeof(ZGuid) == 16);
static_assert(offsetof(ZGuid, _a) == 0 && offsetof(ZGuid, _b) == 4 && offsetof(ZGuid, _c) == 6 &&
              offsetof(ZGuid, _d) == 8 && offsetof(ZGuid, _e) == 9 && offsetof(ZGuid, _f) == 10 &&
              offsetof(ZGuid, _g) == 11 && offsetof(ZGuid, _h) == 12 && offsetof(ZGuid, _i) == 13 &&
              offsetof(ZGuid, _j) == 14 && offsetof(ZGuid, _k) == 15);

// A ZGuid that names a repository item (items, outfits and the like).
class ZRepositoryID : public ZGuid {
public:
    constexpr ZRepositoryID() = default;
    constexpr ZRepositoryID(const ZGuid& guid) : ZGuid(guid) {}
};
static_assert(sizeof(ZRepositoryID) == 16);

// A GUID and its text form.
class ZGuidString {
public:
    ZGuidString() = default;
    // The text is the GUID's canonical form (ZGuid::ToString).
    explicit ZGuidString(const ZGuid& guid);

    // Equal when the GUIDs are equal.
    bool operator==(const ZGuidString& other) const { return m_Guid == other.m_Guid; }

    ZString m_sText;
    ZGuid m_Guid;
};
static_assert(sizeof(ZGuidString) == 32 && offsetof(ZGuidString, m_sText) == 0 &&
              offsetof(ZGuidString, m_Guid) == 16);
