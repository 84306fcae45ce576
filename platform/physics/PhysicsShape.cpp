#include "platform/physics/PhysicsShape.h"

#include <cmath>

#include "BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsBullet.h"
#include "platform/physics/PhysicsFoundation.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/PhysicsMesh.h"

namespace platform {

using namespace physics_detail;

namespace {

bool PositiveFinite(float v) { return std::isfinite(v) && v > 0.0f; }

bool ScaleUsable(const MeshScale& s) {
    return s.scale.isFinite() && s.scale.x != 0.0f && s.scale.y != 0.0f && s.scale.z != 0.0f &&
           s.rotation == Quat::Identity();
}

// Collision margin of convex hulls: the library keeps convex hulls this far apart; small against
// any hull the engine uses, large enough for its contact generation to stay robust.
constexpr float kConvexMargin = 0.005f;

} // namespace

bool GeometryHolder::isValid() const {
    switch (getType()) {
    case GeometryType::eSPHERE: return PositiveFinite(sphere().radius);
    case GeometryType::eCAPSULE:
        return PositiveFinite(capsule().radius) && std::isfinite(capsule().halfHeight) && capsule().halfHeight >= 0.0f;
    case GeometryType::eBOX:
        return PositiveFinite(box().halfExtents.x) && PositiveFinite(box().halfExtents.y) &&
               PositiveFinite(box().halfExtents.z);
    case GeometryType::eCONVEXMESH: return convexMesh().convexMesh != nullptr && ScaleUsable(convexMesh().scale);
    case GeometryType::eTRIANGLEMESH:
        return triangleMesh().triangleMesh != nullptr && triangleMesh().triangleMesh->getHierarchy() != nullptr &&
               ScaleUsable(triangleMesh().scale);
    default: return false;
    }
}

PhysicsShape* PhysicsShape::Create(const GeometryHolder& geometry, PhysicsMaterial* const* materials, uint16_t count,
                                   uint8_t flags) {
    if (!geometry.isValid()) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "createShape: the geometry (type %d) is not valid",
                             int(geometry.getType()));
        return nullptr;
    }
    if ((flags & ShapeFlag::eSIMULATION_SHAPE) && (flags & ShapeFlag::eTRIGGER_SHAPE)) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "createShape: a shape cannot simulate and trigger");
        return nullptr;
    }
    if (count == 0 || materials == nullptr || materials[0] == nullptr) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "createShape: a shape needs a material");
        return nullptr;
    }
    void* block = Allocate(sizeof(PhysicsShape), "PhysicsShape", __FILE__, __LINE__);
    if (block == nullptr) return nullptr;
    auto* shape = new (block) PhysicsShape();
    shape->HoldMesh(geometry);
    shape->m_Geometry = geometry;
    if (!shape->BuildCollisionShape(geometry)) {
        shape->release();
        return nullptr;
    }
    shape->m_nFlags = flags;
    shape->setMaterials(materials, count);
    return shape;
}

PhysicsShape::~PhysicsShape() {
    DestroyCollisionShape();
    DropMesh();
    for (uint16_t i = 0; i < m_nMaterialCount; ++i) m_apMaterials[i]->release();
}

