#pragma once
// ZPathfinderConfiguration: the scene entity that hands a navmesh resource's bytes to the
// pathfinder, from its initialisation to its stop, placed by its pivot's world transform when it
// has a pivot, and swaps them when its resource property changes or the pivot moves. The entity
// itself is the owner key of its navmesh entry.
#include <cstdint>

#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/pathfinder/ZNavpowerNavmeshInstaller.h"
#include "runtime/resource/ZResourcePtr.h"

class ZPathfinderConfiguration : public ZEntityImpl {
public:
    explicit ZPathfinderConfiguration(const SEntityConstructionArgs& args);
    ~ZPathfinderConfiguration() override;

    // Initialisation hook: adds the navmesh when the resource is installed.
    void Init() override;
    // Stop hook: removes the navmesh when the resource is installed.
    void Stop() override;

    // Removes the navmesh of the previous resource (when it was installed), then adds the one of
    // the current resource (when it is installed).
    void ReloadNavmesh(const ZResourcePtr& previous);

    // The setter of m_NavpowerResourceID: with notification it keeps the old value, assigns the
    // new one and reloads.
    static void SetNavpowerResourceID(void* storage, const void* value, int64_t context, bool notify);
    // The pivot's change listener: the navmesh is added again under the pivot's new transform.
    void OnPivotChanged(const ZEntityRef& pivot, const SMatrix43& transform);

    TResourcePtr<ZNavpowerNavmeshHolder> m_NavpowerResourceID;
    TEntityRef<ZSpatialEntity> m_rPivot;
};

// Property ids: the CRC-32 of the member names.
inline constexpr uint32_t kNavpowerResourceIDPropertyID = 0x462054D2;    // "m_NavpowerResourceID"
inline constexpr uint32_t kObstacleBlockageFlagsPropertyID = 0xC4EB1A24; // "m_nObstacleBlockageFlags"
