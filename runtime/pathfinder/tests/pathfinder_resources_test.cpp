// The "NAVP" installer, the configuration entity and the module.
#include <cstring>
#include <memory>

#include "platform/os/DebugOutputCapture.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/pathfinder/PathfinderTypes.h"
#include "runtime/pathfinder/ZPathfinderConfiguration.h"
#include "runtime/pathfinder/ZRuntimePathfinderModule.h"
#include "runtime/pathfinder/tests/PathfinderTestFixture.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"

namespace {

ZRuntimeResourceID Id(const char* path) { return ZRuntimeResourceID::FromResourceID(ZString::FromCString(path)); }

class NavmeshResourceTest : public PathfinderTest {
protected:
    void SetUp() override {
        PathfinderTest::SetUp();
        ASSERT_TRUE(CreateEntitySlotTable());
        RegisterPathfinderModuleTypes();
        installer.Register(kNavpResourceType);
        record = ZEntityType::New();
    }
    void TearDown() override {
        ZEntityType::Delete(record);
        installer.Unregister();
        DestroyEntitySlotTable();
        PathfinderTest::TearDown();
    }
    TResourcePtr<ZNavpowerNavmeshHolder> Load(const char* path, const std::vector<uint8_t>& bytes) {
        resources.Source().AddResource(Id(path), kNavpResourceType, bytes.data(), uint32_t(bytes.size()));
        TResourcePtr<ZNavpowerNavmeshHolder> pointer = resources.Manager().GetResourcePtrFromRuntimeResourceID(Id(path));
        EXPECT_TRUE(resources.UpdateUntilIdle());
        return pointer;
    }
    // Sets the resource property through the entity's record, as the blueprint factory does.
    void SetResource(ZPathfinderConfiguration& entity, const TResourcePtr<ZNavpowerNavmeshHolder>& value, bool notify) {
        const STypeMember& member = GetPathfinderConfigurationTypeInfo().m_pMembers[0];
        const SEntityPropertyRecord* property = GetEntityPropertyRecord(member);
        property->m_pSetter(reinterpret_cast<char*>(&entity) + property->m_nContext, &value, property->m_nContext, notify);
    }

    ZTestResourceSystem resources;
    ZNavpowerNavmeshInstaller installer;
    ZEntityType* record = nullptr;
};

} // namespace

TEST_F(NavmeshResourceTest, PropertyIdsAreTheCrc32OfTheNames) {
    EXPECT_EQ(Crc32Of("m_NavpowerResourceID"), kNavpowerResourceIDPropertyID);
    EXPECT_EQ(Crc32Of("m_nObstacleBlockageFlags"), kObstacleBlockageFlagsPropertyID);
    const ZClassTypeInfo& info = GetPathfinderConfigurationTypeInfo();
    ASSERT_EQ(info.m_nMemberCount, 2);
    EXPECT_EQ(info.m_pMembers[0].m_nID, 0x462054D2u);
    const ZClassTypeInfo& obstacle = GetPathfinderObstacleTypeInfo();
    ASSERT_EQ(obstacle.m_nMemberCount, 5);
    EXPECT_STREQ(obstacle.m_pMembers[2].m_pName, "m_nObstacleBlockageFlags");
    EXPECT_EQ(obstacle.m_pMembers[2].m_nID, 0xC4EB1A24u);
    for (const char* name : {"ZPFObstacleEntity", "ZPFBoxEntity", "ZPFSeedPoint", "ZPathfinderDebugEntity"})
        EXPECT_NE(GetTypeRegistry()->FindType(name), nullptr) << name;
    EXPECT_NE(GetTypeRegistry()->FindType(ZString::FromLiteral("ZPathfinderConfiguration")), nullptr);
    EXPECT_NE(GetTypeRegistry()->FindType(ZString::FromLiteral("ZPathfinderDebugEntity.EDebugTestType")), nullptr);
    EXPECT_NE(GetTypeRegistry()->FindType(ZString::FromLiteral("SPFObstactleSaveData")), nullptr);
}

TEST_F(NavmeshResourceTest, ANavmeshResourceKeepsACopyOfItsBytes) {
    TResourcePtr<ZNavpowerNavmeshHolder> navmesh = Load("assembly:/rooms.navp", rooms);
    ASSERT_EQ(navmesh.GetState(), RESOURCE_STATE_VALID);
    const auto* holder = static_cast<const ZNavpowerNavmeshHolder*>(navmesh.GetRawPointer());
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(ZSharedBuffer::GetLength(holder->m_pBuffer), rooms.size());
    EXPECT_EQ(std::memcmp(holder->m_pBuffer->GetData(), rooms.data(), rooms.size()), 0);
}

