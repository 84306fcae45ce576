#include "runtime/physics_physx/_internal/physicsobjectphysx.h"

#include <cmath>

#include "platform/physics/GeometryQuery.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/PhysicsShape.h"
#include "runtime/core/math/Quaternion.h"
#include "runtime/physics/IDynamicPhysics.h"
#include "runtime/physics/ITriggerPhysics.h"
#include "runtime/physics/ZPhysicsObjectWeakRef.h"
#include "runtime/physics_physx/ZCollisionShape.h"
#include "runtime/physics_physx/_internal/collisionmanagerphysx.h"
#include "runtime/physics_physx/_internal/physicsmanagerphysx.h"
#include "runtime/physics_physx/_internal/physicsmath.h"

using namespace platform;

// ---- scene locks ---------------------------------------------------------------------------------

ZScenePhysicsWriteLock::ZScenePhysicsWriteLock(const char* fileName, uint32_t line)
    : m_pScene(g_pPhysicsManager != nullptr ? g_pPhysicsManager->GetScene() : nullptr) {
    if (m_pScene != nullptr) m_pScene->lockWrite(fileName, line);
}
ZScenePhysicsWriteLock::~ZScenePhysicsWriteLock() {
    if (m_pScene != nullptr) m_pScene->unlockWrite();
}
ZScenePhysicsReadLock::ZScenePhysicsReadLock(const char* fileName, uint32_t line)
    : m_pScene(g_pPhysicsManager != nullptr ? g_pPhysicsManager->GetScene() : nullptr) {
    if (m_pScene != nullptr) m_pScene->lockRead(fileName, line);
}
ZScenePhysicsReadLock::~ZScenePhysicsReadLock() {
    if (m_pScene != nullptr) m_pScene->unlockRead();
}

#define WRITE_LOCK ZScenePhysicsWriteLock writeLock(kSourceFile, __LINE__)
#define READ_LOCK ZScenePhysicsReadLock readLock(kSourceFile, __LINE__)

namespace {

Quat QuatOf(const float4& q) { return Quat(q.x, q.y, q.z, q.w); }

float InterpolationFraction() {
    return g_pPhysicsManager != nullptr ? g_pPhysicsManager->GetStepInfo()->m_fInterpolation : 1.0f;
}

} // namespace

// ---- construction -----------------------------------------------------------------------------------

ZPhysicsObject::ZPhysicsObject(ZCollisionShape* shape, const ZEntityRef& owner) : m_pCollisionShape(shape) {
    if (m_pCollisionShape != nullptr) m_pCollisionShape->AddRef();
    m_rAssociatedEntity = owner;
    SetOwner(owner);
    m_nFlagsA = FLAGA_SIMULATION_ENABLED | FLAGA_QUERY_COLLISION;
    if (m_pCollisionShape != nullptr) SetLayerBits(m_pCollisionShape->GetCollisionLayer());
    m_nFlagsB = 0x8F;
    m_nFlagsC = 0;
    SetMotionKindBits(MOTION_NONE);
    SetQualityBits(1);
    SetCcdBits(0);
    m_nFilterFlags = uint8_t(3 << FILTER_SHAPE_CLASS_SHIFT);
}

