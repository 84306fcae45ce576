#include "runtime/core/string/CharBuffer.h"

#include <cstring>

#include "runtime/core/memory/MemoryManager.h"

namespace {

constexpr uint32_t kBufferReserve = 256;

// White space of the C locale.
inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline int32_t ResolveLength(const char* bytes, int32_t n) {
    if (bytes == nullptr) return 0;
    return n == -1 ? int32_t(std::strlen(bytes)) : n;
}

// Opens a gap of n bytes at position (0 <= position <= count) and returns its address.
char* OpenGap(TArray<char>& buffer, uint32_t position, uint32_t n) {
    const uint32_t count = buffer.Size();
    const uint32_t size = count + n;
    if (buffer.Capacity() < size) {
        uint32_t capacity = count + count / 4 + 1;
        if (capacity < size) capacity = size;
        buffer.Reserve(capacity, false);
    }
    buffer.Resize(size);
    char* data = buffer.Data();
    std::memmove(data + position + n, data + position, count - position);
    return data + position;
}

// Inserts n bytes at position; the bytes may lie inside the buffer.
void InsertRun(TArray<char>& buffer, uint32_t position, const char* bytes, uint32_t n) {
    if (n == 0) return;
    if (container_detail::PointsInto(bytes, buffer.Begin(), buffer.End())) {
        // The source moves with the buffer: insert a private copy instead.
        TArray<char> copy;
        copy.AssignRange(bytes, n);
        std::memcpy(OpenGap(buffer, position, n), copy.Data(), n);
        return;
    }
    std::memcpy(OpenGap(buffer, position, n), bytes, n);
}

} // namespace

void AssignCString(TArray<char>& buffer, const char* text, int32_t n) {
    buffer.Reserve(kBufferReserve, false);
    n = ResolveLength(text, n);
    if (n <= 0) return;
    buffer.Resize(uint32_t(n));
    std::memmove(buffer.Data(), text, uint32_t(n));
}

void AppendBytes(TArray<char>& buffer, const char* bytes, int32_t n) {
    n = ResolveLength(bytes, n);
    if (n < 1) return;
    buffer.AppendRange(bytes, uint32_t(n));
}

void PrependBytes(TArray<char>& buffer, const char* bytes, int32_t n) {
    n = ResolveLength(bytes, n);
    if (n < 1) return;
    InsertRun(buffer, 0, bytes, uint32_t(n));
}

void InsertBytes(TArray<char>& buffer, const char* bytes, int32_t position, int32_t n) {
    const int32_t count = int32_t(buffer.Size());
    if (position < 0) position = 0;
    if (position >= count) {
        AppendBytes(buffer, bytes, n);
        return;
    }
    n = ResolveLength(bytes, n);
    if (n < 1) return;
    InsertRun(buffer, uint32_t(position), bytes, uint32_t(n));
}

void EraseBytes(TArray<char>& buffer, int32_t position, int32_t count) {
    const int32_t size = int32_t(buffer.Size());
    if (position < 0) position = 0;
    if (count <= 0 || position >= size) return;
    if (count > size - position) count = size - position;
    char* data = buffer.Data();
    std::memmove(data + position, data + position + count, size_t(size - position - count));
    buffer.Resize(uint32_t(size - count));
}

void TrimInPlace(TArray<char>& buffer) {
    const char* data = buffer.Data();
    uint32_t size = buffer.Size();
    uint32_t first = 0;
    while (first < size && IsSpace(data[first])) ++first;
    EraseBytes(buffer, 0, int32_t(first));
    data = buffer.Data();
    size = buffer.Size();
    while (size > 0 && IsSpace(data[size - 1])) --size;
    buffer.Resize(size);
}

int32_t FindLastSlash(const TArray<char>& buffer) {
    const char* data = buffer.Data();
    for (int32_t i = int32_t(buffer.Size()) - 1; i >= 0; --i) {
        if (data[i] == '/') return i;
    }
    return -1;
}

