#include "runtime/core/reflection/ValueText.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/os/DebugOutput.h"
#include "runtime/core/io/ZFilePath.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/Hashes.h"
#include "runtime/core/reflection/ZGuid.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/core/string/FormatToBuffer.h"
#include "runtime/core/string/ZResourceID.h"
#include "runtime/core/string/ZString.h"

// ---- format specifications ---------------------------------------------------------------------

namespace {

bool ConversionSuits(char c, EFormatValueKind kind) {
    switch (kind) {
    case FORMATVALUE_INTEGER: return c != '\0' && std::strchr("diuoxX", c) != nullptr;
    case FORMATVALUE_FLOAT: return c != '\0' && std::strchr("fFeEgGaA", c) != nullptr;
    case FORMATVALUE_STRING: return c == 's';
    }
    return false;
}

// Reads a run of digits at text[i], capped at kMaxFormatWidth.
int32_t ReadCappedNumber(const char* text, uint32_t length, uint32_t& i) {
    int32_t value = 0;
    while (i < length && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        if (value > kMaxFormatWidth) value = kMaxFormatWidth;
        ++i;
    }
    return value;
}

} // namespace

bool BuildFormatFromSpec(char* out, size_t size, const ZString& specification, EFormatValueKind kind,
                         char defaultConversion, const char* lengthModifier) {
    const char* text = specification.CStr();
    const uint32_t length = specification.Length();
    char flags[6] = {};
    uint32_t flagCount = 0;
    int32_t width = -1;
    int32_t precision = -1;
    char conversion = defaultConversion;

    bool valid = true;
    uint32_t i = 0;
    while (i < length && text[i] != '\0' && std::strchr("-+ #0", text[i]) != nullptr) {
        if (std::memchr(flags, text[i], flagCount) == nullptr && flagCount < 5) flags[flagCount++] = text[i];
        ++i;
    }
    if (i < length && text[i] >= '1' && text[i] <= '9') width = ReadCappedNumber(text, length, i);
    if (i < length && text[i] == '.') {
        ++i;
        precision = ReadCappedNumber(text, length, i);
    }
    if (i < length) {
        if (ConversionSuits(text[i], kind)) {
            conversion = text[i];
        } else {
            valid = false;
        }
        ++i;
    }
    if (i != length) valid = false;

    if (!valid) {
        std::snprintf(out, size, "%%%s%c", lengthModifier, defaultConversion);
        return false;
    }
    char widthText[16] = "";
    char precisionText[16] = "";
    if (width >= 0) std::snprintf(widthText, sizeof widthText, "%d", width);
    if (precision >= 0) std::snprintf(precisionText, sizeof precisionText, ".%d", precision);
    std::snprintf(out, size, "%%%s%s%s%s%c", flags, widthText, precisionText, lengthModifier, conversion);
    return true;
}

// ---- numbers ----------------------------------------------------------------------------------------

