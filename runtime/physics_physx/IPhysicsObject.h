#pragma once
// IPhysicsObject: a rigid body of the game as the rest of the engine sees it (ZPhysicsObject is
// its implementation). Operations in slot order; motion kinds: 0 none yet, 1 dynamic, 2
// kinematic, 3 static. Vectors are float4 (w as stated or ignored), rotations quaternions
// (x, y, z, w), matrices row-vector SMatrix with the translation in the last row.
#include <cstdint>

#include "runtime/core/math/SMatrix.h"
#include "runtime/core/math/float4.h"
#include "runtime/entity/ZEntityRef.h"

class IDestructiblePhysicsObject;
class ZCollisionShape;

// The current rotation followed by the current position.
struct SPhysicsPose {
    float4 m_qRotation;
    float4 m_vPosition;
};

// A capsule in the world: the end points of its segment and its radius.
struct SWorldCapsule {
    float4 m_vStart;
    float4 m_vEnd;
    float m_fRadius = 0.0f;
};

// A capsule in the object's frame: its two end points and its radius.
struct SLocalCapsule {
    float4 m_vPointA;
    float4 m_vPointB;
    float m_fRadius = 0.0f;
};

// A box in the object's frame: its pose as a matrix and its half extents.
struct SLocalBox {
    SMatrix m_mPose;
    float4 m_vHalfExtents;
};

