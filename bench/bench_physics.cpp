// Simulation steps of 1,000 boxes on a triangle-mesh floor: the physics kit's scene and the
// physics backend's frame, against the same scene on plain Bullet, in the same run.
//
// The floor is a 100 m square of 2 m squares (5,000 triangles), cooked by the kit; the boxes
// (1 m cubes) stand in a 40 x 25 grid 2 m apart, dropped from 0.6 m to 2.4 m, turned about the
// vertical. Each benchmark iteration builds the scene (not timed) and runs 240 steps of 1/60 s
// (timed): the boxes fall, land, bounce and rest. Every box stays awake throughout (sleeping is
// off on all sides), so each step does the same kind of work. Reported: the time of the 240
// steps, and ms_per_step.
//   - kit: PhysicsScene::simulate and fetchResults (the step runs on the calling thread), with a
//     filter shader that asks for contacts and touch reports, active transforms on;
//   - backend: the physics manager's frame (step clock, end of step, hand-over of moved
//     objects, start of the next step) over physics objects, the engine's job queue without
//     workers (the caller runs the step);
//   - bullet: btDiscreteDynamicsWorld::stepSimulation as the library comes (dynamic AABB tree,
//     sequential impulses with its 10 passes, its own box-triangle contacts: one point per
//     triangle a step), friction 0.6 and restitution 0.4 for every contact, as the others use.
// The kit does more per box-triangle pair than plain Bullet (a separating-axis test and the
// clipped face: a landing box gets its four corners at once; see platform/physics/
// PhysicsContacts.h), and keeps pair records for its filtering and reports.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "btBulletCollisionCommon.h"
#include "btBulletDynamicsCommon.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsCooking.h"
#include "platform/physics/PhysicsFoundation.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/PhysicsMesh.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/PhysicsShape.h"
#include "platform/physics/PhysicsTask.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/physics_physx/ZCollisionShape.h"
#include "runtime/physics_physx/_internal/collisionmanagerphysx.h"
#include "runtime/physics_physx/_internal/physicsmanagerphysx.h"
#include "runtime/physics_physx/_internal/physicsobjectphysx.h"
#include "tools/physics/PhysicsKitHost.h"

using namespace platform;

namespace {

constexpr int kSteps = 240;
constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr float kStep = 1.0f / 60.0f;

// ---- the scene, as numbers ------------------------------------------------------------------------

const SGridFloor& Floor() {
    static const SGridFloor floor = MakeGridFloor(50, 2.0f);
    return floor;
}

struct SBoxPlacement {
    float x, y, z, yaw;
};

SBoxPlacement BoxPlacement(int i) {
    const int column = i % kColumns, row = i / kColumns;
    return SBoxPlacement{float(column) * 2.0f - 39.0f + 0.3f, float(row) * 2.0f - 24.0f + 0.3f,
                         0.6f + 0.2f * float((i * 7) % 10), 0.1f * float(i % 8)};
}

Quat Yaw(float angle) { return Quat(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)); }

// ---- the kit ---------------------------------------------------------------------------------------

uint16_t ContactsAndTouches(uint32_t, FilterData, uint32_t, FilterData, uint16_t& pairFlags, const void*, uint32_t) {
    pairFlags = PairFlag::eCONTACT_DEFAULT | PairFlag::eNOTIFY_TOUCH_FOUND | PairFlag::eNOTIFY_TOUCH_LOST;
    return FilterFlag::eDEFAULT;
}

struct SKitEvents final : public SimulationEventCallback {
    void onConstraintBreak(ConstraintInfo*, uint32_t) override {}
    void onWake(RigidActor**, uint32_t count) override { events += count; }
    void onSleep(RigidActor**, uint32_t count) override { events += count; }
    void onContact(const ContactPairHeader&, const ContactPair*, uint32_t count) override { events += count; }
    void onTrigger(TriggerPair*, uint32_t count) override { events += count; }
    void onAdvance(const RigidBody* const*, const Transform*, uint32_t) override {}
    uint64_t events = 0;
};

// The kit's objects for as long as a benchmark runs (one foundation at a time).
struct SKit {
    SKit() {
        material = host.Physics().createMaterial(0.6f, 0.5f, 0.4f);
        mesh = host.Cooking().createTriangleMesh(Floor().Desc(), host.Physics().getPhysicsInsertionCallback());
    }
    ~SKit() {
        mesh->release();
        material->release();
    }
    ZPhysicsKitHost host;
    PhysicsMaterial* material = nullptr;
    TriangleMesh* mesh = nullptr;
};

