// "ERES" resources (entities that live while their resource is installed) and entity singletons.
#include <gtest/gtest.h>

#include <thread>

#include "AuthoredSceneTestSupport.h"
#include "platform/os/DebugOutputCapture.h"
#include "platform/os/Thread.h"
#include "runtime/entity/EntityResourceInstall.h"
#include "runtime/entity/ZEntityResourceInstaller.h"
#include "runtime/entity/ZEntitySingletonManager.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/resource/ZResourceReader.h"

using namespace entity_test;

namespace {

class EntityResources : public AuthoredSceneTest {
protected:
    void SetUp() override {
        m_Probe = m_Kit.AddNativeEntity("test/probe"_zs, TypeOf<ZTestProbeEntity>(), {Value("m_nValue", int32_t(2))});
        m_Spatial = m_Kit.AddNativeEntity("test/spatial"_zs, TypeOf<ZSpatialEntity>());
        m_Root = m_World.MakeSceneRoot();
    }
    // The probe of an installed "ERES" resource.
    static ZTestProbeEntity* ProbeOf(const ZResourcePtr& resource) {
        auto* instance = static_cast<SEntityResourceInstance*>(resource.GetRawPointer());
        return instance != nullptr ? instance->m_Entity.QueryInterface<ZTestProbeEntity>() : nullptr;
    }

    SAuthoredEntityType m_Probe, m_Spatial;
    ZEntityRef m_Root;
};

TEST_F(EntityResources, AnEntityResourceLivesWhileItsResourceIsInstalled) {
    const ZRuntimeResourceID id = m_Kit.AddEntityResource("test/service"_zs, m_Probe);
    m_World.Install(m_Kit);
    {
        const ZResourcePtr resource = m_World.Load(id, false);
        ASSERT_EQ(resource.GetState(), RESOURCE_STATE_VALID);
        ZTestProbeEntity* probe = ProbeOf(resource);
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->m_nValue, 2);
        EXPECT_EQ(probe->m_nInits, 1);
        EXPECT_EQ(probe->m_nPostInits, 1);
        // Built below the scene root, on the main thread.
        const ZEntityRef entity = probe->GetEntityRef();
        EXPECT_EQ(entity.Offset(entity.GetEntityType()->m_nLogicalParentOffset), m_Root);
        EXPECT_EQ(probe->m_nInitThread, GetResourceMainThreadId());
        EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 1);
    }
    // Unloading deletes the entity; a new install builds a new one.
    m_World.Resources().UpdateUntilIdle();
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 0);
    const ZResourcePtr again = m_World.Load(id, false);
    ASSERT_EQ(again.GetState(), RESOURCE_STATE_VALID);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 1);
}

TEST_F(EntityResources, EntitiesAreMadeOnTheMainThreadOnly) {
    IResourceInstaller* installer = GetEntityResourceInstaller(kEntityResourceResource);
    ASSERT_NE(installer, nullptr);
    EXPECT_TRUE(installer->MustInstallOnMainThread());
    // An install asked for on another thread answers "not now" and builds nothing.
    const ZRuntimeResourceID id = m_Kit.AddEntityResource("test/elsewhere"_zs, m_Probe);
    m_World.Install(m_Kit);
    m_World.Load(m_Probe.m_Type);
    const int32_t index = m_World.Resources().Table().CreateEntry(id);
    ASSERT_GE(index, 0);
    SResourcePending pending(ZResourcePtr::FromIndex(index), nullptr);
    bool answered = true;
    std::thread other([&] { answered = installer->Install(pending); });
    other.join();
    EXPECT_FALSE(answered);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 0);
    EXPECT_EQ(m_World.Resources().Table().GetInstalledObject(index), nullptr);
}

