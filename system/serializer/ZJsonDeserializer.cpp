#include "system/serializer/ZJsonDeserializer.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/ZTypeRegistry.h"

namespace {

inline bool IsJsonWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline int32_t HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Characters that end a run of plain string characters in a quoted token: the closing quote, an
// escape, and a zero byte (which ends the token as the end of the text does).
struct SQuotedStopTable {
    bool m_aStop[256] = {};
    constexpr SQuotedStopTable() {
        m_aStop[uint8_t('"')] = true;
        m_aStop[uint8_t('\\')] = true;
        m_aStop[0] = true;
    }
};
constexpr SQuotedStopTable kQuotedStop;

// Number text as the C library's atof reads it: the longest valid prefix counts. The common
// decimal forms go through from_chars (exact, locale-free) straight from the text; hexadecimal
// forms and values out of range fall back to strtod on a zero-terminated copy, which gives atof's
// answers for them.
double ConvertNumber(const char* text, size_t length) {
    double value = 0.0;
    const std::from_chars_result result = std::from_chars(text, text + length, value);
    if (result.ec == std::errc() && (result.ptr == text + length || (*result.ptr != 'x' && *result.ptr != 'X'))) {
        return value;
    }
    char small[256];
    char* copy = length < sizeof small ? small : static_cast<char*>(MemAlloc(length + 1));
    if (copy == nullptr) return 0.0;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    value = std::strtod(copy, nullptr);
    if (copy != small) MemFree(copy);
    return value;
}

} // namespace

ZJsonDeserializer::ZJsonDeserializer(const char* text, int64_t length)
    : m_nPosition(0),
      m_pText(text),
      m_nLength(text != nullptr && length > 0 ? length : 0),
      m_bError(0),
      m_nTokenCapacity(kTokenBufferCapacity),
      m_pTokenBuffer(static_cast<char*>(MemAlloc(kTokenBufferCapacity))) {
    GetTypeRegistry(); // values are typed: the core types must be registered
}

ZJsonDeserializer::~ZJsonDeserializer() { MemFree(m_pTokenBuffer); }

// ---- characters ---------------------------------------------------------------------------------

void ZJsonDeserializer::StepBack() {
    int64_t position = m_nPosition - 1;
    if (position > m_nLength) position = m_nLength;
    m_nPosition = position < 0 ? 0 : position;
}

void ZJsonDeserializer::SkipWhitespace() {
    const char* text = m_pText;
    const int64_t length = m_nLength;
    int64_t position = m_nPosition;
    while (position < length) {
        const char c = text[position];
        if (IsJsonWhitespace(c)) {
            ++position;
            continue;
        }
        if (c != '/' || position + 1 >= length) break;
        const char next = text[position + 1];
        if (next == '/') {
            position += 2;
            while (position < length && text[position] != '\n' && text[position] != '\r') ++position;
        } else if (next == '*') {
            position += 2;
            while (position < length && !(text[position] == '*' && position + 1 < length && text[position + 1] == '/')) {
                ++position;
            }
            position = position < length ? position + 2 : length;
        } else {
            break;
        }
    }
    m_nPosition = position;
}

bool ZJsonDeserializer::MatchLiteral(const char* literal, uint32_t length) {
    if (m_nLength - m_nPosition < int64_t(length)) return false;
    if (std::memcmp(m_pText + m_nPosition, literal, length) != 0) return false;
    m_nPosition += length;
    return true;
}

// Cold and out of line: its buffers stay out of the recursive parsers' frames.
[[gnu::noinline, gnu::cold]] void ZJsonDeserializer::ReportError(const char* reason) {
    int64_t e = m_nPosition;
    if (e > m_nLength) e = m_nLength;
    if (e < 0) e = 0;
    if (m_bError == 0) {
        // Up to 20 characters from 9 before the position, then a caret under the position.
        int64_t s = e - 9;
        if (s < 0) s = 0;
        int64_t count = m_nLength - s;
        if (count > 20) count = 20;
        char excerpt[20 + 1 + 10 + 2];
        int32_t n = 0;
        for (int64_t i = 0; i < count; ++i) {
            const char c = m_pText[s + i];
            excerpt[n++] = c == '\0' ? ' ' : c;
        }
        excerpt[n++] = '\n';
        for (int64_t i = s; i < e; ++i) excerpt[n++] = ' ';
        excerpt[n++] = '^';
        excerpt[n] = '\0';
        char diagnostic[256 + sizeof excerpt];
        std::snprintf(diagnostic, sizeof diagnostic, "ZJsonDeserializer : JSON Parsing error - %s\nContext :\n%s", reason,
                      excerpt);
        m_sErrorText = ZString::FromCString(diagnostic);
    }
    m_bError = 1;
    m_nPosition = e;
}

