#include "platform/physics/PhysicsActor.h"

#include <cmath>
#include <cstring>

#include "platform/physics/GeometryQuery.h"
#include "platform/physics/PhysicsAggregate.h"
#include "platform/physics/PhysicsBullet.h"
#include "platform/physics/PhysicsFoundation.h"
#include "platform/physics/PhysicsMesh.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/PhysicsShape.h"

namespace platform {

using namespace physics_detail;

namespace {

bool NearIdentity(const Transform& t) {
    return t.p.magnitudeSquared() < 1e-12f && std::fabs(std::fabs(t.q.w) - 1.0f) < 1e-7f;
}

bool FiniteNonNegative(float v) { return std::isfinite(v) && v >= 0.0f; }

} // namespace

// ---- RigidActor ---------------------------------------------------------------------------------

RigidActor::RigidActor(uint16_t concreteType, const Transform& pose) : m_nConcreteType(concreteType) {
    m_pEmptyShape = new btEmptyShape();
    const bool dynamic = concreteType == ConcreteType::eRIGID_DYNAMIC;
    btRigidBody::btRigidBodyConstructionInfo info(dynamic ? 1.0f : 0.0f, nullptr, m_pEmptyShape,
                                                  dynamic ? btVector3(1, 1, 1) : btVector3(0, 0, 0));
    info.m_linearDamping = 0.0f;
    info.m_angularDamping = 0.0f;
    info.m_friction = 0.5f;
    info.m_restitution = 0.0f;
    m_pBody = new btRigidBody(info);
    m_pBody->setUserPointer(this);
    m_pBody->setUserIndex(kKitObjectTag);
    m_pBody->setWorldTransform(ToBt(pose));
    m_pBody->setInterpolationWorldTransform(ToBt(pose));
}

RigidActor::~RigidActor() {
    for (uint32_t i = 0; i < m_nShapeCount; ++i) {
        m_apShapes[i]->SetActor(nullptr, 0);
        m_apShapes[i]->release();
    }
    Deallocate(m_apShapes);
    delete m_pBody;
    delete m_pCompound;
    delete m_pEmptyShape;
}

void RigidActor::release() {
    PhysicsScene* scene = m_pScene;
    if (m_pAggregate != nullptr) m_pAggregate->removeActor(*this);
    if (m_pScene != nullptr) m_pScene->removeActor(*this, false);
    // Events not yet delivered no longer name the actor or its shapes.
    if (scene != nullptr) scene->ForgetActor(*this);
    this->~RigidActor();
    Deallocate(this);
}

bool RigidActor::isKindOf(const char* name) const {
    if (name == nullptr) return false;
    if (std::strcmp(name, "RigidActor") == 0) return true;
    if (isDynamic()) return std::strcmp(name, "RigidBody") == 0 || std::strcmp(name, "RigidDynamic") == 0;
    return std::strcmp(name, "RigidStatic") == 0;
}

Transform RigidActor::getGlobalPose() const { return FromBt(m_pBody->getWorldTransform()) * GetMassFrame().getInverse(); }

void RigidActor::SetBodyTransform(const Transform& pose) {
    const btTransform t = ToBt(pose * GetMassFrame());
    m_pBody->setWorldTransform(t);
    m_pBody->setInterpolationWorldTransform(t);
    if (m_pScene != nullptr) m_pScene->UpdateBodyBounds(*this);
}

void RigidActor::setGlobalPose(const Transform& pose, bool autowake) {
    if (!pose.isValid()) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "setGlobalPose: not a valid rigid transform");
        return;
    }
    SetBodyTransform(Transform(pose.q.getNormalized(), pose.p));
    if (autowake && isDynamic() && m_pScene != nullptr) static_cast<RigidDynamic*>(this)->wakeUp();
}

