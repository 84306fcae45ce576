#pragma once
// IPFObstacleManager: turns obstacle requests of game code into changes of the navigation kit's
// obstacle set. Requests are collected on the main thread (PreUpdate), the kit work runs in the
// pathfinder's frame job (ExecuteRequests) and the results are committed on the main thread
// (PostUpdate), where the obstacle-changed event tells listeners which obstacles appeared (true)
// and disappeared (false).
#include <cstdint>

#include "runtime/core/containers/ZEvent.h"
#include "runtime/pathfinder/IPFObstacleInternal.h"

using ZPFObstacleChangedEvent = ZEvent<void(const ZPFObstacleHandle&, bool)>;

class IPFObstacleManager {
public:
    virtual ~IPFObstacleManager() = default;
    virtual void Clear() = 0;
    virtual void Flush() = 0;
    virtual void PreUpdate() = 0;
    virtual void ExecuteRequests() = 0;
    virtual void PostUpdate() = 0;
    // A new obstacle (state 0, waiting to be added); out receives it and is returned.
    virtual ZPFObstacleHandle& CreateObstacle(ZPFObstacleHandle& out, const SMatrix& transform, const float4& size,
                                              float penalty, uint32_t blockageMask, int32_t kind) = 0;
    virtual void RemoveObstacle(ZPFObstacleHandle& obstacle) = 0;
    virtual void SetObstaclePenalty(const ZPFObstacleHandle& obstacle, float penalty) = 0;
    virtual void GetObstacleTransform(const ZPFObstacleHandle& obstacle, SMatrix& outTransform, float4& outSize) = 0;
    // Active obstacles only.
    virtual int32_t GetObstacleCount() = 0;
    virtual void GetObstacle(ZPFObstacleHandle& out, int32_t index, SMatrix& outTransform, float4& outSize) = 0;
    virtual ZPFObstacleChangedEvent& GetObstacleChangedEvent() = 0;
    virtual bool HaveObstaclesChanged() = 0;
    virtual void Update() = 0;
    virtual bool HasPendingObstacles() = 0;
    virtual void SetFlag(bool flag) = 0;
};
