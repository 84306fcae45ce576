#pragma once
// ZReasoningGridConfigEntity: the level's choice of the active reasoning grid. While the entity
// runs (start to stop) its grid resource's grid is the active one; assigning another resource to
// the running choice switches the active grid, and assigning one while no grid is active
// activates it.
//
// ZGridGuideEntity: level markup for the tool that builds grids; the runtime stores its
// properties and reads none of them.
#include <cstdint>

#include "runtime/core/config/Crc32.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/resource/ZResourcePtr.h"
#include "system/reasoninggrid/SReasoningGrid.h"

class ZReasoningGridConfigEntity : public ZEntityImpl {
public:
    explicit ZReasoningGridConfigEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZReasoningGridConfigEntity() override { m_pGrid.Release(); }

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZReasoningGridConfigEntity>(), this); }
    void* QueryInterface(TypeID type) override {
        return type == TypeOf<ZReasoningGridConfigEntity>() ? this : ZEntityImpl::QueryInterface(type);
    }

    // Start hook: the resource's grid when it is installed, else no grid, becomes active.
    void Start() override;
    // Stop hook: no grid is active.
    void Stop() override;

    // The setter of m_pGrid: with notification it keeps the old value, assigns the new one and,
    // when the old resource's grid (none when it was empty or not installed) is the active grid,
    // activates the new resource's grid (or none).
    static void SetGrid(void* storage, const void* value, int64_t context, bool notify);

    static TypeID StaticTypeID() { return TypeOf<ZReasoningGridConfigEntity>(); }

    TResourcePtr<SReasoningGrid> m_pGrid;
};

// The property id of m_pGrid (the CRC-32 of its name).
inline constexpr uint32_t kReasoningGridPropertyID = 0xDC5101A3;
static_assert(Crc32Of("m_pGrid") == kReasoningGridPropertyID);

class ZGridGuideEntity : public ZSpatialEntity {
public:
    explicit ZGridGuideEntity(const SEntityConstructionArgs& args) : ZSpatialEntity(args) {}

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZGridGuideEntity>(), this); }
    void* QueryInterface(TypeID type) override {
        return type == TypeOf<ZGridGuideEntity>() ? this : ZSpatialEntity::QueryInterface(type);
    }
    static TypeID StaticTypeID() { return TypeOf<ZGridGuideEntity>(); }

    float m_fLength = 0.0f;
    float m_fCellIntersectMargin = 0.0f;
    uint32_t m_nPriority = 0;
    bool m_bMarkAsDeadEnd = false;
};

// The installed grid of a resource (state 4), else null.
SReasoningGrid* GetInstalledReasoningGrid(const ZResourcePtr& resource);