bool RigidActor::attachShape(PhysicsShape& shape) {
    if (shape.getActor() != nullptr) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION, "attachShape: the shape belongs to an actor already");
        return false;
    }
    if (shape.getGeometryType() == GeometryType::eTRIANGLEMESH && isDynamic() &&
        !(static_cast<RigidBody*>(this)->getRigidBodyFlags() & RigidBodyFlag::eKINEMATIC)) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION, "attachShape: a simulated body cannot have a triangle mesh");
        return false;
    }
    if (m_nShapeCount == m_nShapeCapacity) {
        const uint32_t capacity = m_nShapeCapacity == 0 ? 2 : m_nShapeCapacity * 2;
        auto* shapes = static_cast<PhysicsShape**>(Allocate(sizeof(PhysicsShape*) * capacity, "actor shapes", __FILE__, __LINE__));
        if (shapes == nullptr) return false;
        if (m_nShapeCount != 0) std::memcpy(shapes, m_apShapes, sizeof(PhysicsShape*) * m_nShapeCount);
        Deallocate(m_apShapes);
        m_apShapes = shapes;
        m_nShapeCapacity = capacity;
    }
    shape.acquireReference();
    shape.SetActor(this, m_nShapeCount);
    m_apShapes[m_nShapeCount++] = &shape;
    RebuildCollisionShape();
    return true;
}

void RigidActor::detachShape(PhysicsShape& shape) {
    if (shape.getActor() != this) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION, "detachShape: the shape is not this actor's");
        return;
    }
    const uint32_t index = shape.GetIndex();
    for (uint32_t i = index + 1; i < m_nShapeCount; ++i) {
        m_apShapes[i - 1] = m_apShapes[i];
        m_apShapes[i - 1]->SetActor(this, i - 1);
    }
    --m_nShapeCount;
    shape.SetActor(nullptr, 0);
    if (m_pScene != nullptr) m_pScene->ForgetShape(shape);
    // The library shape of the detached shape stays alive until the actor no longer uses it.
    shape.acquireReference();
    shape.release();
    RebuildCollisionShape();
    shape.release();
}

uint32_t RigidActor::getShapes(PhysicsShape** buffer, uint32_t bufferSize, uint32_t startIndex) const {
    uint32_t n = 0;
    for (uint32_t i = startIndex; i < m_nShapeCount && n < bufferSize; ++i) buffer[n++] = m_apShapes[i];
    return n;
}

void RigidActor::OnShapesChanged() { RebuildCollisionShape(); }

void RigidActor::RebuildCollisionShape() {
    const Transform toBody = GetMassFrame().getInverse();
    btCollisionShape* shape = m_pEmptyShape;
    btCompoundShape* compound = nullptr;
    if (m_nShapeCount == 1 && NearIdentity(toBody * m_apShapes[0]->getLocalPose())) {
        shape = m_apShapes[0]->GetCollisionShape();
    } else if (m_nShapeCount != 0) {
        compound = new btCompoundShape(m_nShapeCount > 8, int(m_nShapeCount));
        for (uint32_t i = 0; i < m_nShapeCount; ++i) {
            compound->addChildShape(ToBt(toBody * m_apShapes[i]->getLocalPose()), m_apShapes[i]->GetCollisionShape());
        }
        shape = compound;
    }
    m_pBody->setCollisionShape(shape);
    int flags = m_pBody->getCollisionFlags();
    // New contact points of compounds learn their shape, and those on meshes are mended at inner
    // edges (in the scene's contact hook).
    bool hooked = compound != nullptr;
    for (uint32_t i = 0; i < m_nShapeCount && !hooked; ++i) {
        hooked = m_apShapes[i]->getGeometryType() == GeometryType::eTRIANGLEMESH;
    }
    if (hooked) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    else flags &= ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    m_pBody->setCollisionFlags(flags);
    if (m_pScene != nullptr) m_pScene->OnBodyShapeChanged(*this);
    delete m_pCompound;
    m_pCompound = compound;
    if (isDynamic()) static_cast<RigidBody*>(this)->ApplyCcd();
    OnFilteringChanged();
}