// Fault mended: NAVP data is outside input; a damaged resource fails (state 3) and never reaches
// the kit.
TEST_F(NavmeshResourceTest, EmptyAndDamagedResourcesFail) {
    platform::DebugOutputCapture capture;
    std::vector<uint8_t> damaged = rooms;
    damaged[32 + 24] ^= 0x40; // the corner offset of the graph
    const TResourcePtr<ZNavpowerNavmeshHolder> bad = Load("assembly:/bad.navp", damaged);
    EXPECT_EQ(bad.GetState(), RESOURCE_STATE_FAILED);
    EXPECT_EQ(bad.GetEntry()->GetInstalledObject(), nullptr);
    const TResourcePtr<ZNavpowerNavmeshHolder> empty = Load("assembly:/empty.navp", {});
    EXPECT_EQ(empty.GetState(), RESOURCE_STATE_FAILED);
    ZPathfinderConfiguration entity{SEntityConstructionArgs::ForType(record)};
    SetResource(entity, bad, false);
    entity.Init();
    EXPECT_EQ(pathfinder->GetNavmeshCount(), 0);
    EXPECT_TRUE(PathfinderKit()->GetDefaultWorldSpace()->spaces.empty());
}

TEST_F(NavmeshResourceTest, TheConfigurationAddsItsNavmeshFromInitToStop) {
    const TResourcePtr<ZNavpowerNavmeshHolder> navmesh = Load("assembly:/rooms.navp", rooms);
    ZPathfinderConfiguration first{SEntityConstructionArgs::ForType(record)};
    ZPathfinderConfiguration second{SEntityConstructionArgs::ForType(record)};
    SetResource(first, navmesh, false);
    SetResource(second, navmesh, false);
    first.Init();
    second.Init();
    EXPECT_EQ(pathfinder->GetNavmeshCount(), 2); // each its own copy
    EXPECT_TRUE(At(2.5f, 2.5f).m_bOnMesh);
    first.Stop();
    EXPECT_EQ(pathfinder->GetNavmeshCount(), 1);
    EXPECT_FALSE(pathfinder->RemoveNavmesh(&first));
    EXPECT_TRUE(pathfinder->RemoveNavmesh(&second));
}

TEST_F(NavmeshResourceTest, ChangingTheResourceSwapsTheNavmesh) {
    const TResourcePtr<ZNavpowerNavmeshHolder> a = Load("assembly:/rooms.navp", rooms);
    platform::NavMeshDescription strip;
    strip.graphs.push_back(platform::navtest::GridGraph(3, 1, 1.0f, 50.0f, 50.0f));
    const TResourcePtr<ZNavpowerNavmeshHolder> b = Load("assembly:/strip.navp", platform::WriteNavMeshData(strip));
    const TResourcePtr<ZNavpowerNavmeshHolder> none;
    ZPathfinderConfiguration entity{SEntityConstructionArgs::ForType(record)};
    SetResource(entity, a, false);
    entity.Init();
    EXPECT_TRUE(At(2.5f, 2.5f).m_bOnMesh);
    SetResource(entity, b, true);
    EXPECT_EQ(pathfinder->GetNavmeshCount(), 1);
    EXPECT_FALSE(At(2.5f, 2.5f).m_bOnMesh);
    EXPECT_TRUE(At(51.5f, 50.5f).m_bOnMesh);
    SetResource(entity, none, true); // an uninstalled resource: removed, nothing added
    EXPECT_EQ(pathfinder->GetNavmeshCount(), 0);
    entity.Stop();
}

TEST(RuntimePathfinderModule, StartsAndStopsThePathfinder) {
    auto resources = std::make_unique<ZTestResourceSystem>();
    ZRuntimePathfinderModule module;
    ASSERT_TRUE(module.Initialize());
    ASSERT_NE(GetPathfinder(), nullptr);
    EXPECT_NE(platform::NavSystem::Get(), nullptr);
    const std::vector<uint8_t> rooms = platform::navtest::TwoRoomsData();
    resources->Source().AddResource(Id("assembly:/m.navp"), kNavpResourceType, rooms.data(), uint32_t(rooms.size()));
    ZResourcePtr p = resources->Manager().GetResourcePtrFromRuntimeResourceID(Id("assembly:/m.navp"));
    ASSERT_TRUE(resources->UpdateUntilIdle());
    EXPECT_EQ(p.GetState(), RESOURCE_STATE_VALID); // the module's installer took it
    p.Release();
    resources.reset(); // the resource threads end before the installer goes
    module.Shutdown();
    EXPECT_EQ(GetPathfinder(), nullptr);
    EXPECT_EQ(platform::NavSystem::Get(), nullptr);
}