ZPhysicsObject::ZPhysicsObject(RigidActor* actor) {
    m_nFlagsA = FLAGA_QUERY_COLLISION;
    m_nFlagsB = 0x8F;
    m_nFlagsC = 0;
    SetQualityBits(1);
    m_nFilterFlags = uint8_t(3 << FILTER_SHAPE_CLASS_SHIFT);
    if (actor == nullptr) return;
    READ_LOCK;
    m_pActor = actor;
    m_bOwnsActor = false;
    actor->userData = static_cast<IPhysicsUserDataAccessor*>(this);
    if (actor->isDynamic()) {
        auto* dynamic = static_cast<RigidDynamic*>(actor);
        m_fLinearDamping = dynamic->getLinearDamping();
        m_fAngularDamping = dynamic->getAngularDamping();
        m_vCenterOfMass = Vec3();
        const float mass = dynamic->getMass() * 1000000.0f;
        dynamic->setMass(mass);
        m_fDensity = mass;
        uint32_t position, velocity;
        dynamic->getSolverIterationCounts(position, velocity);
        m_nSolverIterations = uint8_t(position);
        SetCcdBits((dynamic->getRigidBodyFlags() & RigidBodyFlag::eENABLE_CCD) ? 1 : 0);
        SetMotionKindBits((dynamic->getRigidBodyFlags() & RigidBodyFlag::eKINEMATIC) ? MOTION_KINEMATIC : MOTION_DYNAMIC);
    } else {
        SetMotionKindBits(MOTION_STATIC);
        SetCcdBits(0);
    }
    const Transform pose = actor->getGlobalPose();
    SetPoseFields(FromKitQuat(pose.q), FromKitVec(pose.p, 1.0f));
    if (actor->getNbShapes() != 0) {
        m_pMaterial = actor->getShape(0)->getFirstMaterial();
        if (m_pMaterial != nullptr) m_pMaterial->acquireReference();
    }
    Bounds3 bounds = Bounds3::Empty();
    for (uint32_t i = 0; i < actor->getNbShapes(); ++i) {
        const PhysicsShape* shape = actor->getShape(i);
        bounds.include(GeometryQuery::getWorldBounds(shape->getGeometry(), shape->getLocalPose(), 1.0f));
    }
    if (!bounds.isEmpty()) {
        m_vLocalBoundsCenter = FromKitVec(bounds.getCenter());
        m_vLocalBoundsHalfExtents = FromKitVec(bounds.getExtents());
    }
}

ZPhysicsObject::~ZPhysicsObject() {
    DropIgnoreSet();
    if (m_pMaterial != nullptr) m_pMaterial->release();
    m_pMaterial = nullptr;
    ZPhysicsObjectWeakRef::OnObjectDestroyed(static_cast<ZPhysicsObjectWeakRef::SharedRef*>(m_pWeakRefBlock));
    m_pWeakRefBlock = nullptr;
    ReleaseCollisionShape();
    ClearOwners();
}

void ZPhysicsObject::ReleaseCollisionShape() {
    if (m_pCollisionShape != nullptr) m_pCollisionShape->Release();
    m_pCollisionShape = nullptr;
}

void ZPhysicsObject::ClearOwners() {
    m_rAssociatedEntity = ZEntityRef();
    m_rOwner = ZEntityRef();
    m_pDynamicPhysics = nullptr;
    m_pOwnerInterface2 = nullptr;
}

RigidDynamic* ZPhysicsObject::GetDynamicActor() const {
    return m_pActor != nullptr && m_pActor->isDynamic() ? static_cast<RigidDynamic*>(m_pActor) : nullptr;
}

void ZPhysicsObject::SetOwner(const ZEntityRef& owner) {
    m_rOwner = owner;
    m_pDynamicPhysics = owner.QueryInterface<IDynamicPhysics>();
    m_pOwnerInterface2 = owner.QueryInterface<ITriggerPhysics>();
}

bool ZPhysicsObject::IsInScene() const { return m_pActor != nullptr && m_pActor->getScene() != nullptr; }

// ---- poses ---------------------------------------------------------------------------------------------

void ZPhysicsObject::SetPoseFields(const float4& rotation, const float4& position) {
    m_Pose.m_qRotation = rotation;
    m_Pose.m_vPosition = position;
    m_qPrevRotation = rotation;
    m_vPrevPosition = position;
}

void ZPhysicsObject::PushPoseToActor(bool autowake) {
    if (m_pActor == nullptr) return;
    WRITE_LOCK;
    const Quat q = QuatOf(m_Pose.m_qRotation).getNormalized();
    m_pActor->setGlobalPose(Transform(q, ToKitVec(m_Pose.m_vPosition)), autowake);
}

void ZPhysicsObject::GetWorldMatrix(SMatrix& out) const {
    out = PoseToMatrix(QuatOf(m_Pose.m_qRotation), ToKitVec(m_Pose.m_vPosition));
}

void ZPhysicsObject::GetPreviousWorldMatrix(SMatrix& out) const {
    out = PoseToMatrix(QuatOf(m_qPrevRotation), ToKitVec(m_vPrevPosition));
}