// ---- the token buffer ---------------------------------------------------------------------------

bool ZJsonDeserializer::Grow(uint64_t needed) {
    const uint64_t limit = uint64_t(kMaxTokenLength) + 1;
    if (needed > limit) needed = limit;
    uint64_t capacity = uint64_t(m_nTokenCapacity) * 2;
    if (capacity < needed) capacity = needed;
    if (capacity > limit) capacity = limit;
    if (capacity <= m_nTokenCapacity) return false;
    char* buffer = static_cast<char*>(MemAlloc(size_t(capacity)));
    if (buffer == nullptr) return false;
    std::memcpy(buffer, m_pTokenBuffer, m_nTokenLength);
    MemFree(m_pTokenBuffer);
    m_pTokenBuffer = buffer;
    m_nTokenCapacity = uint32_t(capacity);
    return true;
}

bool ZJsonDeserializer::Append(const char* bytes, uint32_t count) {
    // One byte always stays free for the terminating zero.
    if (uint64_t(m_nTokenLength) + count + 1 > m_nTokenCapacity) {
        Grow(uint64_t(m_nTokenLength) + count + 1);
        const uint32_t room = m_nTokenCapacity - 1 - m_nTokenLength;
        if (count > room) {
            std::memcpy(m_pTokenBuffer + m_nTokenLength, bytes, room);
            m_nTokenLength += room;
            if (!m_bTokenTooLong) {
                m_bTokenTooLong = true;
                ReportError("string too long; the rest of it is dropped");
            }
            return false;
        }
    }
    std::memcpy(m_pTokenBuffer + m_nTokenLength, bytes, count);
    m_nTokenLength += count;
    return true;
}

void ZJsonDeserializer::ReadUnicodeEscape() {
    // Four hexadecimal digits; fewer is malformed: the digits read are dropped and whatever
    // stopped them is read as an ordinary character.
    auto readHex4 = [this](uint32_t& out) {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int32_t digit = m_nPosition < m_nLength ? HexDigitValue(m_pText[m_nPosition]) : -1;
            if (digit < 0) return false;
            out = out * 16 + uint32_t(digit);
            ++m_nPosition;
        }
        return true;
    };

    uint32_t code = 0;
    if (!readHex4(code)) {
        ReportError("\\u escape without four hexadecimal digits");
        code = 0xFFFD;
    } else if (code >= 0xD800 && code <= 0xDBFF) {
        // A high surrogate takes the low surrogate of the escape that follows; alone it is
        // replaced (and a following escape that is no low surrogate is read on its own).
        const int64_t saved = m_nPosition;
        uint32_t low = 0;
        if (m_nPosition + 1 < m_nLength && m_pText[m_nPosition] == '\\' && m_pText[m_nPosition + 1] == 'u') {
            m_nPosition += 2;
            if (readHex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else {
                m_nPosition = saved;
                code = 0xFFFD;
            }
        } else {
            code = 0xFFFD;
        }
    } else if ((code >= 0xDC00 && code <= 0xDFFF) || code == 0) {
        // A lone low surrogate has no character; a zero byte would cut the string short.
        code = 0xFFFD;
    }

    char utf8[4];
    uint32_t n;
    if (code < 0x80) {
        utf8[0] = char(code);
        n = 1;
    } else if (code < 0x800) {
        utf8[0] = char(0xC0 | (code >> 6));
        utf8[1] = char(0x80 | (code & 0x3F));
        n = 2;
    } else if (code < 0x10000) {
        utf8[0] = char(0xE0 | (code >> 12));
        utf8[1] = char(0x80 | ((code >> 6) & 0x3F));
        utf8[2] = char(0x80 | (code & 0x3F));
        n = 3;
    } else {
        utf8[0] = char(0xF0 | (code >> 18));
        utf8[1] = char(0x80 | ((code >> 12) & 0x3F));
        utf8[2] = char(0x80 | ((code >> 6) & 0x3F));
        utf8[3] = char(0x80 | (code & 0x3F));
        n = 4;
    }
    Append(utf8, n);
}

