#pragma once
// ZJsonDeserializer: reads JSON text into a ZDynamicObject.
//
// The reader is lenient, because its texts come from web replies, websocket messages, contract
// and UI data written by hand: it accepts // and /* */ comments, unquoted keys and unquoted
// string values ({a: hello world , b:2}), missing values ([1,2,] gives a null last element) and
// stray characters, and on most malformed input it produces null values and goes on. Numbers
// are float64, true/false bool, strings ZString (interned), null the void value; objects keep
// their members in text order, repeated keys included. A number is read whole however long it is
// (the writer's six-decimal text of a large float64 runs past 300 characters) and converted as
// atof would convert it.
//
// \uXXXX escapes are decoded to UTF-8; a surrogate pair gives one code point, and a lone
// surrogate, \u0000 or an escape without four hexadecimal digits gives U+FFFD.
//
// Errors (a missing bracket where a composite was expected, a backslash at the end of the text,
// a malformed \u escape, nesting deeper than kMaxDepth) set the error flag, which stays set; the
// first error's diagnostic is kept (GetErrorText). Parsing goes on after every error except the
// nesting limit: a text nested deeper than kMaxDepth levels is refused and the top-level value
// comes out null, so neither reading nor destroying the tree can exhaust the stack.
//
// A reader serves one text and one thread: construct it, ask for one value, destroy it.
#include <cstdint>

#include "runtime/core/reflection/ZDynamicObject.h"
#include "runtime/core/string/ZString.h"

class ZJsonDeserializer {
public:
    // Where ParseValue is asked for a value; decides which characters end an unquoted token.
    enum EValueKind : int32_t {
        VALUE_TOP_LEVEL = 0,    // no terminators
        VALUE_ARRAY_ELEMENT = 1, // ',' and ']'
        VALUE_OBJECT_MEMBER = 2, // ',' and '}'
    };

    // Initial size of the token buffer; longer strings make it grow (nothing is cut short).
    static constexpr uint32_t kTokenBufferCapacity = 0x8000;
    // Deepest nesting of objects and arrays accepted.
    static constexpr uint32_t kMaxDepth = 256;
    // Longest string or key kept (the most a ZString holds); the excess is dropped with an error.
    static constexpr uint32_t kMaxTokenLength = 0x3FFFFFFF;

    // The text need not be zero-terminated; it is not copied and must outlive the reader.
    ZJsonDeserializer(const char* text, int64_t length);
    ~ZJsonDeserializer();
    ZJsonDeserializer(const ZJsonDeserializer&) = delete;
    ZJsonDeserializer& operator=(const ZJsonDeserializer&) = delete;

    // Parses one value at the current position into out (which is overwritten).
    void ParseValue(int32_t kind, ZDynamicObject& out);

    bool HasError() const { return m_bError != 0; }
    // The first error's diagnostic: the reason and the text around the position, with a caret
    // under the character where it was found. Empty without error.
    const ZString& GetErrorText() const { return m_sErrorText; }
    // True when the text was refused for its nesting depth.
    bool IsDepthExceeded() const { return m_bDepthExceeded; }
    int64_t GetPosition() const { return m_nPosition; }

private:
    void ParseObject(ZDynamicObject& out);
    void ParseArray(ZDynamicObject& out);
    // Consumes the opening bracket and enters one level of nesting; false (with an error) when
    // the bracket is missing or the text is nested too deeply.
    bool EnterComposite(char open);
    // After the opening bracket: true, leaving the level, when the closing bracket follows.
    bool LeaveIfEmpty(char close);
    // The closing scan after the last member or element; leaves the level.
    void LeaveComposite(char close);
    // Reads a quoted or unquoted token into the token buffer (zero-terminated) and answers its
    // length. In unquoted mode, t1 and t2 (when not 0) end the token and stay unread, and
    // trailing white space is dropped.
    uint32_t ReadStringToken(char t1, char t2);
    double ReadNumber();
    bool MatchLiteral(const char* literal, uint32_t length);
    char Peek() const { return m_nPosition < m_nLength ? m_pText[m_nPosition] : '\0'; }
    // The character at the position, advancing past it; 0 without advancing at the end.
    char ReadChar() { return m_nPosition < m_nLength ? m_pText[m_nPosition++] : '\0'; }
    void StepBack();
    void SkipWhitespace();
    void ReportError(const char* reason);

    // Decodes the four digits after "\u" (and a low surrogate escape that follows a high one)
    // and appends the UTF-8 form of the code point to the token.
    void ReadUnicodeEscape();
    // Appends bytes to the token buffer, growing it; false (with an error) past kMaxTokenLength.
    bool Append(const char* bytes, uint32_t count);
    bool AppendChar(char c) {
        if (m_nTokenLength + 1 < m_nTokenCapacity) {
            m_pTokenBuffer[m_nTokenLength++] = c;
            return true;
        }
        return Append(&c, 1);
    }
    bool Grow(uint64_t needed);

    int64_t m_nPosition;
    const char* m_pText;
    int64_t m_nLength;
    uint8_t m_bError;
    uint32_t m_nTokenCapacity;
    char* m_pTokenBuffer;
    uint32_t m_nTokenLength = 0;
    uint32_t m_nDepth = 0;
    bool m_bDepthExceeded = false;
    bool m_bTokenTooLong = false;
    ZString m_sErrorText;
};

// Parses the first value of the text (what follows it is ignored). Null for an empty text or
// one of only white space and comments, and for a text nested too deeply. When error is given
// it receives whether an error was found; errorText, when given, the first diagnostic.
ZDynamicObject ParseJsonText(const char* text, int64_t length, bool* error = nullptr, ZString* errorText = nullptr);
ZDynamicObject ParseJsonText(const ZString& text, bool* error = nullptr, ZString* errorText = nullptr);