int32_t FindBytes(const TArray<char>& buffer, const char* needle, int32_t m, int32_t start) {
    const int32_t size = int32_t(buffer.Size());
    if (start < 0) start = 0;
    if (m < 0 || needle == nullptr) m = 0;
    const char* data = buffer.Data();
    for (int32_t p = start; p + m <= size; ++p) {
        if (std::memcmp(data + p, needle, size_t(m)) == 0) return p;
    }
    return -1;
}

int32_t FindLastBytes(const TArray<char>& buffer, const char* needle, int32_t m) {
    const int32_t size = int32_t(buffer.Size());
    if (m < 0 || needle == nullptr) m = 0;
    const char* data = buffer.Data();
    for (int32_t p = size - m; p >= 0; --p) {
        if (std::memcmp(data + p, needle, size_t(m)) == 0) return p;
    }
    return -1;
}

void ReplaceAll(TArray<char>& buffer, const char* from, int32_t m, const char* to, int32_t k) {
    if (from == nullptr || m < 1) return;
    if (to == nullptr || k < 0) k = 0;
    int32_t p = FindBytes(buffer, from, m, 0);
    if (p < 0) return;
    // One left-to-right pass into a new buffer: the same result as removing and inserting at
    // each match and searching on after the inserted text, without moving the tail each time.
    // from and to are read while the old buffer is still alive, so they may lie inside it.
    TArray<char> result;
    result.Reserve(buffer.Capacity() > kBufferReserve ? buffer.Capacity() : kBufferReserve, false);
    int32_t copied = 0;
    while (p >= 0) {
        AppendBytes(result, buffer.Data() + copied, p - copied);
        AppendBytes(result, to, k);
        copied = p + m;
        p = FindBytes(buffer, from, m, copied);
    }
    AppendBytes(result, buffer.Data() + copied, int32_t(buffer.Size()) - copied);
    buffer = std::move(result);
}

ZString ToZString(const TArray<char>& buffer) {
    if (buffer.IsEmpty()) return ZString();
    return ZString::FromCStringN(buffer.Data(), int32_t(buffer.Size()));
}

ZString ToHexString(const void* bytes, uint32_t count) {
    if (count == 0 || bytes == nullptr) return ZString();
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const size_t length = size_t(count) * 2;
    char stackText[258];
    char* text = length < sizeof(stackText) ? stackText : static_cast<char*>(MemAlloc(length));
    const unsigned char* source = static_cast<const unsigned char*>(bytes);
    for (uint32_t i = 0; i < count; ++i) {
        text[2 * i] = kDigits[source[i] >> 4];
        text[2 * i + 1] = kDigits[source[i] & 0x0F];
    }
    ZString result = ZString::FromBytes(text, uint32_t(length));
    if (text != stackText) MemFreeAny(text);
    return result;
}

namespace {

struct SReplacement {
    const char* from;
    const char* to;
};

ZString ApplyReplacements(const ZString& text, const SReplacement* replacements, int count) {
    TArray<char> buffer;
    AssignCString(buffer, text.CStr(), -1);
    for (int i = 0; i < count; ++i) {
        const SReplacement& r = replacements[i];
        ReplaceAll(buffer, r.from, int32_t(std::strlen(r.from)), r.to, int32_t(std::strlen(r.to)));
    }
    return ToZString(buffer);
}

} // namespace

ZString XmlEscape(const ZString& text) {
    // "&" first, so that the ampersands of the inserted entities are not escaped again.
    static constexpr SReplacement kReplacements[] = {
        {"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}, {"'", "&apos;"},
    };
    return ApplyReplacements(text, kReplacements, 5);
}

ZString XmlUnescape(const ZString& text) {
    // "&amp;" last, so that "&amp;lt;" gives "&lt;" and not "<".
    static constexpr SReplacement kReplacements[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"},
    };
    return ApplyReplacements(text, kReplacements, 5);
}
