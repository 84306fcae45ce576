// The entity manager with native entities installed from resources: the properties it sets on
// spatial entities (transform, parent, visibility).
#include <gtest/gtest.h>

#include "EntityResourceTestSupport.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/entity/ZSpatialEntity.h"

namespace entity_test {
namespace {

SMatrix43 Translation(float x, float y, float z) {
    SMatrix43 m{};
    m.XAxis = SVector3{1, 0, 0};
    m.YAxis = SVector3{0, 1, 0};
    m.ZAxis = SVector3{0, 0, 1};
    m.Trans = SVector3{x, y, z};
    return m;
}

class NativeEntityManagerTest : public EntityResourcesTest {
protected:
    void SetUp() override {
        EntityResourcesTest::SetUp();
        const char* blueprint = "assembly:/test/spatial.cblu";
        const char* placed = "assembly:/test/placed.cppt";
        Add(blueprint, kBlueprintType, BlueprintBody(TypeOf<ZSpatialEntity>()));
        // The factory's values place the entity; the manager's creation resets the transform.
        Add(placed, kEntityType, EntityTypeBody(0, {Value("m_mTransform", Translation(5, 6, 7))}),
            {{ResourceId(blueprint), kInstallDependency}});
        m_Factory = Load(placed);
        ASSERT_NE(FactoryOf(m_Factory), nullptr);
    }
    void TearDown() override {
        m_Factory.Release();
        EntityResourcesTest::TearDown();
    }
    ZSpatialEntity* Spatial(const ZEntityRef& entity) { return entity.QueryInterface<ZSpatialEntity>(); }

    ZScopedTestApplication m_Application;
    ZGameTimeManager m_Clock;
    ZGameLoopManager m_Loop;
    ZEntityManager m_Manager;
    ZResourcePtr m_Factory;
};

TEST_F(NativeEntityManagerTest, CreationResetsTheTransformThatTheFactorysValuesSet) {
    ZEntityRef entity = m_Manager.CreateEntity(FactoryOf(m_Factory), nullptr, nullptr, false);
    ASSERT_NE(Spatial(entity), nullptr);
    const SMatrix43 local = Spatial(entity)->GetLocalTransform();
    EXPECT_FLOAT_EQ(local.Trans.x, 0.0f);
    EXPECT_FLOAT_EQ(local.XAxis.x, 1.0f);
    EXPECT_FLOAT_EQ(local.ZAxis.z, 1.0f);
    // Created only: the manager's deletion still runs every pass.
    FactoryOf(m_Factory)->GetBlueprintFactory()->InitEntity(entity, nullptr, nullptr);
    m_Manager.DeleteEntity(entity);
}

TEST_F(NativeEntityManagerTest, SpawningUnderAParentSetsTheParentPropertyAndSpawningWithoutLeavesIt) {
    ZEntityRef parent;
    const ZEntityRef none;
    m_Manager.SpawnEntity(parent, FactoryOf(m_Factory), &none, nullptr, 1);
    ZEntityRef child;
    m_Manager.SpawnEntity(child, FactoryOf(m_Factory), &parent, nullptr, 2);
    ASSERT_NE(Spatial(child), nullptr);
    EXPECT_EQ(Spatial(child)->GetParent().GetEntityRef(), parent);
    EXPECT_TRUE(Spatial(parent)->GetParent().GetEntityRef().IsEmpty());
    EXPECT_TRUE(child.GetEntityState() & ZEntityImpl::STATE_POST_INITIALIZED);
    m_Manager.DeleteEntity(child);
    m_Manager.DeleteEntity(parent);
}

TEST_F(NativeEntityManagerTest, ASpawnedRequestIsInvisibleUntilItCompletes) {
    SEntitySpawnRequest request;
    request.m_pFactory = m_Factory;
    request.m_nEntityId = 3;
    m_Manager.ExecuteSpawnRequest(request);
    ASSERT_NE(Spatial(request.m_Entity), nullptr);
    EXPECT_FALSE(Spatial(request.m_Entity)->IsVisible());
    EXPECT_TRUE(request.m_bDone);
    ZEntityRef executed = request.m_Entity;
    m_Manager.DeleteEntity(executed);

    m_Manager.PostSpawnRequest(request);
    m_Manager.m_aPostedSpawnRequests[0].m_bDone = false;
    m_Manager.m_aPostedSpawnRequests[0].m_Entity = ZEntityRef();
    m_Manager.ProcessSpawnRequests(int64_t(1) << 40);
    ZEntityRef spawned = m_Manager.FindEntityById(3);
    ASSERT_NE(Spatial(spawned), nullptr);
    EXPECT_TRUE(Spatial(spawned)->IsVisible());
    m_Manager.DeleteEntity(spawned);
}

} // namespace
} // namespace entity_test
