// Motion of physics objects: motion kinds and the switch between dynamic and kinematic, waking and
// sleeping, forces and torques, kinetic energy, density and the centre of mass.
#include <cmath>

#include "platform/physics/PhysicsActor.h"
#include "runtime/physics_physx/_internal/collisionmanagerphysx.h"
#include "runtime/physics_physx/_internal/physicsmanagerphysx.h"
#include "runtime/physics_physx/_internal/physicsobjectphysx.h"

using namespace platform;

#define WRITE_LOCK ZScenePhysicsWriteLock writeLock(ZPhysicsObject::kSourceFile, __LINE__)
#define READ_LOCK ZScenePhysicsReadLock readLock(ZPhysicsObject::kSourceFile, __LINE__)

namespace {
bool Finite(float x, float y, float z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
} // namespace

void ZPhysicsObject::SetMotionKind(uint32_t kind, bool adjustLayer) {
    if (m_pActor != nullptr && (IsStatic() || kind == MOTION_STATIC)) return;
    if (kind == MOTION_DYNAMIC) SetKinematic(false, adjustLayer);
    else if (kind == MOTION_KINEMATIC) SetKinematic(true, adjustLayer);
    else if (kind == MOTION_STATIC && adjustLayer && g_pCollisionManager != nullptr) {
        const uint8_t index = g_pCollisionManager->FindDefaultLayer(uint16_t(GetCollisionLayer()));
        const uint8_t staticIndex = g_pCollisionManager->StaticIndexFor(index);
        if (staticIndex != DEFAULT_LAYER_NOT_FOUND) SetCollisionLayer(g_pCollisionManager->GetDefaultLayer(staticIndex));
    }
    SetMotionKindBits(kind);
}

void ZPhysicsObject::SetKinematic(bool kinematic, bool adjustLayer) {
    SetMotionKindBits(kinematic ? MOTION_KINEMATIC : MOTION_DYNAMIC);
    if (RigidDynamic* dynamic = GetDynamicActor()) {
        WRITE_LOCK;
        if (kinematic) {
            dynamic->setRigidBodyFlag(RigidBodyFlag::eENABLE_CCD, false);
            dynamic->setRigidBodyFlag(RigidBodyFlag::eKINEMATIC, true);
        } else {
            dynamic->setRigidBodyFlag(RigidBodyFlag::eKINEMATIC, false);
            dynamic->setRigidBodyFlag(RigidBodyFlag::eENABLE_CCD, GetCCDMode() != 0);
            WakeUp(0.0f);
        }
    }
    if (!adjustLayer || g_pCollisionManager == nullptr) return;
    // Indices 1 and 2 of the default layers are kinematic, 3 and 4 their dynamic counterparts.
    const uint8_t index = g_pCollisionManager->FindDefaultLayer(uint16_t(GetCollisionLayer()));
    const bool swap = kinematic ? g_pCollisionManager->IsDynamicIndex(index) : g_pCollisionManager->IsKinematicIndex(index);
    if (!swap) return;
    SetCollisionLayer(g_pCollisionManager->GetDefaultLayer(g_pCollisionManager->SwapKinematicIndex(index)));
    RefreshCollisionFilters();
}

bool ZPhysicsObject::WakeUp(float counter) {
    RigidDynamic* dynamic = GetDynamicActor();
    if (!IsDynamic() || dynamic == nullptr || !IsInScene()) {
        SetMarkedAsleep(false);
        return false;
    }
    WRITE_LOCK;
    if (counter <= 0.0f && g_pPhysicsManager != nullptr) {
        counter = 2.0f * float(g_pPhysicsManager->GetStepInfo()->m_nSteps) * g_pPhysicsManager->GetTimeStep();
    }
    if (dynamic->getWakeCounter() < counter) dynamic->setWakeCounter(counter);
    return true;
}

bool ZPhysicsObject::PutToSleep() {
    RigidDynamic* dynamic = GetDynamicActor();
    if (!IsDynamic() || dynamic == nullptr || !IsInScene()) {
        SetMarkedAsleep(true);
        return false;
    }
    WRITE_LOCK;
    dynamic->putToSleep();
    return true;
}

void ZPhysicsObject::StopMotion() {
    RigidDynamic* dynamic = GetDynamicActor();
    if (!IsDynamic() || dynamic == nullptr) return;
    WRITE_LOCK;
    dynamic->setLinearVelocity(Vec3(), true);
    dynamic->setAngularVelocity(Vec3(), true);
}

// ---- velocities ------------------------------------------------------------------------------------

void ZPhysicsObject::GetLinearVelocity(float4& out) const {
    RigidDynamic* dynamic = GetDynamicActor();
    if (IsDynamic() && dynamic != nullptr && IsInScene()) {
        READ_LOCK;
        out = FromKitVec(dynamic->getLinearVelocity());
        return;
    }
    out = FromKitVec(m_vLinearVelocity);
}

void ZPhysicsObject::GetAngularVelocity(float4& out) const {
    RigidDynamic* dynamic = GetDynamicActor();
    if (IsDynamic() && dynamic != nullptr && IsInScene()) {
        READ_LOCK;
        out = FromKitVec(dynamic->getAngularVelocity());
        return;
    }
    out = FromKitVec(m_vAngularVelocity);
}

void ZPhysicsObject::SetLinearVelocity(float x, float y, float z) {
    if (!Finite(x, y, z)) return;
    m_vLinearVelocity = Vec3(x, y, z);
    RigidDynamic* dynamic = GetDynamicActor();
    if (!IsDynamic() || dynamic == nullptr || !IsInScene()) return;
    WRITE_LOCK;
    dynamic->setLinearVelocity(m_vLinearVelocity, true);
}

void ZPhysicsObject::SetLocalLinearVelocity(const float4& velocity) {
    const Vec3 world = ToKitQuat(m_Pose.m_qRotation).rotate(ToKitVec(velocity));
    SetLinearVelocity(world.x, world.y, world.z);
}

void ZPhysicsObject::SetAngularVelocity(float x, float y, float z) {
    if (!Finite(x, y, z)) return;
    m_vAngularVelocity = Vec3(x, y, z);
    RigidDynamic* dynamic = GetDynamicActor();
    if (!IsDynamic() || dynamic == nullptr || !IsInScene()) return;
    WRITE_LOCK;
    dynamic->setAngularVelocity(m_vAngularVelocity, true);
}

// ---- forces ----------------------------------------------------------------------------------------------

void ZPhysicsObject::ForceOnDynamic(const Vec3& value, uint8_t mode, bool torque) {
    RigidDynamic* dynamic = GetDynamicActor();
    if (!IsDynamic() || dynamic == nullptr || !IsInScene()) return;
    WRITE_LOCK;
    if (torque) dynamic->addTorque(value, mode, false);
    else dynamic->addForce(value, mode, false);
}

// frame 0: world position, world force; 1: local position, world force; 2: local both.
void ZPhysicsObject::ForceAtPosition(const Vec3& force, const Vec3& position, uint8_t mode, int frame) {
    RigidDynamic* dynamic = GetDynamicActor();
    if (!IsDynamic() || dynamic == nullptr || !IsInScene()) return;
    WRITE_LOCK;
    if (frame == 0) RigidBodyExt::addForceAtPos(*dynamic, force, position, mode, false);
    else if (frame == 1) RigidBodyExt::addForceAtLocalPos(*dynamic, force, position, mode, false);
    else RigidBodyExt::addLocalForceAtLocalPos(*dynamic, force, position, mode, false);
}

namespace {
// A local vector in the world: turned by the actor's rotation (and, for torques, its mass frame).
Vec3 LocalToWorld(RigidDynamic* dynamic, const Vec3& v, bool torque) {
    Quat q = dynamic->getGlobalPose().q;
    if (torque) q = q * dynamic->getCMassLocalPose().q;
    return q.rotate(v);
}
} // namespace

void ZPhysicsObject::AddVelocityChange(const float4& v) { ForceOnDynamic(ToKitVec(v), ForceMode::eVELOCITY_CHANGE, false); }
void ZPhysicsObject::AddAcceleration(const float4& v) { ForceOnDynamic(ToKitVec(v), ForceMode::eACCELERATION, false); }
void ZPhysicsObject::AddImpulse(const float4& v) { ForceOnDynamic(ToKitVec(v), ForceMode::eIMPULSE, false); }
void ZPhysicsObject::AddForce(const float4& v) { ForceOnDynamic(ToKitVec(v), ForceMode::eFORCE, false); }
void ZPhysicsObject::AddImpulseAtPos(const float4& p, const float4& v) { ForceAtPosition(ToKitVec(v), ToKitVec(p), ForceMode::eIMPULSE, 0); }
void ZPhysicsObject::AddForceAtPos(const float4& p, const float4& v) { ForceAtPosition(ToKitVec(v), ToKitVec(p), ForceMode::eFORCE, 0); }
void ZPhysicsObject::AddImpulseAtLocalPos(const float4& p, const float4& v) { ForceAtPosition(ToKitVec(v), ToKitVec(p), ForceMode::eIMPULSE, 1); }
void ZPhysicsObject::AddForceAtLocalPos(const float4& p, const float4& v) { ForceAtPosition(ToKitVec(v), ToKitVec(p), ForceMode::eFORCE, 1); }
void ZPhysicsObject::AddTorqueImpulse(const float4& v) { ForceOnDynamic(ToKitVec(v), ForceMode::eIMPULSE, true); }
void ZPhysicsObject::AddTorque(const float4& v) { ForceOnDynamic(ToKitVec(v), ForceMode::eFORCE, true); }
void ZPhysicsObject::AddLocalImpulseAtLocalPos(const float4& p, const float4& v) { ForceAtPosition(ToKitVec(v), ToKitVec(p), ForceMode::eIMPULSE, 2); }
void ZPhysicsObject::AddLocalForceAtLocalPos(const float4& p, const float4& v) { ForceAtPosition(ToKitVec(v), ToKitVec(p), ForceMode::eFORCE, 2); }

#define LOCAL_FORCE(name, mode, torque)                                                                  \
    void ZPhysicsObject::name(const float4& v) {                                                         \
        RigidDynamic* dynamic = GetDynamicActor();                                                       \
        if (!IsDynamic() || dynamic == nullptr || !IsInScene()) return;                                  \
        WRITE_LOCK;                                                                                      \
        const Vec3 world = LocalToWorld(dynamic, ToKitVec(v), torque);                                   \
        if (torque) dynamic->addTorque(world, mode, false);                                              \
        else dynamic->addForce(world, mode, false);                                                      \
    }
LOCAL_FORCE(AddLocalVelocityChange, ForceMode::eVELOCITY_CHANGE, false)
LOCAL_FORCE(AddLocalImpulse, ForceMode::eIMPULSE, false)
LOCAL_FORCE(AddLocalForce, ForceMode::eFORCE, false)
LOCAL_FORCE(AddLocalTorqueImpulse, ForceMode::eIMPULSE, true)
LOCAL_FORCE(AddLocalTorque, ForceMode::eFORCE, true)
#undef LOCAL_FORCE

float ZPhysicsObject::GetKineticEnergy() const {
    RigidDynamic* dynamic = GetDynamicActor();
    if (IsStatic() || dynamic == nullptr || !IsInScene()) return 0.0f;
    READ_LOCK;
    const Vec3 v = dynamic->getLinearVelocity();
    const Quat frame = dynamic->getGlobalPose().q * dynamic->getCMassLocalPose().q;
    const Vec3 w = frame.rotateInv(dynamic->getAngularVelocity());
    const Vec3 inertia = dynamic->getMassSpaceInertiaTensor();
    return 0.5f * dynamic->getMass() * v.magnitudeSquared() +
           0.5f * (inertia.x * w.x * w.x + inertia.y * w.y * w.y + inertia.z * w.z * w.z);
}

// ---- density and centre of mass -------------------------------------------------------------------------

void ZPhysicsObject::SetDensity(float density) {
    if (!(density >= 0.00024414063f)) density = 1.0f;
    m_fDensity = density;
    RigidDynamic* dynamic = GetDynamicActor();
    if (dynamic == nullptr || IsStatic()) return;
    WRITE_LOCK;
    const Vec3 massPosition = dynamic->getCMassLocalPose().p;
    RigidBodyExt::updateMassAndInertia(*dynamic, density, &massPosition, false);
}

void ZPhysicsObject::SetCenterOfMassAtOrigin(uint32_t mode) {
    SetBit(m_nFlagsA, FLAGA_COM_AT_ORIGIN, (mode & 1) != 0);
    WRITE_LOCK;
    RigidDynamic* dynamic = GetDynamicActor();
    if (dynamic == nullptr || IsStatic() || mode > 1) return;
    const Quat rotation = dynamic->getCMassLocalPose().q;
    dynamic->setCMassLocalPose(Transform(rotation, mode == 0 ? m_vCenterOfMass : Vec3()));
}
