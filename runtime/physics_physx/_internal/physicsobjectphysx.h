#pragma once
// ZPhysicsObject: the engine's wrapper around one actor of the physics kit (a static or a dynamic
// actor). Game and entity code create it from a counted collision shape and an owner entity,
// configure it, and hand it to the physics manager, which builds the actor from the object's
// description and puts it into the scene. The object keeps a copy of every setting, so that it
// can be configured before it has an actor and keeps its settings across leaving and re-entering
// the scene. Every change of the actor holds the scene's write lock, every read its read lock.
//
// Filtering (switches, layers, filter words, ignore sets) and motion (kinds, sleeping, forces,
// mass) are in physicsobjectfiltering.cpp and physicsobjectmotion.cpp.
#include <atomic>
#include <cstdint>

#include "platform/physics/PhysicsMath.h"
#include "platform/physics/PhysicsTypes.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/physics_physx/IPhysicsObject.h"
#include "runtime/physics_physx/IPhysicsUserDataAccessor.h"

namespace platform {
class PhysicsMaterial;
class PhysicsScene;
class PhysicsShape;
class RigidActor;
class RigidDynamic;
} // namespace platform

class IDynamicPhysics;
class ITriggerPhysics;
struct SCollisionShapeEntry;
struct SPhysicsIgnoreSet;

// What the physics manager builds an actor from (FillActorDescription).
struct SActorDescription {
    platform::Transform pose;
    bool dynamic = false;
    IPhysicsUserDataAccessor* userData = nullptr;
    uint8_t combineMode = 0;
    float staticFriction = 0.0f, dynamicFriction = 0.0f, restitution = 0.0f;
    float density = 0.0f;
    platform::Vec3 linearVelocity, angularVelocity;
    float linearDamping = 0.0f, angularDamping = 0.0f;
    uint32_t solverIterations = 1;
    bool kinematic = false;
    bool startAsleep = false;
    bool simulationShape = false;
    TArray<platform::GeometryHolder> geometries;
    TArray<platform::Transform> localPoses;
};

class ZPhysicsObject : public IPhysicsObject, public IPhysicsUserDataAccessor {
public:
    // Flag bits (m_nFlagsA, m_nFlagsB, m_nFlagsC, m_nFilterFlags).
    enum : uint8_t {
        FLAGA_LAYER = 0x1F,
        FLAGA_COM_AT_ORIGIN = 0x20,
        FLAGA_SIMULATION_ENABLED = 0x40,
        FLAGA_QUERY_COLLISION = 0x80,
        FLAGB_RAYCAST_COLLISION = 0x01,
        FLAGB_SIMULATION_COLLISION = 0x02,
        FLAGB_GRAVITY = 0x04,
        FLAGB_COLLISION_ENABLED = 0x08,
        FLAGB_MARKED_ASLEEP = 0x10,
        FLAGB_ALTERNATE_LAYER_SET = 0x20,
        FLAGB_IGNORE_SAME_OWNER = 0x40,
        FLAGB_CALLER_FLAG = 0x80,
        FLAGC_CALLER_FLAG = 0x01,
        FLAGC_STATIC_COUNTS_AS_MOVABLE = 0x02,
        FLAGC_MOTION_SHIFT = 2,
        FLAGC_QUALITY_SHIFT = 4,
        FLAGC_CCD_SHIFT = 6,
        FILTER_PAIR_TYPE = 0x07,
        FILTER_SHAPE_CLASS_SHIFT = 3,
        FILTER_KINEMATIC_CONTACTS = 0x20,
    };
    enum EMotionKind : uint32_t { MOTION_NONE = 0, MOTION_DYNAMIC = 1, MOTION_KINEMATIC = 2, MOTION_STATIC = 3 };

    // From a shape (counted) and the owner; the shape may be null.
    ZPhysicsObject(ZCollisionShape* shape, const ZEntityRef& owner);
    // Around an existing actor (not owned), under the scene's read lock.
    explicit ZPhysicsObject(platform::RigidActor* actor);
    ~ZPhysicsObject() override;
    ZPhysicsObject(const ZPhysicsObject&) = delete;
    ZPhysicsObject& operator=(const ZPhysicsObject&) = delete;

    // ---- IPhysicsUserDataAccessor -----------------------------------------------------------------
    void GetEntityRef(ZEntityRef& out) const override { GetOwner(out); }
    ZPhysicsObject* GetPhysicsObject() override { return this; }

