#include "platform/crash/SafeText.h"

#include <cmath>

namespace platform {

SafeText::SafeText(char* buffer, size_t capacity) : m_pBuffer(buffer), m_nCapacity(capacity) {
    if (m_nCapacity > 0) m_pBuffer[0] = '\0';
}

void SafeText::Truncate(size_t length) {
    if (length < m_nLength) {
        m_nLength = length;
        m_pBuffer[m_nLength] = '\0';
    }
    m_bOverflow = false;
}

void SafeText::RemoveLast() {
    if (m_nLength == 0) return;
    --m_nLength;
    m_pBuffer[m_nLength] = '\0';
}

void SafeText::Append(const char* text) {
    if (text == nullptr) return;
    Append(text, SafeStringLength(text, static_cast<size_t>(-1)));
}

void SafeText::Append(const char* text, size_t count) {
    if (m_nCapacity == 0) {
        if (count > 0) m_bOverflow = true;
        return;
    }
    const size_t room = m_nCapacity - 1 - m_nLength;
    size_t n = count;
    if (n > room) {
        n = room;
        m_bOverflow = true;
    }
    for (size_t i = 0; i < n; ++i) m_pBuffer[m_nLength + i] = text[i];
    m_nLength += n;
    m_pBuffer[m_nLength] = '\0';
}

void SafeText::AppendChar(char c) { Append(&c, 1); }

void SafeText::AppendUnsigned(uint64_t value) {
    char digits[24];
    int32_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    char text[24];
    for (int32_t i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    Append(text, static_cast<size_t>(n));
}

void SafeText::AppendSigned(int64_t value) {
    if (value < 0) {
        AppendChar('-');
        AppendUnsigned(0 - static_cast<uint64_t>(value));
    } else {
        AppendUnsigned(static_cast<uint64_t>(value));
    }
}

void SafeText::AppendHex(uint64_t value, int32_t minDigits, bool upperCase) {
    const char* alphabet = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[16];
    int32_t n = 0;
    do {
        digits[n++] = alphabet[value & 0xF];
        value >>= 4;
    } while (value != 0);
    if (minDigits > 16) minDigits = 16;
    while (n < minDigits) digits[n++] = '0';
    char text[16];
    for (int32_t i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    Append(text, static_cast<size_t>(n));
}

namespace {

// 10^exponent in extended precision (exact up to 10^27).
long double PowerOfTen(int32_t exponent) {
    long double result = 1.0L;
    long double base = 10.0L;
    uint32_t e = static_cast<uint32_t>(exponent < 0 ? -exponent : exponent);
    while (e != 0) {
        if (e & 1) result *= base;
        base *= base;
        e >>= 1;
    }
    return exponent < 0 ? 1.0L / result : result;
}

} // namespace

void SafeText::AppendFloatG(double value) {
    constexpr int32_t kPrecision = 6;
    if (std::isnan(value)) {
        Append(std::signbit(value) ? "-nan" : "nan");
        return;
    }
    if (std::signbit(value)) AppendChar('-');
    const long double x = std::fabs(static_cast<long double>(value));
    if (std::isinf(value)) {
        Append("inf");
        return;
    }
    if (x == 0.0L) {
        AppendChar('0');
        return;
    }

    // Decimal exponent of the leading digit, then the six significant digits as an integer,
    // rounded half to even as printf does for exact halves.
    int32_t exponent = static_cast<int32_t>(std::floor(std::log10(static_cast<double>(x))));
    if (PowerOfTen(exponent) > x) --exponent;
    else if (PowerOfTen(exponent + 1) <= x) ++exponent;
    const int32_t shift = kPrecision - 1 - exponent;
    long double scaled = shift >= 0 ? x * PowerOfTen(shift) : x / PowerOfTen(-shift);
    uint64_t mantissa = static_cast<uint64_t>(std::nearbyint(scaled));
    if (mantissa >= 1000000u) {
        mantissa /= 10;
        ++exponent;
    }

    char digits[kPrecision];
    for (int32_t i = kPrecision - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + mantissa % 10);
        mantissa /= 10;
    }
    int32_t significant = kPrecision;
    while (significant > 1 && digits[significant - 1] == '0') --significant;

    if (exponent < -4 || exponent >= kPrecision) {
        AppendChar(digits[0]);
        if (significant > 1) {
            AppendChar('.');
            Append(digits + 1, static_cast<size_t>(significant - 1));
        }
        AppendChar('e');
        AppendChar(exponent < 0 ? '-' : '+');
        const int32_t magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) AppendChar('0');
        AppendUnsigned(static_cast<uint64_t>(magnitude));
        return;
    }
    if (exponent >= 0) {
        // Integer part: the first exponent + 1 digits.
        Append(digits, static_cast<size_t>(exponent + 1));
        if (significant > exponent + 1) {
            AppendChar('.');
            Append(digits + exponent + 1, static_cast<size_t>(significant - exponent - 1));
        }
        return;
    }
    Append("0.");
    for (int32_t i = -1; i > exponent; --i) AppendChar('0');
    Append(digits, static_cast<size_t>(significant));
}

size_t SafeStringLength(const char* text, size_t limit) {
    size_t n = 0;
    while (n < limit && text[n] != '\0') ++n;
    return n;
}

} // namespace platform
