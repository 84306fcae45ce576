#pragma once
// ZString: the engine's one string value, 16 bytes, cheap to copy, never owning a private
// buffer. Its characters are one of
//   - a static literal (bit 31 of the length word): never freed, copied as it stands;
//   - borrowed characters (bit 30): somebody else owns them; the value is interned into the
//     string collection as soon as it is copied or assigned;
//   - a reference-counted block of the string collection (neither bit): the value holds one
//     reference; copying raises the count, the last release frees the block.
// The characters are always followed by a zero byte. Texts are bytes; callers put UTF-8 in them.
//
// Texts are never changed in place: every operation that makes different text returns a new
// value (interned, unless it may share the characters of an operand).
#include <cstddef>
#include <cstdint>
#include <utility>

#include "runtime/core/string/ZStringCollection.h"

template <typename T>
class TArray;
class ZVariantRef;

// The one zero byte that every empty literal points at.
inline constexpr char g_EmptyStringText[1] = {'\0'};

class ZString {
public:
    static constexpr uint32_t kLiteralBit = 0x80000000u;
    static constexpr uint32_t kBorrowedBit = 0x40000000u;
    static constexpr uint32_t kLengthMask = 0x3FFFFFFFu;

    // ---- construction, copy, move, release ----------------------------------------------

    // The empty literal (length word 0x80000000, text "").
    constexpr ZString() noexcept : m_nLengthWord(kLiteralBit), m_pCharacters(g_EmptyStringText) {}

    // An owned source gets one more reference, a literal is copied as it stands, a borrowed
    // source is interned: a copy is never borrowed.
    constexpr ZString(const ZString& other) noexcept
        : m_nLengthWord(other.m_nLengthWord), m_pCharacters(other.m_pCharacters) {
        if (m_nLengthWord < kBorrowedBit) {
            SStringBlock::FromCharacters(m_pCharacters)->m_nRefCount.fetch_add(1, std::memory_order_relaxed);
        } else if ((m_nLengthWord & kLiteralBit) == 0) {
            InternBorrowedInPlace();
        }
    }

    // Takes the value over and leaves the source as the empty literal.
    constexpr ZString(ZString&& other) noexcept
        : m_nLengthWord(other.m_nLengthWord), m_pCharacters(other.m_pCharacters) {
        other.m_nLengthWord = kLiteralBit;
        other.m_pCharacters = g_EmptyStringText;
    }

    constexpr ~ZString() {
        if (m_nLengthWord < kBorrowedBit) ReleaseOwned(m_pCharacters);
    }

    ZString& operator=(const ZString& other) noexcept;
    ZString& operator=(ZString&& other) noexcept {
        MoveAssign(other);
        return *this;
    }

    // Releases this value, takes the source's length word and characters and leaves the source
    // as the empty literal.
    void MoveAssign(ZString& other) noexcept {
        if (this == &other) return;
        const uint32_t lengthWord = other.m_nLengthWord;
        const char* characters = other.m_pCharacters;
        other.m_nLengthWord = kLiteralBit;
        other.m_pCharacters = g_EmptyStringText;
        Release(*this);
        m_nLengthWord = lengthWord;
        m_pCharacters = characters;
    }

    // Drops the value's reference when it is owned (the last one frees the block). The value's
    // members are left as they were: the caller overwrites or abandons it.
    static void Release(const ZString& value) noexcept {
        if (value.m_nLengthWord < kBorrowedBit) ReleaseOwned(value.m_pCharacters);
    }
    // Releases every owned value of a contiguous run; frees no buffer.
    static void ReleaseRange(ZString* begin, ZString* end) noexcept;