    // ---- IPhysicsObject ---------------------------------------------------------------------------
    IDestructiblePhysicsObject* GetDestructible() override { return nullptr; }
    void GetWorldMatrix(SMatrix& out) const override;
    void GetInterpolatedWorldMatrix(SMatrix& out) const override;
    const SPhysicsPose* GetPose() const override { return &m_Pose; }
    void GetInterpolatedPose(float4& rotation, float4& position) const override;
    void GetPreviousWorldMatrix(SMatrix& out) const override;
    void SetWorldMatrix(const SMatrix& matrix) override;
    void SetPose(const float4& rotation, const float4& position) override;
    void MoveToMatrix(const SMatrix& matrix) override;
    void MoveTo(const float4& rotation, const float4& position) override;
    void GetPosition(float4& out) const override { out = m_Pose.m_vPosition; }
    void GetInterpolatedPosition(float4& out) const override;
    void SetPosition(const float4& position) override;
    void MovePosition(const float4& position) override;
    void GetLocalBounds(float4& center, float4& halfExtents) const override;
    void GetWorldBounds(float4& center, float4& halfExtents) const override;
    void EnableCollision() override;
    void DisableCollision() override;
    bool IsCollisionEnabled() const override { return (m_nFlagsB & FLAGB_COLLISION_ENABLED) != 0; }
    void SetSimulationEnabled(bool enabled) override;
    bool IsSimulationEnabled() const override { return (m_nFlagsA & FLAGA_SIMULATION_ENABLED) != 0; }
    void SetMotionKind(uint32_t kind, bool adjustLayer) override;
    uint32_t GetMotionKind() const override { return (m_nFlagsC >> FLAGC_MOTION_SHIFT) & 3; }
    void SetSolverQuality(uint32_t quality) override;
    uint32_t GetSolverQuality() const override { return (m_nFlagsC >> FLAGC_QUALITY_SHIFT) & 3; }
    bool SetCCDMode(uint32_t mode) override;
    uint32_t GetCCDMode() const override { return (m_nFlagsC >> FLAGC_CCD_SHIFT) & 3; }
    void SetMaxContactImpulse(float impulse) override;
    float GetMaxContactImpulse() const override { return m_fMaxContactImpulse; }
    void SetCCDMaxContactImpulse(bool value) override;
    bool GetCCDMaxContactImpulse() const override { return m_bCCDMaxContactImpulse != 0; }
    void SetCenterOfMassAtOrigin(uint32_t mode) override;
    bool IsCenterOfMassAtOrigin() const override { return (m_nFlagsA & FLAGA_COM_AT_ORIGIN) != 0; }
    void SetContactOffset(float offset) override;
    float GetContactOffset() const override;
    void SetShapeClassMode(uint32_t mode) override;
    uint32_t GetShapeClassMode() const override { return (m_nFilterFlags >> FILTER_SHAPE_CLASS_SHIFT) & 3; }
    void SetKinematicContacts(bool value) override;
    bool GetKinematicContacts() const override { return (m_nFilterFlags & FILTER_KINEMATIC_CONTACTS) != 0; }
    float GetDensity() const override { return m_fDensity; }
    void SetDensity(float density) override;
    void GetScale(float4& out) const override { out = float4(m_vScale.x, m_vScale.y, m_vScale.z, 1.0f); }
    void SetScale(float x, float y, float z) override { m_vScale = platform::Vec3(x, y, z); }
    void GetWorldCenterOfMass(float4& out) const override;
    void GetCenterOfMassPosition(float4& out) const override;
    void GetLocalCenterOfMass(float4& out) const override;
    void GetWorldInertiaTensor(SMatrix& out) const override;
    void SetGravityEnabled(bool enabled) override;
    float GetLinearDamping() const override { return m_fLinearDamping; }
    void SetLinearDamping(float damping) override;
    float GetAngularDamping() const override { return m_fAngularDamping; }
    void SetAngularDamping(float damping) override;
    float GetDynamicFriction() const override { return m_fDynamicFriction; }
    float GetStaticFriction() const override { return m_fStaticFriction; }
    void SetFriction(float staticFriction, float dynamicFriction) override;
    float GetRestitution() const override { return m_fRestitution; }
    void SetRestitution(float restitution) override;
    uint8_t GetMaterialCombineMode() const override { return m_eMaterialCombineMode; }
    void SetMaterialCombineMode(uint8_t mode) override;
    void GetOwner(ZEntityRef& out) const override { out = m_rOwner; }
    void SetOwner(const ZEntityRef& owner) override;
    void SetAssociatedEntity(const ZEntityRef& entity) override { m_rAssociatedEntity = entity; }
    void GetAssociatedEntity(ZEntityRef& out) const override { out = m_rAssociatedEntity; }
    ZCollisionShape* GetCollisionShape() const override { return m_pCollisionShape; }
    bool IsKinematic() const override { return GetMotionKind() == MOTION_KINEMATIC; }
    void SetKinematic(bool kinematic, bool adjustLayer) override;
    bool IsDynamic() const override { return GetMotionKind() == MOTION_DYNAMIC; }
    bool IsStatic() const override { return GetMotionKind() == MOTION_STATIC; }
    bool IsMarkedAsleep() const override { return (m_nFlagsB & FLAGB_MARKED_ASLEEP) != 0; }
    bool WakeUp(float counter) override;
    bool PutToSleep() override;
    void StopMotion() override;
    void SetSleepThreshold(float threshold) override;
    float GetSleepThreshold() const override { return m_fSleepThreshold; }
    void RaiseUpdateEvent() override {}
    void AddVelocityChange(const float4& velocity) override;
    void AddAcceleration(const float4& acceleration) override;
    void AddImpulse(const float4& impulse) override;
    void AddForce(const float4& force) override;
    void AddImpulseAtPos(const float4& position, const float4& impulse) override;
    void AddForceAtPos(const float4& position, const float4& force) override;
    void AddImpulseAtLocalPos(const float4& position, const float4& impulse) override;
    void AddForceAtLocalPos(const float4& position, const float4& force) override;
    void AddTorqueImpulse(const float4& impulse) override;
    void AddTorque(const float4& torque) override;
    void AddLocalVelocityChange(const float4& velocity) override;
    void AddLocalImpulse(const float4& impulse) override;
    void AddLocalForce(const float4& force) override;
    void AddLocalImpulseAtLocalPos(const float4& position, const float4& impulse) override;
    void AddLocalForceAtLocalPos(const float4& position, const float4& force) override;
    void AddLocalTorqueImpulse(const float4& impulse) override;
    void AddLocalTorque(const float4& torque) override;
    float GetKineticEnergy() const override;
    void GetLinearVelocity(float4& out) const override;
    void GetAngularVelocity(float4& out) const override;
    void SetLinearVelocity(float x, float y, float z) override;
    void SetLocalLinearVelocity(const float4& velocity) override;
    void SetAngularVelocity(float x, float y, float z) override;
    void SetMaxAngularVelocity(float velocity) override;
    float GetMaxAngularVelocity() const override { return m_fMaxAngularVelocity; }
    bool IsInScene() const override;
    void SetCollisionFlags(bool simulation, bool query, bool raycast) override;
    bool HasCollision(bool forQueries) const override;
    void SetCollisionLayer(uint32_t layer) override;
    uint32_t GetCollisionLayer() const override { return m_nFlagsA & FLAGA_LAYER; }
    void SetCollisionPairType(uint32_t type) override;
    uint32_t GetCollisionPairType() const override { return m_nFilterFlags & FILTER_PAIR_TYPE; }
    void ApplyShapeLayers() override;
    bool GetWorldCapsule(SWorldCapsule& out) const override;
    bool GetLocalCapsule(SLocalCapsule& out) const override;
    bool GetLocalBox(SLocalBox& out) const override;
    void ReshapeCapsule(const float4& direction, const float4& center, float radius, float height) override;
    void SetCallerFlagB7(bool value) override { SetBit(m_nFlagsB, FLAGB_CALLER_FLAG, value); }
    bool GetCallerFlagB7() const override { return (m_nFlagsB & FLAGB_CALLER_FLAG) != 0; }
    void SetCallerFlagC0(bool value) override { SetBit(m_nFlagsC, FLAGC_CALLER_FLAG, value); }
    bool GetCallerFlagC0() const override { return (m_nFlagsC & FLAGC_CALLER_FLAG) != 0; }
    void SetUserByte(uint8_t value) override { m_nUserByte = value; }
    uint8_t GetUserByte() const override { return m_nUserByte; }
    void SetAlternateLayerSet(bool alternate) override;
    void SetIgnoreSameOwner(bool ignore) override;
    float GetAverageRestitution(float other) const override { return (GetRestitution() + other) * 0.5f; }
    void SetStaticCountsAsMovable(bool value) override;
    bool GetStaticCountsAsMovable() const override { return (m_nFlagsC & FLAGC_STATIC_COUNTS_AS_MOVABLE) != 0; }
    void* GetWeakRefBlock() const override { return m_pWeakRefBlock; }
    void SetWeakRefBlock(void* block) override { m_pWeakRefBlock = block; }