uint32_t ZJsonDeserializer::ReadStringToken(char t1, char t2) {
    SkipWhitespace();
    m_nTokenLength = 0;
    m_bTokenTooLong = false;
    bool quoted = false;
    if (Peek() == '"') {
        ++m_nPosition;
        quoted = true;
    }
    const bool terminated = !quoted && (t1 != '\0' || t2 != '\0');

    for (;;) {
        if (quoted) {
            // Copy the run of plain characters at once.
            const char* run = m_pText + m_nPosition;
            const char* end = m_pText + m_nLength;
            const char* stop = run;
            while (stop < end && !kQuotedStop.m_aStop[uint8_t(*stop)]) ++stop;
            if (stop != run) {
                Append(run, uint32_t(stop - run > 0x7FFFFFFF ? 0x7FFFFFFF : stop - run));
                m_nPosition += stop - run;
            }
        }
        const char c = ReadChar();
        if (quoted && c == '"') break;
        if (terminated && c != '\0' && (c == t1 || c == t2)) {
            StepBack();
            break;
        }
        if (c == '\\') {
            const char e = ReadChar();
            switch (e) {
            case '\0': ReportError("backslash at the end of the text"); goto done;
            case 'b': AppendChar('\b'); break;
            case 'f': AppendChar('\f'); break;
            case 'n': AppendChar('\n'); break;
            case 'r': AppendChar('\r'); break;
            case 't': AppendChar('\t'); break;
            case 'u': ReadUnicodeEscape(); break;
            default: AppendChar(e); break; // \" \\ \/ and any other character stand for themselves
            }
            continue;
        }
        // The end of the text or a zero byte ends the token.
        if (c == '\0') break;
        AppendChar(c);
    }
done:
    if (terminated) {
        while (m_nTokenLength > 0 && IsJsonWhitespace(m_pTokenBuffer[m_nTokenLength - 1])) --m_nTokenLength;
    }
    m_pTokenBuffer[m_nTokenLength] = '\0';
    return m_nTokenLength;
}

[[gnu::noinline]] double ZJsonDeserializer::ReadNumber() {
    SkipWhitespace();
    // The number runs to the next blank, '}', ']', ',' or zero byte (tabs and line breaks are
    // part of it) and is read whole however long it is: "%f" text of a large float64, which the
    // writer produces, runs to 317 characters, and cutting it short would read another number
    // and leave its remaining digits to be parsed as something else.
    const int64_t start = m_nPosition;
    while (m_nPosition < m_nLength) {
        const char c = m_pText[m_nPosition];
        if (c == ' ' || c == '}' || c == ']' || c == ',' || c == '\0') break;
        ++m_nPosition;
    }
    return ConvertNumber(m_pText + start, size_t(m_nPosition - start));
}

// ---- values -------------------------------------------------------------------------------------

namespace {

void SetNumber(ZDynamicObject& out, double number) { out.GetValue().Assign(TypeOf<double>(), &number); }
void SetBool(ZDynamicObject& out, bool value) { out.GetValue().Assign(TypeOf<bool>(), &value); }
void SetString(ZDynamicObject& out, const char* text, uint32_t length) {
    const ZString value = ZString::FromBytes(text, length);
    out.GetValue().Assign(TypeOf<ZString>(), &value);
}

} // namespace

void ZJsonDeserializer::ParseValue(int32_t kind, ZDynamicObject& out) {
    const bool outermost = m_nDepth == 0;
    SkipWhitespace();
    const char c = Peek();
    if (c == '\0') {
        out.Clear();
    } else if (c == '"') {
        const uint32_t length = ReadStringToken('\0', '\0');
        SetString(out, m_pTokenBuffer, length);
    } else if (c == '-' || (c >= '0' && c <= '9')) {
        SetNumber(out, ReadNumber());
    } else if (c == '[') {
        ParseArray(out);
    } else if (c == '{') {
        ParseObject(out);
    } else if (MatchLiteral("true", 4)) {
        SetBool(out, true);
    } else if (MatchLiteral("false", 5)) {
        SetBool(out, false);
    } else if (MatchLiteral("null", 4)) {
        out.Clear();
    } else {
        char t1 = '\0', t2 = '\0';
        if (kind == VALUE_ARRAY_ELEMENT) {
            t1 = ',';
            t2 = ']';
        } else if (kind == VALUE_OBJECT_MEMBER) {
            t1 = ',';
            t2 = '}';
        }
        const uint32_t length = ReadStringToken(t1, t2);
        if (length != 0) {
            SetString(out, m_pTokenBuffer, length);
        } else {
            out.Clear();
        }
    }
    // A refused text gives nothing at all rather than a tree cut off somewhere.
    if (outermost && m_bDepthExceeded) out.Clear();
}