bool ParseUnsignedNumber(const char* text, uint32_t length, uint64_t* out, uint64_t maximum) {
    uint64_t value = 0;
    *out = 0;
    if (length > 0 && text[0] == '+') {
        ++text;
        --length;
    }
    if (length >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        for (uint32_t i = 2; i < length; ++i) {
            const char c = text[i];
            uint64_t digit;
            if (c >= '0' && c <= '9') {
                digit = uint64_t(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = uint64_t(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = uint64_t(c - 'A' + 10);
            } else {
                return false;
            }
            if (value > maximum / 16 || maximum - value * 16 < digit) return false;
            value = value * 16 + digit;
            *out = value;
        }
        return true;
    }
    if (length == 0) return false;
    for (uint32_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        const uint64_t digit = uint64_t(c - '0');
        if (value > maximum / 10 || maximum - value * 10 < digit) return false;
        value = value * 10 + digit;
        *out = value;
    }
    return true;
}

bool ParseSignedNumber(const char* text, uint32_t length, int64_t* out, uint32_t bits) {
    const uint64_t limit = uint64_t(1) << (bits - 1);
    uint64_t magnitude = 0;
    if (length > 0 && text[0] == '-') {
        if (!ParseUnsignedNumber(text + 1, length - 1, &magnitude, limit)) return false;
        *out = int64_t(0 - magnitude);
        return true;
    }
    if (!ParseUnsignedNumber(text, length, &magnitude, limit - 1)) return false;
    *out = int64_t(magnitude);
    return true;
}

int32_t FormatIntegerWithSpec(char* buffer, size_t size, int32_t value, const ZString& specification) {
    char format[64];
    BuildFormatFromSpec(format, sizeof format, specification, FORMATVALUE_INTEGER, 'd');
    return FormatToBuffer(buffer, size, format, value);
}

int32_t FormatFloatWithSpec(char* buffer, size_t size, double value, const ZString& specification) {
    char format[64];
    BuildFormatFromSpec(format, sizeof format, specification, FORMATVALUE_FLOAT, 'f');
    return FormatToBuffer(buffer, size, format, value);
}

// ---- enumerations and type identities ----------------------------------------------------------

bool ParseEnumValue(void* value, const ZTypeInfo* type, const ZString& text) {
    const ZEnumTypeInfo* info = type != nullptr ? type->AsEnum() : nullptr;
    if (info == nullptr) return false;
    const SEnumEntry* match = nullptr;
    for (const SEnumEntry* entry = info->m_pFirstEntry; entry != info->m_pEndEntry && match == nullptr; ++entry) {
        if (entry->m_pName != nullptr && std::strlen(entry->m_pName) == text.Length() &&
            std::memcmp(entry->m_pName, text.CStr(), text.Length()) == 0) {
            match = entry;
        }
    }
    for (const SEnumEntry* entry = info->m_pFirstEntry; entry != info->m_pEndEntry && match == nullptr; ++entry) {
        if (entry->m_pName != nullptr && CompareNoCase(entry->m_pName, text.CStr()) == 0) match = entry;
    }
    if (match == nullptr) return false;
    const int32_t number = match->m_nValue;
    switch (type->m_nSize) {
    case 1: *static_cast<int8_t*>(value) = int8_t(number); return true;
    case 2: *static_cast<int16_t*>(value) = int16_t(number); return true;
    case 4: *static_cast<int32_t*>(value) = number; return true;
    default: return false;
    }
}

int32_t FormatEnumValue(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString&) {
    int32_t number;
    switch (type->m_nSize) {
    case 1: number = *static_cast<const int8_t*>(value); break;
    case 2: number = *static_cast<const int16_t*>(value); break;
    default: number = *static_cast<const int32_t*>(value); break;
    }
    const ZEnumTypeInfo* info = type->AsEnum();
    if (info != nullptr) {
        for (const SEnumEntry* entry = info->m_pFirstEntry; entry != info->m_pEndEntry; ++entry) {
            int32_t entryValue = entry->m_nValue;
            if (type->m_nSize == 1) entryValue = int8_t(entryValue);
            if (type->m_nSize == 2) entryValue = int16_t(entryValue);
            if (entryValue == number && entry->m_pName != nullptr) return FormatToBuffer(buffer, size, "%s", entry->m_pName);
        }
    }
    return FormatToBuffer(buffer, size, "%s(%d)", const_cast<ZTypeInfo*>(type)->GetFullName(), number);
}

bool ParseTypeID(void* value, const ZTypeInfo*, const ZString& text) {
    const ZTypeInfo* found = GetTypeRegistry()->FindType(text);
    if (found == nullptr) return false;
    *static_cast<TypeID*>(value) = found->m_pTypeID;
    return true;
}

int32_t FormatTypeID(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString&) {
    const TypeID id = *static_cast<const TypeID*>(value);
    if (id != nullptr && id->m_pTypeInfo != nullptr) return FormatToBuffer(buffer, size, "%s", id->m_pTypeInfo->GetFullName());
    return FormatToBuffer(buffer, size, "<unregistered type : %p>", static_cast<void*>(id));
}

// ---- descriptions and references --------------------------------------------------------------

int32_t ZTypeInfo::FormatValue(char* buffer, size_t size, const void* value, const ZString& specification) const {
    if (m_pFormat != nullptr) return m_pFormat(value, this, buffer, size, specification);
    return FormatToBuffer(buffer, size, "%s", const_cast<ZTypeInfo*>(this)->GetFullName());
}

int32_t ZTypeInfo::FormatValue(char* buffer, size_t size, const void* value) const {
    return FormatValue(buffer, size, value, ZString());
}

ZString ZTypeInfo::ToString(const void* value, const ZString& specification) const {
    char stack[1024];
    const int32_t n = FormatValue(stack, sizeof stack, value, specification);
    if (n >= 0 && n < int32_t(sizeof stack)) return ZString::FromCStringN(stack, n);
    // A longer text: grow a heap buffer until it fits. A text beyond the longest ZString is a
    // broken format function, not a value, and a buffer that can't be had ends the search too:
    // give up with an empty text.
    constexpr size_t kLongestText = size_t(ZString::kLengthMask);
    for (size_t capacity = 2048; capacity <= kLongestText + 1; capacity *= 2) {
        char* heap = static_cast<char*>(MemAlloc(capacity));
        if (heap == nullptr) {
            platform::DebugOutputF("ZTypeInfo::ToString: no memory for the %zu-byte text of a %s value\n", capacity,
                                   m_pName);
            return ZString();
        }
        const int32_t m = FormatValue(heap, capacity, value, specification);
        if (m >= 0 && size_t(m) < capacity) {
            ZString text = ZString::FromCStringN(heap, m);
            MemFree(heap);
            return text;
        }
        MemFree(heap);
    }
    platform::DebugOutputF("ZTypeInfo::ToString: the text of a %s value does not fit any buffer\n", m_pName);
    return ZString();
}

ZString ZTypeInfo::ToString(const void* value) const { return ToString(value, ZString()); }

ZString ZVariantRef::ToString() const {
    if (m_TypeID == nullptr) return ZString();
    const TypeID type = UnqualifiedType(m_TypeID);
    if (type == TypeOf<TStringLiteral>()) {
        const char* text = static_cast<const char*>(m_pData);
        if (text == nullptr) return ZString();
        return ZString::FromBorrowed(text, uint32_t(std::strlen(text)));
    }
    char small[32];
    if (type->IsPointer()) {
        const void* pointer = m_pData != nullptr ? *static_cast<void* const*>(m_pData) : nullptr;
        FormatToBuffer(small, sizeof small, "%p", pointer);
        return ZString::FromCString(small);
    }
    if (type->m_pTypeInfo == nullptr) {
        FormatToBuffer(small, sizeof small, "<unregistered type : %p>", static_cast<void*>(type));
        return ZString::FromCString(small);
    }
    if (m_pData == nullptr && type != TypeOf<void>()) return ZString();
    return type->m_pTypeInfo->ToString(m_pData, ZString());
}

bool ZVariantRef::TryGetString(ZString& out) const {
    if (IsEmpty() || m_pData == nullptr || !IsTypeCompatible(m_TypeID, TypeOf<ZString>())) return false;
    out = *static_cast<const ZString*>(m_pData);
    return true;
}

ZString ZVariant::ToString() const { return ZVariantRef(*this).ToString(); }

// ---- the core types ---------------------------------------------------------------------------------

namespace value_text {

namespace {

template <typename T>
T& As(void* value) {
    return *static_cast<T*>(value);
}
template <typename T>
const T& As(const void* value) {
    return *static_cast<const T*>(value);
}

template <typename T>
bool StoreSigned(void* value, const ZString& text, uint32_t bits) {
    int64_t number;
    if (!ParseSignedNumber(text.CStr(), text.Length(), &number, bits)) return false;
    As<T>(value) = T(number);
    return true;
}

template <typename T>
bool StoreUnsigned(void* value, const ZString& text, uint64_t maximum) {
    uint64_t number;
    if (!ParseUnsignedNumber(text.CStr(), text.Length(), &number, maximum)) return false;
    As<T>(value) = T(number);
    return true;
}

int32_t FormatSigned32(int32_t value, char* buffer, size_t size, const ZString& spec) {
    char format[64];
    if (spec.Length() == 0 || !BuildFormatFromSpec(format, sizeof format, spec, FORMATVALUE_INTEGER, 'd')) {
        return FormatToBuffer(buffer, size, "%lld", static_cast<long long>(value));
    }
    return FormatToBuffer(buffer, size, format, value);
}

int32_t FormatUnsigned32(uint32_t value, char* buffer, size_t size, const ZString& spec) {
    char format[64];
    if (spec.Length() == 0 || !BuildFormatFromSpec(format, sizeof format, spec, FORMATVALUE_INTEGER, 'u')) {
        return FormatToBuffer(buffer, size, "%llu", static_cast<unsigned long long>(value));
    }
    return FormatToBuffer(buffer, size, format, value);
}

int32_t FormatFloat(double value, char* buffer, size_t size, const ZString& spec) {
    char format[64];
    if (spec.Length() == 0 || !BuildFormatFromSpec(format, sizeof format, spec, FORMATVALUE_FLOAT, 'f')) {
        return FormatToBuffer(buffer, size, "%f", value);
    }
    return FormatToBuffer(buffer, size, format, value);
}

// Reads exactly count floats with pattern into out, all or nothing.
bool ScanFloats(const ZString& text, const char* pattern, float* out, int count) {
    float v[4] = {};
    const int read = std::sscanf(text.CStr(), pattern, &v[0], &v[1], &v[2], &v[3]);
    if (read != count) return false;
    for (int i = 0; i < count; ++i) out[i] = v[i];
    return true;
}

// Zeroes count floats, then reads them with pattern straight into out (as far as the text goes);
// true when all count were read.
bool ScanZeroedFloats(const ZString& text, const char* pattern, float* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = 0.0f;
    float spare = 0.0f;
    float* at[4] = {&out[0], count > 1 ? &out[1] : &spare, count > 2 ? &out[2] : &spare, count > 3 ? &out[3] : &spare};
    return std::sscanf(text.CStr(), pattern, at[0], at[1], at[2], at[3]) == count;
}

// Prints count floats with one per-number format, the separator after each number but the last,
// and sep2 instead of the separator after every group-th number.
int32_t FormatFloats(const float* values, int count, int group, const char* number, const char* separator,
                     const char* groupSeparator, char* buffer, size_t size) {
    char format[1024];
    size_t used = 0;
    for (int i = 0; i < count; ++i) {
        const char* after = i + 1 == count ? "" : ((i + 1) % group == 0 ? groupSeparator : separator);
        const int n = std::snprintf(format + used, sizeof format - used, "%s%s", number, after);
        if (n < 0 || size_t(n) >= sizeof format - used) return -1;
        used += size_t(n);
    }
    double d[16];
    for (int i = 0; i < count; ++i) d[i] = values[i];
    switch (count) {
    case 9: return FormatToBuffer(buffer, size, format, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8]);
    case 12:
        return FormatToBuffer(buffer, size, format, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10],
                              d[11]);
    case 16:
        return FormatToBuffer(buffer, size, format, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10],
                              d[11], d[12], d[13], d[14], d[15]);
    default: return -1;
    }
}

// The number format of the matrices: "%g", or the format specification applied with the letter g.
void MatrixNumberFormat(char* out, size_t size, const ZString& spec) {
    if (spec.Length() == 0 || !BuildFormatFromSpec(out, size, spec, FORMATVALUE_FLOAT, 'g')) {
        std::snprintf(out, size, "%%g");
    }
}

bool ParseIdentity(void* value, const ZString& text, int rows, int columns, int identityColumns) {
    if (text.Length() != 8 || std::memcmp(text.CStr(), "identity", 8) != 0) return false;
    float* m = static_cast<float*>(value);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) m[r * columns + c] = (r == c && r < identityColumns) ? 1.0f : 0.0f;
    }
    return true;
}

} // namespace

