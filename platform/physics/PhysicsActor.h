#pragma once
// Rigid actors: a static actor never moves by simulation; a dynamic actor is simulated (or, while
// kinematic, follows the targets it is given). An actor owns the shapes attached to it (one
// reference each) and has a pose (its frame), user data and flags. A dynamic actor's mass frame
// (centre of mass and principal axes, getCMassLocalPose) lies in its own frame.
//
// Every call that changes an actor in a scene must hold the scene's write lock, every call that
// reads one its read lock (PhysicsScene.h).
#include <cstdint>

#include "platform/physics/PhysicsMath.h"
#include "platform/physics/PhysicsTypes.h"

class btRigidBody;
class btCollisionShape;
class btCompoundShape;

namespace platform {

class PhysicsAggregate;
class PhysicsScene;
class PhysicsShape;
struct PairRecord;

class RigidActor {
public:
    uint16_t getConcreteType() const { return m_nConcreteType; }
    // Whether the actor is of the named class or derives from it: "RigidActor", "RigidBody",
    // "RigidDynamic", "RigidStatic".
    bool isKindOf(const char* name) const;
    bool isDynamic() const { return m_nConcreteType == ConcreteType::eRIGID_DYNAMIC; }

    PhysicsScene* getScene() const { return m_pScene; }
    PhysicsAggregate* getAggregate() const { return m_pAggregate; }

    Transform getGlobalPose() const;
    // Moves the actor at once (no velocity follows); a pose that is not a valid rigid transform is
    // refused (reported). autowake wakes a dynamic actor.
    void setGlobalPose(const Transform& pose, bool autowake = true);

    // Attaches a shape that belongs to no actor (the actor takes a reference); false (reported)
    // otherwise, and for a triangle mesh on a dynamic actor that is not kinematic.
    bool attachShape(PhysicsShape& shape);
    // Detaches the shape and drops the actor's reference.
    void detachShape(PhysicsShape& shape);
    uint32_t getNbShapes() const { return m_nShapeCount; }
    // Copies up to bufferSize shapes from startIndex; answers the number copied.
    uint32_t getShapes(PhysicsShape** buffer, uint32_t bufferSize, uint32_t startIndex = 0) const;
    PhysicsShape* getShape(uint32_t index) const { return index < m_nShapeCount ? m_apShapes[index] : nullptr; }

    uint8_t getActorFlags() const { return m_nActorFlags; }
    void setActorFlag(uint8_t flag, bool value);
    void setActorFlags(uint8_t flags);

    // Bounds of the actor's shapes in the world, each shape's bounds scaled about its centre by
    // the inflation.
    Bounds3 getWorldBounds(float inflation = 1.01f) const;

    // Takes the actor out of its scene and aggregate, detaches its shapes and frees it.
    void release();

    void* userData = nullptr;

    // ---- kit internal ----------------------------------------------------------------------
    btRigidBody* GetBody() const { return m_pBody; }
    // A shape's geometry or pose changed, or shapes came or went: rebuild the library shape.
    void OnShapesChanged();
    // Filtering inputs changed (filter data, shape kinds, kinematic state, flags): pairs of the
    // actor are filtered again before the next step.
    void OnFilteringChanged() { ++m_nFilterGeneration; }
    uint32_t GetFilterGeneration() const { return m_nFilterGeneration; }
    bool IsKinematicForFiltering() const;
    // Set by the scene and the aggregate.
    void SetScene(PhysicsScene* scene) { m_pScene = scene; }
    void SetAggregate(PhysicsAggregate* aggregate) {
        m_pAggregate = aggregate;
        OnFilteringChanged();
    }
    // The scene's per-actor state.
    int32_t m_nSceneIndex = -1;          // in the scene's actor list
    bool m_bReportedAsleep = false;      // the state last reported through onWake / onSleep
    PairRecord* m_pFirstPair = nullptr;  // the scene's pair records of this actor (intrusive list)

protected:
    RigidActor(uint16_t concreteType, const Transform& pose);
    virtual ~RigidActor();
    // The library body's transform is the actor pose times the mass frame.
    virtual Transform GetMassFrame() const { return Transform::Identity(); }
    void SetBodyTransform(const Transform& pose);
    // Rebuilds the library collision shape from the shapes and the mass frame.
    void RebuildCollisionShape();