void PhysicsShape::release() {
    if (m_nReferences.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    this->~PhysicsShape();
    Deallocate(this);
}

void PhysicsShape::HoldMesh(const GeometryHolder& geometry) {
    if (geometry.getType() == GeometryType::eCONVEXMESH) geometry.convexMesh().convexMesh->acquireReference();
    if (geometry.getType() == GeometryType::eTRIANGLEMESH) geometry.triangleMesh().triangleMesh->acquireReference();
    DropMesh();
}

void PhysicsShape::DropMesh() {
    if (m_Geometry.getType() == GeometryType::eCONVEXMESH && m_Geometry.convexMesh().convexMesh != nullptr) {
        m_Geometry.convexMesh().convexMesh->release();
    } else if (m_Geometry.getType() == GeometryType::eTRIANGLEMESH && m_Geometry.triangleMesh().triangleMesh != nullptr) {
        m_Geometry.triangleMesh().triangleMesh->release();
    }
    m_Geometry = GeometryHolder();
}

void PhysicsShape::DestroyCollisionShape() {
    delete m_pCollisionShape;
    delete m_pInnerShape;
    m_pCollisionShape = nullptr;
    m_pInnerShape = nullptr;
}

bool PhysicsShape::BuildCollisionShape(const GeometryHolder& geometry) {
    btCollisionShape* shape = nullptr;
    btCollisionShape* inner = nullptr;
    switch (geometry.getType()) {
    case GeometryType::eSPHERE: shape = new btSphereShape(geometry.sphere().radius); break;
    case GeometryType::eCAPSULE:
        shape = new btCapsuleShapeX(geometry.capsule().radius, 2.0f * geometry.capsule().halfHeight);
        break;
    case GeometryType::eBOX: {
        auto* box = new btBoxShape(ToBt(geometry.box().halfExtents));
        // The box keeps its size; its margin lies inside it and must not exceed its thinnest side.
        const float thinnest = geometry.box().halfExtents.minElement();
        if (box->getMargin() > 0.5f * thinnest) box->setMargin(0.5f * thinnest);
        // Faces and edges (hulls below too): contacts with mesh triangles (PhysicsContacts.h) and
        // with hulls clip whole faces (a resting box gets its four corners in one step).
        box->initializePolyhedralFeatures();
        shape = box;
        break;
    }
    case GeometryType::eCONVEXMESH: {
        const ConvexMesh* mesh = geometry.convexMesh().convexMesh;
        auto* hull = new btConvexHullShape(reinterpret_cast<const btScalar*>(mesh->getVertices()),
                                           int(mesh->getNbVertices()), int(sizeof(Vec3)));
        hull->setLocalScaling(ToBt(geometry.convexMesh().scale.scale));
        hull->setMargin(kConvexMargin);
        hull->initializePolyhedralFeatures();
        shape = hull;
        break;
    }
    case GeometryType::eTRIANGLEMESH: {
        TriangleMesh* mesh = geometry.triangleMesh().triangleMesh;
        auto* bvh = new btBvhTriangleMeshShape(mesh->getMeshInterface(), true, false);
        bvh->setOptimizedBvh(mesh->getHierarchy()->getOptimizedBvh());
        bvh->setTriangleInfoMap(mesh->getEdgeInfo());
        if (geometry.triangleMesh().scale.isIdentity()) {
            shape = bvh;
        } else {
            inner = bvh;
            shape = new btScaledBvhTriangleMeshShape(bvh, ToBt(geometry.triangleMesh().scale.scale));
        }
        break;
    }
    default: return false;
    }
    shape->setUserPointer(this);
    shape->setUserIndex(kKitShapeTag);
    // The actor may still use the shapes this replaces: they go once it has rebuilt its own.
    btCollisionShape* oldShape = m_pCollisionShape;
    btCollisionShape* oldInner = m_pInnerShape;
    m_pCollisionShape = shape;
    m_pInnerShape = inner;
    if (m_pActor != nullptr) m_pActor->OnShapesChanged();
    delete oldShape;
    delete oldInner;
    return true;
}

bool PhysicsShape::setGeometry(const GeometryHolder& geometry) {
    if (geometry.getType() != m_Geometry.getType() || !geometry.isValid()) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER,
                             "setGeometry: the geometry must be valid and of the shape's type (%d)",
                             int(m_Geometry.getType()));
        return false;
    }
    HoldMesh(geometry);
    m_Geometry = geometry;
    return BuildCollisionShape(geometry);
}

void PhysicsShape::setLocalPose(const Transform& pose) {
    if (!pose.isValid()) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "setLocalPose: not a valid rigid transform");
        return;
    }
    m_LocalPose = Transform(pose.q.getNormalized(), pose.p);
    if (m_pActor != nullptr) m_pActor->OnShapesChanged();
}

void PhysicsShape::setSimulationFilterData(const FilterData& data) {
    if (data == m_SimulationFilterData) return;
    m_SimulationFilterData = data;
    if (m_pActor != nullptr) m_pActor->OnFilteringChanged();
}

void PhysicsShape::setFlag(uint8_t flag, bool value) { setFlags(value ? uint8_t(m_nFlags | flag) : uint8_t(m_nFlags & ~flag)); }

void PhysicsShape::setFlags(uint8_t flags) {
    if ((flags & ShapeFlag::eSIMULATION_SHAPE) && (flags & ShapeFlag::eTRIGGER_SHAPE)) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "setFlags: a shape cannot simulate and trigger");
        return;
    }
    const uint8_t filtering = ShapeFlag::eSIMULATION_SHAPE | ShapeFlag::eTRIGGER_SHAPE;
    const bool changed = (flags & filtering) != (m_nFlags & filtering);
    m_nFlags = flags;
    if (changed && m_pActor != nullptr) m_pActor->OnFilteringChanged();
}

void PhysicsShape::setMaterials(PhysicsMaterial* const* materials, uint16_t count) {
    if (count == 0 || materials == nullptr) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "setMaterials: a shape needs a material");
        return;
    }
    if (count > kMaxMaterials) count = kMaxMaterials;
    for (uint16_t i = 0; i < count; ++i) {
        if (materials[i] == nullptr) {
            VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "setMaterials: a null material");
            return;
        }
    }
    for (uint16_t i = 0; i < count; ++i) materials[i]->acquireReference();
    for (uint16_t i = 0; i < m_nMaterialCount; ++i) m_apMaterials[i]->release();
    for (uint16_t i = 0; i < count; ++i) m_apMaterials[i] = materials[i];
    m_nMaterialCount = count;
}

uint32_t PhysicsShape::getMaterials(PhysicsMaterial** buffer, uint32_t bufferSize, uint32_t startIndex) const {
    uint32_t n = 0;
    for (uint32_t i = startIndex; i < m_nMaterialCount && n < bufferSize; ++i) buffer[n++] = m_apMaterials[i];
    return n;
}

void PhysicsShape::setContactOffset(float offset) {
    if (!std::isfinite(offset) || offset <= m_fRestOffset) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "setContactOffset: must be finite and above the rest offset");
        return;
    }
    m_fContactOffset = offset;
}

void PhysicsShape::setRestOffset(float offset) {
    if (!std::isfinite(offset) || offset >= m_fContactOffset) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "setRestOffset: must be finite and below the contact offset");
        return;
    }
    m_fRestOffset = offset;
}

} // namespace platform
