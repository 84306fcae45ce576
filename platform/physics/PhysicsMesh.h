#pragma once
// Cooked meshes of the physics kit: triangle meshes (static collision geometry, with a bounding
// volume hierarchy for queries and contacts) and convex meshes (closed convex hulls). Meshes are
// reference counted: creation gives one reference, every shape using a mesh holds another, and
// the mesh goes when the last is released.
#include <atomic>
#include <cstdint>

#include "platform/physics/PhysicsMath.h"
#include "platform/physics/PhysicsTypes.h"

class btTriangleIndexVertexArray;
class btBvhTriangleMeshShape;
struct btTriangleInfoMap;

namespace platform {

class IPhysicsInputStream;

// Volume, centre of mass and inertia tensor (about the centre of mass) of a body of density 1.
struct MassProperties {
    float mass = 0.0f;
    Vec3 centerOfMass;
    Mat33 inertiaTensor;
};

class PhysicsMeshBase {
public:
    void acquireReference() { m_nReferences.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the mesh goes with the last one.
    void release();
    uint32_t getReferenceCount() const { return m_nReferences.load(std::memory_order_relaxed); }
    uint32_t getNbVertices() const { return m_nVertexCount; }
    const Vec3* getVertices() const { return m_pVertices; }
    uint32_t getNbTriangles() const { return m_nTriangleCount; }
    // Three 32-bit vertex indices per triangle.
    const uint32_t* getTriangles() const { return m_pTriangles; }
    const Bounds3& getLocalBounds() const { return m_LocalBounds; }
    virtual uint16_t getConcreteType() const = 0;

protected:
    PhysicsMeshBase() = default;
    virtual ~PhysicsMeshBase();
    // Takes the arrays (allocated by the kit) and computes the bounds.
    void TakeArrays(Vec3* vertices, uint32_t vertexCount, uint32_t* triangles, uint32_t triangleCount);

    std::atomic<uint32_t> m_nReferences{1};
    Vec3* m_pVertices = nullptr;
    uint32_t m_nVertexCount = 0;
    uint32_t* m_pTriangles = nullptr;
    uint32_t m_nTriangleCount = 0;
    Bounds3 m_LocalBounds = Bounds3::Empty();
};

class TriangleMesh final : public PhysicsMeshBase {
public:
    uint16_t getConcreteType() const override { return ConcreteType::eTRIANGLE_MESH; }
    // The mesh's shared hierarchy, over which every shape of the mesh is built (kit internal).
    btBvhTriangleMeshShape* getHierarchy() const { return m_pHierarchy; }
    btTriangleIndexVertexArray* getMeshInterface() const { return m_pMeshInterface; }
    // The angles between neighbouring triangles, which keep contacts from catching on the edges
    // inside a surface (kit internal).
    btTriangleInfoMap* getEdgeInfo() const { return m_pEdgeInfo; }

    // Builds a mesh from arrays the kit allocated (it takes them); null when the hierarchy cannot
    // be built. The arrays must already be valid (indices below the vertex count).
    static TriangleMesh* Create(Vec3* vertices, uint32_t vertexCount, uint32_t* triangles, uint32_t triangleCount);

private:
    TriangleMesh() = default;
    ~TriangleMesh() override;

    btTriangleIndexVertexArray* m_pMeshInterface = nullptr;
    btBvhTriangleMeshShape* m_pHierarchy = nullptr;
    btTriangleInfoMap* m_pEdgeInfo = nullptr;
};

class ConvexMesh final : public PhysicsMeshBase {
public:
    uint16_t getConcreteType() const override { return ConcreteType::eCONVEX_MESH; }
    // One outward plane (normal, distance: n.x + d <= 0 inside) per hull triangle.
    uint32_t getNbPlanes() const { return m_nTriangleCount; }
    const float* getPlanes() const { return m_pPlanes; }
    // Mass, centre of mass and inertia of the hull at density 1.
    const MassProperties& getMassInformation() const { return m_MassProperties; }

    // Builds a hull from arrays the kit allocated (it takes them): the triangles must close the
    // hull and face outwards. Null (reported) when they do not form a closed convex solid.
    static ConvexMesh* Create(Vec3* vertices, uint32_t vertexCount, uint32_t* triangles, uint32_t triangleCount);

private:
    ConvexMesh() = default;
    ~ConvexMesh() override;

    float* m_pPlanes = nullptr;
    MassProperties m_MassProperties;
};

namespace physics_detail {

// Reads one cooked record (CookedMeshFormat.h) of the expected magic from the stream into newly
// allocated arrays. False (reported, nothing allocated) on any fault of the record.
bool ReadCookedMesh(IPhysicsInputStream& stream, uint32_t expectedMagic, Vec3*& vertices, uint32_t& vertexCount,
                    uint32_t*& triangles, uint32_t& triangleCount);

// Mass properties at density 1 of a closed, outward-wound triangle surface.
MassProperties ComputeSolidMassProperties(const Vec3* vertices, const uint32_t* triangles, uint32_t triangleCount);

} // namespace physics_detail

} // namespace platform