    uint16_t m_nConcreteType;
    uint8_t m_nActorFlags = ActorFlag::eVISUALIZATION;
    PhysicsScene* m_pScene = nullptr;
    PhysicsAggregate* m_pAggregate = nullptr;
    btRigidBody* m_pBody = nullptr;
    btCollisionShape* m_pEmptyShape = nullptr;
    btCompoundShape* m_pCompound = nullptr;
    PhysicsShape** m_apShapes = nullptr;
    uint32_t m_nShapeCount = 0;
    uint32_t m_nShapeCapacity = 0;
    uint32_t m_nFilterGeneration = 1;
};

class RigidStatic final : public RigidActor {
public:
    static RigidStatic* Create(const Transform& pose);

private:
    explicit RigidStatic(const Transform& pose) : RigidActor(ConcreteType::eRIGID_STATIC, pose) {}
};

class RigidBody : public RigidActor {
public:
    // ---- mass ----------------------------------------------------------------------------------
    float getMass() const { return m_fMass; }
    float getInvMass() const { return m_fMass > 0.0f ? 1.0f / m_fMass : 0.0f; }
    // A mass of 0 makes the body immovable by contacts and forces (infinite mass).
    void setMass(float mass);
    Transform getCMassLocalPose() const { return m_CMassLocalPose; }
    void setCMassLocalPose(const Transform& pose);
    Vec3 getMassSpaceInertiaTensor() const { return m_vInertia; }
    void setMassSpaceInertiaTensor(const Vec3& inertia);

    // ---- velocity and forces (of the centre of mass, in the world) -----------------------------
    Vec3 getLinearVelocity() const;
    void setLinearVelocity(const Vec3& velocity, bool autowake = true);
    Vec3 getAngularVelocity() const;
    void setAngularVelocity(const Vec3& velocity, bool autowake = true);
    // Forces and accelerations act during the next step; impulses and velocity changes change the
    // velocity at once. Nothing happens to a kinematic body, a body outside a scene, or a sleeping
    // body without autowake.
    void addForce(const Vec3& force, uint8_t mode = ForceMode::eFORCE, bool autowake = true);
    void addTorque(const Vec3& torque, uint8_t mode = ForceMode::eFORCE, bool autowake = true);
    void clearForce();
    void clearTorque();

    uint8_t getRigidBodyFlags() const { return m_nBodyFlags; }
    void setRigidBodyFlag(uint8_t flag, bool value);
    void setRigidBodyFlags(uint8_t flags);

    float getMaxContactImpulse() const { return m_fMaxContactImpulse; }
    // The most a single contact may push the body in one step.
    void setMaxContactImpulse(float impulse);

    // ---- kit internal ----------------------------------------------------------------------
    // Gives the library body its mass, inertia, kinematic and gravity state.
    void ApplyMassToBody();
    // Continuous collision as the body's flag and the scene's flag say.
    void ApplyCcd();

protected:
    RigidBody(const Transform& pose);
    Transform GetMassFrame() const override { return m_CMassLocalPose; }
    // Whether a force or torque of the value acts now (waking the body when autowake asks); a
    // value that is not finite is reported under the operation's name.
    bool TakesPush(const Vec3& value, bool autowake, const char* operation);

    float m_fMass = 1.0f;
    Vec3 m_vInertia = Vec3(1.0f, 1.0f, 1.0f);
    Transform m_CMassLocalPose;
    uint8_t m_nBodyFlags = 0;
    float m_fMaxContactImpulse = 3.4028235e38f;

