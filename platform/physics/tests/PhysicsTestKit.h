#pragma once
// Test support for the physics kit: an allocator over the C heap that counts, an error report
// that records, a dispatcher that runs tasks on a worker thread of its own (or keeps them until
// asked), and a fixture with a foundation, the factory and one scene.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsCooking.h"
#include "platform/physics/PhysicsFoundation.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/PhysicsShape.h"
#include "platform/physics/PhysicsTask.h"
#include "tools/physics/PhysicsKitHost.h"

namespace physics_test {

using namespace platform;

class CountingAllocator final : public PhysicsAllocatorCallback {
public:
    void* allocate(size_t size, const char*, const char*, int) override {
        m_nAllocations.fetch_add(1);
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* block) override { std::free(block); }
    std::atomic<uint64_t> m_nAllocations{0};
};

class RecordingErrors final : public PhysicsErrorCallback {
public:
    void reportError(uint32_t code, const char* message, const char*, int) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_aCodes.push_back(code);
        m_aMessages.push_back(message);
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_aCodes.size();
    }
    std::mutex m_Mutex;
    std::vector<uint32_t> m_aCodes;
    std::vector<std::string> m_aMessages;
};

// Runs submitted tasks on one worker thread, or (held) keeps them until RunHeld.
class ThreadDispatcher final : public PhysicsCpuDispatcher {
public:
    explicit ThreadDispatcher(bool hold = false) : m_bHold(hold) {
        if (!hold) m_Worker = std::thread([this] { Work(); });
    }
    ~ThreadDispatcher() override {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_bStop = true;
        }
        m_Condition.notify_all();
        if (m_Worker.joinable()) m_Worker.join();
    }
    void submitTask(PhysicsBaseTask& task) override {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Tasks.push_back(&task);
            ++m_nSubmitted;
        }
        m_Condition.notify_all();
    }
    uint32_t getWorkerCount() const override { return 1; }
    void RunHeld() {
        for (;;) {
            PhysicsBaseTask* task;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                if (m_Tasks.empty()) return;
                task = m_Tasks.front();
                m_Tasks.pop_front();
            }
            task->run();
            task->release();
        }
    }
    uint32_t Submitted() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_nSubmitted;
    }
    // Waits until the worker has run and released every task handed to it (a task the test owns
    // may go only then).
    void WaitIdle() {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Condition.wait(lock, [this] { return m_Tasks.empty() && !m_bBusy; });
    }

private:
    void Work() {
        for (;;) {
            PhysicsBaseTask* task;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Condition.wait(lock, [this] { return m_bStop || !m_Tasks.empty(); });
                if (m_Tasks.empty()) return;
                task = m_Tasks.front();
                m_Tasks.pop_front();
                m_bBusy = true;
            }
            task->run();
            task->release();
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_bBusy = false;
            }
            m_Condition.notify_all();
        }
    }

    bool m_bHold;
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    std::deque<PhysicsBaseTask*> m_Tasks;
    std::thread m_Worker;
    bool m_bStop = false;
    bool m_bBusy = false;
    uint32_t m_nSubmitted = 0;
};

// A completion task that counts its runs.
class CountingTask final : public PhysicsLightCpuTask {
public:
    void run() override {
        m_nRuns.fetch_add(1);
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Condition.notify_all();
    }
    const char* getName() const override { return "CountingTask"; }
    void WaitForRuns(int runs) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Condition.wait(lock, [&] { return m_nRuns.load() >= runs; });
    }
    std::atomic<int> m_nRuns{0};
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
};

// Every pair: solve, detect, report found and lost with points; the first word of each shape's
// simulation data is a group mask: pairs whose masks share no bit are suppressed; word1 bit 0
// asks the pair callback.
inline uint16_t TestShader(uint32_t attributes0, FilterData data0, uint32_t attributes1, FilterData data1,
                           uint16_t& pairFlags, const void*, uint32_t) {
    if ((data0.word0 & data1.word0) == 0) return FilterFlag::eSUPPRESS;
    if (FilterObjectIsTrigger(attributes0) || FilterObjectIsTrigger(attributes1)) {
        pairFlags = PairFlag::eTRIGGER_DEFAULT;
        return FilterFlag::eDEFAULT;
    }
    pairFlags = PairFlag::eCONTACT_DEFAULT | PairFlag::eNOTIFY_TOUCH_FOUND | PairFlag::eNOTIFY_TOUCH_LOST |
                PairFlag::eNOTIFY_CONTACT_POINTS;
    if ((data0.word1 & 1) && (data1.word1 & 1)) return FilterFlag::eCALLBACK;
    return FilterFlag::eDEFAULT;
}