void ZPhysicsObject::GetInterpolatedPose(float4& rotation, float4& position) const {
    if (!IsDynamic() || m_pActor == nullptr) {
        rotation = m_Pose.m_qRotation;
        position = m_Pose.m_vPosition;
        return;
    }
    const float t = InterpolationFraction();
    QuaternionSlerp(rotation, m_qPrevRotation, m_Pose.m_qRotation, float4::Splat(t));
    const float4& p0 = m_vPrevPosition;
    const float4& p1 = m_Pose.m_vPosition;
    position = float4(p0.x + (p1.x - p0.x) * t, p0.y + (p1.y - p0.y) * t, p0.z + (p1.z - p0.z) * t, p1.w);
}

void ZPhysicsObject::GetInterpolatedWorldMatrix(SMatrix& out) const {
    float4 rotation, position;
    GetInterpolatedPose(rotation, position);
    out = PoseToMatrix(QuatOf(rotation), ToKitVec(position));
}

void ZPhysicsObject::GetInterpolatedPosition(float4& out) const {
    if (!IsDynamic() || m_pActor == nullptr) {
        out = m_Pose.m_vPosition;
        return;
    }
    const float t = InterpolationFraction();
    const float4& p0 = m_vPrevPosition;
    const float4& p1 = m_Pose.m_vPosition;
    out = float4(p0.x + (p1.x - p0.x) * t, p0.y + (p1.y - p0.y) * t, p0.z + (p1.z - p0.z) * t, p1.w);
}

void ZPhysicsObject::SetWorldMatrix(const SMatrix& matrix) {
    Quat q;
    Vec3 p;
    MatrixToPose(matrix, q, p);
    SetPose(FromKitQuat(q), FromKitVec(p, 1.0f));
}

void ZPhysicsObject::SetPose(const float4& rotation, const float4& position) {
    SetPoseFields(rotation, position);
    PushPoseToActor(true);
}

void ZPhysicsObject::MoveToMatrix(const SMatrix& matrix) {
    if (!IsKinematic()) {
        SetWorldMatrix(matrix);
        return;
    }
    Quat q;
    Vec3 p;
    MatrixToPose(matrix, q, p);
    MoveTo(FromKitQuat(q), FromKitVec(p, 1.0f));
}

void ZPhysicsObject::MoveTo(const float4& rotation, const float4& position) {
    if (!IsKinematic()) {
        SetPose(rotation, position);
        return;
    }
    SetPoseFields(rotation, position);
    if (!IsInScene()) return;
    WRITE_LOCK;
    WakeUp(0.0f);
    if (RigidDynamic* dynamic = GetDynamicActor()) {
        dynamic->setKinematicTarget(Transform(QuatOf(rotation).getNormalized(), ToKitVec(position)));
    }
}

void ZPhysicsObject::SetPosition(const float4& position) {
    m_Pose.m_vPosition = position;
    m_vPrevPosition = position;
    PushPoseToActor(true);
}

void ZPhysicsObject::MovePosition(const float4& position) {
    if (IsKinematic()) MoveTo(m_Pose.m_qRotation, position);
    else SetPosition(position);
}

void ZPhysicsObject::TakeSimulatedPose(const Quat& rotation, const Vec3& position) {
    KeepCurrentAsPrevious();
    m_Pose.m_qRotation = FromKitQuat(rotation);
    m_Pose.m_vPosition = FromKitVec(position, 0.0f);
}

void ZPhysicsObject::KeepCurrentAsPrevious() {
    m_qPrevRotation = m_Pose.m_qRotation;
    m_vPrevPosition = m_Pose.m_vPosition;
}

void ZPhysicsObject::GetLocalBounds(float4& center, float4& halfExtents) const {
    center = m_vLocalBoundsCenter;
    halfExtents = m_vLocalBoundsHalfExtents;
}

void ZPhysicsObject::GetWorldBounds(float4& center, float4& halfExtents) const {
    if (m_pActor == nullptr) {
        center = float4::Zero();
        halfExtents = float4::Zero();
        return;
    }
    READ_LOCK;
    const Bounds3 bounds = m_pActor->getWorldBounds(1.0f);
    center = bounds.isEmpty() ? float4::Zero() : FromKitVec(bounds.getCenter());
    halfExtents = bounds.isEmpty() ? float4::Zero() : FromKitVec(bounds.getExtents());
}

// ---- settings --------------------------------------------------------------------------------------