    friend class PhysicsScene;
};

class RigidDynamic final : public RigidBody {
public:
    static RigidDynamic* Create(const Transform& pose);

    // Moves a kinematic body to the pose over the next step (its velocity follows from the move).
    // False (reported) when the body is not kinematic or not in a scene.
    bool setKinematicTarget(const Transform& target);
    bool getKinematicTarget(Transform& target) const;

    // Damping slows the velocity by the factor 1 / (1 + damping x step) each step.
    float getLinearDamping() const { return m_fLinearDamping; }
    void setLinearDamping(float damping);
    float getAngularDamping() const { return m_fAngularDamping; }
    void setAngularDamping(float damping);
    float getMaxAngularVelocity() const { return m_fMaxAngularVelocity; }
    void setMaxAngularVelocity(float velocity);

    // Sleeping: a body whose kinetic energy per unit mass stays below the sleep threshold for
    // kSleepDelay seconds, together with everything it touches, goes to sleep. The wake counter
    // is the time the body stays awake at least.
    static constexpr float kSleepDelay = 0.4f;
    bool isSleeping() const;
    float getSleepThreshold() const { return m_fSleepThreshold; }
    void setSleepThreshold(float threshold);
    float getWakeCounter() const;
    void setWakeCounter(float seconds);
    void wakeUp();
    void putToSleep();

    // The solver runs the largest position count of the awake bodies, and at least the library's
    // default of 10 passes (its sequential passes settle contacts more slowly than the counts assume).
    void setSolverIterationCounts(uint32_t positionIterations, uint32_t velocityIterations = 1);
    void getSolverIterationCounts(uint32_t& positionIterations, uint32_t& velocityIterations) const {
        positionIterations = m_nPositionIterations;
        velocityIterations = m_nVelocityIterations;
    }

    // ---- kit internal ----------------------------------------------------------------------
    bool HasKinematicTarget() const { return m_bHasTarget; }
    void ConsumeKinematicTarget() { m_bHasTarget = false; }
    void ApplySleepThresholds();

private:
    explicit RigidDynamic(const Transform& pose);

    bool m_bHasTarget = false;
    Transform m_KinematicTarget;
    float m_fLinearDamping = 0.0f;
    float m_fAngularDamping = 0.05f;
    float m_fMaxAngularVelocity = 7.0f;
    float m_fSleepThreshold = 0.005f;
    uint32_t m_nPositionIterations = 4;
    uint32_t m_nVelocityIterations = 1;
    bool m_bStartAsleep = false; // putToSleep while outside a scene

    friend class PhysicsScene;
};

// Mass helpers over a body's shapes (simulation shapes only unless includeNonSimShapes).
namespace RigidBodyExt {
// Sets the mass frame and inertia from the shapes at the density (the centre of mass placed at
// massLocalPose when given); false (reported) when the shapes give no mass.
bool updateMassAndInertia(RigidBody& body, float density, const Vec3* massLocalPose = nullptr,
                          bool includeNonSimShapes = false);
// The same for a total mass instead of a density.
bool setMassAndUpdateInertia(RigidBody& body, float mass, const Vec3* massLocalPose = nullptr,
                             bool includeNonSimShapes = false);
// A force (or impulse) at a point: force plus torque about the centre of mass. World or actor
// frame as the names say.
void addForceAtPos(RigidBody& body, const Vec3& force, const Vec3& position, uint8_t mode = ForceMode::eFORCE,
                   bool wakeup = true);
void addForceAtLocalPos(RigidBody& body, const Vec3& force, const Vec3& position, uint8_t mode = ForceMode::eFORCE,
                        bool wakeup = true);
void addLocalForceAtLocalPos(RigidBody& body, const Vec3& force, const Vec3& position,
                             uint8_t mode = ForceMode::eFORCE, bool wakeup = true);
} // namespace RigidBodyExt

} // namespace platform
