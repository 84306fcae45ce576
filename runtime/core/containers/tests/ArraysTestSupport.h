#pragma once
// Test helpers for the array and map tests: an element type that counts its live instances so
// that lost or doubled destructor calls show up. (The allocator that records every block is
// runtime/core/memory/testing/ZCountingAllocator.h, with kRecordLiveBlocks.)
#include <gtest/gtest.h>

#include <cstdint>

namespace arrays_test {

// A value with a real copy, move and destructor that counts its live instances. A moved-from
// instance keeps living (with value -1) until it is destroyed.
struct STracked {
    static inline int64_t s_nLive = 0;

    int32_t m_nValue;
    STracked* m_pSelf; // catches byte moves: must always point at the instance itself

    STracked() : m_nValue(0), m_pSelf(this) { ++s_nLive; }
    STracked(int32_t value) : m_nValue(value), m_pSelf(this) { ++s_nLive; }
    STracked(const STracked& other) : m_nValue(other.Checked()), m_pSelf(this) { ++s_nLive; }
    STracked(STracked&& other) noexcept : m_nValue(other.Checked()), m_pSelf(this) {
        other.m_nValue = -1;
        ++s_nLive;
    }
    STracked& operator=(const STracked& other) {
        Checked();
        m_nValue = other.Checked();
        return *this;
    }
    STracked& operator=(STracked&& other) noexcept {
        Checked();
        m_nValue = other.Checked();
        other.m_nValue = -1;
        return *this;
    }
    ~STracked() {
        Checked();
        m_pSelf = nullptr;
        --s_nLive;
    }
    int32_t Checked() const {
        EXPECT_EQ(m_pSelf, this) << "instance was moved as bytes or is not alive";
        return m_nValue;
    }
    bool operator==(const STracked& other) const { return Checked() == other.Checked(); }
};

} // namespace arrays_test
