// Operations that make new text from ZString values: substrings, joins, edits and case changes.
#include <cstring>

#include "platform/os/Utf.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/string/CharBuffer.h"
#include "runtime/core/string/ZString.h"

namespace {

// Scratch room for text that is built once and then interned: on the stack for the usual short
// texts, from the default allocator for long ones.
class ZScratchText {
public:
    explicit ZScratchText(size_t size)
        : m_pData(size <= sizeof(m_aInline) ? m_aInline : static_cast<char*>(MemAlloc(size))) {}
    ~ZScratchText() {
        if (m_pData != m_aInline) MemFree(m_pData);
    }
    ZScratchText(const ZScratchText&) = delete;
    ZScratchText& operator=(const ZScratchText&) = delete;
    char* Data() { return m_pData; }

private:
    char m_aInline[512];
    char* m_pData;
};

inline bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// The text with every byte passed through map; the text itself when map changes no byte.
template <typename Map>
ZString MapBytes(const ZString& text, Map map) {
    const char* characters = text.CStr();
    const uint32_t length = text.Length();
    uint32_t i = 0;
    while (i < length && map(characters[i]) == characters[i]) ++i;
    if (i == length) return text;
    ZScratchText scratch(length);
    std::memcpy(scratch.Data(), characters, i);
    for (; i < length; ++i) scratch.Data()[i] = map(characters[i]);
    return ZString::FromBytes(scratch.Data(), length);
}

ZString JoinTwo(const char* first, uint32_t firstLength, const char* second, uint32_t secondLength) {
    const size_t length = size_t(firstLength) + secondLength;
    ZScratchText scratch(length);
    std::memcpy(scratch.Data(), first, firstLength);
    std::memcpy(scratch.Data() + firstLength, second, secondLength);
    return ZString::FromBytes(scratch.Data(), uint32_t(length));
}

inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Text edited in several steps: a character buffer first reserved at 256 bytes holding the text.
struct SEditBuffer {
    TArray<char> m_aBytes;
    SEditBuffer(const char* text, uint32_t length) { AssignCString(m_aBytes, text, int32_t(length)); }
    // The interned text up to its first zero byte, or the empty literal when there is none.
    ZString Finish() const { return ToZString(m_aBytes); }
};

} // namespace

// ---- conversions ---------------------------------------------------------------------------

ZString ZString::FromWide(const char16_t* text) {
    if (text == nullptr) return FromCString(nullptr);
    size_t units = 0;
    while (text[units] != 0) ++units;
    const size_t bytes = platform::Utf16ToUtf8(text, units, nullptr, 0);
    ZScratchText scratch(bytes + 1);
    platform::Utf16ToUtf8(text, units, scratch.Data(), bytes);
    scratch.Data()[bytes] = '\0';
    return FromCString(scratch.Data());
}

char16_t* ZString::ToWide() const {
    const size_t length = std::strlen(m_pCharacters);
    const size_t units = platform::Utf8ToUtf16(m_pCharacters, length, nullptr, 0);
    char16_t* wide = static_cast<char16_t*>(MemAlloc((units + 1) * sizeof(char16_t)));
    platform::Utf8ToUtf16(m_pCharacters, length, wide, units);
    wide[units] = 0;
    return wide;
}

// ---- cutting and editing -------------------------------------------------------------------

ZString ZString::Substring(int32_t start, int32_t length) const {
    const int32_t total = int32_t(Length());
    // A start outside the text has no part to give.
    if (start < 0 || start > total) return ZString();
    if (length < 0 || length > total - start) length = total - start;
    if (length <= 0) return ZString();
    if (!IsOwned() && start + length == total) {
        return ZString(kBorrowedBit | uint32_t(length), m_pCharacters + start);
    }
    return FromBytes(m_pCharacters + start, uint32_t(length));
}

