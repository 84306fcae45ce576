// The obstacle entity and the configuration's pivot, built from their reflected types as the
// native blueprint factory builds them.
#include <cmath>

#include "game/main/levelflow/ZPersistentEntityManager.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/core/math/RotationMatrix.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/NativeEntityType.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/pathfinder/PathfinderTypes.h"
#include "runtime/pathfinder/ZPFObstacleEntity.h"
#include "runtime/pathfinder/ZPFObstacleManagerDeprecated.h"
#include "runtime/pathfinder/ZPathfinderConfiguration.h"
#include "runtime/pathfinder/tests/PathfinderTestFixture.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"

namespace {

class EntityTest : public PathfinderTest {
protected:
    void SetUp() override {
        PathfinderTest::SetUp();
        ASSERT_TRUE(CreateEntitySlotTable());
        RegisterPathfinderModuleTypes();
        ASSERT_TRUE(BuildNativeEntityType(&GetPathfinderObstacleTypeInfo(), nullptr, obstacleType));
        ASSERT_TRUE(BuildNativeEntityType(GetTypeRegistry()->FindType("ZSpatialEntity"), nullptr, spatialType));
        ASSERT_TRUE(BuildNativeEntityType(&GetPathfinderConfigurationTypeInfo(), nullptr, configurationType));
        AddRooms();
    }
    void TearDown() override {
        obstacleType.Reset();
        spatialType.Reset();
        configurationType.Reset();
        DestroyEntitySlotTable();
        PathfinderTest::TearDown();
    }
    template <typename T>
    static void Set(ZEntityImpl& entity, const char* name, const T& value) {
        const ZVariantRef argument(value);
        ASSERT_TRUE(entity.GetEntityRef().SetProperty(Crc32Of(name), &argument, true)) << name;
    }
    // An enabled obstacle entity of the size at the place, started.
    std::unique_ptr<ZPFObstacleEntity> Obstacle(const SVector3& size, const SVector3& at, uint32_t mask = 0xFFFFFFFF) {
        auto e = std::make_unique<ZPFObstacleEntity>(SEntityConstructionArgs::ForType(obstacleType.m_pType));
        e->m_vGlobalSize = size;
        e->m_fPenaltyMultiplier = 15.0f;
        e->m_nObstacleBlockageFlags = mask;
        e->m_bEnabled = true;
        e->Init();
        e->SetWorldPosition(at);
        e->Start();
        return e;
    }
    uint32_t ObstacleState(const ZPFObstacleEntity& e) {
        return static_cast<ZPFObstacleInternalDep*>(e.GetObstacle().Get())->m_nState;
    }

    SNativeEntityType obstacleType, spatialType, configurationType;
};

} // namespace

TEST_F(EntityTest, AnObstacleEntityMakesItsObstacleFromItsBoundsAndPlace) {
    auto e = Obstacle(SVector3{2, 4, 2}, SVector3{10.5f, 5.0f, 0.5f});
    ASSERT_TRUE(e->GetObstacle().IsValid());
    EXPECT_TRUE(ZPersistentEntityManager::GetInstance()->Contains(e->GetEntityRef()));
    const float4 size = e->GetObstacle()->GetSize();
    EXPECT_FLOAT_EQ(size.x, 1.0f);
    EXPECT_FLOAT_EQ(size.y, 2.0f);
    EXPECT_FLOAT_EQ(size.z, 1.0f);
    EXPECT_FLOAT_EQ(e->GetObstacle()->GetTransform().Trans.x, 10.5f);
    Frame();
    EXPECT_EQ(pathfinder->GetObstacleManager()->GetObstacleCount(), 1);
    // The door is blocked.
    SPFLocation a = At(1.5f, 5.0f), b = At(19.5f, 5.0f);
    EXPECT_EQ(PathfinderFindPath(pathfinder, a, b, 0.0f, false), nullptr);
    const ZEntityRef ref = e->GetEntityRef();
    e.reset(); // destruction removes the obstacle
    EXPECT_FALSE(ZPersistentEntityManager::GetInstance()->Contains(ref));
    Frame();
    EXPECT_EQ(pathfinder->GetObstacleManager()->GetObstacleCount(), 0);
}

TEST_F(EntityTest, AFlatBoxMakesNoObstacle) {
    auto e = Obstacle(SVector3{4, 2, 0}, SVector3{5, 5, 0});
    EXPECT_TRUE(e->GetObstacle().IsEmpty());
}

TEST_F(EntityTest, AMovedObstacleIsKeptOrRemadeWhenEnabledIsWritten) {
    auto e = Obstacle(SVector3{1, 1, 1}, SVector3{5, 5, 0.5f});
    Frame();
    const IPFObstacleInternal* first = e->GetObstacle().Get();
    e->SetWorldPosition(SVector3{5.05f, 5, 0.5f});
    EXPECT_EQ(e->GetObstacle().Get(), first) << "the obstacle does not follow by itself";
    Set(*e, "m_bEnabled", true);
    EXPECT_EQ(e->GetObstacle().Get(), first) << "a move of 0.05 m keeps it";
    e->SetWorldPosition(SVector3{5.25f, 5, 0.5f});
    Set(*e, "m_bEnabled", true);
    ASSERT_NE(e->GetObstacle().Get(), first) << "a move of 0.2 m remakes it";
    EXPECT_FLOAT_EQ(e->GetObstacle()->GetTransform().Trans.x, 5.25f);
    // Blockage flags always remake it, even with nothing else changed.
    const ZPFObstacleHandle second = e->GetObstacle();
    Set(*e, "m_nObstacleBlockageFlags", uint32_t(0x4));
    EXPECT_NE(e->GetObstacle().Get(), second.Get());
    EXPECT_EQ(static_cast<ZPFObstacleInternalDep*>(e->GetObstacle().Get())->m_nBlockageMask, 0x4u);
}