void RigidActor::setActorFlag(uint8_t flag, bool value) {
    setActorFlags(value ? uint8_t(m_nActorFlags | flag) : uint8_t(m_nActorFlags & ~flag));
}

void RigidActor::setActorFlags(uint8_t flags) {
    const uint8_t changed = flags ^ m_nActorFlags;
    m_nActorFlags = flags;
    if (changed & ActorFlag::eDISABLE_SIMULATION) {
        if (flags & ActorFlag::eDISABLE_SIMULATION) {
            m_pBody->forceActivationState(DISABLE_SIMULATION);
        } else {
            m_pBody->forceActivationState(ACTIVE_TAG);
            m_pBody->setDeactivationTime(0.0f);
        }
        OnFilteringChanged();
    }
    if ((changed & ActorFlag::eDISABLE_GRAVITY) && isDynamic()) static_cast<RigidBody*>(this)->ApplyMassToBody();
}

bool RigidActor::IsKinematicForFiltering() const {
    return isDynamic() && (static_cast<const RigidBody*>(this)->getRigidBodyFlags() & RigidBodyFlag::eKINEMATIC) != 0;
}

Bounds3 RigidActor::getWorldBounds(float inflation) const {
    Bounds3 bounds = Bounds3::Empty();
    const Transform pose = getGlobalPose();
    for (uint32_t i = 0; i < m_nShapeCount; ++i) {
        bounds.include(GeometryQuery::getWorldBounds(m_apShapes[i]->getGeometry(), pose * m_apShapes[i]->getLocalPose(), inflation));
    }
    return bounds;
}

RigidStatic* RigidStatic::Create(const Transform& pose) {
    if (!pose.isValid()) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "createRigidStatic: not a valid rigid transform");
        return nullptr;
    }
    void* block = Allocate(sizeof(RigidStatic), "RigidStatic", __FILE__, __LINE__);
    return block != nullptr ? new (block) RigidStatic(Transform(pose.q.getNormalized(), pose.p)) : nullptr;
}

// ---- RigidBody ----------------------------------------------------------------------------------

RigidBody::RigidBody(const Transform& pose) : RigidActor(ConcreteType::eRIGID_DYNAMIC, pose) {}

void RigidBody::ApplyMassToBody() {
    int flags = m_pBody->getCollisionFlags();
    if (m_nBodyFlags & RigidBodyFlag::eKINEMATIC) {
        m_pBody->setMassProps(0.0f, btVector3(0, 0, 0));
        flags = m_pBody->getCollisionFlags();
        flags = (flags | btCollisionObject::CF_KINEMATIC_OBJECT) & ~btCollisionObject::CF_STATIC_OBJECT;
        m_pBody->setCollisionFlags(flags);
    } else {
        m_pBody->setMassProps(m_fMass, ToBt(m_vInertia));
        // A mass of 0 is an infinite mass, still simulated: not the library's static object.
        flags = m_pBody->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        m_pBody->setCollisionFlags(flags);
    }
    if ((m_nActorFlags & ActorFlag::eDISABLE_GRAVITY) || (m_nBodyFlags & RigidBodyFlag::eKINEMATIC)) {
        m_pBody->setFlags(m_pBody->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        m_pBody->setGravity(btVector3(0, 0, 0));
    } else {
        m_pBody->setFlags(m_pBody->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        m_pBody->setGravity(m_pScene != nullptr ? ToBt(m_pScene->getGravity()) : btVector3(0, 0, 0));
    }
    m_pBody->updateInertiaTensor();
    static_cast<RigidDynamic*>(this)->ApplySleepThresholds();
}

void RigidBody::ApplyCcd() {
    const bool on = (m_nBodyFlags & RigidBodyFlag::eENABLE_CCD) && !(m_nBodyFlags & RigidBodyFlag::eKINEMATIC) &&
                    m_pScene != nullptr && (m_pScene->getFlags() & SceneFlag::eENABLE_CCD);
    if (!on) {
        m_pBody->setCcdMotionThreshold(0.0f);
        m_pBody->setCcdSweptSphereRadius(0.0f);
        return;
    }
    // Continuous collision for motion beyond half the body's thinnest extent in a step.
    btVector3 minimum, maximum;
    m_pBody->getCollisionShape()->getAabb(btTransform::getIdentity(), minimum, maximum);
    const btVector3 extent = (maximum - minimum) * 0.5f;
    const float thinnest = std::fmax(0.01f, std::fmin(extent.x(), std::fmin(extent.y(), extent.z())));
    m_pBody->setCcdMotionThreshold(0.5f * thinnest);
    m_pBody->setCcdSweptSphereRadius(0.8f * thinnest);
}

void RigidBody::setMass(float mass) {
    if (!FiniteNonNegative(mass)) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "setMass: the mass must be finite and not negative");
        return;
    }
    m_fMass = mass;
    ApplyMassToBody();
}

