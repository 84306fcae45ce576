#pragma once
// The physics kit's factory: scenes, actors, shapes, materials, aggregates and meshes. One per
// process, made over the foundation and released before it.
#include <cstdint>

#include "platform/physics/PhysicsScene.h"
#include "platform/physics/PhysicsTypes.h"

namespace platform {

class ConvexMesh;
class IPhysicsInputStream;
class PhysicsAggregate;
class PhysicsFoundation;
class PhysicsMaterial;
class PhysicsShape;
class RigidDynamic;
class RigidStatic;
class TriangleMesh;

// Turns cooked arrays into meshes (the arrays must come from the foundation's allocator; the
// mesh takes them). Physics answers as one; cooking hands its results to one.
class PhysicsInsertionCallback {
public:
    virtual TriangleMesh* insertTriangleMesh(Vec3* vertices, uint32_t vertexCount, uint32_t* triangles,
                                             uint32_t triangleCount) = 0;
    virtual ConvexMesh* insertConvexMesh(Vec3* vertices, uint32_t vertexCount, uint32_t* triangles,
                                         uint32_t triangleCount) = 0;
    virtual ~PhysicsInsertionCallback() = default;
};

class Physics final : public PhysicsInsertionCallback {
public:
    PhysicsScene* createScene(const SceneDesc& desc);
    RigidStatic* createRigidStatic(const Transform& pose);
    RigidDynamic* createRigidDynamic(const Transform& pose);
    // Shapes are exclusive (isExclusive false is refused); flags are ShapeFlag bits.
    PhysicsShape* createShape(const GeometryHolder& geometry, PhysicsMaterial* const* materials, uint16_t materialCount,
                              bool isExclusive = true,
                              uint8_t flags = ShapeFlag::eSIMULATION_SHAPE | ShapeFlag::eSCENE_QUERY_SHAPE |
                                              ShapeFlag::eVISUALIZATION);
    PhysicsShape* createShape(const GeometryHolder& geometry, PhysicsMaterial& material, bool isExclusive = true,
                              uint8_t flags = ShapeFlag::eSIMULATION_SHAPE | ShapeFlag::eSCENE_QUERY_SHAPE |
                                              ShapeFlag::eVISUALIZATION);
    PhysicsMaterial* createMaterial(float staticFriction, float dynamicFriction, float restitution);
    PhysicsAggregate* createAggregate(uint32_t maxActors, bool selfCollision);
    // Reads one cooked record (CookedMeshFormat.h); null (reported) for a damaged record.
    TriangleMesh* createTriangleMesh(IPhysicsInputStream& stream);
    ConvexMesh* createConvexMesh(IPhysicsInputStream& stream);
    PhysicsInsertionCallback& getPhysicsInsertionCallback() { return *this; }

    TriangleMesh* insertTriangleMesh(Vec3* vertices, uint32_t vertexCount, uint32_t* triangles,
                                     uint32_t triangleCount) override;
    ConvexMesh* insertConvexMesh(Vec3* vertices, uint32_t vertexCount, uint32_t* triangles,
                                 uint32_t triangleCount) override;

    const TolerancesScale& getTolerancesScale() const { return m_Scale; }
    PhysicsFoundation& getFoundation() const { return *m_pFoundation; }
    void release();

private:
    friend Physics* CreatePhysics(uint32_t, PhysicsFoundation&, const TolerancesScale&, bool, void*);
    Physics(PhysicsFoundation& foundation, const TolerancesScale& scale) : m_pFoundation(&foundation), m_Scale(scale) {}
    ~Physics() override = default;

    PhysicsFoundation* m_pFoundation;
    TolerancesScale m_Scale;
};

// Creates the kit's factory; null (reported) for another version, a second factory or a scale
// that is not positive. Allocation tracking and a visual debugger are not available: asking for
// them is reported and ignored.
Physics* CreatePhysics(uint32_t version, PhysicsFoundation& foundation, const TolerancesScale& scale,
                       bool trackOutstandingAllocations = false, void* visualDebugger = nullptr);
// The factory, or null.
Physics* GetPhysics();

} // namespace platform
