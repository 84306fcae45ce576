#pragma once
// Scenes for the AI scene tests written with the scene-authoring kit: a test world with the
// navmesh and reasoning-grid installers, the grid manager, a pathfinder and the AI grid manager,
// two job-queue workers, and the start of a scene: its level (a grid written by tools/aigrid and a
// navmesh of the same 1 m squares under it) named by the scene's pathfinder configuration and grid
// choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ai/GameAITypes.h"
#include "game/ai/ZQK5GridManager.h"
#include "game/markup/MarkupTypes.h"
#include "platform/nav/testing/NavTestMeshes.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/jobs/tests/JqTestSupport.h"
#include "runtime/entity/IEntityBlueprintFactory.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/pathfinder/PathfinderTypes.h"
#include "runtime/pathfinder/ZNavpowerNavmeshInstaller.h"
#include "runtime/pathfinder/ZPathfinder.h"
#include "runtime/pathfinder/ZPathfinderConfiguration.h"
#include "runtime/reasoninggrid/ReasoningGridTypes.h"
#include "runtime/reasoninggrid/ZGridManager.h"
#include "runtime/reasoninggrid/ZReasoningGridConfigEntity.h"
#include "runtime/reasoninggrid/ZReasoningGridResourceInstaller.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "tools/aigrid/AIGridBuilder.h"
#include "tools/entityauthoring/ZAuthoringTestWorld.h"
#include "tools/entityauthoring/ZEntityAuthoring.h"
#include "tools/entityauthoring/ZTemplateAuthoring.h"

namespace aitest {

inline SMatrix43 Translation(float x, float y, float z) { return SMatrix43{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {x, y, z}}; }

class AuthoredAIScene : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(JqInit(jqtest::AllQueuesConfig(2)), 2);
        RegisterPathfinderModuleTypes();
        RegisterReasoningGridModuleTypes();
        RegisterGameAIModuleTypes();
        RegisterGameMarkupModuleTypes();
        navmeshInstaller.Register(kNavpResourceType, &world.Resources().Manager());
        gridInstaller.Register(kReasoningGridResourceType, &world.Resources().Manager());
        pathfinder = new ZPathfinder();
        SetPathfinder(pathfinder);
        ai = new ZQK5GridManager();
    }
    void TearDown() override {
        if (!scene.IsEmpty()) {
            GetEntityBlueprintFactory(scene)->SetEntityStarted(scene, false, nullptr); // the scene's stop pass
            world.Delete(scene);
        }
        world.ReleaseHeldResources();
        EXPECT_TRUE(world.Resources().UpdateUntilIdle());
        delete ai;
        grids.SetActiveGrid(nullptr);
        delete pathfinder;
        SetPathfinder(nullptr);
        gridInstaller.Unregister();
        navmeshInstaller.Unregister();
        JqShutdown();
    }

    // The level's resources under the path stem (".airg", ".navp") and the layout's first
    // entities: the root (a spatial entity of the name), the pathfinder configuration naming the
    // navmesh and the grid choice naming the grid. Returns the root's index.
    int32_t StartLayout(ZTemplateAuthoring& layout, const ZString& rootName, int32_t side, const std::string& stem) {
        aigrid::SRegularGrid description;
        description.columns = side;
        description.rows = side;
        SReasoningGrid written;
        std::string error;
        EXPECT_TRUE(aigrid::BuildRegularGrid(description, written, error)) << error;
        const std::vector<uint8_t> gridBytes = aigrid::WriteGridImage(written);
        platform::NavMeshDescription mesh;
        mesh.graphs.push_back(platform::navtest::GridGraph(side, side, 1.0f));
        const std::vector<uint8_t> navmeshBytes = platform::WriteNavMeshData(mesh);
        TArray<uint8_t> bytes;
        bytes.AssignRange(gridBytes.data(), uint32_t(gridBytes.size()));
        const ZRuntimeResourceID gridId =
            kit.AddResource(ZString::FromCString((stem + ".airg").c_str()), kReasoningGridResourceType, bytes, {}).m_ID;
        bytes.AssignRange(navmeshBytes.data(), uint32_t(navmeshBytes.size()));
        const ZRuntimeResourceID navmeshId =
            kit.AddResource(ZString::FromCString((stem + ".navp").c_str()), kNavpResourceType, bytes, {}).m_ID;
        spatialType = kit.AddNativeEntity("ai/spatial"_zs, TypeOf<ZSpatialEntity>());
        const SAuthoredEntityType pathfinding = kit.AddNativeEntity("ai/pathfinderconfiguration"_zs, TypeOf<ZPathfinderConfiguration>());
        const SAuthoredEntityType gridChoice = kit.AddNativeEntity("ai/gridchoice"_zs, TypeOf<ZReasoningGridConfigEntity>());
        const int32_t root = layout.AddSubEntity(spatialType, rootName);
        const int32_t configuration = layout.AddSubEntity(pathfinding, "Navmesh"_zs, root);
        layout.SetResourceId(configuration, "m_NavpowerResourceID", navmeshId);
        const int32_t choice = layout.AddSubEntity(gridChoice, "Grid"_zs, root);
        layout.SetResourceId(choice, "m_pGrid", gridId);
        return root;
    }
    // Installs the kit, spawns the scene and runs its start pass; false when any step fails.
    bool SpawnAndStart(const ZString& path, const ZTemplateAuthoring& layout) {
        const SAuthoredEntityType authored = kit.AddScene(path, layout);
        if (kit.HasError()) {
            ADD_FAILURE() << kit.GetError().CStr();
            return false;
        }
        world.Install(kit);
        scene = world.Spawn(authored.m_Type);
        if (scene.IsEmpty()) return false;
        GetEntityBlueprintFactory(scene)->SetEntityStarted(scene, true, nullptr); // the scene's start pass
        return true;
    }
    ZEntityRef Sub(int32_t index) const { return GetEntityBlueprintFactory(scene)->GetSubEntity(scene, index); }

    ZAuthoringTestWorld world;
    ZEntityAuthoring kit;
    ZNavpowerNavmeshInstaller navmeshInstaller;
    ZReasoningGridResourceInstaller gridInstaller;
    ZGridManager grids;
    ZPathfinder* pathfinder = nullptr;
    ZQK5GridManager* ai = nullptr;
    SAuthoredEntityType spatialType;
    ZEntityRef scene;
};

} // namespace aitest