    // ---- used by the physics manager and the rest of the backend ---------------------------------
    platform::RigidActor* GetActor() const { return m_pActor; }
    platform::RigidDynamic* GetDynamicActor() const;
    void SetActor(platform::RigidActor* actor, bool owned) {
        m_pActor = actor;
        m_bOwnsActor = owned;
    }
    IDynamicPhysics* GetDynamicPhysics() const { return m_pDynamicPhysics; }
    ITriggerPhysics* GetOwnerTriggerPhysics() const { return m_pOwnerInterface2; }
    platform::PhysicsMaterial* GetMaterial() const { return m_pMaterial; }
    // Stores the material (taking no count) and makes it every shape's only material.
    void SetMaterial(platform::PhysicsMaterial* material);
    void FillActorDescription(SActorDescription& description);
    // Builds one kit shape for an entry (scaled by the object's scale) and attaches it; null when
    // the geometry cannot be scaled or the kit refuses the shape.
    platform::PhysicsShape* CreateShapeFromEntry(const platform::GeometryHolder& geometry,
                                                 const platform::Transform& localPose, bool simulationShape);
    void Detach();
    void CaptureCenterOfMass();
    void ReapplySettings();
    void RebuildMaterial();
    // The pose the last step wrote: previous pose = current pose, current pose = the given one.
    void TakeSimulatedPose(const platform::Quat& rotation, const platform::Vec3& position);
    void KeepCurrentAsPrevious();
    void SetMarkedAsleep(bool asleep) { SetBit(m_nFlagsB, FLAGB_MARKED_ASLEEP, asleep); }
    void ReleaseCollisionShape();
    // Drops the object's owner and associated entity (ReleaseObject).
    void ClearOwners();

