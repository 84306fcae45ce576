#pragma once
// IPhysicsManager: the one object through which the engine owns the physics kit: the scene, its
// locks, its fixed-rate stepping and the objects in it (ZPhysicsManager implements it). Reached
// through g_pPhysicsManager.
//
// Operations after those of IComponentInterface, in slot order. The rows of destructible objects,
// constraints, character controllers, physics systems and collections come with their classes.
#include <cstdint>

#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/math/float4.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/entity/ZEntityRef.h"

class IPhysicsAggregate;
class IPhysicsObject;
class ZCollisionShape;
class ZPhysicsSystemBase;

// The step clock (GetStepInfo).
struct SPhysicsStepInfo {
    uint32_t m_nSteps = 0;            // sub-steps to run this frame (0: no step)
    float m_fStepTime = 0.0f;         // m_nSteps x step length, seconds
    float m_fSimulationClock = 0.0f;  // seconds of game time the simulation has covered
    float m_fGameClock = 0.0f;        // game time of the frame, seconds
    uint32_t m_nLastSteps = 0;        // sub-steps of the last frame that stepped
    float m_fInterpolation = 0.0f;    // 0..1: where rendering time lies between the last two poses
};
static_assert(sizeof(SPhysicsStepInfo) == 24);

using PhysicsStepListener = ZDelegate<void(uint32_t)>;

class IPhysicsManager : public IComponentInterface {
public:
    // Sets this frame's sub-step count and step time from the frame's game time (ticks of
    // 2^-20 s).
    virtual void ComputeSteps(int64_t gameTimeTicks) = 0;
    virtual void StartStep() = 0;
    virtual void FinishStep() = 0;
    virtual bool IsStepRunning() const = 0;
    virtual SPhysicsStepInfo* GetStepInfo() = 0;
    virtual void SetMaxSubSteps(uint32_t count) = 0;
    virtual uint32_t GetMaxSubSteps() const = 0;
    virtual int32_t ResetStepClock() = 0;
    virtual void LockWrite(const char* fileName, uint32_t line) = 0;
    virtual void UnlockWrite() = 0;
    virtual void LockRead(const char* fileName, uint32_t line) = 0;
    virtual void UnlockRead() = 0;
    virtual void SetCCDEnabled(bool enabled) = 0;
    virtual void SyncMovedObjects() = 0;
    virtual void FlushDeferredReleases() = 0;
    virtual void ClearMovedObjects() = 0;
    virtual float GetTimeStep() const = 0;
    virtual bool HasPreStepListener(const PhysicsStepListener& listener) const = 0;
    virtual void AddPreStepListener(const PhysicsStepListener& listener) = 0;
    virtual void RemovePreStepListener(const PhysicsStepListener& listener) = 0;
    virtual void AddPostStepListener(const PhysicsStepListener& listener) = 0;
    virtual void RemovePostStepListener(const PhysicsStepListener& listener) = 0;
    virtual void SetGravity(const float4& gravity) = 0;
    virtual const float4* GetGravity() const = 0;
    virtual void SetStepsPerSecond(uint16_t steps) = 0;
    virtual uint16_t GetStepsPerSecond() const = 0;
    // Kind 0: a physics object; other kinds (kind 1, the destructible object, comes with its
    // class): null. The object is posed by the matrix and given the density; the caller's owner
    // reference is cleared. Not in the scene.
    virtual IPhysicsObject* CreatePhysicsObject(ZCollisionShape* shape, const SMatrix43& world, float density,
                                                ZEntityRef& owner, uint32_t kind) = 0;
    virtual bool AddObject(IPhysicsObject* object, IPhysicsAggregate* aggregate) = 0;
    virtual void RemoveObject(IPhysicsObject* object) = 0;
    virtual void ReleaseObject(IPhysicsObject* object) = 0;
    virtual IPhysicsAggregate* CreateAggregate(uint32_t maxActors, bool selfCollision) = 0;
    virtual bool AddAggregate(IPhysicsAggregate* aggregate) = 0;
    virtual void RemoveAggregate(IPhysicsAggregate* aggregate) = 0;
    virtual void ReleaseAggregate(IPhysicsAggregate* aggregate) = 0;
    virtual void ReleasePhysicsSystem(ZPhysicsSystemBase* system) = 0;
    virtual void SetUserValueA(int32_t value) = 0;
    virtual bool ReservedQuery() = 0;
    virtual void ReservedOperation() = 0;
    virtual void SetUserValueB(int32_t value) = 0;
    virtual void DestroyScene(bool releasePhysics) = 0;
    virtual void RecreateScene() = 0;

    static TypeID StaticTypeID() { return TypeOf<IPhysicsManager>(); }
};

class ZPhysicsManager;
class ZCollisionManager;

// The process-wide managers (set while the physics module runs; tests set them themselves).
extern ZPhysicsManager* g_pPhysicsManager;
extern ZCollisionManager* g_pCollisionManager;
