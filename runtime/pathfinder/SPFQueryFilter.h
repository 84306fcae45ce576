#pragma once
// SPFQueryFilter: what a path search or a navmesh walk may enter (the navigation kit's filter,
// field for field).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/nav/NavSystem.h"

struct SPFQueryFilter {
    // 0: a polygon's obstacle flags match when they share a bit with the blocking mask; any
    // other value: when they hold every bit of it.
    int32_t m_nMode = 0;
    uint32_t m_nBlockingMask = 0xFFFFFFFF;
    // A polygon whose area flags are non-zero and share no bit with this mask is not entered.
    uint32_t m_nAllowedAreaMask = 0xFFFFFFFF;
    int32_t m_nReserved0 = -1;
    int32_t m_nReserved1 = -1;
    bool m_bUseCostLimit = false;
    float m_fCostLimit = 0.0f;
    float m_fSearchLimit = 0.0f;

    platform::NavQueryFilter ToKit() const {
        platform::NavQueryFilter f;
        static_assert(sizeof f == sizeof *this);
        std::memcpy(static_cast<void*>(&f), this, sizeof f);
        return f;
    }
    static SPFQueryFilter Make(int32_t mode, uint32_t blocking, uint32_t allowed, bool useCostLimit, float costLimit,
                               float searchLimit) {
        SPFQueryFilter f;
        f.m_nMode = mode;
        f.m_nBlockingMask = blocking;
        f.m_nAllowedAreaMask = allowed;
        f.m_bUseCostLimit = useCostLimit;
        f.m_fCostLimit = costLimit;
        f.m_fSearchLimit = searchLimit;
        return f;
    }
};
static_assert(sizeof(SPFQueryFilter) == 32);
static_assert(offsetof(SPFQueryFilter, m_nBlockingMask) == offsetof(platform::NavQueryFilter, blockingMask));
static_assert(offsetof(SPFQueryFilter, m_nAllowedAreaMask) == offsetof(platform::NavQueryFilter, allowedAreaMask));
static_assert(offsetof(SPFQueryFilter, m_bUseCostLimit) == offsetof(platform::NavQueryFilter, useCostLimit));
static_assert(offsetof(SPFQueryFilter, m_fCostLimit) == offsetof(platform::NavQueryFilter, costLimit));
static_assert(offsetof(SPFQueryFilter, m_fSearchLimit) == offsetof(platform::NavQueryFilter, searchLimit));