ZString ZString::ConcatString(const ZString& other) const {
    if (other.IsEmpty()) return *this;
    if (IsEmpty()) return other;
    return JoinTwo(m_pCharacters, Length(), other.m_pCharacters, other.Length());
}

ZString ZString::Concat(const char* text) const {
    if (text == nullptr) text = g_EmptyStringText;
    if (IsEmpty()) return FromCString(text);
    if (text[0] == '\0') return *this;
    return JoinTwo(m_pCharacters, Length(), text, uint32_t(std::strlen(text)));
}

ZString& ZString::operator+=(const ZString& other) {
    ZString joined = ConcatString(other);
    MoveAssign(joined);
    return *this;
}

ZString& ZString::operator+=(const char* text) {
    ZString joined = Concat(text);
    MoveAssign(joined);
    return *this;
}

ZString ZString::AppendChar(char c) const { return JoinTwo(m_pCharacters, Length(), &c, 1); }

ZString ZString::ReplaceChar(char from, char to) const {
    return MapBytes(*this, [from, to](char c) { return c == from ? to : c; });
}

ZString ZString::ToLower() const {
    return MapBytes(*this, [](char c) { return IsUpper(c) ? char(c + ('a' - 'A')) : c; });
}

ZString ZString::ToUpper() const {
    return MapBytes(*this, [](char c) { return IsLower(c) ? char(c - ('a' - 'A')) : c; });
}

ZString ZString::Prepend(const char* text) const {
    SEditBuffer buffer(text, text != nullptr ? uint32_t(std::strlen(text)) : 0);
    AppendBytes(buffer.m_aBytes, m_pCharacters, int32_t(Length()));
    return buffer.Finish();
}

ZString ZString::PrependString(const ZString& other) const {
    SEditBuffer buffer(other.m_pCharacters, other.Length());
    AppendBytes(buffer.m_aBytes, m_pCharacters, int32_t(Length()));
    return buffer.Finish();
}

ZString ZString::Insert(const ZString& other, int32_t position) const {
    SEditBuffer buffer(m_pCharacters, Length());
    InsertBytes(buffer.m_aBytes, other.m_pCharacters, position, int32_t(other.Length()));
    return buffer.Finish();
}

ZString ZString::Erase(int32_t position, int32_t count) const {
    SEditBuffer buffer(m_pCharacters, Length());
    EraseBytes(buffer.m_aBytes, position, count);
    return buffer.Finish();
}

ZString ZString::Trim() const {
    const uint32_t length = Length();
    if (length == 0 || (!IsSpace(m_pCharacters[0]) && !IsSpace(m_pCharacters[length - 1]))) return *this;
    SEditBuffer buffer(m_pCharacters, length);
    TrimInPlace(buffer.m_aBytes);
    return buffer.Finish();
}

TArray<ZString> ZString::Split(char separator) const {
    TArray<ZString> pieces;
    const int32_t length = int32_t(Length());
    int32_t offset = 0;
    while (offset < length) {
        const char* found = std::strchr(m_pCharacters + offset, separator);
        const int32_t position = found != nullptr ? int32_t(found - m_pCharacters) : length;
        if (position >= length) {
            // The rest: interned for an owned source, a view of the tail for a literal or
            // borrowed one.
            pieces.PushBack(Substring(offset, -1));
            break;
        }
        pieces.PushBack(Substring(offset, position - offset));
        offset = position + 1;
    }
    return pieces;
}

ZString ZString::Join(const ZString& separator, const ZString* begin, const ZString* end) {
    SEditBuffer buffer(nullptr, 0);
    for (const ZString* element = begin; element != end; ++element) {
        if (element != begin) AppendBytes(buffer.m_aBytes, separator.m_pCharacters, int32_t(separator.Length()));
        AppendBytes(buffer.m_aBytes, element->m_pCharacters, int32_t(element->Length()));
    }
    return buffer.Finish();
}

ZString ZString::Join(const ZString& separator, const TArray<ZString>& elements) {
    return Join(separator, elements.Begin(), elements.End());
}
