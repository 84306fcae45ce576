#pragma once
// ZQK5GridManager: the game's companion of the grid manager, owned by the "Game.AI" module. Once
// a frame (priority 1, while playing) it finds the waypoint that stands for the hero (through the
// mapping volumes and the navmesh), keeps the grid manager's validity field current (a validity
// job when the disable areas or the navmesh set changed, and a stamp per impassable pathfinder
// obstacle) and lets the grid job scheduler run its pass. It owns the NPC occupancy field and the
// tables that disable areas and mapping volumes enter themselves into.
//
// The validity field: a validity job fills a field of its own, which replaces the grid manager's
// field when the job is done; then every active impassable obstacle is stamped into it again. The
// installed field is never cleared or refilled in place, so stamps made meanwhile are never lost
// or doubled. Each obstacle's stamp is remembered (which waypoints it raised), so that the removal
// of an obstacle takes back exactly what it added, although the obstacle no longer reports itself
// valid by then.
//
// Everything here runs on the main thread.
#include <cstdint>

#include "runtime/core/containers/THashMap.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/math/float4.h"
#include "runtime/entity/SGameUpdateEvent.h"
#include "runtime/entity/TProcessComponent.h"
#include "runtime/entity/ZEntityRef.h"
#include "runtime/pathfinder/IPFObstacleInternal.h"
#include "runtime/pathfinder/SPFLocation.h"
#include "runtime/reasoninggrid/ReasoningGridData.h"
#include "runtime/reasoninggrid/ZGridFloatField.h"

class ZDisableGridArea;
class ZAIGridVantorMappingVolume;
class ZGridJob;
class ZPathfinder;
class FrameUpdateRegistry;
class ZGridManager;

// Returns the local hero's world position (w = 1), or the zero vector without a hero.
using HeroPositionProvider = ZDelegate<float4()>;

struct SGridDisableAreaEntry {
    ZEntityRef m_Entity;
    ZDisableGridArea* m_pArea = nullptr;
};

struct SGridMappingVolumeEntry {
    ZEntityRef m_Entity;
    ZAIGridVantorMappingVolume* m_pVolume = nullptr;
};

class ZQK5GridManager final : public TProcessComponent<ZQK5GridManager> {
public:
    static constexpr uint32_t kMaxMappingVolumes = 64;
    static constexpr uint32_t kMaxDisableAreas = 16;
    static constexpr int32_t kUpdatePriority = 1;
    static constexpr int64_t kResetComputedTime = -1048576; // -1 s

    // Registers the frame update and the grid-changed, navmesh-changed and obstacle-changed
    // listeners (with the process's game loop, grid manager and pathfinder, where they exist), then
    // resets.
    ZQK5GridManager();
    ~ZQK5GridManager() override;

    // Called once by the main game module.
    void SetHeroPositionProvider(const HeroPositionProvider& provider) { m_HeroPositionProvider = provider; }

    // The frame update.
    void Update(const SGameUpdateEvent& update);
    // Drops the hero waypoint, the validity job and field, the obstacle stamps and the job
    // debugger, and makes a new occupancy field for the active grid. Also the grid-changed listener.
    void Reset();
    // Kind 0 (the navmesh set changed) asks for a new validity field; kinds 1 and 2 are ignored.
    void OnNavmeshChanged(uint32_t kind);
    // An added impassable obstacle is stamped into the validity field; a removed one loses its stamp.
    void OnObstacleChanged(const ZPFObstacleHandle& obstacle, bool added);
    // Starts a validity job when a change asks for one and none is in flight; installs a finished
    // job's field and stamps the obstacles into it.
    void UpdateValidityField();

    // Records a change that needs a new validity field, at the current game time (and always later
    // than the change the last job was started for, so that no change is lost while the game time
    // stands still).
    void MarkValidityChanged();

    // The tables (kept by the areas and volumes).
    bool AddDisableArea(const ZEntityRef& entity, ZDisableGridArea* area);
    bool RemoveDisableArea(const ZEntityRef& entity);
    bool AddMappingVolume(const ZEntityRef& entity, ZAIGridVantorMappingVolume* volume);
    bool RemoveMappingVolume(const ZEntityRef& entity);
    uint32_t GetDisableAreaCount() const { return m_nDisableAreaCount; }
    const SGridDisableAreaEntry& GetDisableArea(uint32_t i) const { return m_aDisableAreas[i]; }
    uint32_t GetMappingVolumeCount() const { return m_nMappingVolumeCount; }
    const SGridMappingVolumeEntry& GetMappingVolume(uint32_t i) const { return m_aMappingVolumes[i]; }

    const ZGridNodeRef& GetHeroWaypoint() const { return m_HeroWaypoint; }
    const SPFLocation& GetHeroLocation() const { return m_HeroLocation; }
    bool IsHeroInMappingVolume() const { return m_bHeroInMappingVolume; }
    ZGridByteField* GetOccupancyField() const { return m_pOccupancyField; }
    bool IsValidityJobInFlight() const { return m_pValidityJob != nullptr; }
    int64_t GetValidityComputedTime() const { return m_nValidityComputedTime; }
    int64_t GetValidityChangeTime() const { return m_nValidityChangeTime; }
    // How many obstacles have a stamp in the validity field.
    uint32_t GetStampedObstacleCount() const { return m_ObstacleStamps.Count(); }

private:
    struct SObstacleStamp {
        ZPFObstacleHandle m_Obstacle; // held, so that its address names no other obstacle meanwhile
        TArray<uint16_t> m_aWaypoints;
    };

    void StampObstacle(const ZPFObstacleHandle& obstacle, const SMatrix& transform, const float4& size);
    void DropObstacleStamps();
    void ReleaseValidityJob();

    HeroPositionProvider m_HeroPositionProvider;
    SPFLocation m_HeroLocation;
    ZGridNodeRef m_HeroWaypoint;
    bool m_bHeroInMappingVolume = false;
    ZGridJob* m_pValidityJob = nullptr; // counted
    int64_t m_nValidityJobTime = 0;
    int64_t m_nValidityComputedTime = kResetComputedTime;
    int64_t m_nValidityChangeTime = 0;
    SGridMappingVolumeEntry m_aMappingVolumes[kMaxMappingVolumes];
    uint32_t m_nMappingVolumeCount = 0;
    SGridDisableAreaEntry m_aDisableAreas[kMaxDisableAreas];
    uint32_t m_nDisableAreaCount = 0;
    ZGridByteField* m_pOccupancyField = nullptr; // counted
    THashMap<const IPFObstacleInternal*, SObstacleStamp> m_ObstacleStamps;
    // What the listeners were added to (taken off again only while they are still the process's).
    FrameUpdateRegistry* m_pFrameRegistry = nullptr;
    ZGridManager* m_pGridManager = nullptr;
    ZPathfinder* m_pPathfinder = nullptr;
};