void ZPhysicsObject::SetSimulationEnabled(bool enabled) {
    if (m_pActor == nullptr) return;
    SetBit(m_nFlagsA, FLAGA_SIMULATION_ENABLED, enabled);
    WRITE_LOCK;
    m_pActor->setActorFlag(ActorFlag::eDISABLE_SIMULATION, !enabled);
}

void ZPhysicsObject::SetSolverQuality(uint32_t quality) {
    static const uint8_t kIterations[4] = {2, 4, 6, 30};
    if (quality <= 3) m_nSolverIterations = kIterations[quality];
    SetQualityBits(quality & 3);
    if (RigidDynamic* dynamic = GetDynamicActor()) {
        WRITE_LOCK;
        dynamic->setSolverIterationCounts(m_nSolverIterations, m_nSolverIterations);
    }
}

bool ZPhysicsObject::SetCCDMode(uint32_t mode) {
    SetCcdBits(mode & 3);
    WRITE_LOCK;
    if (RigidDynamic* dynamic = GetDynamicActor()) {
        dynamic->setRigidBodyFlag(RigidBodyFlag::eENABLE_CCD, (mode & 3) != 0 && !IsKinematic());
    }
    return true;
}

void ZPhysicsObject::SetMaxContactImpulse(float impulse) {
    m_fMaxContactImpulse = impulse;
    if (RigidDynamic* dynamic = GetDynamicActor()) {
        WRITE_LOCK;
        dynamic->setMaxContactImpulse(impulse);
    }
}

void ZPhysicsObject::SetCCDMaxContactImpulse(bool value) {
    m_bCCDMaxContactImpulse = value ? 1 : 0;
    if (RigidDynamic* dynamic = GetDynamicActor()) {
        WRITE_LOCK;
        dynamic->setRigidBodyFlag(RigidBodyFlag::eENABLE_CCD_MAX_CONTACT_IMPULSE, value);
    }
}

void ZPhysicsObject::SetContactOffset(float offset) {
    if (m_pCollisionShape == nullptr || !m_pCollisionShape->OwnsEntries() || m_pActor == nullptr) return;
    WRITE_LOCK;
    for (uint32_t i = 0; i < m_pActor->getNbShapes(); ++i) m_pActor->getShape(i)->setContactOffset(offset);
}

float ZPhysicsObject::GetContactOffset() const {
    if (m_pActor == nullptr) return -1.0f;
    READ_LOCK;
    return m_pActor->getNbShapes() != 0 ? m_pActor->getShape(0)->getContactOffset() : -1.0f;
}

void ZPhysicsObject::SetLinearDamping(float damping) {
    if (RigidDynamic* dynamic = GetDynamicActor()) {
        WRITE_LOCK;
        dynamic->setLinearDamping(damping);
    }
    m_fLinearDamping = damping;
}

void ZPhysicsObject::SetAngularDamping(float damping) {
    if (RigidDynamic* dynamic = GetDynamicActor()) {
        WRITE_LOCK;
        dynamic->setAngularDamping(damping);
    }
    m_fAngularDamping = damping;
}

void ZPhysicsObject::SetMaxAngularVelocity(float velocity) {
    if (RigidDynamic* dynamic = GetDynamicActor()) {
        WRITE_LOCK;
        dynamic->setMaxAngularVelocity(velocity);
    }
    m_fMaxAngularVelocity = velocity;
}

void ZPhysicsObject::SetSleepThreshold(float threshold) {
    m_fSleepThreshold = threshold;
    if (RigidDynamic* dynamic = GetDynamicActor()) {
        WRITE_LOCK;
        dynamic->setSleepThreshold(threshold);
    }
}

// ---- material --------------------------------------------------------------------------------------

void ZPhysicsObject::SetFriction(float staticFriction, float dynamicFriction) {
    if (staticFriction == m_fStaticFriction && dynamicFriction == m_fDynamicFriction) return;
    m_fStaticFriction = staticFriction;
    m_fDynamicFriction = dynamicFriction;
    RebuildMaterial();
}

void ZPhysicsObject::SetRestitution(float restitution) {
    const float clamped = std::fmin(1.0f, std::fmax(0.0f, restitution));
    if (clamped == m_fRestitution) return;
    m_fRestitution = clamped;
    RebuildMaterial();
}