    // ---- filtering (physicsobjectfiltering.cpp) ---------------------------------------------------
    void SetShapeFlags(bool simulation, bool query, bool raycast);
    void RefreshCollisionFilters();
    void ApplyCollisionState();
    void ApplyGravity(bool enabled);
    void RefreshContactCallbackFlag();
    void ApplyShapeFilterData(platform::PhysicsShape& shape, const SCollisionShapeEntry* entry, uint16_t groupWord0,
                              uint16_t groupWord1, uint32_t classBits);
    uint32_t ComputeShapeClassBits(uint32_t value) const;
    void AddIgnoredObject(ZPhysicsObject* other);
    void RemoveIgnoredObject(ZPhysicsObject* other);
    bool IsIgnoring(ZPhysicsObject* other);
    // The objects in this object's ignore set that still exist.
    void CollectIgnoredObjects(TArray<ZPhysicsObject*>& out);
    // Frees the object's own ignore set (the entries' weak references go with it).
    void DropIgnoreSet();
    int32_t GetIgnoreCount() const { return m_nIgnoreCount.load(std::memory_order_acquire); }
    // The filter word writers of an actor's shapes (batches of 64).
    static void SetShapesLayerWord(platform::RigidActor& actor, uint32_t layer);
    static void SetShapesGroupWords(platform::RigidActor& actor, uint16_t a, uint16_t b, uint16_t c, uint16_t d);
    static void SetShapesContactCallbackBit(platform::RigidActor& actor, bool set);

    // ---- motion (physicsobjectmotion.cpp) ---------------------------------------------------------
    uint32_t GetSolverIterations() const { return m_nSolverIterations; }
    uint8_t GetFlagsA() const { return m_nFlagsA; }
    uint8_t GetFlagsB() const { return m_nFlagsB; }
    uint8_t GetFlagsC() const { return m_nFlagsC; }
    uint8_t GetFilterFlags() const { return m_nFilterFlags; }

    // The scene lock positions this file reports.
    static constexpr const char* kSourceFile = "runtime/physics_physx/_internal/physicsobjectphysx";

private:
    static void SetBit(uint8_t& flags, uint8_t bit, bool value) { flags = value ? uint8_t(flags | bit) : uint8_t(flags & ~bit); }
    void SetMotionKindBits(uint32_t kind) { m_nFlagsC = uint8_t((m_nFlagsC & ~(3 << FLAGC_MOTION_SHIFT)) | ((kind & 3) << FLAGC_MOTION_SHIFT)); }
    void SetQualityBits(uint32_t quality) { m_nFlagsC = uint8_t((m_nFlagsC & ~(3 << FLAGC_QUALITY_SHIFT)) | ((quality & 3) << FLAGC_QUALITY_SHIFT)); }
    void SetCcdBits(uint32_t mode) { m_nFlagsC = uint8_t((m_nFlagsC & ~(3 << FLAGC_CCD_SHIFT)) | ((mode & 3) << FLAGC_CCD_SHIFT)); }
    void SetLayerBits(uint32_t layer) { m_nFlagsA = uint8_t((m_nFlagsA & ~FLAGA_LAYER) | (layer & FLAGA_LAYER)); }
    void SetPoseFields(const float4& rotation, const float4& position);
    void PushPoseToActor(bool autowake);
    void ComputeLocalBoundsFromEntries();
    void ForceOnDynamic(const platform::Vec3& value, uint8_t mode, bool torque);
    void ForceAtPosition(const platform::Vec3& force, const platform::Vec3& position, uint8_t mode, int frame);