struct RecordingEvents final : public SimulationEventCallback {
    void onConstraintBreak(ConstraintInfo*, uint32_t) override {}
    void onWake(RigidActor** actors, uint32_t count) override { woken.insert(woken.end(), actors, actors + count); }
    void onSleep(RigidActor** actors, uint32_t count) override { slept.insert(slept.end(), actors, actors + count); }
    void onContact(const ContactPairHeader& header, const ContactPair* pairs, uint32_t count) override {
        for (uint32_t i = 0; i < count; ++i) {
            SContact c;
            c.actors[0] = header.actors[0];
            c.actors[1] = header.actors[1];
            c.shapes[0] = pairs[i].shapes[0];
            c.shapes[1] = pairs[i].shapes[1];
            c.events = pairs[i].events;
            c.flags = pairs[i].flags;
            c.points.resize(pairs[i].contactCount);
            pairs[i].extractContacts(c.points.data(), pairs[i].contactCount);
            contacts.push_back(c);
        }
    }
    void onTrigger(TriggerPair* pairs, uint32_t count) override { triggers.insert(triggers.end(), pairs, pairs + count); }
    void onAdvance(const RigidBody* const*, const Transform*, uint32_t) override {}

    struct SContact {
        RigidActor* actors[2];
        PhysicsShape* shapes[2];
        uint16_t events;
        uint16_t flags;
        std::vector<ContactPairPoint> points;
    };
    std::vector<RigidActor*> woken, slept;
    std::vector<SContact> contacts;
    std::vector<TriggerPair> triggers;
};

struct KillingFilter final : public SimulationFilterCallback {
    uint16_t pairFound(uint32_t, uint32_t, FilterData, const RigidActor*, const PhysicsShape*, uint32_t, FilterData,
                       const RigidActor*, const PhysicsShape*, uint16_t&) override {
        ++found;
        return kill ? FilterFlag::eKILL : FilterFlag::eDEFAULT;
    }
    void pairLost(uint32_t, uint32_t, FilterData, uint32_t, FilterData, bool) override { ++lost; }
    bool statusChange(uint32_t&, uint16_t&, uint16_t&) override { return false; }
    bool kill = true;
    int found = 0, lost = 0;
};

class PhysicsKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pFoundation = CreatePhysicsFoundation(kFoundationVersion, m_Allocator, m_Errors);
        ASSERT_NE(m_pFoundation, nullptr);
        m_pPhysics = CreatePhysics(kPhysicsVersion, *m_pFoundation, TolerancesScale());
        ASSERT_NE(m_pPhysics, nullptr);
        m_pMaterial = m_pPhysics->createMaterial(0.6f, 0.5f, 0.0f);
        m_pDispatcher = new ThreadDispatcher(HoldTasks());
        ReplaceScene(Vec3(0, 0, -10), SceneFlag::eENABLE_ACTIVETRANSFORMS | SceneFlag::eENABLE_CCD | SceneFlag::eREQUIRE_RW_LOCK |
                                          SceneFlag::eENABLE_KINEMATIC_STATIC_PAIRS | SceneFlag::eENABLE_KINEMATIC_PAIRS);
        ASSERT_NE(m_pScene, nullptr);
    }
    // A new scene of the gravity and flags, with the test shader, dispatcher, events and filter,
    // in place of the one there is.
    void ReplaceScene(const Vec3& gravity, uint32_t flags) {
        if (m_pScene != nullptr) m_pScene->release();
        SceneDesc desc;
        desc.gravity = gravity;
        desc.filterShader = TestShader;
        desc.cpuDispatcher = m_pDispatcher;
        desc.simulationEventCallback = &m_Events;
        desc.filterCallback = &m_Filter;
        desc.flags = flags;
        m_pScene = m_pPhysics->createScene(desc);
    }
    void TearDown() override {
        if (m_pScene != nullptr) {
            m_pScene->release();
        }
        for (RigidActor* actor : m_aActors) actor->release();
        delete m_pDispatcher;
        if (m_pMaterial != nullptr) m_pMaterial->release();
        if (m_pPhysics != nullptr) m_pPhysics->release();
        if (m_pFoundation != nullptr) m_pFoundation->release();
    }
    virtual bool HoldTasks() const { return false; }

    // A shape with the group mask in simulation word0 and every bit in query word0.
    PhysicsShape* Shape(const GeometryHolder& geometry, uint32_t group = 1, uint8_t flags = ShapeFlag::eSIMULATION_SHAPE |
                                                                                          ShapeFlag::eSCENE_QUERY_SHAPE) {
        PhysicsShape* shape = m_pPhysics->createShape(geometry, *m_pMaterial, true, flags);
        EXPECT_NE(shape, nullptr);
        shape->setSimulationFilterData(FilterData(group, 0, 0, 0));
        shape->setQueryFilterData(FilterData(0xFFFFFFFF, 0, 0, 0));
        return shape;
    }
    template <typename TActor>
    TActor* Add(TActor* actor, std::initializer_list<PhysicsShape*> shapes) {
        for (PhysicsShape* shape : shapes) {
            actor->attachShape(*shape);
            shape->release();
        }
        m_pScene->lockWrite();
        m_pScene->addActor(*actor);
        m_pScene->unlockWrite();
        m_aActors.push_back(actor);
        return actor;
    }
    RigidStatic* Floor(uint32_t group = 1) {
        return Add(m_pPhysics->createRigidStatic(Transform(Vec3(0, 0, -1))), {Shape(BoxGeometry(50, 50, 1), group)});
    }
    RigidDynamic* Box(const Vec3& position, uint32_t group = 1, float half = 0.5f) {
        RigidDynamic* body = m_pPhysics->createRigidDynamic(Transform(position));
        body->attachShape(*Shape(BoxGeometry(half, half, half), group));
        body->getShape(0)->release();
        RigidBodyExt::updateMassAndInertia(*body, 1.0f);
        m_pScene->lockWrite();
        m_pScene->addActor(*body);
        m_pScene->unlockWrite();
        m_aActors.push_back(body);
        return body;
    }
    // One step of dt, run by the dispatcher's thread, fetched here.
    void Step(float dt = 1.0f / 60.0f) {
        m_pScene->lockWrite();
        ASSERT_TRUE(m_pScene->simulate(dt));
        m_pScene->unlockWrite();
        m_pScene->lockWrite();
        ASSERT_TRUE(m_pScene->fetchResults(true));
        m_pScene->unlockWrite();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    // A square floor at z = 0 centred on the origin, in the scene: cells x cells squares of the
    // given side, two triangles each, facing up, cooked by the kit, of the material.
    RigidStatic* GridFloor(int cells, float side, PhysicsMaterial& material) {
        const SGridFloor floor = MakeGridFloor(cells, side);
        PhysicsCooking* cooking = CreatePhysicsCooking(kPhysicsVersion, *m_pFoundation, CookingParams());
        TriangleMesh* mesh = cooking->createTriangleMesh(floor.Desc(), m_pPhysics->getPhysicsInsertionCallback());
        cooking->release();
        EXPECT_NE(mesh, nullptr);
        if (mesh == nullptr) return nullptr;
        PhysicsShape* shape = Shape(TriangleMeshGeometry(mesh));
        mesh->release();
        PhysicsMaterial* materials[1] = {&material};
        shape->setMaterials(materials, 1);
        return Add(m_pPhysics->createRigidStatic(Transform::Identity()), {shape});
    }
    Vec3 Position(RigidActor* actor) {
        m_pScene->lockRead();
        const Vec3 p = actor->getGlobalPose().p;
        m_pScene->unlockRead();
        return p;
    }

    CountingAllocator m_Allocator;
    RecordingErrors m_Errors;
    PhysicsFoundation* m_pFoundation = nullptr;
    Physics* m_pPhysics = nullptr;
    PhysicsMaterial* m_pMaterial = nullptr;
    ThreadDispatcher* m_pDispatcher = nullptr;
    PhysicsScene* m_pScene = nullptr;
    RecordingEvents m_Events;
    KillingFilter m_Filter;
    std::vector<RigidActor*> m_aActors;
};

} // namespace physics_test