void ZPhysicsObject::SetMaterialCombineMode(uint8_t mode) {
    if (mode == m_eMaterialCombineMode) return;
    m_eMaterialCombineMode = mode;
    RebuildMaterial();
}

void ZPhysicsObject::RebuildMaterial() {
    if (g_pPhysicsManager == nullptr || g_pPhysicsManager->GetScene() == nullptr) return;
    WRITE_LOCK;
    if (m_pMaterial != nullptr) g_pPhysicsManager->ReleaseMaterial(m_pMaterial);
    const uint8_t mode = m_eMaterialCombineMode <= 3 ? m_eMaterialCombineMode : 0;
    SetMaterial(g_pPhysicsManager->AcquireMaterial(m_fStaticFriction, m_fDynamicFriction, m_fRestitution, mode));
}

void ZPhysicsObject::SetMaterial(PhysicsMaterial* material) {
    // The object holds a reference of the kit on its material, so that it outlives the scene's
    // material table.
    if (material != nullptr) material->acquireReference();
    if (m_pMaterial != nullptr) m_pMaterial->release();
    m_pMaterial = material;
    if (m_pActor == nullptr || material == nullptr) return;
    WRITE_LOCK;
    for (uint32_t i = 0; i < m_pActor->getNbShapes(); ++i) m_pActor->getShape(i)->setMaterials(&material, 1);
}

// ---- centre of mass and inertia ---------------------------------------------------------------------

void ZPhysicsObject::GetLocalCenterOfMass(float4& out) const {
    out = IsCenterOfMassAtOrigin() ? float4::Zero() : FromKitVec(m_vCenterOfMass, 1.0f);
}

void ZPhysicsObject::GetWorldCenterOfMass(float4& out) const {
    float4 local;
    GetLocalCenterOfMass(local);
    float4 rotation, position;
    GetInterpolatedPose(rotation, position);
    out = FromKitVec(QuatOf(rotation).rotate(ToKitVec(local)) + ToKitVec(position), 1.0f);
}

void ZPhysicsObject::GetCenterOfMassPosition(float4& out) const {
    float4 local;
    GetLocalCenterOfMass(local);
    out = FromKitVec(QuatOf(m_Pose.m_qRotation).rotate(ToKitVec(local)) + ToKitVec(m_Pose.m_vPosition), 1.0f);
}

void ZPhysicsObject::GetWorldInertiaTensor(SMatrix& out) const {
    out = SMatrix::Identity();
    RigidDynamic* dynamic = GetDynamicActor();
    if (dynamic == nullptr) return;
    READ_LOCK;
    const Mat33 r = Mat33::FromQuat(dynamic->getGlobalPose().q * dynamic->getCMassLocalPose().q);
    const Mat33 tensor = r * Mat33::Diagonal(dynamic->getMassSpaceInertiaTensor()) * r.getTranspose();
    for (int row = 0; row < 3; ++row) out[row] = float4(tensor(row, 0), tensor(row, 1), tensor(row, 2), 0.0f);
    out.Trans = float4(0, 0, 0, 1);
}

void ZPhysicsObject::CaptureCenterOfMass() {
    RigidDynamic* dynamic = GetDynamicActor();
    if (dynamic == nullptr) return;
    {
        READ_LOCK;
        m_vCenterOfMass = dynamic->getCMassLocalPose().p;
    }
    if (IsCenterOfMassAtOrigin()) SetCenterOfMassAtOrigin(1);
}

// ---- capsules and boxes --------------------------------------------------------------------------------

namespace {

// The ends and radius of the actor's first capsule, its pose taken in the frame; false without one.
bool FirstCapsule(const RigidActor& actor, const Transform& frame, float4& a, float4& b, float& radius) {
    for (uint32_t i = 0; i < actor.getNbShapes(); ++i) {
        const PhysicsShape* shape = actor.getShape(i);
        if (shape->getGeometryType() != GeometryType::eCAPSULE) continue;
        const GeometryHolder geometry = shape->getGeometry();
        const Transform pose = frame * shape->getLocalPose();
        const Vec3 axis = pose.rotate(Vec3(geometry.capsule().halfHeight, 0.0f, 0.0f));
        a = FromKitVec(pose.p - axis, 1.0f);
        b = FromKitVec(pose.p + axis, 1.0f);
        radius = geometry.capsule().radius;
        return true;
    }
    return false;
}

} // namespace