bool ParseVoid(void*, const ZTypeInfo*, const ZString&) { return true; }
int32_t FormatVoid(const void*, const ZTypeInfo*, char* buffer, size_t size, const ZString&) {
    return FormatToBuffer(buffer, size, "%s", "void");
}

bool ParseChar(void* value, const ZTypeInfo*, const ZString& text) {
    As<char>(value) = text.CStr()[0];
    return text.Length() == 1;
}
int32_t FormatChar(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString&) {
    return FormatToBuffer(buffer, size, "%c", As<char>(value));
}

bool ParseBool(void* value, const ZTypeInfo*, const ZString& text) {
    if (text.Length() == 4 && strncasecmp(text.CStr(), "true", 4) == 0) {
        As<bool>(value) = true;
        return true;
    }
    if (text.Length() == 5 && strncasecmp(text.CStr(), "false", 5) == 0) {
        As<bool>(value) = false;
        return true;
    }
    return false;
}
int32_t FormatBool(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString&) {
    return FormatToBuffer(buffer, size, "%s", As<bool>(value) ? "true" : "false");
}

bool ParseInt8(void* value, const ZTypeInfo*, const ZString& text) { return StoreSigned<int8_t>(value, text, 8); }
bool ParseInt16(void* value, const ZTypeInfo*, const ZString& text) { return StoreSigned<int16_t>(value, text, 16); }
bool ParseInt32(void* value, const ZTypeInfo*, const ZString& text) { return StoreSigned<int32_t>(value, text, 32); }
bool ParseInt64(void* value, const ZTypeInfo*, const ZString& text) { return StoreSigned<int64_t>(value, text, 64); }
bool ParseUInt8(void* value, const ZTypeInfo*, const ZString& text) { return StoreUnsigned<uint8_t>(value, text, 0xFF); }
bool ParseUInt16(void* value, const ZTypeInfo*, const ZString& text) {
    return StoreUnsigned<uint16_t>(value, text, 0xFFFF);
}
bool ParseUInt32(void* value, const ZTypeInfo*, const ZString& text) {
    return StoreUnsigned<uint32_t>(value, text, 0xFFFFFFFFu);
}
bool ParseUInt64(void* value, const ZTypeInfo*, const ZString& text) {
    return StoreUnsigned<uint64_t>(value, text, ~uint64_t(0));
}

