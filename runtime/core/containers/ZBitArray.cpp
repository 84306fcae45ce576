#include "runtime/core/containers/ZBitArray.h"

#include "platform/os/DebugOutput.h"

struct ZBitArrayLayout {
    static_assert(offsetof(ZBitArray, m_aBytes) == 0);
    static_assert(offsetof(ZBitArray, m_nBitCount) == 24);
    static_assert(sizeof(ZBitArray) == 32);
};

ZBitArray::ZBitArray(const ZBitArray& other) {
    m_aBytes.AssignRange(other.m_aBytes.Data(), other.m_aBytes.Size());
    m_nBitCount = other.m_nBitCount;
}

ZBitArray& ZBitArray::operator=(const ZBitArray& other) {
    if (this == &other) return *this;
    m_nBitCount = other.m_nBitCount;
    m_aBytes = other.m_aBytes;
    return *this;
}

void ZBitArray::Resize(uint32_t bits) {
    m_aBytes.Resize(uint32_t((uint64_t(bits) + 7) / 8));
    m_nBitCount = bits;
}

bool ZBitArray::SetBit(uint32_t bit, uint32_t value) {
    if (bit / 8 >= m_aBytes.Size()) {
        platform::DebugOutputF("ZBitArray::SetBit: bit %u is outside the %u stored bytes; ignored\n", bit,
                               m_aBytes.Size());
        return false;
    }
    const uint8_t mask = uint8_t(1u << (bit % 8));
    if ((value & 0xFF) != 0) {
        m_aBytes[bit / 8] |= mask;
    } else {
        m_aBytes[bit / 8] &= uint8_t(~mask);
    }
    return true;
}

bool ZBitArray::GetBit(uint32_t bit) const {
    if (bit / 8 >= m_aBytes.Size()) return false;
    return ((m_aBytes[bit / 8] >> (bit % 8)) & 1) != 0;
}