class IPhysicsObject {
public:
    virtual ~IPhysicsObject() = default;
    virtual IDestructiblePhysicsObject* GetDestructible() = 0;
    virtual void GetWorldMatrix(SMatrix& out) const = 0;
    virtual void GetInterpolatedWorldMatrix(SMatrix& out) const = 0;
    virtual const SPhysicsPose* GetPose() const = 0;
    virtual void GetInterpolatedPose(float4& rotation, float4& position) const = 0;
    virtual void GetPreviousWorldMatrix(SMatrix& out) const = 0;
    virtual void SetWorldMatrix(const SMatrix& matrix) = 0;
    virtual void SetPose(const float4& rotation, const float4& position) = 0;
    virtual void MoveToMatrix(const SMatrix& matrix) = 0;
    virtual void MoveTo(const float4& rotation, const float4& position) = 0;
    virtual void GetPosition(float4& out) const = 0;
    virtual void GetInterpolatedPosition(float4& out) const = 0;
    virtual void SetPosition(const float4& position) = 0;
    virtual void MovePosition(const float4& position) = 0;
    virtual void GetLocalBounds(float4& center, float4& halfExtents) const = 0;
    virtual void GetWorldBounds(float4& center, float4& halfExtents) const = 0;
    virtual void EnableCollision() = 0;
    virtual void DisableCollision() = 0;
    virtual bool IsCollisionEnabled() const = 0;
    virtual void SetSimulationEnabled(bool enabled) = 0;
    virtual bool IsSimulationEnabled() const = 0;
    virtual void SetMotionKind(uint32_t kind, bool adjustLayer) = 0;
    virtual uint32_t GetMotionKind() const = 0;
    virtual void SetSolverQuality(uint32_t quality) = 0;
    virtual uint32_t GetSolverQuality() const = 0;
    virtual bool SetCCDMode(uint32_t mode) = 0;
    virtual uint32_t GetCCDMode() const = 0;
    virtual void SetMaxContactImpulse(float impulse) = 0;
    virtual float GetMaxContactImpulse() const = 0;
    virtual void SetCCDMaxContactImpulse(bool value) = 0;
    virtual bool GetCCDMaxContactImpulse() const = 0;
    virtual void SetCenterOfMassAtOrigin(uint32_t mode) = 0;
    virtual bool IsCenterOfMassAtOrigin() const = 0;
    virtual void SetContactOffset(float offset) = 0;
    virtual float GetContactOffset() const = 0;
    virtual void SetShapeClassMode(uint32_t mode) = 0;
    virtual uint32_t GetShapeClassMode() const = 0;
    virtual void SetKinematicContacts(bool value) = 0;
    virtual bool GetKinematicContacts() const = 0;
    virtual float GetDensity() const = 0;
    virtual void SetDensity(float density) = 0;
    virtual void GetScale(float4& out) const = 0;
    virtual void SetScale(float x, float y, float z) = 0;
    virtual void GetWorldCenterOfMass(float4& out) const = 0;
    virtual void GetCenterOfMassPosition(float4& out) const = 0;
    virtual void GetLocalCenterOfMass(float4& out) const = 0;
    virtual void GetWorldInertiaTensor(SMatrix& out) const = 0;
    virtual void SetGravityEnabled(bool enabled) = 0;
    virtual float GetLinearDamping() const = 0;
    virtual void SetLinearDamping(float damping) = 0;
    virtual float GetAngularDamping() const = 0;
    virtual void SetAngularDamping(float damping) = 0;
    virtual float GetDynamicFriction() const = 0;
    virtual float GetStaticFriction() const = 0;
    virtual void SetFriction(float staticFriction, float dynamicFriction) = 0;
    virtual float GetRestitution() const = 0;
    virtual void SetRestitution(float restitution) = 0;
    virtual uint8_t GetMaterialCombineMode() const = 0;
    virtual void SetMaterialCombineMode(uint8_t mode) = 0;
    virtual void GetOwner(ZEntityRef& out) const = 0;
    virtual void SetOwner(const ZEntityRef& owner) = 0;
    virtual void SetAssociatedEntity(const ZEntityRef& entity) = 0;
    virtual void GetAssociatedEntity(ZEntityRef& out) const = 0;
    virtual ZCollisionShape* GetCollisionShape() const = 0;
    virtual bool IsKinematic() const = 0;
    virtual void SetKinematic(bool kinematic, bool adjustLayer) = 0;
    virtual bool IsDynamic() const = 0;
    virtual bool IsStatic() const = 0;
    virtual bool IsMarkedAsleep() const = 0;
    virtual bool WakeUp(float counter) = 0;
    virtual bool PutToSleep() = 0;
    virtual void StopMotion() = 0;
    virtual void SetSleepThreshold(float threshold) = 0;
    virtual float GetSleepThreshold() const = 0;
    // Reserved here; the destructible object raises its update event.
    virtual void RaiseUpdateEvent() = 0;
    // ---- forces (dynamic objects in the scene only; two vectors: position first) ----------------
    virtual void AddVelocityChange(const float4& velocity) = 0;
    virtual void AddAcceleration(const float4& acceleration) = 0;
    virtual void AddImpulse(const float4& impulse) = 0;
    virtual void AddForce(const float4& force) = 0;
    virtual void AddImpulseAtPos(const float4& position, const float4& impulse) = 0;
    virtual void AddForceAtPos(const float4& position, const float4& force) = 0;
    virtual void AddImpulseAtLocalPos(const float4& position, const float4& impulse) = 0;
    virtual void AddForceAtLocalPos(const float4& position, const float4& force) = 0;
    virtual void AddTorqueImpulse(const float4& impulse) = 0;
    virtual void AddTorque(const float4& torque) = 0;
    virtual void AddLocalVelocityChange(const float4& velocity) = 0;
    virtual void AddLocalImpulse(const float4& impulse) = 0;
    virtual void AddLocalForce(const float4& force) = 0;
    virtual void AddLocalImpulseAtLocalPos(const float4& position, const float4& impulse) = 0;
    virtual void AddLocalForceAtLocalPos(const float4& position, const float4& force) = 0;
    virtual void AddLocalTorqueImpulse(const float4& impulse) = 0;
    virtual void AddLocalTorque(const float4& torque) = 0;
    virtual float GetKineticEnergy() const = 0;
    virtual void GetLinearVelocity(float4& out) const = 0;
    virtual void GetAngularVelocity(float4& out) const = 0;
    virtual void SetLinearVelocity(float x, float y, float z) = 0;
    virtual void SetLocalLinearVelocity(const float4& velocity) = 0;
    virtual void SetAngularVelocity(float x, float y, float z) = 0;
    virtual void SetMaxAngularVelocity(float velocity) = 0;
    virtual float GetMaxAngularVelocity() const = 0;
    virtual bool IsInScene() const = 0;
    virtual void SetCollisionFlags(bool simulation, bool query, bool raycast) = 0;
    virtual bool HasCollision(bool forQueries) const = 0;
    virtual void SetCollisionLayer(uint32_t layer) = 0;
    virtual uint32_t GetCollisionLayer() const = 0;
    virtual void SetCollisionPairType(uint32_t type) = 0;
    virtual uint32_t GetCollisionPairType() const = 0;
    virtual void ApplyShapeLayers() = 0;
    virtual bool GetWorldCapsule(SWorldCapsule& out) const = 0;
    virtual bool GetLocalCapsule(SLocalCapsule& out) const = 0;
    virtual bool GetLocalBox(SLocalBox& out) const = 0;
    virtual void ReshapeCapsule(const float4& direction, const float4& center, float radius, float height) = 0;
    virtual void SetCallerFlagB7(bool value) = 0;
    virtual bool GetCallerFlagB7() const = 0;
    virtual void SetCallerFlagC0(bool value) = 0;
    virtual bool GetCallerFlagC0() const = 0;
    virtual void SetUserByte(uint8_t value) = 0;
    virtual uint8_t GetUserByte() const = 0;
    virtual void SetAlternateLayerSet(bool alternate) = 0;
    virtual void SetIgnoreSameOwner(bool ignore) = 0;
    virtual float GetAverageRestitution(float other) const = 0;
    virtual void SetStaticCountsAsMovable(bool value) = 0;
    virtual bool GetStaticCountsAsMovable() const = 0;
    virtual void* GetWeakRefBlock() const = 0;
    virtual void SetWeakRefBlock(void* block) = 0;
};
