// A scene written by the authoring kit into a package file, loaded by the scene context from the
// mounted package through the resource manager's direct requests (the program's default, package
// files on) and unloaded again.
#include <gtest/gtest.h>

#include "EntityManagerDoubles.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/EntityResourceInstall.h"
#include "runtime/entity/ResourceWaitLimit.h"
#include "runtime/entity/ZActivationManager.h"
#include "runtime/entity/ZEntitySceneContext.h"
#include "runtime/entity/ZEntitySingletonManager.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "tools/entityauthoring/AuthoringTestEntities.h"
#include "tools/entityauthoring/ZEntityAuthoring.h"
#include "tools/entityauthoring/ZTemplateAuthoring.h"
#include "tools/packagewriter/ZPackageWriter.h"
#include "tools/packagewriter/tests/PackageTestFolder.h"

namespace {

TEST(PackagedScene, ATemplateAndItsBrickLoadFromAPackageThroughTheDirectRequests) {
    ZEntityAuthoring kit;
    const SAuthoredEntityType spatial = kit.AddNativeEntity("test/spatial"_zs, TypeOf<ZSpatialEntity>());
    const SAuthoredEntityType probe = kit.AddNativeEntity("test/probe"_zs, TypeOf<ZTestProbeEntity>());
    ZTemplateAuthoring brick;
    brick.AddSubEntity(probe, "BrickProbe"_zs);
    const SAuthoredEntityType brickType = kit.AddTemplate("assembly:/bricks/packaged.brick"_zs, brick);
    ZTemplateAuthoring scene;
    const int32_t root = scene.AddSubEntity(spatial, "Root"_zs);
    scene.AddSubEntity(probe, "Probe"_zs, root);
    const SAuthoredEntityType sceneType = kit.AddScene("assembly:/scenes/packaged.entity"_zs, scene);
    ASSERT_FALSE(kit.HasError()) << kit.GetError().CStr();

    ZPackageTestFolder folder;
    ZPackageWriter writer;
    kit.WriteInto(writer);
    folder.Write(writer, "chunk0.rpkg");
    TArray<ZString> packages;
    packages.PushBack(ZString::FromCString(folder.RuntimePath("chunk0.rpkg").c_str()));
    ASSERT_TRUE(MountPackageFiles(packages, ZResourceTable::MOUNT_BASE));
    ASSERT_TRUE(folder.Manager().UsesPackageFiles());

    entity_test::ZScopedPageAllocator pages;
    const bool ownSlotTable = CreateEntitySlotTable();
    RegisterEntityResourceInstallers(&folder.Manager());
    {
        ZGameTimeManager clock;
        ZGameLoopManager loop;
        ZActivationManager activation;
        ZEntityManager entities;
        ZEntitySingletonManager singletons;
        auto* context = NewObject<ZEntitySceneContext>();
        entities.m_pSceneContext = context;
        // A load that cannot finish would fail the test at this limit rather than after a minute.
        const uint32_t limit = SetResourceWaitLimit(10000);

        SSceneDescription description;
        description.m_sScenePath = "assembly:/scenes/packaged.entity"_zs;
        description.m_aBrickPaths.PushBack("assembly:/bricks/packaged.brick"_zs);
        EXPECT_TRUE(context->SetScene(description));
        ASSERT_EQ(context->GetSceneEntities()->Size(), 2u);
        EXPECT_EQ((*context->GetSceneEntities())[0].m_FactoryID, brickType.m_Type);
        EXPECT_EQ((*context->GetSceneEntities())[1].m_FactoryID, sceneType.m_Type);
        EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 2);
        EXPECT_FALSE(folder.Manager().IsDirectRequestsPending());
        context->WaitForSceneResources();

        context->PrepareUnload();
        context->UnloadScene(false);
        EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 0);
        SetResourceWaitLimit(limit);
        context->Release();
    }
    folder.Resources().UpdateUntilIdle();
    UnregisterEntityResourceInstallers();
    if (ownSlotTable) DestroyEntitySlotTable();
}

} // namespace
