#pragma once
// ZPFObstacleEntity: a box that becomes a dynamic navmesh obstacle while it is enabled. Its
// extent is its m_vGlobalSize box (and its bounded children); the obstacle is made through the
// pathfinder's obstacle manager from its world matrix and its bounds' half extents, and becomes
// active in a later frame. It does not follow its entity's later movements by itself: writing
// m_bEnabled (or its pins) re-checks it, keeping it after a small move and re-creating it after
// a larger one. Its enabled state is saved with the level.
#include <cstdint>

#include "game/main/levelflow/ISavableEntity.h"
#include "runtime/entity/ZBoundedEntity.h"
#include "runtime/pathfinder/IPFObstacleInternal.h"
#include "runtime/resource/ZResourcePtr.h"
#include "system/pathfinder/PathfinderEnums.h"

class ZPFObstacleEntity : public ZBoundedEntity, public ISavableEntity {
public:
    explicit ZPFObstacleEntity(const SEntityConstructionArgs& args);
    ~ZPFObstacleEntity() override;

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;

    // Start hook: the obstacle is made, the entity registered with the level's savable sets.
    void Start() override;
    // The spatial-change operation: UpdateObstacle(mask, enabled, force false).
    void OnSpatialFlagsChanged() override;
    void GetChildrenBounds(float4& min, float4& max, uint8_t options, int32_t passThrough) override;

    // Keeps the entity's obstacle in step with its state (see the file comment).
    void UpdateObstacle(uint32_t blockageMask, bool enabled, bool force);

    void GetSaveData(ZVariant& out) override;
    void SetSaveData(const ZVariant& data) override;

    // Property reactions and pins.
    void OnGlobalSizeChanged();
    void OnPenaltyChanged();
    void OnBlockageFlagsChanged();
    void OnEnabledChanged();
    void OnSetEnabledPin(bool enabled);
    void OnEnablePin();
    void OnDisablePin();

    const ZPFObstacleHandle& GetObstacle() const { return m_Obstacle; }
    static TypeID StaticTypeID() { return TypeOf<ZPFObstacleEntity>(); }

    SVector3 m_vGlobalSize{0, 0, 0};
    float m_fPenaltyMultiplier = 0.0f;
    uint32_t m_nObstacleBlockageFlags = 0;
    bool m_bEnabled = false;
    ZResourcePtr m_pHelper;

private:
    ZPFObstacleHandle m_Obstacle;
    bool m_bStarted = false;
};

// Box markup describing navmesh regions for tools (its properties are only stored).
class ZPFBoxEntity : public ZBoundedEntity {
public:
    explicit ZPFBoxEntity(const SEntityConstructionArgs& args);
    ~ZPFBoxEntity() override;

    ZVariantRef GetTypedSelf() override;
    void* QueryInterface(TypeID type) override;
    void GetChildrenBounds(float4& min, float4& max, uint8_t options, int32_t passThrough) override;
    void OnGlobalSizeChanged() { UpdateBounds(); }

    static TypeID StaticTypeID() { return TypeOf<ZPFBoxEntity>(); }

    EPathFinderBoxType m_eType = PFBT_INCLUDE_MESH_COLLISION;
    SVector3 m_vGlobalSize{0, 0, 0};
    ERegionMask m_eRegionMask = REGION_0;
    bool m_bAffectVisibility = false;
    ZResourcePtr m_pHelper;
};

// A seed point of navmesh generation (markup only).
class ZPFSeedPoint : public ZSpatialEntity {
public:
    explicit ZPFSeedPoint(const SEntityConstructionArgs& args) : ZSpatialEntity(args) {}
    ~ZPFSeedPoint() override { m_pHelper.Release(); }

    ZVariantRef GetTypedSelf() override;
    void* QueryInterface(TypeID type) override;
    static TypeID StaticTypeID() { return TypeOf<ZPFSeedPoint>(); }

    ZResourcePtr m_pHelper;
};