void RigidBody::setMassSpaceInertiaTensor(const Vec3& inertia) {
    if (!FiniteNonNegative(inertia.x) || !FiniteNonNegative(inertia.y) || !FiniteNonNegative(inertia.z)) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "setMassSpaceInertiaTensor: must be finite and not negative");
        return;
    }
    m_vInertia = inertia;
    ApplyMassToBody();
}

void RigidBody::setCMassLocalPose(const Transform& pose) {
    if (!pose.isValid()) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "setCMassLocalPose: not a valid rigid transform");
        return;
    }
    const Transform actorPose = getGlobalPose();
    m_CMassLocalPose = Transform(pose.q.getNormalized(), pose.p);
    SetBodyTransform(actorPose);
    RebuildCollisionShape();
}

Vec3 RigidBody::getLinearVelocity() const { return FromBt(m_pBody->getLinearVelocity()); }
Vec3 RigidBody::getAngularVelocity() const { return FromBt(m_pBody->getAngularVelocity()); }

void RigidBody::setLinearVelocity(const Vec3& velocity, bool autowake) {
    if (!velocity.isFinite()) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "setLinearVelocity: not finite");
        return;
    }
    m_pBody->setLinearVelocity(ToBt(velocity));
    if (autowake && m_pScene != nullptr && velocity.magnitudeSquared() > 0.0f) static_cast<RigidDynamic*>(this)->wakeUp();
}

void RigidBody::setAngularVelocity(const Vec3& velocity, bool autowake) {
    if (!velocity.isFinite()) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "setAngularVelocity: not finite");
        return;
    }
    m_pBody->setAngularVelocity(ToBt(velocity));
    if (autowake && m_pScene != nullptr && velocity.magnitudeSquared() > 0.0f) static_cast<RigidDynamic*>(this)->wakeUp();
}

bool RigidBody::TakesPush(const Vec3& value, bool autowake, const char* operation) {
    if (!value.isFinite()) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "%s: not finite", operation);
        return false;
    }
    if (m_pScene == nullptr || (m_nBodyFlags & RigidBodyFlag::eKINEMATIC)) return false;
    auto* self = static_cast<RigidDynamic*>(this);
    if (self->isSleeping()) {
        if (!autowake) return false;
        self->wakeUp();
    }
    return true;
}

void RigidBody::addForce(const Vec3& force, uint8_t mode, bool autowake) {
    if (!TakesPush(force, autowake, "addForce")) return;
    const btVector3 f = ToBt(force);
    switch (mode) {
    case ForceMode::eFORCE: m_pBody->applyCentralForce(f); break;
    case ForceMode::eACCELERATION: m_pBody->applyCentralForce(f * m_fMass); break;
    case ForceMode::eIMPULSE: m_pBody->applyCentralImpulse(f); break;
    case ForceMode::eVELOCITY_CHANGE: m_pBody->setLinearVelocity(m_pBody->getLinearVelocity() + f); break;
    default: break;
    }
}