int32_t FormatInt8(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString& spec) {
    return FormatSigned32(As<int8_t>(value), buffer, size, spec);
}
int32_t FormatInt16(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString& spec) {
    return FormatSigned32(As<int16_t>(value), buffer, size, spec);
}
int32_t FormatInt32(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString& spec) {
    return FormatSigned32(As<int32_t>(value), buffer, size, spec);
}
int32_t FormatInt64(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString& spec) {
    char format[64];
    if (spec.Length() == 0 || !BuildFormatFromSpec(format, sizeof format, spec, FORMATVALUE_INTEGER, 'd', "ll")) {
        return FormatToBuffer(buffer, size, "%lld", static_cast<long long>(As<int64_t>(value)));
    }
    return FormatToBuffer(buffer, size, format, static_cast<long long>(As<int64_t>(value)));
}
int32_t FormatUInt8(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString& spec) {
    return FormatUnsigned32(As<uint8_t>(value), buffer, size, spec);
}
int32_t FormatUInt16(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString& spec) {
    return FormatUnsigned32(As<uint16_t>(value), buffer, size, spec);
}
int32_t FormatUInt32(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString& spec) {
    return FormatUnsigned32(As<uint32_t>(value), buffer, size, spec);
}
int32_t FormatUInt64(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString& spec) {
    char format[64];
    if (spec.Length() == 0 || !BuildFormatFromSpec(format, sizeof format, spec, FORMATVALUE_INTEGER, 'u', "ll")) {
        return FormatToBuffer(buffer, size, "%llu", static_cast<unsigned long long>(As<uint64_t>(value)));
    }
    return FormatToBuffer(buffer, size, format, static_cast<unsigned long long>(As<uint64_t>(value)));
}

