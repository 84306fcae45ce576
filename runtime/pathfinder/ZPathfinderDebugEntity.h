#pragma once
// ZPathfinderDebugEntity: names a pathfinder test between two locations for tools; it has no
// behaviour of its own.
#include <cstdint>

#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/pathfinder/PathfinderTypes.h"

class ZPathfinderDebugEntity : public ZEntityImpl {
public:
    explicit ZPathfinderDebugEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZPathfinderDebugEntity() override {
        m_sourceLocation = ZEntityRef();
        m_targetLocation = ZEntityRef();
    }

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZPathfinderDebugEntity>(), this); }
    static TypeID StaticTypeID() { return TypeOf<ZPathfinderDebugEntity>(); }

    EDebugTestType m_eTestType = EDebugTestType::DEBUGTEST_PATH;
    uint16_t m_nCollisionMask = 0;
    float m_fRadius = 0.0f;
    TEntityRef<ZSpatialEntity> m_sourceLocation;
    TEntityRef<ZSpatialEntity> m_targetLocation;
};
