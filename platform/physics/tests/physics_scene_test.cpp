// The kit's scene: bodies fall, rest and sleep; the filter shader, the pair callback and the solver
// decide what collides and what is reported; events arrive in fetchResults; kinematic targets,
// aggregates, masses and the step hand-over behave as the kit promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/GeometryQuery.h"
#include "platform/physics/PhysicsAggregate.h"
#include "platform/physics/PhysicsCooking.h"
#include "platform/physics/PhysicsMesh.h"
#include "platform/physics/tests/PhysicsTestKit.h"

namespace physics_test {
namespace {

TEST_F(PhysicsKitTest, FoundationIsUniqueAndCarriesTheKitsMemory) {
    EXPECT_GT(m_Allocator.m_nAllocations.load(), 0u);
    RecordingErrors other;
    CountingAllocator allocator;
    EXPECT_EQ(CreatePhysicsFoundation(kFoundationVersion, allocator, other), nullptr);
    EXPECT_EQ(other.Count(), 1u);
    EXPECT_EQ(CreatePhysics(kPhysicsVersion, *m_pFoundation, TolerancesScale()), nullptr);
}

TEST_F(PhysicsKitTest, BoxFallsRestsOnTheFloorAndSleeps) {
    Floor();
    RigidDynamic* box = Box(Vec3(0, 0, 2));
    box->setActorFlag(ActorFlag::eSEND_SLEEP_NOTIFIES, true);
    bool movedReported = false;
    for (int i = 0; i < 240 && !box->isSleeping(); ++i) {
        Step();
        m_pScene->lockRead();
        uint32_t count = 0;
        const ActiveTransform* transforms = m_pScene->getActiveTransforms(count);
        for (uint32_t k = 0; k < count; ++k) movedReported |= transforms[k].actor == box;
        m_pScene->unlockRead();
    }
    EXPECT_TRUE(movedReported);
    EXPECT_TRUE(box->isSleeping());
    EXPECT_NEAR(Position(box).z, 0.5f, 0.05f);
    ASSERT_EQ(m_Events.slept.size(), 1u);
    EXPECT_EQ(m_Events.slept[0], box);
    // Touch found when it landed, with points whose normal points from the floor to the box.
    auto found = std::find_if(m_Events.contacts.begin(), m_Events.contacts.end(), [&](const auto& c) {
        return c.events == PairFlag::eNOTIFY_TOUCH_FOUND;
    });
    ASSERT_NE(found, m_Events.contacts.end());
    ASSERT_FALSE(found->points.empty());
    const int boxSide = found->actors[0] == box ? 0 : 1;
    const float up = found->points[0].normal.z;
    EXPECT_NEAR(boxSide == 0 ? up : -up, 1.0f, 1e-3f);
}

TEST_F(PhysicsKitTest, BoxesLandFlatAndSlideWithoutCatchingOnTheEdgesOfMeshes) {
    // A bouncy floor of 1 m squares from -10 to 10 (the slider's material below keeps to its own
    // friction).
    PhysicsMaterial* bouncy = m_pPhysics->createMaterial(0.6f, 0.5f, 0.4f);
    ASSERT_NE(GridFloor(20, 1.0f, *bouncy), nullptr);
    // Landing at 7 m/s (deep in the floor after the step it arrives) and bouncing: whole faces
    // touch, so it does not tip over (it may turn about the vertical and move a little aside).
    RigidDynamic* lander = Box(Vec3(-5.3f, -5.3f, 2.6f));
    m_pScene->lockWrite();
    lander->getShape(0)->setMaterials(&bouncy, 1);
    m_pScene->unlockWrite();
    // A hull (a cooked cube of half size 0.4) landing the same way.
    const float cube[8][3] = {{-0.4f, -0.4f, -0.4f}, {0.4f, -0.4f, -0.4f}, {0.4f, 0.4f, -0.4f}, {-0.4f, 0.4f, -0.4f},
                              {-0.4f, -0.4f, 0.4f},  {0.4f, -0.4f, 0.4f},  {0.4f, 0.4f, 0.4f},  {-0.4f, 0.4f, 0.4f}};
    PhysicsCooking* hullCooking = CreatePhysicsCooking(kPhysicsVersion, *m_pFoundation, CookingParams());
    ConvexMeshDesc hullDesc;
    hullDesc.points = {8, 12, cube};
    ConvexMesh* hullMesh = hullCooking->createConvexMesh(hullDesc, m_pPhysics->getPhysicsInsertionCallback());
    hullCooking->release();
    ASSERT_NE(hullMesh, nullptr);
    RigidDynamic* hull = m_pPhysics->createRigidDynamic(Transform(Vec3(3.3f, -6.6f, 2.5f)));
    hull->attachShape(*Shape(ConvexMeshGeometry(hullMesh)));
    hull->getShape(0)->release();
    hull->getShape(0)->setMaterials(&bouncy, 1);
    bouncy->release();
    hullMesh->release();
    RigidBodyExt::updateMassAndInertia(*hull, 1.0f);
    m_pScene->lockWrite();
    m_pScene->addActor(*hull);
    m_pScene->unlockWrite();
    m_aActors.push_back(hull);
    // A box sliding without friction across many triangle edges (diagonals and sides) at 4 m/s,
    // and a ball rolling across them at 8 m/s.
    RigidDynamic* slider = Box(Vec3(-8.3f, 4.3f, 0.5f));
    PhysicsMaterial* slippery = m_pPhysics->createMaterial(0.0f, 0.0f, 0.0f);
    slippery->setFrictionCombineMode(CombineMode::eMIN);
    m_pScene->lockWrite();
    slider->getShape(0)->setMaterials(&slippery, 1);
    slider->setLinearVelocity(Vec3(4.0f, 1.0f, 0.0f));
    m_pScene->unlockWrite();
    slippery->release();
    RigidDynamic* ball = m_pPhysics->createRigidDynamic(Transform(Vec3(-9.0f, -2.0f, 0.3f)));
    ball->attachShape(*Shape(SphereGeometry(0.3f)));
    ball->getShape(0)->release();
    RigidBodyExt::updateMassAndInertia(*ball, 1.0f);
    m_pScene->lockWrite();
    m_pScene->addActor(*ball);
    ball->setLinearVelocity(Vec3(8.0f, 1.5f, 0.0f));
    m_pScene->unlockWrite();
    m_aActors.push_back(ball);
    float ballHigh = 0.0f, ballVz = 0.0f;
    float lowest = 1.0f, highest = 0.0f, fastestTurn = 0.0f;
    for (int i = 0; i < 40; ++i) {
        Step();
        const float z = Position(slider).z;
        lowest = std::min(lowest, z);
        highest = std::max(highest, z);
        m_pScene->lockRead();
        fastestTurn = std::max(fastestTurn, slider->getAngularVelocity().magnitude());
        ballHigh = std::max(ballHigh, ball->getGlobalPose().p.z);
        ballVz = std::max(ballVz, std::fabs(ball->getLinearVelocity().z));
        m_pScene->unlockRead();
    }
    Steps(80);
    EXPECT_NEAR(Position(lander).x, -5.3f, 0.3f);
    EXPECT_NEAR(Position(lander).y, -5.3f, 0.3f);
    EXPECT_NEAR(Position(lander).z, 0.5f, 0.005f);
    m_pScene->lockRead();
    // Upright (a turn about the vertical is free).
    EXPECT_GT(lander->getGlobalPose().q.rotate(Vec3(0, 0, 1)).z, 0.9999f);
    EXPECT_GT(hull->getGlobalPose().q.rotate(Vec3(0, 0, 1)).z, 0.9999f);
    m_pScene->unlockRead();
    EXPECT_NEAR(Position(hull).x, 3.3f, 0.3f);
    EXPECT_NEAR(Position(hull).y, -6.6f, 0.3f);
    EXPECT_NEAR(Position(hull).z, 0.4f, 0.005f);
    EXPECT_GT(lowest, 0.47f);
    EXPECT_LT(highest, 0.53f);
    EXPECT_LT(fastestTurn, 0.5f);
    EXPECT_NEAR(Position(slider).x, -8.3f + 2.0f * 4.0f, 0.05f);
    // The ball rolls over edges without being thrown up by them.
    EXPECT_LT(ballHigh, 0.32f);
    EXPECT_LT(ballVz, 1.0f);
}

TEST_F(PhysicsKitTest, TouchReportsSurvivePairsThatNewBoundsAddAfterTheStep) {
    // A floor of 2 m squares and a thousand boxes dropped onto it, turned: the bounds the step
    // leaves find new pairs (which moves the library's pair array) after the step's touches were
    // seen. (Without continuous collision, which finds them before the step.)
    ReplaceScene(Vec3(0, 0, -9.81f), SceneFlag::eENABLE_ACTIVETRANSFORMS | SceneFlag::eREQUIRE_RW_LOCK);
    ASSERT_NE(m_pScene, nullptr);
    PhysicsMaterial* bouncy = m_pPhysics->createMaterial(0.6f, 0.5f, 0.4f);
    ASSERT_NE(GridFloor(50, 2.0f, *bouncy), nullptr);
    std::vector<RigidDynamic*> boxes;
    for (int i = 0; i < 1000; ++i) {
        const float yaw = 0.05f * float(i % 8);
        RigidDynamic* box = Box(Vec3(float(i % 40) * 2.0f - 38.7f, float(i / 40) * 2.0f - 23.7f, 0.6f + 0.2f * float((i * 7) % 10)));
        m_pScene->lockWrite();
        box->setGlobalPose(Transform(Quat(0, 0, std::sin(yaw), std::cos(yaw)), box->getGlobalPose().p));
        box->getShape(0)->setMaterials(&bouncy, 1);
        box->setSleepThreshold(0.0f);
        m_pScene->unlockWrite();
        boxes.push_back(box);
    }
    bouncy->release();
    Steps(60);
    size_t found = 0;
    for (const auto& contact : m_Events.contacts) found += contact.events == PairFlag::eNOTIFY_TOUCH_FOUND;
    EXPECT_GE(found, 1000u);
    for (RigidDynamic* box : boxes) EXPECT_LT(Position(box).z, 1.0f);
}

TEST_F(PhysicsKitTest, SuppressedPairsFallThroughAndKilledPairsAskTheCallbackOnce) {
    Floor(1);
    RigidDynamic* suppressed = Box(Vec3(0, 0, 1), 2);
    // Word1 bit 0 on both shapes sends the pair to the callback, which kills it.
    RigidStatic* floor2 = Add(m_pPhysics->createRigidStatic(Transform(Vec3(10, 0, -1))), {Shape(BoxGeometry(2, 2, 1), 4)});
    floor2->getShape(0)->setSimulationFilterData(FilterData(4, 1, 0, 0));
    RigidDynamic* killed = Box(Vec3(10, 0, 1), 4);
    killed->getShape(0)->setSimulationFilterData(FilterData(4, 1, 0, 0));
    Steps(60);
    EXPECT_LT(Position(suppressed).z, -1.0f);
    EXPECT_LT(Position(killed).z, -1.0f);
    EXPECT_EQ(m_Filter.found, 1);
    EXPECT_TRUE(m_Events.contacts.empty());
}

TEST_F(PhysicsKitTest, TriggersReportEnterAndLeaveWithoutPushing) {
    RigidStatic* trigger = Add(m_pPhysics->createRigidStatic(Transform(Vec3(0, 0, 0))),
                               {Shape(BoxGeometry(2, 2, 0.5f), 1, ShapeFlag::eTRIGGER_SHAPE)});
    RigidDynamic* box = Box(Vec3(0, 0, 2));
    Steps(90);
    EXPECT_LT(Position(box).z, -2.0f);
    ASSERT_EQ(m_Events.triggers.size(), 2u);
    EXPECT_EQ(m_Events.triggers[0].status, PairFlag::eNOTIFY_TOUCH_FOUND);
    EXPECT_EQ(m_Events.triggers[0].triggerActor, trigger);
    EXPECT_EQ(m_Events.triggers[0].otherActor, box);
    EXPECT_EQ(m_Events.triggers[1].status, PairFlag::eNOTIFY_TOUCH_LOST);
    EXPECT_EQ(m_Events.triggers[1].flags, 0);
}

TEST_F(PhysicsKitTest, RemovingATouchingActorReportsLostAsRemovedAndWakesItsPartner) {
    RigidStatic* floor = Floor();
    RigidDynamic* box = Box(Vec3(0, 0, 0.6f));
    box->setActorFlag(ActorFlag::eSEND_SLEEP_NOTIFIES, true);
    for (int i = 0; i < 240 && !box->isSleeping(); ++i) Step();
    ASSERT_TRUE(box->isSleeping());
    m_Events.contacts.clear();
    m_pScene->lockWrite();
    m_pScene->removeActor(*floor, true);
    m_pScene->unlockWrite();
    EXPECT_FALSE(box->isSleeping());
    Step();
    ASSERT_EQ(m_Events.contacts.size(), 1u);
    EXPECT_EQ(m_Events.contacts[0].events, PairFlag::eNOTIFY_TOUCH_LOST);
    const int floorSide = m_Events.contacts[0].actors[0] == floor ? 0 : 1;
    EXPECT_EQ(m_Events.contacts[0].flags, floorSide == 0 ? ContactPairFlag::eREMOVED_SHAPE_0 : ContactPairFlag::eREMOVED_SHAPE_1);
    ASSERT_EQ(m_Events.woken.size(), 1u);
    m_aActors.erase(std::find(m_aActors.begin(), m_aActors.end(), floor));
    floor->release();
}

TEST_F(PhysicsKitTest, CompoundShapesFilterPerShapeAndReportTheShapeThatTouches) {
    Floor(1);
    // The lower box ignores the floor (group 2); the upper one, 1 m higher, lands on it.
    RigidDynamic* body = m_pPhysics->createRigidDynamic(Transform(Vec3(0, 0, 2)));
    PhysicsShape* lower = Shape(BoxGeometry(0.5f, 0.5f, 0.5f), 2);
    PhysicsShape* upper = Shape(BoxGeometry(0.5f, 0.5f, 0.5f), 1);
    upper->setLocalPose(Transform(Vec3(0, 0, 1)));
    Add(body, {lower, upper});
    RigidBodyExt::updateMassAndInertia(*body, 1.0f);
    for (int i = 0; i < 240 && !body->isSleeping(); ++i) Step();
    // The upper box rests on the floor: the actor's frame sits 1 m below its centre.
    EXPECT_NEAR(Position(body).z, -0.5f, 0.06f);
    auto found = std::find_if(m_Events.contacts.begin(), m_Events.contacts.end(), [](const auto& c) {
        return c.events == PairFlag::eNOTIFY_TOUCH_FOUND;
    });
    ASSERT_NE(found, m_Events.contacts.end());
    EXPECT_EQ(found->shapes[found->actors[0] == body ? 0 : 1], upper);
}

TEST_F(PhysicsKitTest, ChangedFilterWordsTakeEffectAtTheNextStep) {
    Floor(1);
    RigidDynamic* box = Box(Vec3(0, 0, 0.6f));
    Steps(30);
    EXPECT_NEAR(Position(box).z, 0.5f, 0.05f);
    m_pScene->lockWrite();
    box->getShape(0)->setSimulationFilterData(FilterData(2, 0, 0, 0));
    box->wakeUp();
    m_pScene->unlockWrite();
    Steps(60);
    EXPECT_LT(Position(box).z, -1.0f);
    // Its touch with the floor ended with the refiltering.
    EXPECT_EQ(m_Events.contacts.back().events, PairFlag::eNOTIFY_TOUCH_LOST);
}

TEST_F(PhysicsKitTest, KinematicTargetsMoveBodiesThatPushOthers) {
    Floor();
    RigidDynamic* pusher = m_pPhysics->createRigidDynamic(Transform(Vec3(-2, 0, 0.5f)));
    pusher->setRigidBodyFlag(RigidBodyFlag::eKINEMATIC, true);
    Add(pusher, {Shape(BoxGeometry(0.5f, 0.5f, 0.5f))});
    RigidDynamic* box = Box(Vec3(0, 0, 0.5f));
    for (int i = 1; i <= 90; ++i) {
        m_pScene->lockWrite();
        EXPECT_TRUE(pusher->setKinematicTarget(Transform(Vec3(-2.0f + 0.03f * float(i), 0, 0.5f))));
        m_pScene->unlockWrite();
        Step();
    }
    EXPECT_NEAR(Position(pusher).x, 0.7f, 1e-4f);
    EXPECT_GT(Position(box).x, 0.9f);
    m_pScene->lockWrite();
    box->setRigidBodyFlag(RigidBodyFlag::eKINEMATIC, true);
    EXPECT_FALSE(m_pScene->getNbActors() == 0);
    m_pScene->unlockWrite();
}

TEST_F(PhysicsKitTest, AggregatesWithoutSelfCollisionLetTheirActorsOverlap) {
    PhysicsAggregate* aggregate = m_pPhysics->createAggregate(2, false);
    RigidDynamic* a = m_pPhysics->createRigidDynamic(Transform(Vec3(0, 0, 5)));
    RigidDynamic* b = m_pPhysics->createRigidDynamic(Transform(Vec3(0.2f, 0, 5)));
    for (RigidDynamic* body : {a, b}) {
        body->attachShape(*Shape(BoxGeometry(0.5f, 0.5f, 0.5f)));
        body->getShape(0)->release();
        body->setActorFlag(ActorFlag::eDISABLE_GRAVITY, true);
        ASSERT_TRUE(aggregate->addActor(*body));
    }
    m_pScene->lockWrite();
    ASSERT_TRUE(m_pScene->addAggregate(*aggregate));
    m_pScene->unlockWrite();
    Steps(10);
    EXPECT_NEAR(Position(a).x, 0.0f, 1e-5f);
    EXPECT_NEAR(Position(b).x, 0.2f, 1e-5f);
    EXPECT_TRUE(m_Events.contacts.empty());
    m_pScene->lockWrite();
    aggregate->release();
    m_pScene->unlockWrite();
    EXPECT_EQ(a->getScene(), nullptr);
    a->release();
    b->release();
}

TEST_F(PhysicsKitTest, SleepAndWakeFollowTheCallsAndAreReportedOnce) {
    Floor();
    RigidDynamic* body = m_pPhysics->createRigidDynamic(Transform(Vec3(0, 0, 0.5f)));
    body->setActorFlag(ActorFlag::eSEND_SLEEP_NOTIFIES, true);
    body->putToSleep();
    Add(body, {Shape(BoxGeometry(0.5f, 0.5f, 0.5f))});
    EXPECT_TRUE(body->isSleeping());
    Step();
    EXPECT_TRUE(m_Events.woken.empty());
    m_pScene->lockWrite();
    body->wakeUp();
    EXPECT_NEAR(body->getWakeCounter(), RigidDynamic::kSleepDelay, 1e-6f);
    body->setWakeCounter(0.1f);
    EXPECT_NEAR(body->getWakeCounter(), 0.1f, 1e-6f);
    m_pScene->unlockWrite();
    Step();
    ASSERT_EQ(m_Events.woken.size(), 1u);
    for (int i = 0; i < 240 && !body->isSleeping(); ++i) Step();
    EXPECT_EQ(m_Events.slept.size(), 1u);
}

TEST_F(PhysicsKitTest, MassFollowsDensityShapesAndTheirPoses) {
    RigidDynamic* body = m_pPhysics->createRigidDynamic(Transform::Identity());
    PhysicsShape* shape = Shape(BoxGeometry(1, 1, 1));
    shape->setLocalPose(Transform(Vec3(2, 0, 0)));
    body->attachShape(*shape);
    shape->release();
    ASSERT_TRUE(RigidBodyExt::updateMassAndInertia(*body, 2.0f));
    EXPECT_NEAR(body->getMass(), 16.0f, 1e-4f);
    EXPECT_NEAR(body->getCMassLocalPose().p.x, 2.0f, 1e-5f);
    const Vec3 inertia = body->getMassSpaceInertiaTensor();
    EXPECT_NEAR(inertia.x, 16.0f * 2.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(inertia.z, 16.0f * 2.0f / 3.0f, 1e-3f);
    ASSERT_TRUE(RigidBodyExt::setMassAndUpdateInertia(*body, 4.0f));
    EXPECT_NEAR(body->getMass(), 4.0f, 1e-5f);
    EXPECT_NEAR(body->getMassSpaceInertiaTensor().y, 4.0f * 2.0f / 3.0f, 1e-4f);
    // The actor's pose does not move when its mass frame does.
    EXPECT_NEAR(body->getGlobalPose().p.x, 0.0f, 1e-6f);
    body->release();
}

TEST_F(PhysicsKitTest, CompletionTasksRunWhenTheStepIsDone) {
    CountingTask completion;
    completion.setTaskManagerAndCount(m_pScene->getTaskManager(), nullptr, 1);
    m_pScene->lockWrite();
    ASSERT_TRUE(m_pScene->simulate(1.0f / 60.0f, &completion));
    EXPECT_FALSE(m_pScene->simulate(1.0f / 60.0f));
    m_pScene->unlockWrite();
    completion.removeReference(); // the arming reference; the step's own keeps it waiting
    completion.WaitForRuns(1);
    // The dispatcher releases the task after running it: it may go out of scope only after that.
    m_pDispatcher->WaitIdle();
    m_pScene->lockWrite();
    EXPECT_TRUE(m_pScene->fetchResults(false));
    EXPECT_FALSE(m_pScene->fetchResults(false));
    m_pScene->unlockWrite();
    EXPECT_EQ(completion.m_nRuns.load(), 1);
}

class HeldDispatcherTest : public PhysicsKitTest {
protected:
    bool HoldTasks() const override { return true; }
};

TEST_F(HeldDispatcherTest, BlockingFetchRunsAStepNoThreadHasStarted) {
    RigidDynamic* box = Box(Vec3(0, 0, 5));
    m_pScene->lockWrite();
    ASSERT_TRUE(m_pScene->simulate(0.1f));
    EXPECT_FALSE(m_pScene->fetchResults(false));
    EXPECT_TRUE(m_pScene->fetchResults(true));
    m_pScene->unlockWrite();
    EXPECT_LT(Position(box).z, 5.0f);
    // The task handed to the dispatcher finds nothing left to do.
    const float z = Position(box).z;
    m_pDispatcher->RunHeld();
    EXPECT_EQ(Position(box).z, z);
}

TEST_F(PhysicsKitTest, ScenesReportCallsWithoutTheirLock) {
    const size_t before = m_Errors.Count();
    RigidStatic* actor = m_pPhysics->createRigidStatic(Transform::Identity());
    EXPECT_TRUE(m_pScene->addActor(*actor));
    EXPECT_EQ(m_Errors.Count(), before + 1);
    m_pScene->lockWrite();
    m_pScene->lockRead(); // a read inside a write nests
    m_pScene->removeActor(*actor);
    m_pScene->unlockRead();
    m_pScene->unlockWrite();
    EXPECT_EQ(m_Errors.Count(), before + 1);
    actor->release();
}

TEST_F(PhysicsKitTest, AWriterWaitsForEveryReaderAndNestedLocksNest) {
    std::atomic<bool> readerReleased{false};
    std::atomic<bool> readerHolds{false};
    std::atomic<bool> writerSawReleased{false};
    m_pScene->lockRead();
    m_pScene->lockRead();
    std::thread writer([&] {
        while (!readerHolds.load()) std::this_thread::yield();
        m_pScene->lockWrite();
        writerSawReleased = readerReleased.load();
        m_pScene->lockWrite();
        m_pScene->unlockWrite();
        m_pScene->unlockWrite();
    });
    readerHolds = true;
    m_pScene->unlockRead();
    // Still held once: the writer cannot be in.
    readerReleased = true;
    m_pScene->unlockRead();
    writer.join();
    EXPECT_TRUE(writerSawReleased.load());
}

} // namespace
} // namespace physics_test