// sscanf reports EOF (-1) for a text without any input: that is no number.
bool ParseFloat32(void* value, const ZTypeInfo*, const ZString& text) {
    float number;
    if (std::sscanf(text.CStr(), "%f", &number) <= 0) return false;
    As<float>(value) = number;
    return true;
}
bool ParseFloat64(void* value, const ZTypeInfo*, const ZString& text) {
    double number;
    if (std::sscanf(text.CStr(), "%lf", &number) <= 0) return false;
    As<double>(value) = number;
    return true;
}
int32_t FormatFloat32(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString& spec) {
    return FormatFloat(As<float>(value), buffer, size, spec);
}
int32_t FormatFloat64(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString& spec) {
    return FormatFloat(As<double>(value), buffer, size, spec);
}

bool ParseZString(void* value, const ZTypeInfo*, const ZString& text) {
    As<ZString>(value) = text;
    return true;
}
int32_t FormatZString(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString& spec) {
    char format[64];
    if (spec.Length() == 0 || !BuildFormatFromSpec(format, sizeof format, spec, FORMATVALUE_STRING, 's')) {
        return FormatToBuffer(buffer, size, "%s", As<ZString>(value).CStr());
    }
    return FormatToBuffer(buffer, size, format, As<ZString>(value).CStr());
}