TEST_F(EntityResources, AnEntityResourceWithoutAnInstalledEntityTypeFails) {
    platform::DebugOutputCapture capture;
    TArray<SAuthoredReference> weak;
    weak.PushBack({m_Probe.m_Type, kAuthoredWeakReference});
    m_Kit.AddResource(ZEntityAuthoring::EntityResourcePath("test/orphan"_zs), kEntityResourceResource, TArray<uint8_t>(), weak);
    m_Kit.AddResource(ZEntityAuthoring::EntityResourcePath("test/empty"_zs), kEntityResourceResource, TArray<uint8_t>(),
                      TArray<SAuthoredReference>());
    m_World.Install(m_Kit);
    for (const char* name : {"test/orphan", "test/empty"}) {
        const ZResourcePtr resource =
            m_World.Load(ZEntityAuthoring::IdOf(ZEntityAuthoring::EntityResourcePath(ZString::FromCString(name))));
        EXPECT_EQ(resource.GetState(), RESOURCE_STATE_FAILED) << name;
        EXPECT_EQ(resource.GetRawPointer(), nullptr) << name;
    }
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 0);
    EXPECT_NE(capture.Text().find("is not installed"), std::string::npos);
    EXPECT_NE(capture.Text().find("names no reference"), std::string::npos);
}

TEST_F(EntityResources, SingletonsAreSharedAndDeletedWithTheirLastReference) {
    ZEntitySingletonManager* manager = ZEntitySingletonManager::GetInstance();
    ASSERT_NE(manager, nullptr);
    m_World.Install(m_Kit);
    const ZResourcePtr type = m_World.Load(m_Probe.m_Type);
    ZEntitySingleton* first = manager->GetSingleton(type);
    ZEntitySingleton* second = manager->GetSingleton(type);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 1);
    // Not spatial: its parent property is not touched (it has none); it hangs below the root.
    const ZEntityRef entity = first->GetEntity();
    EXPECT_EQ(entity.Offset(entity.GetEntityType()->m_nLogicalParentOffset), m_Root);
    ZEntitySingleton* found = manager->FindSingleton(type);
    EXPECT_EQ(found, first);
    found->Release();
    first->Release();
    EXPECT_EQ(manager->GetSingletonCount(), 1u);
    second->Release();
    EXPECT_EQ(manager->GetSingletonCount(), 0u);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 0);
    // A later request builds a new one; none for an empty or missing resource.
    ZEntitySingleton* again = manager->GetSingleton(type);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetRefCount(), 1);
    again->Release();
    EXPECT_EQ(manager->GetSingleton(ZResourcePtr()), nullptr);
}

TEST_F(EntityResources, ASpatialSingletonHangsBelowTheSceneRoot) {
    ZEntitySingletonManager* manager = ZEntitySingletonManager::GetInstance();
    m_World.Install(m_Kit);
    ZEntitySingleton* singleton = manager->GetSingleton(m_World.Load(m_Spatial.m_Type));
    ASSERT_NE(singleton, nullptr);
    auto* spatial = singleton->GetEntity().QueryInterface<ZSpatialEntity>();
    ASSERT_NE(spatial, nullptr);
    EXPECT_EQ(spatial->m_eidParent.GetEntityRef(), m_Root);
    singleton->Release();
}

TEST_F(EntityResources, WhileTheSceneIsTornDownOnlyExistingSingletonsAreHandedOut) {
    ZEntitySingletonManager* manager = ZEntitySingletonManager::GetInstance();
    m_World.Install(m_Kit);
    const ZResourcePtr probe = m_World.Load(m_Probe.m_Type);
    const ZResourcePtr spatial = m_World.Load(m_Spatial.m_Type);
    ZEntitySingleton* existing = manager->GetSingleton(probe);
    ASSERT_NE(existing, nullptr);
    m_World.SetUnloading(true);
    ZEntitySingleton* same = manager->GetSingleton(probe);
    EXPECT_EQ(same, existing);
    EXPECT_EQ(manager->GetSingleton(spatial), nullptr);
    EXPECT_EQ(manager->GetSingletonCount(), 1u);
    m_World.SetUnloading(false);
    same->Release();
    existing->Release();
}

} // namespace