// ---- objects and arrays -------------------------------------------------------------------------

bool ZJsonDeserializer::EnterComposite(char open) {
    if (ReadChar() != open) {
        ReportError(open == '{' ? "'{' expected" : "'[' expected");
        return false;
    }
    if (m_nDepth >= kMaxDepth) {
        ReportError("objects and arrays nested too deeply");
        m_bDepthExceeded = true;
        m_nPosition = m_nLength;
        return false;
    }
    ++m_nDepth;
    return true;
}

bool ZJsonDeserializer::LeaveIfEmpty(char close) {
    SkipWhitespace();
    if (Peek() != close) return false;
    ++m_nPosition;
    --m_nDepth;
    return true;
}

void ZJsonDeserializer::LeaveComposite(char close) {
    // Characters up to the closing bracket are dropped; one that belongs to the structure stops
    // the scan and is read again.
    for (;;) {
        const char c = ReadChar();
        if (c == close || c == '\0') break;
        if (c == ',' || c == '{' || c == '[' || c == '"' || c == ':') {
            StepBack();
            break;
        }
    }
    --m_nDepth;
}

void ZJsonDeserializer::ParseObject(ZDynamicObject& out) {
    if (!EnterComposite('{')) {
        out.Clear();
        return;
    }
    out.SetEmptyObject();
    if (LeaveIfEmpty('}')) return;
    ZDynamicObject::Members* members = out.GetMembers();
    for (;;) {
        const uint32_t keyLength = ReadStringToken(':', '}');
        // The colon: characters on the way are dropped; one that belongs to the structure stops
        // the search and is read again.
        for (;;) {
            const char c = ReadChar();
            if (c == ':' || c == '\0') break;
            if (c == ',' || c == '}' || c == ']' || c == '"') {
                StepBack();
                break;
            }
        }
        SDynamicObjectKeyValuePair* pair = members->EmplaceBack();
        pair->sKey = ZString::FromBytes(m_pTokenBuffer, keyLength);
        // Only this object's member array grows here; nested values build their own arrays, so
        // the pair stays where it is while its value is parsed.
        ParseValue(VALUE_OBJECT_MEMBER, pair->value);
        SkipWhitespace();
        if (Peek() != ',') break;
        ++m_nPosition;
    }
    LeaveComposite('}');
}

void ZJsonDeserializer::ParseArray(ZDynamicObject& out) {
    if (!EnterComposite('[')) {
        out.Clear();
        return;
    }
    out.SetEmptyArray();
    if (LeaveIfEmpty(']')) return;
    ZDynamicObject::Elements* elements = out.GetElements();
    for (;;) {
        ZDynamicObject* element = elements->EmplaceBack();
        ParseValue(VALUE_ARRAY_ELEMENT, *element);
        SkipWhitespace();
        if (Peek() != ',') break;
        ++m_nPosition;
    }
    LeaveComposite(']');
}

// ---- entry points -------------------------------------------------------------------------------

ZDynamicObject ParseJsonText(const char* text, int64_t length, bool* error, ZString* errorText) {
    ZJsonDeserializer reader(text, length);
    ZDynamicObject result;
    reader.ParseValue(ZJsonDeserializer::VALUE_TOP_LEVEL, result);
    if (error != nullptr) *error = reader.HasError();
    if (errorText != nullptr) *errorText = reader.GetErrorText();
    return result;
}

ZDynamicObject ParseJsonText(const ZString& text, bool* error, ZString* errorText) {
    return ParseJsonText(text.CStr(), int64_t(text.Length()), error, errorText);
}