    ZEntityRef m_rAssociatedEntity;
    ZEntityRef m_rOwner;
    IDynamicPhysics* m_pDynamicPhysics = nullptr;
    ITriggerPhysics* m_pOwnerInterface2 = nullptr;
    platform::RigidActor* m_pActor = nullptr;
    bool m_bOwnsActor = false;
    ZCollisionShape* m_pCollisionShape = nullptr;
    std::atomic<int32_t> m_nIgnoreCount{0};
    SPhysicsIgnoreSet* m_pIgnoreSet = nullptr;
    float4 m_qPrevRotation = float4(0, 0, 0, 1);
    float4 m_vPrevPosition = float4(0, 0, 0, 1);
    SPhysicsPose m_Pose = {float4(0, 0, 0, 1), float4(0, 0, 0, 1)};
    float m_fDynamicFriction = 0.5f;
    float m_fStaticFriction = 0.6f;
    platform::Vec3 m_vLinearVelocity;
    float m_fRestitution = 0.4f;
    platform::Vec3 m_vAngularVelocity;
    float m_fLinearDamping = 0.0f;
    float m_fAngularDamping = 0.05f;
    float m_fMaxAngularVelocity = 7.0f;
    float m_fSleepThreshold = 0.005f;
    platform::Vec3 m_vCenterOfMass;
    float m_fDensity = 5.0f;
    platform::Vec3 m_vScale = platform::Vec3(1.0f, 1.0f, 1.0f);
    uint8_t m_nUserByte = 0;
    uint8_t m_eMaterialCombineMode = 0;
    void* m_pWeakRefBlock = nullptr;
    platform::PhysicsMaterial* m_pMaterial = nullptr;
    uint8_t m_nSolverIterations = 1;
    uint8_t m_nFlagsA = 0;
    uint8_t m_nFlagsB = 0x8F;
    uint8_t m_nFlagsC = 0x10;
    uint8_t m_bCCDMaxContactImpulse = 0;
    float m_fMaxContactImpulse = 3.4028235e38f;
    uint8_t m_nFilterFlags = 0x18;
    float4 m_vLocalBoundsCenter = float4::Zero();
    float4 m_vLocalBoundsHalfExtents = float4::Zero();

    friend class ZPhysicsManager;
};

// The scene lock of the physics manager for a block (write or read), taken only when a scene
// exists.
class ZScenePhysicsWriteLock {
public:
    ZScenePhysicsWriteLock(const char* fileName, uint32_t line);
    ~ZScenePhysicsWriteLock();
    ZScenePhysicsWriteLock(const ZScenePhysicsWriteLock&) = delete;
    ZScenePhysicsWriteLock& operator=(const ZScenePhysicsWriteLock&) = delete;

private:
    platform::PhysicsScene* m_pScene;
};

class ZScenePhysicsReadLock {
public:
    ZScenePhysicsReadLock(const char* fileName, uint32_t line);
    ~ZScenePhysicsReadLock();
    ZScenePhysicsReadLock(const ZScenePhysicsReadLock&) = delete;
    ZScenePhysicsReadLock& operator=(const ZScenePhysicsReadLock&) = delete;

private:
    platform::PhysicsScene* m_pScene;
};

// Conversions between the engine's vectors and the kit's.
inline platform::Vec3 ToKitVec(const float4& v) { return platform::Vec3(v.x, v.y, v.z); }
inline platform::Quat ToKitQuat(const float4& q) { return platform::Quat(q.x, q.y, q.z, q.w); }
inline float4 FromKitVec(const platform::Vec3& v, float w = 0.0f) { return float4(v.x, v.y, v.z, w); }
inline float4 FromKitQuat(const platform::Quat& q) { return float4(q.x, q.y, q.z, q.w); }
