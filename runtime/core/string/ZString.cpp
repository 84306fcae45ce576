#include "runtime/core/string/ZString.h"

#include <cstring>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/string/AsciiCase.h"
#include "runtime/core/string/HashFnv1a.h"

namespace {


// Stack of open bracket indices (positions in the pairs text) that rarely needs the heap.
class ZBracketStack {
public:
    ~ZBracketStack() {
        if (m_pItems != m_aInline) MemFree(m_pItems);
    }
    bool IsEmpty() const { return m_nCount == 0; }
    int32_t Top() const { return m_pItems[m_nCount - 1]; }
    void Pop() { --m_nCount; }
    void Push(int32_t value) {
        if (m_nCount == m_nCapacity) {
            const uint32_t capacity = m_nCapacity * 2;
            int32_t* items = static_cast<int32_t*>(MemAlloc(sizeof(int32_t) * capacity));
            std::memcpy(items, m_pItems, sizeof(int32_t) * m_nCount);
            if (m_pItems != m_aInline) MemFree(m_pItems);
            m_pItems = items;
            m_nCapacity = capacity;
        }
        m_pItems[m_nCount++] = value;
    }

private:
    int32_t m_aInline[32];
    int32_t* m_pItems = m_aInline;
    uint32_t m_nCount = 0;
    uint32_t m_nCapacity = 32;
};

// Index of c in pairs, or -1. A zero byte is never a bracket.
int32_t IndexInPairs(const char* pairs, char c) {
    if (c == '\0') return -1;
    const char* found = std::strchr(pairs, c);
    return found != nullptr ? int32_t(found - pairs) : -1;
}

} // namespace

// ---- copy, assignment, release --------------------------------------------------------------

void ZString::InternBorrowedInPlace() noexcept {
    const uint32_t length = Length();
    SStringBlock* block = GetStringCollection()->Intern(m_pCharacters, length);
    m_nLengthWord = length;
    m_pCharacters = block->Characters();
}

ZString& ZString::operator=(const ZString& other) noexcept {
    if (other.IsBorrowed()) {
        // Interned before this value is released: the borrowed characters may live inside the
        // block that this value holds.
        const uint32_t length = other.Length();
        SStringBlock* block = GetStringCollection()->Intern(other.m_pCharacters, length);
        Release(*this);
        m_nLengthWord = length;
        m_pCharacters = block->Characters();
        return *this;
    }
    if (m_pCharacters == other.m_pCharacters) return *this;
    Release(*this);
    if (other.IsOwned()) {
        SStringBlock::FromCharacters(other.m_pCharacters)->m_nRefCount.fetch_add(1, std::memory_order_relaxed);
    }
    m_nLengthWord = other.m_nLengthWord;
    m_pCharacters = other.m_pCharacters;
    return *this;
}

void ZString::ReleaseRange(ZString* begin, ZString* end) noexcept {
    for (ZString* value = begin; value != end; ++value) Release(*value);
}

// ---- construction from text ----------------------------------------------------------------

ZString ZString::FromBytes(const char* bytes, uint32_t length) {
    return FromBlock(GetStringCollection()->Intern(bytes, length & kLengthMask));
}

ZString ZString::FromCString(const char* text) {
    if (text == nullptr) text = g_EmptyStringText;
    return FromBytes(text, uint32_t(std::strlen(text)));
}

ZString ZString::FromCStringN(const char* text, int32_t n) {
    if (text == nullptr || n <= 0) return FromBytes(g_EmptyStringText, 0);
    const void* zero = std::memchr(text, 0, size_t(n));
    return FromBytes(text, zero != nullptr ? uint32_t(static_cast<const char*>(zero) - text) : uint32_t(n));
}

// ---- hashing and comparison ----------------------------------------------------------------

// Bytes are taken as signed values and sign-extended: 0xE9 enters as 0xFFFFFFE9.
uint32_t ZString::Hash() const { return HashBytesFnv1a(m_pCharacters, Length()); }

bool ZString::operator==(const ZString& other) const {
    if (m_pCharacters == other.m_pCharacters) return true;
    if (Length() != other.Length()) return false;
    return std::strcmp(m_pCharacters, other.m_pCharacters) == 0;
}

bool ZString::operator<(const ZString& other) const { return std::strcmp(m_pCharacters, other.m_pCharacters) < 0; }

bool ZString::EqualsCString(const char* text) const {
    return std::strcmp(m_pCharacters, text != nullptr ? text : g_EmptyStringText) == 0;
}

int32_t ZString::CompareNoCase(const ZString& other) const {
    return CompareTextNoCase(m_pCharacters, other.m_pCharacters);
}

bool ZString::StartsWith(const ZString& other) const {
    if (Length() < other.Length()) return false;
    return std::strncmp(m_pCharacters, other.m_pCharacters, other.Length()) == 0;
}

bool ZString::StartsWith(const char* prefix) const {
    if (prefix == nullptr) return true;
    const size_t length = std::strlen(prefix);
    return Length() >= length && std::memcmp(m_pCharacters, prefix, length) == 0;
}

int32_t ZString::FindLastChar(char c) const {
    for (int32_t i = int32_t(Length()) - 1; i >= 0; --i) {
        if (m_pCharacters[i] == c) return i;
    }
    return -1;
}

int32_t ZString::FindNoCase(const char* text) const {
    if (text == nullptr) text = g_EmptyStringText;
    const size_t m = std::strlen(text);
    const size_t n = std::strlen(m_pCharacters);
    if (m > n) return -1;
    for (size_t position = 0; position + m <= n; ++position) {
        if (EqualBytesNoCase(m_pCharacters + position, text, m)) return int32_t(position);
    }
    return -1;
}

int32_t ZString::FindMatchingBracket(int32_t start, const char* pairs) const {
    const int32_t length = int32_t(Length());
    if (start < 0 || start >= length || pairs == nullptr) return -1;
    ZBracketStack stack;
    for (int32_t position = start; position < length; ++position) {
        const int32_t index = IndexInPairs(pairs, m_pCharacters[position]);
        if (index < 0) continue;
        if ((index & 1) == 0) {
            stack.Push(index);
            continue;
        }
        if (stack.IsEmpty() || stack.Top() + 1 != index) return -1;
        stack.Pop();
        if (stack.IsEmpty()) return position;
    }
    return -1;
}

int32_t ZString::FindDotOutsideBrackets(const char* pairs) const {
    if (pairs == nullptr) pairs = g_EmptyStringText;
    const int32_t length = int32_t(Length());
    ZBracketStack stack;
    for (int32_t position = 0; position < length; ++position) {
        const char c = m_pCharacters[position];
        if (stack.IsEmpty() && c == '.') return position;
        const int32_t index = IndexInPairs(pairs, c);
        if (index < 0) continue;
        if ((index & 1) == 0) {
            stack.Push(index);
        } else if (!stack.IsEmpty() && stack.Top() + 1 == index) {
            stack.Pop();
        }
    }
    return -1;
}