void KitScene(benchmark::State& state) {
    SKit kit;
    double seconds = 0.0;
    uint64_t runs = 0;
    for (auto _ : state) {
        SKitEvents events;
        SceneDesc desc;
        desc.gravity = Vec3(0, 0, -9.81f);
        desc.filterShader = ContactsAndTouches;
        desc.cpuDispatcher = &kit.host.Dispatcher();
        desc.simulationEventCallback = &events;
        desc.flags = SceneFlag::eENABLE_ACTIVETRANSFORMS;
        PhysicsScene* scene = kit.host.Physics().createScene(desc);
        std::vector<RigidActor*> actors;
        RigidStatic* ground = kit.host.Physics().createRigidStatic(Transform::Identity());
        PhysicsShape* groundShape = kit.host.Physics().createShape(TriangleMeshGeometry(kit.mesh), *kit.material, true);
        groundShape->setSimulationFilterData(FilterData(1, 0, 0, 0));
        ground->attachShape(*groundShape);
        groundShape->release();
        actors.push_back(ground);
        PhysicsShape* boxShape = nullptr;
        for (int i = 0; i < kColumns * kRows; ++i) {
            const SBoxPlacement p = BoxPlacement(i);
            RigidDynamic* box = kit.host.Physics().createRigidDynamic(Transform(Yaw(p.yaw), Vec3(p.x, p.y, p.z)));
            boxShape = kit.host.Physics().createShape(BoxGeometry(0.5f, 0.5f, 0.5f), *kit.material, true);
            boxShape->setSimulationFilterData(FilterData(1, 0, 0, 0));
            box->attachShape(*boxShape);
            boxShape->release();
            RigidBodyExt::updateMassAndInertia(*box, 1.0f);
            box->setSleepThreshold(0.0f);
            actors.push_back(box);
        }
        scene->lockWrite();
        for (RigidActor* actor : actors) scene->addActor(*actor);
        scene->unlockWrite();

        const auto start = std::chrono::steady_clock::now();
        for (int s = 0; s < kSteps; ++s) {
            scene->lockWrite();
            if (scene->simulate(kStep)) scene->fetchResults(true);
            uint32_t moved = 0;
            scene->getActiveTransforms(moved);
            scene->unlockWrite();
            benchmark::DoNotOptimize(moved);
        }
        const auto end = std::chrono::steady_clock::now();
        seconds += std::chrono::duration<double>(end - start).count();
        ++runs;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());

        kit.host.Dispatcher().RunHeld();
        scene->release();
        for (RigidActor* actor : actors) actor->release();
        benchmark::DoNotOptimize(events.events);
    }
    state.counters["ms_per_step"] = seconds * 1000.0 / double(runs * kSteps);
}
BENCHMARK(KitScene)->Name("physics/1000_boxes_on_mesh/kit")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// ---- the backend -------------------------------------------------------------------------------------

