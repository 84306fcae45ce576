#pragma once
// Pathfinder obstacles: the interface game code holds obstacles through, and the counted handle.
#include <cstdint>

#include "runtime/core/jobs/ZSharedPointerTarget.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/math/float4.h"

class IPFObstacleInternal : public ISharedPointerTarget {
public:
    // The state is 0 (waiting to be added) or 2 (active).
    virtual bool IsValid() const = 0;
    // Whether the kit obstacle blocks every mask at the highest penalty (true without a kit
    // obstacle).
    virtual bool IsImpassable() const = 0;
    virtual SMatrix GetTransform() const = 0;
    virtual float4 GetSize() const = 0;
    virtual float GetPenalty() const = 0;
};

// A counted reference to an obstacle; empty is null.
class ZPFObstacleHandle {
public:
    ZPFObstacleHandle() = default;
    explicit ZPFObstacleHandle(IPFObstacleInternal* obstacle) : m_pObstacle(obstacle) {
        if (m_pObstacle != nullptr) m_pObstacle->AddRef();
    }
    ZPFObstacleHandle(const ZPFObstacleHandle& other) : ZPFObstacleHandle(other.m_pObstacle) {}
    ZPFObstacleHandle(ZPFObstacleHandle&& other) noexcept : m_pObstacle(other.m_pObstacle) { other.m_pObstacle = nullptr; }
    ZPFObstacleHandle& operator=(const ZPFObstacleHandle& other) {
        ZPFObstacleHandle copy(other);
        Swap(copy);
        return *this;
    }
    ZPFObstacleHandle& operator=(ZPFObstacleHandle&& other) noexcept {
        ZPFObstacleHandle moved(std::move(other));
        Swap(moved);
        return *this;
    }
    ~ZPFObstacleHandle() { Reset(); }

    void Reset() {
        if (m_pObstacle != nullptr) m_pObstacle->Release();
        m_pObstacle = nullptr;
    }
    void Swap(ZPFObstacleHandle& other) noexcept {
        IPFObstacleInternal* t = m_pObstacle;
        m_pObstacle = other.m_pObstacle;
        other.m_pObstacle = t;
    }
    IPFObstacleInternal* Get() const { return m_pObstacle; }
    IPFObstacleInternal* operator->() const { return m_pObstacle; }
    bool IsEmpty() const { return m_pObstacle == nullptr; }
    // Not empty and valid.
    bool IsValid() const { return m_pObstacle != nullptr && m_pObstacle->IsValid(); }
    bool operator==(const ZPFObstacleHandle& other) const { return m_pObstacle == other.m_pObstacle; }

private:
    IPFObstacleInternal* m_pObstacle = nullptr;
};
static_assert(sizeof(ZPFObstacleHandle) == 8);
