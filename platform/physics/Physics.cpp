#include "platform/physics/Physics.h"

#include <atomic>

#include "platform/physics/CookedMeshFormat.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsAggregate.h"
#include "platform/physics/PhysicsFoundation.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/PhysicsMesh.h"
#include "platform/physics/PhysicsShape.h"

namespace platform {

using namespace physics_detail;

namespace {
std::atomic<Physics*> s_pPhysics{nullptr};
} // namespace

Physics* CreatePhysics(uint32_t version, PhysicsFoundation& foundation, const TolerancesScale& scale,
                       bool trackOutstandingAllocations, void* visualDebugger) {
    if (version != kPhysicsVersion) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "createPhysics: version %08X is not %08X", version, kPhysicsVersion);
        return nullptr;
    }
    if (!(scale.length > 0.0f) || !(scale.speed > 0.0f) || !(scale.mass > 0.0f)) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "createPhysics: the tolerance scale must be positive");
        return nullptr;
    }
    if (trackOutstandingAllocations || visualDebugger != nullptr) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eDEBUG_WARNING, "createPhysics: allocation tracking and a visual debugger are not available");
    }
    if (s_pPhysics.load() != nullptr) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION, "createPhysics: the physics object exists already");
        return nullptr;
    }
    void* block = Allocate(sizeof(Physics), "Physics", __FILE__, __LINE__);
    if (block == nullptr) return nullptr;
    auto* physics = new (block) Physics(foundation, scale);
    Physics* expected = nullptr;
    if (!s_pPhysics.compare_exchange_strong(expected, physics)) {
        physics->~Physics();
        Deallocate(block);
        return nullptr;
    }
    return physics;
}

Physics* GetPhysics() { return s_pPhysics.load(std::memory_order_acquire); }

void Physics::release() {
    Physics* expected = this;
    s_pPhysics.compare_exchange_strong(expected, nullptr);
    this->~Physics();
    Deallocate(this);
}

PhysicsScene* Physics::createScene(const SceneDesc& desc) { return PhysicsScene::Create(desc); }
RigidStatic* Physics::createRigidStatic(const Transform& pose) { return RigidStatic::Create(pose); }
RigidDynamic* Physics::createRigidDynamic(const Transform& pose) { return RigidDynamic::Create(pose); }

PhysicsShape* Physics::createShape(const GeometryHolder& geometry, PhysicsMaterial* const* materials,
                                   uint16_t materialCount, bool isExclusive, uint8_t flags) {
    if (!isExclusive) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "createShape: shapes are exclusive to one actor");
        return nullptr;
    }
    return PhysicsShape::Create(geometry, materials, materialCount, flags);
}

PhysicsShape* Physics::createShape(const GeometryHolder& geometry, PhysicsMaterial& material, bool isExclusive,
                                   uint8_t flags) {
    PhysicsMaterial* materials[1] = {&material};
    return createShape(geometry, materials, 1, isExclusive, flags);
}

PhysicsMaterial* Physics::createMaterial(float staticFriction, float dynamicFriction, float restitution) {
    return PhysicsMaterial::Create(staticFriction, dynamicFriction, restitution);
}

PhysicsAggregate* Physics::createAggregate(uint32_t maxActors, bool selfCollision) {
    return PhysicsAggregate::Create(maxActors, selfCollision);
}

TriangleMesh* Physics::createTriangleMesh(IPhysicsInputStream& stream) {
    Vec3* vertices;
    uint32_t* triangles;
    uint32_t vertexCount, triangleCount;
    if (!ReadCookedMesh(stream, cooked::kTriangleMeshMagic, vertices, vertexCount, triangles, triangleCount)) return nullptr;
    return insertTriangleMesh(vertices, vertexCount, triangles, triangleCount);
}

ConvexMesh* Physics::createConvexMesh(IPhysicsInputStream& stream) {
    Vec3* vertices;
    uint32_t* triangles;
    uint32_t vertexCount, triangleCount;
    if (!ReadCookedMesh(stream, cooked::kConvexMeshMagic, vertices, vertexCount, triangles, triangleCount)) return nullptr;
    return insertConvexMesh(vertices, vertexCount, triangles, triangleCount);
}

TriangleMesh* Physics::insertTriangleMesh(Vec3* vertices, uint32_t vertexCount, uint32_t* triangles, uint32_t triangleCount) {
    return TriangleMesh::Create(vertices, vertexCount, triangles, triangleCount);
}

ConvexMesh* Physics::insertConvexMesh(Vec3* vertices, uint32_t vertexCount, uint32_t* triangles, uint32_t triangleCount) {
    return ConvexMesh::Create(vertices, vertexCount, triangles, triangleCount);
}

} // namespace platform