void RigidBody::addTorque(const Vec3& torque, uint8_t mode, bool autowake) {
    if (!TakesPush(torque, autowake, "addTorque")) return;
    const btVector3 t = ToBt(torque);
    switch (mode) {
    case ForceMode::eFORCE: m_pBody->applyTorque(t); break;
    case ForceMode::eACCELERATION: {
        // The torque that gives the angular acceleration: the world inertia times it.
        const btMatrix3x3& r = m_pBody->getWorldTransform().getBasis();
        const btVector3 local = r.transpose() * t;
        m_pBody->applyTorque(r * btVector3(local.x() * m_vInertia.x, local.y() * m_vInertia.y, local.z() * m_vInertia.z));
        break;
    }
    case ForceMode::eIMPULSE: m_pBody->applyTorqueImpulse(t); break;
    case ForceMode::eVELOCITY_CHANGE: m_pBody->setAngularVelocity(m_pBody->getAngularVelocity() + t); break;
    default: break;
    }
}

void RigidBody::clearForce() { m_pBody->applyCentralForce(-m_pBody->getTotalForce()); }
void RigidBody::clearTorque() { m_pBody->applyTorque(-m_pBody->getTotalTorque()); }

void RigidBody::setRigidBodyFlag(uint8_t flag, bool value) {
    setRigidBodyFlags(value ? uint8_t(m_nBodyFlags | flag) : uint8_t(m_nBodyFlags & ~flag));
}

void RigidBody::setRigidBodyFlags(uint8_t flags) {
    const uint8_t changed = flags ^ m_nBodyFlags;
    if ((changed & RigidBodyFlag::eKINEMATIC) && !(flags & RigidBodyFlag::eKINEMATIC)) {
        for (uint32_t i = 0; i < m_nShapeCount; ++i) {
            if (m_apShapes[i]->getGeometryType() == GeometryType::eTRIANGLEMESH) {
                VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION,
                                     "setRigidBodyFlag: a body with a triangle mesh must stay kinematic");
                return;
            }
        }
    }
    m_nBodyFlags = flags;
    if (changed & RigidBodyFlag::eKINEMATIC) {
        static_cast<RigidDynamic*>(this)->ConsumeKinematicTarget();
        ApplyMassToBody();
        if (!(flags & RigidBodyFlag::eKINEMATIC)) {
            m_pBody->setLinearVelocity(btVector3(0, 0, 0));
            m_pBody->setAngularVelocity(btVector3(0, 0, 0));
        }
        OnFilteringChanged();
    }
    if (changed & (RigidBodyFlag::eENABLE_CCD | RigidBodyFlag::eKINEMATIC)) ApplyCcd();
}

void RigidBody::setMaxContactImpulse(float impulse) {
    if (!(impulse >= 0.0f)) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "setMaxContactImpulse: must not be negative");
        return;
    }
    m_fMaxContactImpulse = impulse;
}

// ---- RigidDynamic -------------------------------------------------------------------------------

RigidDynamic::RigidDynamic(const Transform& pose) : RigidBody(pose) {
    ApplyMassToBody();
}

RigidDynamic* RigidDynamic::Create(const Transform& pose) {
    if (!pose.isValid()) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "createRigidDynamic: not a valid rigid transform");
        return nullptr;
    }
    void* block = Allocate(sizeof(RigidDynamic), "RigidDynamic", __FILE__, __LINE__);
    return block != nullptr ? new (block) RigidDynamic(Transform(pose.q.getNormalized(), pose.p)) : nullptr;
}

bool RigidDynamic::setKinematicTarget(const Transform& target) {
    if (!(m_nBodyFlags & RigidBodyFlag::eKINEMATIC) || m_pScene == nullptr || !target.isValid()) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION,
                             "setKinematicTarget: needs a kinematic body in a scene and a valid transform");
        return false;
    }
    m_KinematicTarget = Transform(target.q.getNormalized(), target.p);
    m_bHasTarget = true;
    m_pBody->activate(true);
    return true;
}

bool RigidDynamic::getKinematicTarget(Transform& target) const {
    if (!m_bHasTarget) return false;
    target = m_KinematicTarget;
    return true;
}

