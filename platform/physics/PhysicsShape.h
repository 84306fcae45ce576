#pragma once
// A shape: one piece of an actor's collision geometry, with its pose in the actor's frame, its
// simulation and query filter words, flags, materials and user data. Shapes are exclusive: each
// belongs to at most one actor. Reference counted: creation gives one reference and the actor
// holds another while the shape is attached.
//
// Changes of geometry, pose, flags or simulation filter data reach the actor at once; pairs of
// the actor are filtered again before the next simulation step.
#include <atomic>
#include <cstdint>

#include "platform/physics/PhysicsMath.h"
#include "platform/physics/PhysicsTypes.h"

class btCollisionShape;

namespace platform {

class PhysicsMaterial;
class RigidActor;

class PhysicsShape {
public:
    GeometryType getGeometryType() const { return m_Geometry.getType(); }
    GeometryHolder getGeometry() const { return m_Geometry; }
    // Replaces the geometry by one of the same type; false (reported) for another type or an
    // invalid geometry.
    bool setGeometry(const GeometryHolder& geometry);

    Transform getLocalPose() const { return m_LocalPose; }
    // A pose that is not a valid rigid transform is refused (reported).
    void setLocalPose(const Transform& pose);

    FilterData getSimulationFilterData() const { return m_SimulationFilterData; }
    void setSimulationFilterData(const FilterData& data);
    FilterData getQueryFilterData() const { return m_QueryFilterData; }
    void setQueryFilterData(const FilterData& data) { m_QueryFilterData = data; }

    uint8_t getFlags() const { return m_nFlags; }
    void setFlag(uint8_t flag, bool value);
    // A shape cannot be both a simulation shape and a trigger: such flags are refused (reported).
    void setFlags(uint8_t flags);

    // The first material is the one contacts use.
    void setMaterials(PhysicsMaterial* const* materials, uint16_t count);
    uint16_t getNbMaterials() const { return m_nMaterialCount; }
    uint32_t getMaterials(PhysicsMaterial** buffer, uint32_t bufferSize, uint32_t startIndex = 0) const;
    PhysicsMaterial* getFirstMaterial() const { return m_nMaterialCount != 0 ? m_apMaterials[0] : nullptr; }

    float getContactOffset() const { return m_fContactOffset; }
    void setContactOffset(float offset);
    float getRestOffset() const { return m_fRestOffset; }
    void setRestOffset(float offset);

    RigidActor* getActor() const { return m_pActor; }
    bool isExclusive() const { return true; }
    uint16_t getConcreteType() const { return ConcreteType::eSHAPE; }

    void acquireReference() { m_nReferences.fetch_add(1, std::memory_order_relaxed); }
    void release();
    uint32_t getReferenceCount() const { return m_nReferences.load(std::memory_order_relaxed); }

    void* userData = nullptr;

    // ---- kit internal ----------------------------------------------------------------------
    static constexpr uint16_t kMaxMaterials = 4;
    static PhysicsShape* Create(const GeometryHolder& geometry, PhysicsMaterial* const* materials, uint16_t count,
                                uint8_t flags);
    // The library shape standing for this shape (its user pointer is the shape).
    btCollisionShape* GetCollisionShape() const { return m_pCollisionShape; }
    void SetActor(RigidActor* actor, uint32_t index) {
        m_pActor = actor;
        m_nIndex = index;
    }
    uint32_t GetIndex() const { return m_nIndex; }

private:
    PhysicsShape() = default;
    ~PhysicsShape();
    // Builds the library shape for the geometry (the actor, if any, is told); false when it cannot
    // be built.
    bool BuildCollisionShape(const GeometryHolder& geometry);
    void DestroyCollisionShape();
    // Takes a reference on the geometry's mesh and drops the one of the geometry held before.
    void HoldMesh(const GeometryHolder& geometry);
    void DropMesh();

    std::atomic<uint32_t> m_nReferences{1};
    GeometryHolder m_Geometry;
    Transform m_LocalPose;
    FilterData m_SimulationFilterData;
    FilterData m_QueryFilterData;
    uint8_t m_nFlags = ShapeFlag::eSIMULATION_SHAPE | ShapeFlag::eSCENE_QUERY_SHAPE | ShapeFlag::eVISUALIZATION;
    uint16_t m_nMaterialCount = 0;
    PhysicsMaterial* m_apMaterials[kMaxMaterials] = {};
    float m_fContactOffset = 0.02f;
    float m_fRestOffset = 0.0f;
    RigidActor* m_pActor = nullptr;
    uint32_t m_nIndex = 0;
    btCollisionShape* m_pCollisionShape = nullptr;
    btCollisionShape* m_pInnerShape = nullptr; // the unscaled mesh shape under a scaled one
};

} // namespace platform