bool ZPhysicsObject::GetWorldCapsule(SWorldCapsule& out) const {
    if (m_pActor == nullptr) return false;
    READ_LOCK;
    return FirstCapsule(*m_pActor, m_pActor->getGlobalPose(), out.m_vStart, out.m_vEnd, out.m_fRadius);
}

bool ZPhysicsObject::GetLocalCapsule(SLocalCapsule& out) const {
    if (m_pActor == nullptr) return false;
    READ_LOCK;
    return FirstCapsule(*m_pActor, Transform::Identity(), out.m_vPointA, out.m_vPointB, out.m_fRadius);
}

bool ZPhysicsObject::GetLocalBox(SLocalBox& out) const {
    if (m_pActor == nullptr) return false;
    READ_LOCK;
    for (uint32_t i = 0; i < m_pActor->getNbShapes(); ++i) {
        const PhysicsShape* shape = m_pActor->getShape(i);
        if (shape->getGeometryType() != GeometryType::eBOX) continue;
        const Transform pose = shape->getLocalPose();
        out.m_mPose = PoseToMatrix(pose.q, pose.p);
        out.m_vHalfExtents = FromKitVec(shape->getGeometry().box().halfExtents);
        return true;
    }
    return false;
}

void ZPhysicsObject::ReshapeCapsule(const float4& direction, const float4& center, float radius, float height) {
    SCollisionShapeEntry* entry = m_pCollisionShape != nullptr ? m_pCollisionShape->GetEntry(0) : nullptr;
    if (entry == nullptr) return;
    // The rotation is the shortest one from (1, 1, 1), not from the capsule's axis (1, 0, 0).
    const Quat q = ShortestRotation(Vec3(1.0f, 1.0f, 1.0f), ToKitVec(direction));
    entry->qLocalRotation = SVector4{q.x, q.y, q.z, q.w};
    entry->vLocalPosition = SVector3{center.x, center.y, center.z};
    entry->geometry = CapsuleGeometry(radius, height * 0.5f);
    if (m_pActor == nullptr || m_pActor->getNbShapes() == 0) return;
    WRITE_LOCK;
    PhysicsShape* shape = m_pActor->getShape(0);
    if (shape->getGeometryType() == GeometryType::eCAPSULE) shape->setGeometry(entry->geometry);
    shape->setLocalPose(Transform(q, ToKitVec(center)));
}

// ---- actor building ----------------------------------------------------------------------------------

void ZPhysicsObject::ComputeLocalBoundsFromEntries() {
    if (m_pCollisionShape == nullptr || m_pCollisionShape->GetEntries() == nullptr) return;
    Bounds3 bounds = Bounds3::Empty();
    for (const SCollisionShapeEntry& entry : *m_pCollisionShape->GetEntries()) {
        const Transform pose(Quat(entry.qLocalRotation.x, entry.qLocalRotation.y, entry.qLocalRotation.z, entry.qLocalRotation.w),
                             Vec3(entry.vLocalPosition.x, entry.vLocalPosition.y, entry.vLocalPosition.z));
        bounds.include(GeometryQuery::getWorldBounds(entry.geometry, pose, 1.0f));
    }
    if (bounds.isEmpty()) return;
    m_vLocalBoundsCenter = FromKitVec(bounds.getCenter());
    m_vLocalBoundsHalfExtents = FromKitVec(bounds.getExtents());
}

