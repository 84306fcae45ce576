#pragma once
// ZPFObstacleManagerDeprecated: the obstacle manager of the pathfinder, and its obstacle record
// ZPFObstacleInternalDep.
//
// Obstacle states: 0 waiting to be added (pending), 2 active (kit obstacle exists, in the active
// list), 3 waiting to be removed (pending), 4 removed or failed (final). Flag bit 0: a request
// for the obstacle is in the request list; bit 1: removal was asked while its add was in flight.
#include <atomic>
#include <cstdint>

#include "platform/nav/NavSystem.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/pathfinder/IPFObstacleManager.h"

class ZPathfinder;

class ZPFObstacleInternalDep final : public IPFObstacleInternal {
public:
    ZPFObstacleInternalDep(const SMatrix& transform, const float4& size, float penalty, uint32_t blockageMask, int32_t kind);
    ~ZPFObstacleInternalDep() override;

    void AddRef() override { m_nRefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() override;
    int32_t GetRefCount() const override { return m_nRefCount.load(std::memory_order_acquire); }
    bool IsValid() const override { return m_nState == 0 || m_nState == 2; }
    bool IsImpassable() const override;
    SMatrix GetTransform() const override { return m_mTransform; }
    float4 GetSize() const override { return m_vSize; }
    float GetPenalty() const override { return m_fPenalty; }

    std::atomic<int32_t> m_nRefCount{0};
    SMatrix m_mTransform;
    float4 m_vSize;             // half extents
    float m_fPenalty;           // as the creator gave it
    uint32_t m_nBlockageMask;
    platform::NavObstacleHandle* m_pKitHandle = nullptr; // counted
    uint32_t m_nState = 0;
    int32_t m_nKind;
    uint8_t m_nFlags = 0;
};

// One entry of the request list.
struct SPFObstacleRequest {
    SMatrix m_mTransform;
    float4 m_vSize;
    float m_fPenalty = 0.0f;
    uint32_t m_nBlockageMask = 0;
    platform::NavObstacleHandle* m_pKitHandle = nullptr; // counted
    uint32_t m_nOperation = 0;                           // 1 add, 2 remove, 0 after a failed add
    ZPFObstacleHandle m_Obstacle;
    bool m_bFailed = false;
};

class ZPFObstacleManagerDeprecated final : public IPFObstacleManager {
public:
    explicit ZPFObstacleManagerDeprecated(ZPathfinder* pathfinder);
    ~ZPFObstacleManagerDeprecated() override;

    void Clear() override;
    void Flush() override;
    void PreUpdate() override;
    void ExecuteRequests() override;
    void PostUpdate() override;
    ZPFObstacleHandle& CreateObstacle(ZPFObstacleHandle& out, const SMatrix& transform, const float4& size, float penalty,
                                      uint32_t blockageMask, int32_t kind) override;
    void RemoveObstacle(ZPFObstacleHandle& obstacle) override;
    void SetObstaclePenalty(const ZPFObstacleHandle& obstacle, float penalty) override;
    void GetObstacleTransform(const ZPFObstacleHandle& obstacle, SMatrix& outTransform, float4& outSize) override;
    int32_t GetObstacleCount() override { return int32_t(m_aActiveObstacles.Size()); }
    void GetObstacle(ZPFObstacleHandle& out, int32_t index, SMatrix& outTransform, float4& outSize) override;
    ZPFObstacleChangedEvent& GetObstacleChangedEvent() override { return m_ObstacleChangedEvent; }
    bool HaveObstaclesChanged() override { return m_bObstaclesChanged; }
    void Update() override;
    bool HasPendingObstacles() override { return !m_aPendingObstacles.IsEmpty(); }
    void SetFlag(bool flag) override { m_nFlag = flag ? 1 : 0; }

    // The penalty-changed flag (consumed by the next PostUpdate).
    bool HasPenaltyChanged() const { return m_bPenaltyChanged; }
    uint32_t GetRequestCount() const { return m_aRequests.Size(); }

private:
    static bool AddKitObstacle(SPFObstacleRequest& request);
    void ReleaseRequests();

    TArray<ZPFObstacleHandle> m_aActiveObstacles;
    TArray<ZPFObstacleHandle> m_aPendingObstacles;
    TArray<SPFObstacleRequest> m_aRequests;
    ZPFObstacleChangedEvent m_ObstacleChangedEvent;
    uint8_t m_nFlag = 0;
    bool m_bObstaclesChanged = false;
    bool m_bPenaltyChanged = false;
    ZPathfinder* m_pPathfinder;
};

// Penalties below 1, not-a-number and above 15 become 15.
float PathfinderClampObstaclePenalty(float penalty);
