#pragma once
// Text written into a fixed buffer without allocating, locking or touching the locale: what a
// crash handler may use inside a signal handler, where printf and the allocator are off limits.
//
// The buffer always stays zero-terminated. An append that does not fit writes what fits and marks
// the text as overflowed; callers that need all-or-nothing pieces take Length() before the piece
// and Truncate() back to it when Overflowed() says the piece did not fit.
#include <cstddef>
#include <cstdint>

namespace platform {

class SafeText {
public:
    // `capacity` counts the terminator; a capacity of 0 gives a text that holds nothing.
    SafeText(char* buffer, size_t capacity);

    size_t Length() const { return m_nLength; }
    size_t Capacity() const { return m_nCapacity; }
    const char* Data() const { return m_pBuffer; }
    // Whether an append has been cut since construction or the last ClearOverflow.
    bool Overflowed() const { return m_bOverflow; }
    void ClearOverflow() { m_bOverflow = false; }

    // Cuts the text back to `length` characters (nothing when it is shorter) and clears the
    // overflow mark.
    void Truncate(size_t length);
    // Removes the last character, if any.
    void RemoveLast();

    void Append(const char* text);
    void Append(const char* text, size_t count);
    void AppendChar(char c);
    void AppendUnsigned(uint64_t value);
    void AppendSigned(int64_t value);
    // Hexadecimal digits, at least `minDigits` of them (zero-padded), upper or lower case.
    void AppendHex(uint64_t value, int32_t minDigits = 1, bool upperCase = true);
    // The value as printf's "%g" writes it: six significant digits, trailing zeros removed,
    // exponent form below 1e-4 and from 1e6 on ("1.5e+06"), "inf", "-inf", "nan".
    void AppendFloatG(double value);

private:
    char* m_pBuffer;
    size_t m_nCapacity;
    size_t m_nLength = 0;
    bool m_bOverflow = false;
};

// Length of a zero-terminated text, at most `limit`.
size_t SafeStringLength(const char* text, size_t limit);

} // namespace platform