void ZPhysicsObject::FillActorDescription(SActorDescription& d) {
    d.pose = Transform(QuatOf(m_Pose.m_qRotation).getNormalized(), ToKitVec(m_Pose.m_vPosition));
    d.dynamic = !IsStatic();
    d.userData = static_cast<IPhysicsUserDataAccessor*>(this);
    d.combineMode = 0;
    d.staticFriction = m_fStaticFriction;
    d.dynamicFriction = m_fDynamicFriction;
    d.restitution = m_fRestitution;
    d.density = m_fDensity;
    d.linearVelocity = m_vLinearVelocity;
    d.angularVelocity = m_vAngularVelocity;
    d.linearDamping = m_fLinearDamping;
    d.angularDamping = m_fAngularDamping;
    d.solverIterations = m_nSolverIterations;
    d.kinematic = IsKinematic();
    d.startAsleep = IsMarkedAsleep() || IsKinematic();
    d.simulationShape = (m_nFlagsB & FLAGB_COLLISION_ENABLED) && (m_nFlagsB & FLAGB_SIMULATION_COLLISION);
    d.geometries.Clear();
    d.localPoses.Clear();
    if (m_pCollisionShape == nullptr || m_pCollisionShape->GetEntries() == nullptr) return;
    for (const SCollisionShapeEntry& entry : *m_pCollisionShape->GetEntries()) {
        d.geometries.PushBack(entry.geometry);
        d.localPoses.PushBack(Transform(
            Quat(entry.qLocalRotation.x, entry.qLocalRotation.y, entry.qLocalRotation.z, entry.qLocalRotation.w).getNormalized(),
            Vec3(entry.vLocalPosition.x, entry.vLocalPosition.y, entry.vLocalPosition.z)));
    }
    ComputeLocalBoundsFromEntries();
}

PhysicsShape* ZPhysicsObject::CreateShapeFromEntry(const GeometryHolder& geometry, const Transform& localPose,
                                                   bool simulationShape) {
    if (m_pActor == nullptr || m_pMaterial == nullptr || g_pPhysicsManager == nullptr) return nullptr;
    GeometryHolder scaled = geometry;
    Transform pose = localPose;
    if (m_vScale != Vec3(1.0f, 1.0f, 1.0f)) {
        const Vec3 s = m_vScale;
        switch (geometry.getType()) {
        case GeometryType::eSPHERE:
            scaled.sphere().radius *= s.x;
            pose.p *= s.x;
            break;
        case GeometryType::eCAPSULE:
            scaled.capsule().radius *= s.x;
            scaled.capsule().halfHeight *= s.x;
            pose.p *= s.x;
            break;
        case GeometryType::eBOX:
            scaled.box().halfExtents = geometry.box().halfExtents.multiply(s);
            pose.p = pose.p.multiply(s);
            break;
        case GeometryType::eCONVEXMESH:
            scaled.convexMesh().scale = MeshScale{s, Quat::Identity()};
            pose.p = pose.p.multiply(s);
            break;
        case GeometryType::eTRIANGLEMESH:
            scaled.triangleMesh().scale = MeshScale{s, Quat::Identity()};
            pose.p = pose.p.multiply(s);
            break;
        default: return nullptr;
        }
    }
    PhysicsShape* shape = g_pPhysicsManager->GetPhysics()->createShape(
        scaled, *m_pMaterial, true, ShapeFlag::eSIMULATION_SHAPE | ShapeFlag::eSCENE_QUERY_SHAPE | ShapeFlag::eVISUALIZATION);
    if (shape == nullptr) return nullptr;
    shape->setLocalPose(pose);
    shape->setFlag(ShapeFlag::eSIMULATION_SHAPE, simulationShape);
    shape->setContactOffset(0.02f);
    shape->userData = nullptr;
    const bool attached = m_pActor->attachShape(*shape);
    shape->release();
    return attached ? shape : nullptr;
}

void ZPhysicsObject::ReapplySettings() {
    SetOwner(m_rOwner);
    SetCollisionPairType(GetCollisionPairType());
    SetCollisionLayer(GetCollisionLayer());
    RefreshCollisionFilters();
    ApplyCollisionState();
    RefreshContactCallbackFlag();
}

void ZPhysicsObject::Detach() {
    // Ignore sets are mutual: this object leaves the sets of the objects in its own.
    if (GetIgnoreCount() > 0) {
        TArray<ZPhysicsObject*> others;
        CollectIgnoredObjects(others);
        for (ZPhysicsObject* other : others) other->RemoveIgnoredObject(this);
    }
    DropIgnoreSet();
    if (m_pActor != nullptr) {
        WRITE_LOCK;
        m_pActor->userData = nullptr;
        if (m_bOwnsActor) m_pActor->release();
        m_pActor = nullptr;
        m_bOwnsActor = false;
    }
    ClearOwners();
    ReleaseCollisionShape();
}