    // Literal family: {0x80000000 + N, text} for a string literal of N characters, made at
    // compile time with no allocation and no length count at run time.
    template <size_t N>
    static consteval ZString FromLiteral(const char (&text)[N]) {
        static_assert(N >= 1 && N - 1 <= kLengthMask, "literal too long");
        if (text[N - 1] != '\0') throw "FromLiteral takes a string literal"; // compile-time error
        return ZString(kLiteralBit | uint32_t(N - 1), text);
    }
    // Borrowed view of characters that somebody else keeps alive; the text must be followed by
    // a zero byte at characters[length].
    static ZString FromBorrowed(const char* characters, uint32_t length) {
        return ZString(kBorrowedBit | (length & kLengthMask), characters);
    }
    // Interns strlen(text) bytes. An empty text gives an interned block of length 0.
    static ZString FromCString(const char* text);
    // Interns the first n bytes, or fewer when a zero byte comes first.
    static ZString FromCStringN(const char* text, int32_t n);
    // Interns exactly length bytes, zero bytes included.
    static ZString FromBytes(const char* bytes, uint32_t length);
    // UTF-16 (zero-terminated) to an interned UTF-8 string.
    static ZString FromWide(const char16_t* text);
    // The characters as a new zero-terminated UTF-16 buffer from the default allocator; the
    // caller frees it with MemFreeAny.
    char16_t* ToWide() const;

    // ---- state --------------------------------------------------------------------------

    constexpr uint32_t Length() const { return m_nLengthWord & kLengthMask; }
    constexpr bool IsEmpty() const { return Length() == 0; }
    constexpr const char* CStr() const { return m_pCharacters; }
    constexpr uint32_t LengthWord() const { return m_nLengthWord; }
    constexpr bool IsLiteral() const { return (m_nLengthWord & kLiteralBit) != 0; }
    constexpr bool IsBorrowed() const { return (m_nLengthWord & (kLiteralBit | kBorrowedBit)) == kBorrowedBit; }
    constexpr bool IsOwned() const { return m_nLengthWord < kBorrowedBit; }
    constexpr char operator[](uint32_t index) const { return m_pCharacters[index]; }
    constexpr const char* begin() const { return m_pCharacters; }
    constexpr const char* end() const { return m_pCharacters + Length(); }
    // The collection block of an owned value, else null.
    SStringBlock* GetBlock() const {
        return IsOwned() ? SStringBlock::FromCharacters(m_pCharacters) : nullptr;
    }

    // FNV-1a (32-bit) over the bytes taken as signed values; "" gives 0x811C9DC5.
    uint32_t Hash() const;

    // ---- comparison and search ----------------------------------------------------------

    // Same characters, or same length and same bytes up to the terminating zero.
    bool operator==(const ZString& other) const;
    bool operator!=(const ZString& other) const { return !(*this == other); }
    bool operator==(const char* text) const { return EqualsCString(text); }
    // Byte-wise order on unsigned bytes up to the first zero byte (the order of map keys).
    bool operator<(const ZString& other) const;
    bool EqualsCString(const char* text) const;
    // Case-insensitive comparison ('A'-'Z' folded): negative, zero or positive.
    int32_t CompareNoCase(const ZString& other) const;
    bool StartsWith(const ZString& other) const;
    // Whether the text begins with the zero-terminated prefix (a null prefix as the empty one).
    bool StartsWith(const char* prefix) const;
    // Position of the last occurrence of the byte, or -1.
    int32_t FindLastChar(char c) const;
    // First position at which text occurs ignoring case, or -1; an empty text is found at 0.
    int32_t FindNoCase(const char* text) const;
    // pairs holds opening characters each directly followed by its closing one ("{}"). Returns
    // the position that closes the bracket opened at or after start, or -1.
    int32_t FindMatchingBracket(int32_t start, const char* pairs) const;
    // Position of the first '.' outside every bracket pair, or -1.
    int32_t FindDotOutsideBrackets(const char* pairs) const;

    // ---- cutting and editing (each returns a new value) ---------------------------------

