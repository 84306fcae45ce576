// The step clock, the layer model with the game's configuration, the filter shader and the query
// pre-filters, the error report's lines and the kit's allocator.
#include <gtest/gtest.h>

#include "game/main/gamemodule/GameCollisionConfiguration.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/PhysicsShape.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/physics_physx/ZErrorReport.h"
#include "runtime/physics_physx/ZPhysicsAllocator.h"
#include "runtime/physics_physx/_internal/collisionfilters.h"
#include "runtime/physics_physx/tests/PhysicsBackendTestKit.h"
#include "system/memory/ZPageAllocator_WindowsBase.h"

namespace physics_backend_test {
namespace {

using namespace platform;

TEST_F(PhysicsBackendTest, StepClockTakesWholeStepsUpToTheMaximum) {
    struct SCase {
        const char* name;
        uint32_t maxSubSteps;
        int64_t ticks;
        uint32_t steps;
        float clock;
    } cases[] = {
        {"one step at 17221 ticks", 1, 17221, 1, 1.0f / 60.0f},
        {"short of a step by more than 2^-12 s", 1, 17220, 0, 0.0f},
        {"three steps at 52429 ticks", 3, 52429, 3, 0.05f},
        {"three steps' time with a maximum of one: the clock jumps", 1, 52429, 1, 0.05f},
        {"no steps with a maximum of 0: the clock follows the game", 0, 52429, 0, 0.05f},
    };
    for (const SCase& c : cases) {
        Manager().ResetStepClock();
        Manager().SetMaxSubSteps(c.maxSubSteps);
        Manager().ComputeSteps(c.ticks);
        const SPhysicsStepInfo* info = Manager().GetStepInfo();
        EXPECT_EQ(info->m_nSteps, c.steps) << c.name;
        EXPECT_NEAR(info->m_fSimulationClock, c.clock, 1e-6f) << c.name;
        EXPECT_NEAR(info->m_fStepTime, float(c.steps) / 60.0f, 1e-6f) << c.name;
    }
    Manager().SetStepsPerSecond(0);
    EXPECT_EQ(Manager().GetTimeStep(), 1.0f / 60.0f);
}

TEST_F(PhysicsBackendTest, InterpolationFollowsHowFarTheFrameLiesBehindTheSimulation) {
    // Two frames of 0.6 steps: the first steps once (ahead by 0.4), the second not.
    const int64_t step = (int64_t(1) << 20) / 60;
    Manager().ComputeSteps(step * 6 / 10);
    Manager().ComputeSteps(step * 12 / 10);
    EXPECT_EQ(Manager().GetStepInfo()->m_nSteps, 1u);
    Manager().ComputeSteps(step * 18 / 10);
    EXPECT_NEAR(Manager().GetStepInfo()->m_fInterpolation, 0.2f, 0.01f);
}

TEST_F(PhysicsBackendTest, LayerTablesAndTheGamesConfiguration) {
    ConfigureGameCollision(Collision(), false);
    EXPECT_EQ(Collision().LayerIndex(0xFFFFFFFFu), 0);
    EXPECT_EQ(Collision().LayerIndex(33), 1);
    Collision().EnableLayerPair(5, 8);
    EXPECT_FALSE(Collision().LayerPairCollides(5, 40));
    EXPECT_EQ(Collision().SwapKinematicIndex(1), 3);
    EXPECT_EQ(Collision().SwapKinematicIndex(4), 2);
    EXPECT_EQ(Collision().SwapKinematicIndex(9), 9);
    EXPECT_EQ(Collision().FindDefaultLayer(30), 9);
    EXPECT_EQ(Collision().FindDefaultLayer(27), 7);
    EXPECT_EQ(Collision().FindCharacterLayer(26), 3);
    EXPECT_EQ(Collision().GetCrowdLayer(), 17);
    EXPECT_EQ(Collision().GetActorLayer(), 13);
    EXPECT_EQ(Collision().GetHeroLayer(), 20u);
    EXPECT_EQ(Collision().GetLayerDebugColor(10), 0x4400FC7Cu);
    // The hero proxy collides with static collidables, not with items; the eleven restricted
    // layers keep layer 0.
    EXPECT_TRUE(Collision().LayerPairCollides(12, 1));
    EXPECT_FALSE(Collision().LayerPairCollides(12, 21));
    EXPECT_TRUE(Collision().LayerPairCollides(28, 0));
    EXPECT_FALSE(Collision().LayerPairCollides(28, 2));
    EXPECT_TRUE(Collision().QueryHitsLayer(1, 23));
    EXPECT_FALSE(Collision().QueryHitsLayer(1, 12));
    EXPECT_EQ(Collision().LayerUsesSecondContactGroup(8), 0);
    EXPECT_EQ(Collision().LayerUsesSecondContactGroup(3), 1);
    // Enabling keeps both directions and both masks in step.
    Collision().EnableLayerPair(3, 7);
    EXPECT_TRUE(Collision().LayerPairCollides(7, 3));
    EXPECT_TRUE(Collision().m_aLayerCollisionMask[3] & (1u << 7));
    EXPECT_TRUE(Collision().m_aLayerCollisionMask[7] & (1u << 3));
}

TEST(CollisionFilterShaderTest, ShaderDecidesByLayersTriggersKinematicsGroupsAndPairTypes) {
    BuildCollisionPairFlags(false);
    for (auto& row : g_aLayerPairCollides)
        for (auto& cell : row) cell.store(1);
    g_aLayerPairCollides[4][6].store(0);
    g_aLayerPairCollides[6][4].store(0);
    const uint32_t dynamic = FilterObjectType::eRIGID_DYNAMIC;
    const uint32_t kinematic = uint32_t(FilterObjectType::eRIGID_DYNAMIC) | uint32_t(FilterObjectFlag::eKINEMATIC);
    const uint32_t stat = FilterObjectType::eRIGID_STATIC;
    const uint32_t trigger = FilterObjectFlag::eTRIGGER;
    struct SCase {
        const char* name;
        uint32_t a0;
        FilterData d0;
        uint32_t a1;
        FilterData d1;
        uint16_t filter;
        uint16_t pairFlags;
    } cases[] = {
        {"layers that do not collide", dynamic, {4, 0, 1, 0}, dynamic, {6, 0, 1, 0}, FilterFlag::eSUPPRESS, 0},
        {"trigger", stat | trigger, {1, 3, 0, 0}, dynamic, {2, 3, 0, 0}, FilterFlag::eDEFAULT, PairFlag::eTRIGGER_DEFAULT},
        {"two kinematics without kinematic contacts", kinematic, {1, 0, 1, 0}, kinematic, {1, 0, 1, 0}, FilterFlag::eSUPPRESS, 0},
        {"kinematic and static with kinematic contacts on one", kinematic, {1, 0, 1, 1}, stat, {1, 0, 1, 0},
         FilterFlag::eDEFAULT, collision_flags::kContact & ~PairFlag::eSOLVE_CONTACT},
        {"no shared contact group", dynamic, {1, 0, 1, 0}, dynamic, {1, 0, 2, 0}, FilterFlag::eSUPPRESS, 0},
        {"groups in the high halves", dynamic, {1, 0, 0x10000, 0}, dynamic, {1, 0, 0x30000, 0}, FilterFlag::eDEFAULT, collision_flags::kContact},
        {"pair types 0 and 1 notify", dynamic, {1, 0, 1, 0}, dynamic, {1, 1, 1, 0}, FilterFlag::eDEFAULT, collision_flags::kNotify},
        {"pair types 3 and 1 never notify", dynamic, {1, 3, 1, 0}, dynamic, {1, 1, 1, 0}, FilterFlag::eDEFAULT, collision_flags::kContact},
        {"both with the callback flag", dynamic, {1, 0x8000, 1, 0}, dynamic, {1, 0x8002, 1, 0}, FilterFlag::eCALLBACK, collision_flags::kNotify},
        {"one with the callback flag", dynamic, {1, 0x8000, 1, 0}, dynamic, {1, 0, 1, 0}, FilterFlag::eDEFAULT, collision_flags::kContact},
    };
    for (const SCase& c : cases) {
        uint16_t pairFlags = 0;
        EXPECT_EQ(CollisionFilterShader(c.a0, c.d0, c.a1, c.d1, pairFlags, nullptr, 0), c.filter) << c.name;
        if (c.filter != FilterFlag::eSUPPRESS) {
            EXPECT_EQ(pairFlags, c.pairFlags) << c.name;
        }
    }
    BuildCollisionPairFlags(true);
    uint16_t pairFlags = 0;
    CollisionFilterShader(dynamic, {1, 1, 1, 0}, dynamic, {1, 1, 1, 0}, pairFlags, nullptr, 0);
    EXPECT_EQ(pairFlags, collision_flags::kNotifyPersists);
    BuildCollisionPairFlags(false);
}

TEST_F(PhysicsBackendTest, QueryPreFiltersPassShapesOfTheirClasses) {
    PhysicsMaterial* material = Manager().GetPhysics()->createMaterial(0.5f, 0.5f, 0.0f);
    PhysicsShape* shape = Manager().GetPhysics()->createShape(SphereGeometry(1.0f), *material);
    uint16_t flags = 0;
    for (uint32_t classBits : {1u, 2u, 4u}) {
        shape->setQueryFilterData(FilterData(0, 0, 0, classBits));
        EXPECT_EQ(ZCustomQueryFilter(0).preFilter(FilterData(), shape, nullptr, flags), QueryHitType::eBLOCK);
        EXPECT_EQ(ZCustomQueryFilter(2).preFilter(FilterData(), shape, nullptr, flags),
                  classBits == 2 ? QueryHitType::eBLOCK : QueryHitType::eNONE);
    }
    RigidStatic* actor = Manager().GetPhysics()->createRigidStatic(Transform::Identity());
    EXPECT_EQ(ZCustomQueryFilterObjectSweep(0, actor).preFilter(FilterData(), shape, actor, flags), QueryHitType::eNONE);
    actor->release();
    shape->release();
    material->release();
}

TEST(ErrorReportTest, LinesNameEveryCodeBit) {
    EXPECT_STREQ(ZErrorReport::CodeText(0x0A).CStr(), "DbgWarning InvalidOp ");
    EXPECT_STREQ(ZErrorReport::CodeText(0x100).CStr(), "");
    EXPECT_STREQ(ZErrorReport::FormatLine(0, "no scene", "scene.cpp", 12).CStr(),
                 "PhysX: [] no scene - file: \"scene.cpp\", at line: 12\n");
}

TEST(PhysicsAllocatorTest, SmallAndLargeBlocksComeFromTheirOwnAlignedHeaps) {
    SMemoryManager* record = GetMemoryManager();
    const SMemoryManager saved = *record;
    auto pages = std::make_unique<ZPageAllocator_WindowsBase<16>>();
    record->m_pPageAllocator = pages.get();
    record->m_pSecondPageAllocator = pages.get();
    {
        ZPhysicsAllocator allocator;
        ASSERT_TRUE(allocator.UsesOwnHeaps());
        void* small = allocator.allocate(16383, "test", __FILE__, __LINE__);
        void* large = allocator.allocate(16384, "test", __FILE__, __LINE__);
        EXPECT_EQ(allocator.FindSegment(small), 0u);
        EXPECT_EQ(allocator.FindSegment(large), 1u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(small) % 16, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(large) % 16, 0u);
        allocator.deallocate(small);
        allocator.deallocate(large);
    }
    *record = saved;
}

} // namespace
} // namespace physics_backend_test
