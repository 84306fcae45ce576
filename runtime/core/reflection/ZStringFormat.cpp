// ZString formatting (see runtime/core/string/ZStringFormat.h). It sits with the type registry
// because every argument other than a string is printed through its type description.
#include "runtime/core/string/ZStringFormat.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/ValueText.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/core/string/CharBuffer.h"
#include "runtime/core/string/FormatToBuffer.h"

namespace {

constexpr char kUnregisteredType[] = "<unregistered type>";
constexpr uint32_t kMaxSpecLength = 127; // "%127s"

// The position of the last '}' of the n bytes, or -1.
int64_t LastClose(const char* s, uint32_t n) {
    for (uint32_t i = n; i > 0; --i) {
        if (s[i - 1] == '}') return int64_t(i - 1);
    }
    return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A placeholder's text read as sscanf reads it with "%d,%127s".
struct SPlaceholder {
    bool m_bHasIndex = false;
    int64_t m_nIndex = -1;        // clamped to the 32-bit range, as the index is an int
    const char* m_pSpec = nullptr;
    uint32_t m_nSpecLength = 0;   // 0: no specification
};

SPlaceholder ParsePlaceholder(const char* text, uint32_t length) {
    SPlaceholder result;
    uint32_t i = 0;
    while (i < length && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= length || text[i] < '0' || text[i] > '9') return result;
    int64_t value = 0;
    while (i < length && text[i] >= '0' && text[i] <= '9') {
        if (value <= int64_t(INT32_MAX) + 1) value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    result.m_bHasIndex = true;
    result.m_nIndex = value;
    if (i < length && text[i] == ',') {
        ++i;
        while (i < length && IsBlank(text[i])) ++i;
        const uint32_t start = i;
        while (i < length && !IsBlank(text[i]) && i - start < kMaxSpecLength) ++i;
        result.m_pSpec = text + start;
        result.m_nSpecLength = i - start;
    }
    return result;
}

// ---- argument kinds -----------------------------------------------------------------------

enum class EArgumentKind { Literal, CharPointer, String, Pointer, Converted };

EArgumentKind KindOf(TypeID type) {
    if (type == TypeOf<TStringLiteral>()) return EArgumentKind::Literal;
    if (type == TypeOf<ZString>()) return EArgumentKind::String;
    if (type != nullptr && type->IsPointer()) {
        return UnqualifiedType(type->m_pTarget) == TypeOf<char>() ? EArgumentKind::CharPointer : EArgumentKind::Pointer;
    }
    return EArgumentKind::Converted;
}

// The characters of a character-pointer argument; the empty text for null.
const char* CharPointerText(const ZVariantRef& argument) {
    if (argument.m_pData == nullptr) return "";
    const char* text = *static_cast<const char* const*>(argument.m_pData);
    return text != nullptr ? text : "";
}
const char* LiteralText(const ZVariantRef& argument) {
    return argument.m_pData != nullptr ? static_cast<const char*>(argument.m_pData) : "";
}
const void* PointerValue(const ZVariantRef& argument) {
    return argument.m_pData != nullptr ? *static_cast<const void* const*>(argument.m_pData) : nullptr;
}

// The specification as a borrowed, zero-terminated ZString for the text conversions.
class ZSpecText {
public:
    ZSpecText(const char* spec, uint32_t length) {
        if (length == 0 || length > kMaxSpecLength) return;
        std::memcpy(m_aText, spec, length);
        m_aText[length] = 0;
        m_Spec = ZString::FromBorrowed(m_aText, length);
    }
    const ZString& Get() const { return m_Spec; }

private:
    char m_aText[kMaxSpecLength + 1];
    ZString m_Spec;
};

// A reference whose value can't be read: an unregistered type, or no value where one is needed.
// Sets *text to what it prints instead and returns true.
bool IsUnreadable(const ZVariantRef& argument, TypeID type, const char** text) {
    if (GetTypeInfo(type) == nullptr) {
        *text = kUnregisteredType;
        return true;
    }
    if (argument.m_pData == nullptr && type != TypeOf<void>()) {
        *text = "";
        return true;
    }
    return false;
}

// The text of a core integer with an empty specification, written straight into the buffer
// when the type's text conversion is the core one ("%lld" / "%llu" of the widened value): the
// same characters without a trip through printf. -1 when this does not apply or does not fit.
int32_t FormatCoreIntegerDirectly(const ZTypeInfo* info, const void* value, char* buffer, uint32_t room) {
    const TypeFormatFunction format = info->m_pFormat;
    int64_t signedValue = 0;
    uint64_t unsignedValue = 0;
    bool isSigned = true;
    if (format == &value_text::FormatInt32) {
        signedValue = *static_cast<const int32_t*>(value);
    } else if (format == &value_text::FormatUInt32) {
        unsignedValue = *static_cast<const uint32_t*>(value);
        isSigned = false;
    } else if (format == &value_text::FormatInt64) {
        signedValue = *static_cast<const int64_t*>(value);
    } else if (format == &value_text::FormatUInt64) {
        unsignedValue = *static_cast<const uint64_t*>(value);
        isSigned = false;
    } else if (format == &value_text::FormatInt16) {
        signedValue = *static_cast<const int16_t*>(value);
    } else if (format == &value_text::FormatUInt16) {
        unsignedValue = *static_cast<const uint16_t*>(value);
        isSigned = false;
    } else if (format == &value_text::FormatInt8) {
        signedValue = *static_cast<const int8_t*>(value);
    } else if (format == &value_text::FormatUInt8) {
        unsignedValue = *static_cast<const uint8_t*>(value);
        isSigned = false;
    } else {
        return -1;
    }
    const std::to_chars_result result = isSigned ? std::to_chars(buffer, buffer + room, signedValue)
                                                 : std::to_chars(buffer, buffer + room, unsignedValue);
    if (result.ec != std::errc() || result.ptr == buffer + room) return -1;
    *result.ptr = 0;
    return int32_t(result.ptr - buffer);
}

// Appends what a placeholder expands to in the general route (FormatPlaceholder's text):
// the placeholder's own text when it names no argument.
void AppendPlaceholder(TArray<char>& out, const SPlaceholder& placeholder, const char* text, uint32_t length,
                       const ZVariantRef* arguments, uint32_t count) {
    if (!placeholder.m_bHasIndex || placeholder.m_nIndex < 0 || placeholder.m_nIndex >= int64_t(count)) {
        AppendBytes(out, text, int32_t(length));
        return;
    }
    const ZVariantRef& argument = arguments[placeholder.m_nIndex];
    const TypeID type = UnqualifiedType(argument.m_TypeID);
    switch (KindOf(type)) {
    case EArgumentKind::Literal: AppendBytes(out, LiteralText(argument)); return;
    case EArgumentKind::CharPointer: {
        const char* characters = CharPointerText(argument);
        char format[64];
        if (placeholder.m_nSpecLength != 0 &&
            BuildFormatFromSpec(format, sizeof format, ZSpecText(placeholder.m_pSpec, placeholder.m_nSpecLength).Get(),
                                FORMATVALUE_STRING, 's')) {
            // Printed into 256 bytes, of which at most 255 characters are kept.
            char printed[256];
            const int n = snprintf(printed, sizeof printed, format, characters);
            if (n >= 0) {
                AppendBytes(out, printed, n < 255 ? n : 255);
                return;
            }
        }
        AppendBytes(out, characters);
        return;
    }
    case EArgumentKind::Pointer: {
        char printed[32];
        const int n = FormatToBuffer(printed, sizeof printed, "%p", PointerValue(argument));
        AppendBytes(out, printed, n);
        return;
    }
    case EArgumentKind::String:
        if (placeholder.m_nSpecLength == 0) {
            if (argument.m_pData != nullptr) {
                const ZString& string = *static_cast<const ZString*>(argument.m_pData);
                AppendBytes(out, string.CStr(), int32_t(string.Length()));
            }
            return;
        }
        [[fallthrough]];
    case EArgumentKind::Converted: break;
    }
    const char* fixed = nullptr;
    if (IsUnreadable(argument, type, &fixed)) {
        AppendBytes(out, fixed);
        return;
    }
    const ZTypeInfo* info = type->m_pTypeInfo;
    const ZSpecText spec(placeholder.m_pSpec, placeholder.m_nSpecLength);
    char stackBuffer[kFormatScratchSize];
    int32_t n = placeholder.m_nSpecLength == 0
                    ? FormatCoreIntegerDirectly(info, argument.m_pData, stackBuffer, sizeof stackBuffer)
                    : -1;
    if (n < 0) n = info->FormatValue(stackBuffer, sizeof stackBuffer, argument.m_pData, spec.Get());
    if (n >= 0 && uint32_t(n) < sizeof stackBuffer) {
        AppendBytes(out, stackBuffer, n);
        return;
    }
    // Longer: the description's conversion into buffers of 2048 bytes and more, doubling up to a
    // bound, as ZTypeInfo::ToString does.
    const ZString longText = info->ToString(argument.m_pData, spec.Get());
    AppendBytes(out, longText.CStr(), int32_t(longText.Length()));
}

// ---- fast route ---------------------------------------------------------------------------

struct SPiece {
    const char* m_pText;
    uint32_t m_nLength;
};

class ZPieceTable {
public:
    bool AddBrace(char brace) {
        if (m_nPieces == kFormatMaxPieces) return false;
        m_aPieces[m_nPieces++] = {brace == '{' ? "{" : "}", 1};
        m_nTotal += 1;
        return true;
    }
    bool AddRun(const char* text, size_t length) {
        if (length == 0) return true;
        if (m_nPieces == kFormatMaxPieces || m_nRuns == kFormatMaxRuns || length > kFormatMaxRunLength) return false;
        m_aPieces[m_nPieces++] = {text, uint32_t(length)};
        ++m_nRuns;
        m_nTotal += length;
        return true;
    }
    ZString Assemble() const {
        char stackBuffer[2048];
        char* buffer = m_nTotal <= sizeof stackBuffer ? stackBuffer : static_cast<char*>(MemAlloc(m_nTotal));
        if (buffer == nullptr) return ZString::FromBytes("", 0);
        char* out = buffer;
        for (uint32_t i = 0; i < m_nPieces; ++i) {
            std::memcpy(out, m_aPieces[i].m_pText, m_aPieces[i].m_nLength);
            out += m_aPieces[i].m_nLength;
        }
        ZString result = ZString::FromBytes(buffer, uint32_t(m_nTotal));
        if (buffer != stackBuffer) MemFree(buffer);
        return result;
    }

private:
    SPiece m_aPieces[kFormatMaxPieces];
    uint32_t m_nPieces = 0;
    uint32_t m_nRuns = 0;
    size_t m_nTotal = 0;
};

enum class EFastResult { Done, Stopped, TooBig };

EFastResult FormatFast(ZPieceTable& pieces, const char* s, uint32_t n, const ZVariantRef* arguments, uint32_t count,
                       char* scratch) {
    uint32_t used = 0;
    // A "{" opens a placeholder exactly when it stands before the last "}".
    const int64_t lastClose = LastClose(s, n);
    uint32_t i = 0;
    while (i < n) {
        const char c = s[i];
        if (c == '{') {
            if (i + 1 < n && s[i + 1] == '{') {
                if (!pieces.AddBrace('{')) return EFastResult::TooBig;
                i += 2;
                continue;
            }
            if (int64_t(i) >= lastClose) {
                if (!pieces.AddBrace('{')) return EFastResult::TooBig;
                ++i;
                continue;
            }
            const uint32_t close = uint32_t(static_cast<const char*>(std::memchr(s + i + 1, '}', n - i - 1)) - s);
            const SPlaceholder placeholder = ParsePlaceholder(s + i + 1, close - i - 1);
            if (!placeholder.m_bHasIndex) return EFastResult::Stopped;
            i = close + 1;
            if (placeholder.m_nIndex < 0 || placeholder.m_nIndex >= int64_t(count)) continue;
            const ZVariantRef& argument = arguments[placeholder.m_nIndex];
            const TypeID type = UnqualifiedType(argument.m_TypeID);
            bool added = true;
            switch (KindOf(type)) {
            case EArgumentKind::Literal: {
                const char* text = LiteralText(argument);
                added = pieces.AddRun(text, std::strlen(text));
                break;
            }
            case EArgumentKind::CharPointer: {
                const char* text = CharPointerText(argument);
                added = pieces.AddRun(text, std::strlen(text));
                break;
            }
            case EArgumentKind::Pointer: {
                const int written = FormatToBuffer(scratch + used, kFormatScratchSize - used, "%p", PointerValue(argument));
                if (written < 0) return EFastResult::TooBig;
                added = pieces.AddRun(scratch + used, size_t(written));
                used += uint32_t(written);
                break;
            }
            case EArgumentKind::String:
                if (placeholder.m_nSpecLength == 0) {
                    if (argument.m_pData != nullptr) {
                        const ZString* text = static_cast<const ZString*>(argument.m_pData);
                        added = pieces.AddRun(text->CStr(), text->Length());
                    }
                    break;
                }
                [[fallthrough]];
            case EArgumentKind::Converted: {
                const char* fixed = nullptr;
                if (IsUnreadable(argument, type, &fixed)) {
                    added = pieces.AddRun(fixed, std::strlen(fixed));
                    break;
                }
                const uint32_t room = kFormatScratchSize - used;
                int32_t written = -1;
                if (room != 0) {
                    if (placeholder.m_nSpecLength == 0) {
                        written = FormatCoreIntegerDirectly(type->m_pTypeInfo, argument.m_pData, scratch + used, room);
                    }
                    if (written < 0) {
                        const ZSpecText spec(placeholder.m_pSpec, placeholder.m_nSpecLength);
                        written = type->m_pTypeInfo->FormatValue(scratch + used, room, argument.m_pData, spec.Get());
                    }
                }
                if (written < 0 || uint32_t(written) >= room) return EFastResult::TooBig;
                added = pieces.AddRun(scratch + used, size_t(written));
                used += uint32_t(written);
                break;
            }
            }
            if (!added) return EFastResult::TooBig;
            continue;
        }
        if (c == '}') {
            if (!pieces.AddBrace('}')) return EFastResult::TooBig;
            i += (i + 1 < n && s[i + 1] == '}') ? 2 : 1;
            continue;
        }
        uint32_t j = i + 1;
        while (j < n && s[j] != '{' && s[j] != '}') ++j;
        if (!pieces.AddRun(s + i, j - i)) return EFastResult::TooBig;
        i = j;
    }
    return EFastResult::Done;
}

} // namespace

// ---- ZString members --------------------------------------------------------------------------

void ZString::Format(ZString& target, const ZString& pattern, const ZVariantRef* arguments, uint32_t count) {
    if (arguments == nullptr) count = 0;
    ZPieceTable pieces;
    char scratch[kFormatScratchSize];
    switch (FormatFast(pieces, pattern.CStr(), pattern.Length(), arguments, count, scratch)) {
    case EFastResult::Stopped: return;
    case EFastResult::Done: {
        ZString result = pieces.Assemble();
        target.MoveAssign(result);
        return;
    }
    case EFastResult::TooBig: {
        ZString result = FormatGeneral(pattern, arguments, count);
        target.MoveAssign(result);
        return;
    }
    }
}

ZString ZString::FormatGeneral(const ZString& pattern, const ZVariantRef* arguments, uint32_t count) {
    if (arguments == nullptr) count = 0;
    const char* s = pattern.CStr();
    const uint32_t n = pattern.Length();
    const int64_t lastClose = LastClose(s, n);
    TArray<char> buffer;
    buffer.Reserve(256);
    uint32_t i = 0;
    while (i + 1 < n) {
        const char c = s[i];
        if (c == '{') {
            if (s[i + 1] == '{') {
                buffer.PushBack('{');
                i += 2;
            } else if (int64_t(i) < lastClose) {
                const uint32_t close = uint32_t(static_cast<const char*>(std::memchr(s + i + 1, '}', n - i - 1)) - s);
                const SPlaceholder placeholder = ParsePlaceholder(s + i + 1, close - i - 1);
                AppendPlaceholder(buffer, placeholder, s + i + 1, close - i - 1, arguments, count);
                i = close + 1;
            } else {
                buffer.PushBack('{');
                ++i;
            }
        } else if (c == '}') {
            buffer.PushBack('}');
            i += s[i + 1] == '}' ? 2 : 1;
        } else {
            buffer.PushBack(c);
            ++i;
        }
    }
    if (i < n) buffer.PushBack(s[i]);
    return buffer.IsEmpty() ? ZString() : ZString::FromBytes(buffer.Data(), buffer.Size());
}

ZString ZString::FormatPlaceholder(const char* text, uint32_t length, const ZVariantRef* arguments, uint32_t count) {
    if (arguments == nullptr) count = 0;
    const SPlaceholder placeholder = ParsePlaceholder(text, length);
    if (placeholder.m_bHasIndex && placeholder.m_nIndex >= 0 && placeholder.m_nIndex < int64_t(count)) {
        const ZVariantRef& argument = arguments[placeholder.m_nIndex];
        const EArgumentKind kind = KindOf(UnqualifiedType(argument.m_TypeID));
        if (kind == EArgumentKind::Literal) {
            // A static-literal value over the literal's characters, no copy.
            const char* literal = LiteralText(argument);
            return ZString(kLiteralBit | (uint32_t(std::strlen(literal)) & kLengthMask), literal);
        }
        if (kind == EArgumentKind::String && placeholder.m_nSpecLength == 0 && argument.m_pData != nullptr) {
            return *static_cast<const ZString*>(argument.m_pData);
        }
    }
    TArray<char> buffer;
    AppendPlaceholder(buffer, placeholder, text, length, arguments, count);
    return ZString::FromBytes(buffer.Data(), buffer.Size());
}

// ---- argument collection ---------------------------------------------------------------------

namespace zstringformat_detail {

namespace {
uint32_t Collect(const ZVariantRef* arguments, uint32_t count, ZVariantRef* out) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const TypeID type = arguments[i].m_TypeID;
        if (type == nullptr || UnqualifiedType(type) == TypeOf<void>()) continue;
        out[n++] = arguments[i];
    }
    return n;
}
} // namespace

ZString FormatCollected(const ZString& pattern, const ZVariantRef* arguments, uint32_t count,
                        bool copyPatternWhenEmpty) {
    ZVariantRef collected[8];
    const uint32_t n = Collect(arguments, count < 8 ? count : 8, collected);
    if (n == 0 && copyPatternWhenEmpty) return pattern;
    ZString result;
    ZString::Format(result, pattern, collected, n);
    return result;
}

void AssignCollected(ZString& target, const ZString& pattern, const ZVariantRef* arguments, uint32_t count) {
    ZVariantRef collected[8];
    const uint32_t n = Collect(arguments, count < 8 ? count : 8, collected);
    ZString::Format(target, pattern, collected, n);
}

} // namespace zstringformat_detail