TEST_F(EntityTest, PenaltyChangesInPlaceOnceTheObstacleIsActive) {
    auto e = Obstacle(SVector3{1, 1, 1}, SVector3{5, 5, 0.5f});
    Frame();
    ASSERT_EQ(ObstacleState(*e), 2u);
    const IPFObstacleInternal* obstacle = e->GetObstacle().Get();
    Set(*e, "m_fPenaltyMultiplier", 4.0f);
    EXPECT_EQ(e->GetObstacle().Get(), obstacle);
    EXPECT_FLOAT_EQ(obstacle->GetPenalty(), 4.0f);
}

TEST_F(EntityTest, PinsAndSaveDataEnableAndDisable) {
    auto e = Obstacle(SVector3{1, 1, 1}, SVector3{5, 5, 0.5f});
    ASSERT_TRUE(e->GetObstacle().IsValid());
    EXPECT_TRUE(e->SignalInputPin(Crc32Of("Disable")));
    EXPECT_FALSE(e->m_bEnabled);
    EXPECT_TRUE(e->GetObstacle().IsEmpty());
    EXPECT_TRUE(e->SignalInputPin(Crc32Of("Enable")));
    EXPECT_TRUE(e->GetObstacle().IsValid());
    // The level save keeps the enabled state; loading a save with it false removes the obstacle.
    TArray<SPersistentEntityRecord> saved;
    ZPersistentEntityManager::GetInstance()->SaveLevel(saved);
    ASSERT_EQ(saved.Size(), 1u);
    SPFObstactleSaveData disabled;
    disabled.m_bEnabled = false;
    saved[0].m_Data = ZVariant(disabled);
    ZPersistentEntityManager::GetInstance()->LoadLevel(saved);
    EXPECT_FALSE(e->m_bEnabled);
    EXPECT_TRUE(e->GetObstacle().IsEmpty());
}

TEST_F(EntityTest, NoObstaclesWhileThePathfinderRefusesThem) {
    pathfinder->SetObstaclesEnabled(false);
    auto e = Obstacle(SVector3{1, 1, 1}, SVector3{5, 5, 0.5f});
    EXPECT_TRUE(e->GetObstacle().IsEmpty());
    pathfinder->SetObstaclesEnabled(true);
}

TEST_F(EntityTest, TheConfigurationFollowsItsPivot) {
    ZTestResourceSystem resources;
    ZNavpowerNavmeshInstaller installer;
    installer.Register(kNavpResourceType);
    const ZRuntimeResourceID id = ZRuntimeResourceID::FromResourceID("assembly:/pivoted.navp"_zs);
    resources.Source().AddResource(id, kNavpResourceType, rooms.data(), uint32_t(rooms.size()));
    TResourcePtr<ZNavpowerNavmeshHolder> navmesh = resources.Manager().GetResourcePtrFromRuntimeResourceID(id);
    ASSERT_TRUE(resources.UpdateUntilIdle());
    pathfinder->RemoveNavmesh(&rooms);

    ZSpatialEntity pivot(SEntityConstructionArgs::ForType(spatialType.m_pType));
    pivot.Init();
    pivot.SetWorldPosition(SVector3{100, 0, 0});
    ZPathfinderConfiguration configuration(SEntityConstructionArgs::ForType(configurationType.m_pType));
    configuration.m_NavpowerResourceID = navmesh;
    configuration.m_rPivot = pivot.GetEntityRef();
    ASSERT_NE(configuration.m_rPivot.GetRawPointer(), nullptr);
    configuration.Init();
    EXPECT_TRUE(At(102.5f, 2.5f).m_bOnMesh);
    EXPECT_FALSE(At(2.5f, 2.5f).m_bOnMesh);
    // Turned a quarter about z and moved: local (x, y) lies at (200 - y, x).
    SMatrix turned;
    MatrixFromAxisAngle(turned, SVector3{0, 0, 1}, 1.5707964f);
    turned.Trans = float4(200, 0, 0, 1);
    pivot.SetWorldMatrix(turned);
    EXPECT_EQ(pathfinder->GetNavmeshCount(), 1);
    const float4 local(15.5f, 2.5f, 0, 1); // in the second room
    const float4 world = TransformPoint(turned, local);
    EXPECT_TRUE(At(world.x, world.y).m_bOnMesh);
    EXPECT_FALSE(At(102.5f, 2.5f).m_bOnMesh);
    configuration.Stop();
    EXPECT_EQ(pathfinder->GetNavmeshCount(), 0);
    EXPECT_EQ(pivot.m_pTransformListeners, nullptr); // its listener array went with the last listener
    installer.Unregister();
}