    // A negative length or one past the end runs to the end; an empty result is the empty
    // literal. A part of a literal or borrowed source that runs to its end is a borrowed view.
    ZString Substring(int32_t start, int32_t length = -1) const;
    ZString ConcatString(const ZString& other) const;
    ZString Concat(const char* text) const;
    ZString operator+(const ZString& other) const { return ConcatString(other); }
    ZString operator+(const char* text) const { return Concat(text); }
    ZString& operator+=(const ZString& other);
    ZString& operator+=(const char* text);
    ZString AppendChar(char c) const;
    // text followed by this string.
    ZString Prepend(const char* text) const;
    ZString PrependString(const ZString& other) const;
    // other inserted before the byte at position (clamped to 0..Length()).
    ZString Insert(const ZString& other, int32_t position) const;
    // count bytes removed from position (both clamped to the text).
    ZString Erase(int32_t position, int32_t count) const;
    ZString ReplaceChar(char from, char to) const;
    ZString Trim() const;
    ZString ToLower() const;
    ZString ToUpper() const;
    // The pieces between separators; an empty string gives none, a trailing separator adds no
    // empty last piece, leading and doubled separators give empty pieces.
    TArray<ZString> Split(char separator) const;
    // The elements with the separator between neighbours; an empty result is the empty literal.
    static ZString Join(const ZString& separator, const ZString* begin, const ZString* end);
    static ZString Join(const ZString& separator, const TArray<ZString>& elements);

    // ---- formatting (ZStringFormat.h) ----------------------------------------------------
    // Numbered placeholders "{0}", "{1,spec}" are replaced by typed arguments; "{{" and "}}"
    // stand for braces. The arguments are references to values of registered types.

    // Replaces target's value by the pattern formatted with count arguments. A placeholder
    // whose text does not start with a number stops formatting and leaves target as it was.
    static void Format(ZString& target, const ZString& pattern, const ZVariantRef* arguments, uint32_t count);
    // Up to eight ZVariantRef arguments; empty references are skipped and the others numbered
    // from 0. With none left the result is the pattern itself. Defined in ZStringFormat.h.
    template <typename... Arguments>
    static ZString FormatArgs(const ZString& pattern, const Arguments&... arguments);
    // The same collection of arguments, then Format into target even when none is left.
    template <typename... Arguments>
    static void AssignFormat(ZString& target, const ZString& pattern, const Arguments&... arguments);
    // The route without fixed limits; also for callers whose patterns are long.
    static ZString FormatGeneral(const ZString& pattern, const ZVariantRef* arguments, uint32_t count);
    // The text of one placeholder (between its braces, length bytes) expanded; the text itself
    // when it names no argument.
    static ZString FormatPlaceholder(const char* text, uint32_t length, const ZVariantRef* arguments, uint32_t count);

private:
    constexpr ZString(uint32_t lengthWord, const char* characters) noexcept
        : m_nLengthWord(lengthWord), m_pCharacters(characters) {}

    // Adopts a block that already carries the reference for this value.
    static ZString FromBlock(SStringBlock* block) { return ZString(block->Length(), block->Characters()); }

    static void ReleaseOwned(const char* characters) noexcept {
        SStringBlock* block = SStringBlock::FromCharacters(characters);
        if (block->m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            GetStringCollection()->UnlinkAndFree(block);
        }
    }
    // Replaces a borrowed value by the interned copy of its text.
    void InternBorrowedInPlace() noexcept;

    static void LayoutChecks() {
        static_assert(offsetof(ZString, m_nLengthWord) == 0, "length word first");
        static_assert(offsetof(ZString, m_pCharacters) == 8, "character pointer at offset 8");
    }

    uint32_t m_nLengthWord; // bits 0-29 length, bit 30 borrowed, bit 31 literal
    const char* m_pCharacters;

    friend consteval ZString operator""_zs(const char* text, size_t length);
};

static_assert(sizeof(ZString) == 16 && alignof(ZString) == 8, "ZString is 16 bytes, aligned to 8");

// The empty literal, for callers that need a reference to one.
inline constexpr ZString g_EmptyString{};

// "text"_zs: a literal ZString made at compile time (the same as ZString::FromLiteral).
consteval ZString operator""_zs(const char* text, size_t length) {
    if (length > ZString::kLengthMask) throw "literal too long"; // compile-time error
    return ZString(ZString::kLiteralBit | uint32_t(length), text);
}