bool ParseVariant(void*, const ZTypeInfo*, const ZString&) { return false; }
int32_t FormatVariant(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString& spec) {
    const ZVariant& variant = As<ZVariant>(value);
    const TypeID type = variant.m_pTypeID;
    if (type == nullptr) return FormatToBuffer(buffer, size, "%s", "");
    if (type == TypeOf<TStringLiteral>()) {
        const char* text = static_cast<const char*>(variant.m_pData);
        return FormatToBuffer(buffer, size, "%s", text != nullptr ? text : "");
    }
    if (type->IsPointer()) {
        const void* pointer = variant.m_pData != nullptr ? *static_cast<void* const*>(variant.m_pData) : nullptr;
        return FormatToBuffer(buffer, size, "%p", pointer);
    }
    const ZTypeInfo* info = type->m_pTypeInfo;
    if (info == nullptr) return FormatToBuffer(buffer, size, "<unregistered type : %p>", static_cast<void*>(type));
    if (variant.m_pData == nullptr && type != TypeOf<void>()) return FormatToBuffer(buffer, size, "%s", "");
    return info->FormatValue(buffer, size, variant.m_pData, spec);
}

bool ParseFloat1(void* value, const ZTypeInfo*, const ZString& text) {
    double number;
    if (std::sscanf(text.CStr(), "%lf", &number) <= 0) return false;
    float* lanes = static_cast<float*>(value);
    lanes[0] = lanes[1] = lanes[2] = lanes[3] = float(number);
    return true;
}
int32_t FormatFloat1(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString& spec) {
    return FormatFloat(static_cast<const float*>(value)[0], buffer, size, spec);
}
bool ParseFloat4(void* value, const ZTypeInfo*, const ZString& text) {
    return ScanFloats(text, "%f,%f,%f,%f", static_cast<float*>(value), 4);
}
int32_t FormatFloat4(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString&) {
    const float* v = static_cast<const float*>(value);
    return FormatToBuffer(buffer, size, "%g, %g, %g, %g", double(v[0]), double(v[1]), double(v[2]), double(v[3]));
}

