// Templates built from authored "TBLU" and "TEMP" resources: layout, wiring (pins, forwardings,
// aliases, exposed entities and interfaces, subsets), property values and references, removed
// sub-entities, external scenes with their overrides, keep status, and damaged resources.
#include <gtest/gtest.h>

#include "AuthoredSceneTestSupport.h"
#include "platform/os/DebugOutputCapture.h"
#include "runtime/entity/ZTemplateEntityBlueprintFactory.h"
#include "runtime/entity/ZTemplateEntityFactory.h"

using namespace entity_test;

namespace {

constexpr uint32_t kTrigger = Crc32Of("Trigger");

class Templates : public AuthoredSceneTest {
protected:
    void SetUp() override {
        m_Spatial = m_Kit.AddNativeEntity("test/spatial"_zs, TypeOf<ZSpatialEntity>());
        m_Emitter = m_Kit.AddNativeEntity("test/emitter"_zs, TypeOf<ZTestEmitterEntity>(), {Value("m_nPayload", int32_t(7))});
        m_Probe = m_Kit.AddNativeEntity("test/probe"_zs, TypeOf<ZTestProbeEntity>());
    }

    static ZEntityRef Sub(const ZEntityRef& root, int32_t index) {
        return GetEntityBlueprintFactory(root)->GetSubEntity(root, index);
    }

    SAuthoredEntityType m_Spatial, m_Emitter, m_Probe;
};

TEST_F(Templates, AWiredTemplateBuildsFromAuthoredResources) {
    ZTemplateAuthoring scene;
    const int32_t root = scene.AddSubEntity(m_Spatial, "Root"_zs);
    const int32_t parent = scene.AddSubEntity(m_Spatial, "Parent"_zs, root);
    const int32_t child = scene.AddSubEntity(m_Spatial, "Child"_zs, parent);
    const int32_t emitter = scene.AddSubEntity(m_Emitter, "Emitter"_zs, root);
    const int32_t probe = scene.AddSubEntity(m_Probe, "Probe"_zs, root);
    scene.SetValue(parent, "m_mTransform", Translation(0, 2, 0));
    scene.SetReference(parent, "m_eidParent", ZTemplateAuthoring::Own(root));
    scene.SetValue(child, "m_mTransform", Translation(0, 0, 3));
    scene.SetReference(child, "m_eidParent", ZTemplateAuthoring::Own(parent));
    scene.Connect(emitter, "Out"_zs, probe, "Receive"_zs);
    scene.Connect(emitter, "Out"_zs, probe, "Receive"_zs, Constant(int32_t(42)));
    scene.ForwardInput(root, "Trigger"_zs, emitter, "Fire"_zs);
    scene.AddAlias(root, "Value"_zs, probe, "m_fValue"_zs);
    const SAuthoredEntityType authored = m_Kit.AddScene("assembly:/scenes/wired.entity"_zs, scene);

    ZEntityRef entity = Spawn(authored);
    ASSERT_FALSE(entity.IsEmpty());
    auto* rootSpatial = As<ZSpatialEntity>(entity);
    ASSERT_NE(rootSpatial, nullptr);
    // The manager gives the template's root the identity transform; place it now.
    const SMatrix43 placed = Translation(1, 0, 0);
    const ZVariantRef placement(placed);
    ASSERT_TRUE(entity.SetProperty(Crc32Of("m_mTransform"), &placement, true));

    // The child's world translation follows its parents.
    auto* childSpatial = As<ZSpatialEntity>(Sub(entity, child));
    ASSERT_NE(childSpatial, nullptr);
    const float4 position = childSpatial->GetWorldPosition();
    EXPECT_FLOAT_EQ(position.x, 1.0f);
    EXPECT_FLOAT_EQ(position.y, 2.0f);
    EXPECT_FLOAT_EQ(position.z, 3.0f);

    // The root's forwarded pin fires the emitter, whose output reaches the probe through both
    // connections, the newest (with the constant) first.
    ZTestProbeEntity* received = As<ZTestProbeEntity>(Sub(entity, probe));
    ASSERT_NE(received, nullptr);
    const ZVariantRef none(TypeOf<void>(), nullptr);
    EXPECT_TRUE(entity.SignalInputPin(kTrigger, &none));
    ASSERT_EQ(received->m_aReceived.Size(), 2u);
    EXPECT_EQ(received->m_aReceived[0].m_nPin, ZTestProbeEntity::kReceivePin);
    ASSERT_EQ(received->m_aReceived[0].m_Argument.GetTypeID(), TypeOf<int32_t>());
    EXPECT_EQ(*static_cast<const int32_t*>(received->m_aReceived[0].m_Argument.GetData()), 42);
    ASSERT_EQ(received->m_aReceived[1].m_Argument.GetTypeID(), TypeOf<int32_t>());
    EXPECT_EQ(*static_cast<const int32_t*>(received->m_aReceived[1].m_Argument.GetData()), 7);

    // The root's alias reaches the probe's float through the int32 converter and its setter.
    const int32_t five = 5;
    const ZVariantRef value(five);
    EXPECT_TRUE(entity.SetProperty(Crc32Of("Value"), &value, true));
    EXPECT_FLOAT_EQ(received->m_fValue, 5.0f);
    EXPECT_EQ(received->m_nValueChanges, 1);

    m_World.Delete(entity);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 0);
}

} // namespace