void RigidDynamic::setLinearDamping(float damping) {
    if (!FiniteNonNegative(damping)) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "setLinearDamping: must be finite and not negative");
        return;
    }
    m_fLinearDamping = damping;
}

void RigidDynamic::setAngularDamping(float damping) {
    if (!FiniteNonNegative(damping)) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "setAngularDamping: must be finite and not negative");
        return;
    }
    m_fAngularDamping = damping;
}

void RigidDynamic::setMaxAngularVelocity(float velocity) {
    if (!FiniteNonNegative(velocity)) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "setMaxAngularVelocity: must be finite and not negative");
        return;
    }
    m_fMaxAngularVelocity = velocity;
}

bool RigidDynamic::isSleeping() const {
    if (m_pScene == nullptr) return m_bStartAsleep;
    return m_pBody->getActivationState() == ISLAND_SLEEPING;
}

void RigidDynamic::setSleepThreshold(float threshold) {
    if (!FiniteNonNegative(threshold)) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "setSleepThreshold: must be finite and not negative");
        return;
    }
    m_fSleepThreshold = threshold;
    ApplySleepThresholds();
}

void RigidDynamic::ApplySleepThresholds() {
    // Kinetic energy per unit mass below the threshold: |v| below sqrt(2 t), and |w| below
    // sqrt(2 t m / I) with I the mean principal inertia.
    const float linear = std::sqrt(2.0f * m_fSleepThreshold);
    const float meanInertia = (m_vInertia.x + m_vInertia.y + m_vInertia.z) / 3.0f;
    float angular = linear;
    if (meanInertia > 0.0f && m_fMass > 0.0f) angular = std::sqrt(2.0f * m_fSleepThreshold * m_fMass / meanInertia);
    m_pBody->setSleepingThresholds(linear, std::isfinite(angular) ? angular : linear);
}

float RigidDynamic::getWakeCounter() const {
    if (isSleeping()) return 0.0f;
    const float left = kSleepDelay - m_pBody->getDeactivationTime();
    return left > 0.0f ? left : 0.0f;
}

void RigidDynamic::setWakeCounter(float seconds) {
    if (!FiniteNonNegative(seconds)) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "setWakeCounter: must be finite and not negative");
        return;
    }
    if (m_pScene == nullptr) {
        m_bStartAsleep = seconds == 0.0f;
        return;
    }
    if (m_nActorFlags & ActorFlag::eDISABLE_SIMULATION) return;
    if (seconds > 0.0f) m_pBody->activate(true);
    m_pBody->setDeactivationTime(kSleepDelay - seconds);
}

void RigidDynamic::wakeUp() {
    if (m_pScene == nullptr) {
        m_bStartAsleep = false;
        return;
    }
    setWakeCounter(kSleepDelay);
}

void RigidDynamic::putToSleep() {
    if (m_pScene == nullptr) {
        m_bStartAsleep = true;
        return;
    }
    if (m_nActorFlags & ActorFlag::eDISABLE_SIMULATION) return;
    m_pBody->setLinearVelocity(btVector3(0, 0, 0));
    m_pBody->setAngularVelocity(btVector3(0, 0, 0));
    m_pBody->clearForces();
    m_pBody->forceActivationState(ISLAND_SLEEPING);
}

void RigidDynamic::setSolverIterationCounts(uint32_t positionIterations, uint32_t velocityIterations) {
    m_nPositionIterations = positionIterations < 1 ? 1 : (positionIterations > 255 ? 255 : positionIterations);
    m_nVelocityIterations = velocityIterations > 255 ? 255 : velocityIterations;
}

// ---- mass helpers -------------------------------------------------------------------------------

