#pragma once
// A growable array of bits stored in bytes: bit b is bit (b mod 8) of byte b / 8, least
// significant bit first; the byte count is (bit count + 7) / 8. A value type: copyable and
// comparable (equal bit counts and equal bytes).
#include <cstdint>
#include <utility>

#include "runtime/core/containers/TArray.h"

class ZBitArray {
public:
    ZBitArray() = default;
    ZBitArray(const ZBitArray& other);
    // The source is left empty.
    ZBitArray(ZBitArray&& other) noexcept : m_aBytes(std::move(other.m_aBytes)), m_nBitCount(other.m_nBitCount) {
        other.m_nBitCount = 0;
    }
    ~ZBitArray() { m_aBytes.FreeBuffer(); }

    ZBitArray& operator=(const ZBitArray& other);
    ZBitArray& operator=(ZBitArray&& other) noexcept {
        if (this != &other) {
            m_aBytes = std::move(other.m_aBytes);
            m_nBitCount = other.m_nBitCount;
            other.m_nBitCount = 0;
        }
        return *this;
    }

    bool operator==(const ZBitArray& other) const {
        return m_nBitCount == other.m_nBitCount && m_aBytes == other.m_aBytes;
    }
    bool operator!=(const ZBitArray& other) const { return !(*this == other); }

    // The byte count becomes (bits + 7) / 8, added bytes zero; shrinking keeps the bits of the
    // last byte beyond the new count as they were.
    void Resize(uint32_t bits);

    // A non-zero value (its low byte) sets the bit, zero clears it. False (with a debug-output
    // message) for a bit beyond the stored bytes; nothing changes.
    bool SetBit(uint32_t bit, uint32_t value);
    // False for a bit beyond the stored bytes.
    bool GetBit(uint32_t bit) const;

    uint32_t GetBitCount() const { return m_nBitCount; }
    const TArray<uint8_t>& GetBytes() const { return m_aBytes; }

private:
    TArray<uint8_t> m_aBytes;
    uint32_t m_nBitCount = 0;

    friend struct ZBitArrayLayout;
};