void BackendFrames(benchmark::State& state) {
    CreateEntitySlotTable();
    // The floor as the collision manager's mesh primitive: the triangles' corners in order.
    const SGridFloor& f = Floor();
    SCollisionPrimitiveList floorList;
    floorList.m_aData.Resize(2);
    for (uint32_t corner : f.m_aTriangles) {
        floorList.m_aData.PushBack(float4(f.m_aPoints[corner * 3], f.m_aPoints[corner * 3 + 1], f.m_aPoints[corner * 3 + 2], 0.0f));
    }
    floorList.m_aPrimitives.PushBack(SCollisionPrimitive{5, 0, 0, int32_t(f.m_aTriangles.size() / 3)});
    double seconds = 0.0;
    uint64_t runs = 0;
    for (auto _ : state) {
        g_pPhysicsManager = new ZPhysicsManager();
        g_pCollisionManager = new ZCollisionManager();
        ZPhysicsManager& manager = *g_pPhysicsManager;
        std::vector<ZPhysicsObject*> objects;
        ZCollisionShape* floorShape = g_pCollisionManager->CreateCompoundShape(floorList);
        SMatrix43 identity{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
        ZEntityRef owner;
        auto* floor = static_cast<ZPhysicsObject*>(manager.CreatePhysicsObject(floorShape, identity, 1.0f, owner, 0));
        floorShape->Release();
        floor->SetMotionKind(ZPhysicsObject::MOTION_STATIC, false);
        manager.AddObject(floor, nullptr);
        objects.push_back(floor);
        ZCollisionShape* boxShape = g_pCollisionManager->CreateBoxShape(float4(0.5f, 0.5f, 0.5f, 0.0f));
        for (int i = 0; i < kColumns * kRows; ++i) {
            const SBoxPlacement p = BoxPlacement(i);
            const float c = std::cos(p.yaw), s = std::sin(p.yaw);
            SMatrix43 world{{c, s, 0}, {-s, c, 0}, {0, 0, 1}, {p.x, p.y, p.z}};
            ZEntityRef boxOwner;
            auto* box = static_cast<ZPhysicsObject*>(manager.CreatePhysicsObject(boxShape, world, 1.0f, boxOwner, 0));
            box->SetMotionKind(ZPhysicsObject::MOTION_DYNAMIC, false);
            box->SetSleepThreshold(0.0f);
            manager.AddObject(box, nullptr);
            objects.push_back(box);
        }
        boxShape->Release();
        manager.SetGravity(float4(0, 0, -9.81f, 0));
        int64_t gameTime = 0;
        const int64_t ticksPerFrame = (int64_t(1) << 20) / 60 + 1;

        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < kSteps; ++f) {
            gameTime += ticksPerFrame;
            manager.ComputeSteps(gameTime);
            manager.FinishStep();
            manager.SyncMovedObjects();
            manager.StartStep();
        }
        manager.FinishStep();
        const auto end = std::chrono::steady_clock::now();
        seconds += std::chrono::duration<double>(end - start).count();
        ++runs;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());

        for (ZPhysicsObject* object : objects) manager.ReleaseObject(object);
        delete g_pCollisionManager;
        g_pCollisionManager = nullptr;
        delete g_pPhysicsManager;
        g_pPhysicsManager = nullptr;
    }
    DestroyEntitySlotTable();
    state.counters["ms_per_step"] = seconds * 1000.0 / double(runs * kSteps);
}
BENCHMARK(BackendFrames)->Name("physics/1000_boxes_on_mesh/backend")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// ---- plain Bullet ------------------------------------------------------------------------------------

void PlainBullet(benchmark::State& state) {
    const SGridFloor& f = Floor();
    double seconds = 0.0;
    uint64_t runs = 0;
    for (auto _ : state) {
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
        world.setGravity(btVector3(0, 0, -9.81f));
        world.getSolverInfo().m_numIterations = 10;

        btTriangleIndexVertexArray triangles(int(f.m_aTriangles.size() / 3), reinterpret_cast<int*>(const_cast<uint32_t*>(f.m_aTriangles.data())),
                                             3 * int(sizeof(uint32_t)), int(f.m_aPoints.size() / 3),
                                             const_cast<float*>(f.m_aPoints.data()), 3 * int(sizeof(float)));
        btBvhTriangleMeshShape groundShape(&triangles, true, true);
        btRigidBody ground(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &groundShape));
        // Products with the boxes' values give friction 0.6 and restitution 0.4.
        ground.setFriction(1.0f);
        ground.setRestitution(1.0f);
        world.addRigidBody(&ground);

        btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
        btVector3 inertia;
        boxShape.calculateLocalInertia(1.0f, inertia);
        std::vector<btRigidBody*> boxes;
        for (int i = 0; i < kColumns * kRows; ++i) {
            const SBoxPlacement p = BoxPlacement(i);
            btTransform pose(btQuaternion(btVector3(0, 0, 1), p.yaw), btVector3(p.x, p.y, p.z));
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &boxShape, inertia);
            info.m_startWorldTransform = pose;
            auto* box = new btRigidBody(info);
            box->setFriction(0.6f);
            box->setRestitution(0.4f);
            box->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(box);
            boxes.push_back(box);
        }

        const auto start = std::chrono::steady_clock::now();
        for (int s = 0; s < kSteps; ++s) world.stepSimulation(kStep, 0, kStep);
        const auto end = std::chrono::steady_clock::now();
        seconds += std::chrono::duration<double>(end - start).count();
        ++runs;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());

        for (btRigidBody* box : boxes) {
            world.removeRigidBody(box);
            delete box;
        }
        world.removeRigidBody(&ground);
    }
    state.counters["ms_per_step"] = seconds * 1000.0 / double(runs * kSteps);
}
BENCHMARK(PlainBullet)->Name("physics/1000_boxes_on_mesh/bullet")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