namespace RigidBodyExt {

namespace {

bool ComputeBodyMass(const RigidBody& body, float density, const Vec3* massLocalPose, bool includeNonSimShapes,
                     float& mass, Transform& massFrame, Vec3& inertia) {
    double total = 0.0;
    Vec3 weighted;
    Mat33 sum;
    // Two passes: the centre of mass first, then the inertia about it (parallel axes).
    Vec3 com;
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t i = 0; i < body.getNbShapes(); ++i) {
            const PhysicsShape* shape = body.getShape(i);
            if (!includeNonSimShapes && !(shape->getFlags() & ShapeFlag::eSIMULATION_SHAPE)) continue;
            MassProperties unit;
            if (!GeometryQuery::computeMassProperties(shape->getGeometry(), unit)) continue;
            const Transform pose = shape->getLocalPose();
            const float m = unit.mass * density;
            const Vec3 c = pose.transform(unit.centerOfMass);
            if (pass == 0) {
                total += m;
                weighted += c * m;
                continue;
            }
            const Mat33 r = Mat33::FromQuat(pose.q);
            const Mat33 rotated = r * (unit.inertiaTensor * density) * r.getTranspose();
            const Vec3 d = c - com;
            sum += rotated + (Mat33::Identity() * d.magnitudeSquared() - Mat33::Outer(d, d)) * m;
        }
        if (pass == 0) {
            if (!(total > 0.0)) return false;
            com = massLocalPose != nullptr ? *massLocalPose : weighted * float(1.0 / total);
        }
    }
    btMatrix3x3 tensor = ToBt(sum);
    btMatrix3x3 rotation;
    tensor.diagonalize(rotation, 1e-7f, 32);
    mass = float(total);
    inertia = Vec3(std::fmax(0.0f, tensor[0][0]), std::fmax(0.0f, tensor[1][1]), std::fmax(0.0f, tensor[2][2]));
    btQuaternion q;
    rotation.getRotation(q);
    massFrame = Transform(FromBt(q).getNormalized(), com);
    return std::isfinite(mass) && inertia.isFinite() && massFrame.isValid();
}

bool Apply(RigidBody& body, float density, float targetMass, const Vec3* massLocalPose, bool includeNonSimShapes) {
    float mass = 0.0f;
    Transform frame;
    Vec3 inertia;
    if (!ComputeBodyMass(body, density, massLocalPose, includeNonSimShapes, mass, frame, inertia)) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "mass update: the body's shapes give no mass");
        return false;
    }
    if (targetMass >= 0.0f) {
        const float scale = targetMass / mass;
        mass = targetMass;
        inertia *= scale;
    }
    body.setCMassLocalPose(frame);
    body.setMass(mass);
    body.setMassSpaceInertiaTensor(inertia);
    return true;
}

} // namespace

bool updateMassAndInertia(RigidBody& body, float density, const Vec3* massLocalPose, bool includeNonSimShapes) {
    if (!(density > 0.0f) || !std::isfinite(density)) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "updateMassAndInertia: the density must be positive");
        return false;
    }
    return Apply(body, density, -1.0f, massLocalPose, includeNonSimShapes);
}

bool setMassAndUpdateInertia(RigidBody& body, float mass, const Vec3* massLocalPose, bool includeNonSimShapes) {
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "setMassAndUpdateInertia: the mass must be positive");
        return false;
    }
    return Apply(body, 1.0f, mass, massLocalPose, includeNonSimShapes);
}

void addForceAtPos(RigidBody& body, const Vec3& force, const Vec3& position, uint8_t mode, bool wakeup) {
    const Transform frame = body.getGlobalPose() * body.getCMassLocalPose();
    body.addForce(force, mode, wakeup);
    body.addTorque((position - frame.p).cross(force), mode, wakeup);
}

void addForceAtLocalPos(RigidBody& body, const Vec3& force, const Vec3& position, uint8_t mode, bool wakeup) {
    addForceAtPos(body, force, body.getGlobalPose().transform(position), mode, wakeup);
}

void addLocalForceAtLocalPos(RigidBody& body, const Vec3& force, const Vec3& position, uint8_t mode, bool wakeup) {
    const Transform pose = body.getGlobalPose();
    addForceAtPos(body, pose.rotate(force), pose.transform(position), mode, wakeup);
}

} // namespace RigidBodyExt

} // namespace platform