bool ParseVector2(void* value, const ZTypeInfo*, const ZString& text) {
    return ScanZeroedFloats(text, "%f,%f", static_cast<float*>(value), 2);
}
bool ParseVector3(void* value, const ZTypeInfo*, const ZString& text) {
    return ScanZeroedFloats(text, "%f,%f,%f", static_cast<float*>(value), 3);
}
bool ParseVector4(void* value, const ZTypeInfo*, const ZString& text) {
    return ScanZeroedFloats(text, "%f,%f,%f,%f", static_cast<float*>(value), 4);
}
int32_t FormatVector2(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString&) {
    const float* v = static_cast<const float*>(value);
    return FormatToBuffer(buffer, size, "%g,%g", double(v[0]), double(v[1]));
}
int32_t FormatVector3(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString&) {
    const float* v = static_cast<const float*>(value);
    return FormatToBuffer(buffer, size, "%g,%g,%g", double(v[0]), double(v[1]), double(v[2]));
}
int32_t FormatVector4(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString&) {
    const float* v = static_cast<const float*>(value);
    return FormatToBuffer(buffer, size, "%g,%g,%g,%g", double(v[0]), double(v[1]), double(v[2]), double(v[3]));
}

bool ParseMatrix44(void* value, const ZTypeInfo*, const ZString& text) { return ParseIdentity(value, text, 4, 4, 4); }
bool ParseMatrix33(void* value, const ZTypeInfo*, const ZString& text) { return ParseIdentity(value, text, 3, 3, 3); }
bool ParseMatrix43(void* value, const ZTypeInfo*, const ZString& text) { return ParseIdentity(value, text, 4, 3, 3); }
int32_t FormatMatrix44(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString& spec) {
    char number[64];
    MatrixNumberFormat(number, sizeof number, spec);
    return FormatFloats(static_cast<const float*>(value), 16, 4, number, ",", ", ", buffer, size);
}
int32_t FormatMatrix33(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString& spec) {
    char number[64];
    MatrixNumberFormat(number, sizeof number, spec);
    return FormatFloats(static_cast<const float*>(value), 9, 3, number, ",", ", ", buffer, size);
}
int32_t FormatMatrix43(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString& spec) {
    char number[64];
    MatrixNumberFormat(number, sizeof number, spec);
    return FormatFloats(static_cast<const float*>(value), 12, 3, number, ",", ", ", buffer, size);
}

bool ParseGuid(void* value, const ZTypeInfo*, const ZString& text) {
    return ZGuid::FromString(text, As<ZGuid>(value));
}

bool ParseResourceID(void* value, const ZTypeInfo*, const ZString& text) {
    As<ZResourceID>(value) = ZResourceID(text);
    return true;
}
int32_t FormatResourceID(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString&) {
    return FormatToBuffer(buffer, size, "%s", As<ZResourceID>(value).GetURI().CStr());
}

int32_t FormatFilePath(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString&) {
    const ZFilePath& path = As<ZFilePath>(value);
    const uint32_t length = path.Length();
    const char* characters = length != 0 ? path.m_path.m_value.Data() : "";
    return FormatToBuffer(buffer, size, "%.*s", int(length), characters);
}

bool ParseColorRGB(void* value, const ZTypeInfo*, const ZString& text) {
    return ScanZeroedFloats(text, "%f, %f, %f", static_cast<float*>(value), 3);
}
bool ParseColorRGBA(void* value, const ZTypeInfo*, const ZString& text) {
    return ScanZeroedFloats(text, "%f, %f, %f, %f", static_cast<float*>(value), 4);
}
int32_t FormatColorRGB(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString&) {
    const float* c = static_cast<const float*>(value);
    return FormatToBuffer(buffer, size, "%f, %f, %f", double(c[0]), double(c[1]), double(c[2]));
}
int32_t FormatColorRGBA(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString&) {
    const float* c = static_cast<const float*>(value);
    return FormatToBuffer(buffer, size, "%f, %f, %f, %f", double(c[0]), double(c[1]), double(c[2]), double(c[3]));
}

} // namespace value_text
