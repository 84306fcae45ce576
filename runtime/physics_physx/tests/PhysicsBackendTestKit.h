#pragma once
// Test support of the physics backend (include from tests only): a fixture with the entity slot
// table, the physics manager and the collision manager published as the process-wide managers, an
// entity class that records what the backend tells it, and helpers to build objects and run
// frames the way the engine's frame function does.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsShape.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/entity/ZEntityType.h"
#include "runtime/physics/IDynamicPhysics.h"
#include "runtime/physics/ITriggerPhysics.h"
#include "runtime/physics_physx/ZCollisionShape.h"
#include "runtime/physics_physx/_internal/collisionmanagerphysx.h"
#include "runtime/physics_physx/_internal/physicsmanagerphysx.h"
#include "runtime/physics_physx/_internal/physicsobjectphysx.h"

namespace physics_backend_test {

// An entity that owns physics objects and triggers and counts what it hears.
class ZRecordingPhysicsEntity final : public ZEntityImpl, public IDynamicPhysics, public ITriggerPhysics {
public:
    explicit ZRecordingPhysicsEntity(ZEntityType* type) : ZEntityImpl(SEntityConstructionArgs::ForType(type)) {}

    ZVariantRef GetTypedSelf() override { return ZEntityImpl::GetTypedSelf(); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override { return ZEntityImpl::QueryInterface(type); }

    void OnPhysicsWake() override { ++m_nWakes; }
    void OnPhysicsSleep() override { ++m_nSleeps; }
    void OnRemovedFromSimulation(ZPhysicsObject*) override { ++m_nRemovals; }
    void SyncFromPhysics(ZPhysicsObject*) override { ++m_nSyncs; }
    void OnTriggerEnter(const ZEntityRef& other) override { m_aEntered.push_back(other); }
    void OnTriggerLeave(const ZEntityRef& other) override { m_aLeft.push_back(other); }

    int m_nWakes = 0, m_nSleeps = 0, m_nRemovals = 0, m_nSyncs = 0;
    std::vector<ZEntityRef> m_aEntered, m_aLeft;
};

// A record whose interface table names IDynamicPhysics and ITriggerPhysics at their places in
// ZRecordingPhysicsEntity, and entities made on it.
class ZRecordingEntities {
public:
    ZRecordingEntities() : m_pType(ZEntityType::New()) {}
    ~ZRecordingEntities() {
        m_aEntities.clear();
        ZEntityType::Delete(m_pType);
    }

    ZRecordingPhysicsEntity* Make() {
        auto entity = std::make_unique<ZRecordingPhysicsEntity>(m_pType);
        if (m_pType->m_pInterfaces == nullptr || m_pType->m_pInterfaces->IsEmpty()) {
            m_pType->EnsureOwnTables(ZEntityType::SHARED_INTERFACES);
            const char* slot = static_cast<const char*>(entity->GetEntityRef().GetSlot());
            m_pType->m_pInterfaces->PushBack(SEntityInterfaceEntry{
                TypeOf<IDynamicPhysics>(), reinterpret_cast<const char*>(static_cast<IDynamicPhysics*>(entity.get())) - slot});
            m_pType->m_pInterfaces->PushBack(SEntityInterfaceEntry{
                TypeOf<ITriggerPhysics>(), reinterpret_cast<const char*>(static_cast<ITriggerPhysics*>(entity.get())) - slot});
        }
        m_aEntities.push_back(std::move(entity));
        return m_aEntities.back().get();
    }

private:
    ZEntityType* m_pType;
    std::vector<std::unique_ptr<ZRecordingPhysicsEntity>> m_aEntities;
};

// An engine array of the values.
template <typename T>
TArray<T> Array(std::initializer_list<T> values) {
    TArray<T> array;
    for (const T& value : values) array.PushBack(value);
    return array;
}

// 60 Hz frames in ticks of 2^-20 s.
constexpr int64_t kTicksPerFrame = (int64_t(1) << 20) / 60 + 1;

class PhysicsBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateEntitySlotTable());
        g_pPhysicsManager = new ZPhysicsManager();
        ASSERT_NE(g_pPhysicsManager->GetScene(), nullptr);
        g_pCollisionManager = new ZCollisionManager();
        m_pEntities = std::make_unique<ZRecordingEntities>();
    }
    void TearDown() override {
        if (g_pPhysicsManager->IsStepRunning()) g_pPhysicsManager->FinishStep();
        // Objects the test left go with the manager.
        for (ZPhysicsObjectWeakRef& tracked : m_aTracked) {
            auto* object = static_cast<ZPhysicsObject*>(tracked.Get());
            if (object != nullptr && !Manager().IsReleasePending(object)) Manager().ReleaseObject(object);
        }
        m_aTracked.clear();
        delete g_pCollisionManager;
        g_pCollisionManager = nullptr;
        delete g_pPhysicsManager;
        g_pPhysicsManager = nullptr;
        m_pEntities.reset();
        DestroyEntitySlotTable();
    }

    ZPhysicsManager& Manager() { return *g_pPhysicsManager; }
    ZCollisionManager& Collision() { return *g_pCollisionManager; }

    // An object over a box (half size) posed at the position, of the motion kind, in the scene.
    ZPhysicsObject* AddBox(const float4& position, uint32_t kind = ZPhysicsObject::MOTION_DYNAMIC, float half = 0.5f,
                           ZEntityRef owner = ZEntityRef()) {
        ZCollisionShape* shape = Collision().CreateBoxShape(float4(half, half, half, 0.0f));
        SMatrix43 world{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {position.x, position.y, position.z}};
        auto* object = static_cast<ZPhysicsObject*>(Manager().CreatePhysicsObject(shape, world, 1.0f, owner, 0));
        shape->Release();
        object->SetMotionKind(kind, false);
        EXPECT_TRUE(Manager().AddObject(object, nullptr));
        return Track(object);
    }
    // The object goes at the end of the test unless the test released it.
    ZPhysicsObject* Track(ZPhysicsObject* object) {
        m_aTracked.emplace_back();
        ZPhysicsObjectWeakRef::Assign(m_aTracked.back(), object);
        return object;
    }

    // One frame as the frame function runs it: the step clock, the end of last frame's step and
    // its hand-over, then the start of this frame's step.
    void Frame(int64_t ticks = kTicksPerFrame) {
        m_nGameTime += ticks;
        Manager().ComputeSteps(m_nGameTime);
        Manager().FinishStep();
        Manager().SyncMovedObjects();
        Manager().StartStep();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    std::unique_ptr<ZRecordingEntities> m_pEntities;
    std::vector<ZPhysicsObjectWeakRef> m_aTracked;
    int64_t m_nGameTime = 0;
};

} // namespace physics_backend_test
