// A scene of logic entities authored with the scene-authoring kit: built by the template factory
// (properties, references and pin wiring by pin ids from the template), started by the entity
// manager, driven through its pins, saved, and deleted with nothing left in any manager.
#include <gtest/gtest.h>

#include "game/logic/GameLogicTypes.h"
#include "game/logic/ZGeomVisibleCondition.h"
#include "game/logic/ZStateControllerEntity.h"
#include "game/logic/ZValueBool.h"
#include "game/logic/ZValueBool_Operation.h"
#include "game/logic/ZValueEntityManager.h"
#include "game/logic/ZValueInt.h"
#include "game/logic/ZValueInt_Operation.h"
#include "game/main/levelflow/ZLevelManagerState.h"
#include "game/main/levelflow/ZSavableRegistry.h"
#include "game/main/levelflow/ZSaveContext.h"
#include "game/utilities/ZTimerManager.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/entity/IEntityBlueprintFactory.h"
#include "runtime/entity/ZBoolConditionManager.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/ZNamedGameEventManager.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "runtime/testlogic/ZValueFloatManager.h"
#include "tools/entityauthoring/ZAuthoringTestWorld.h"
#include "tools/entityauthoring/ZEntityAuthoring.h"
#include "tools/entityauthoring/ZTemplateAuthoring.h"

namespace {

class LogicAuthoredScene : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameLogicModuleTypes();
        values.RegisterWithEngine();
        SetLevelManagerState(eLevelManagerState_Playing);
    }
    void TearDown() override {
        if (!scene.IsEmpty()) world.Delete(scene);
        world.ReleaseHeldResources();
        EXPECT_TRUE(world.Resources().UpdateUntilIdle());
        SetLevelManagerState(eLevelManagerState_Disabled);
    }
    ZEntityRef Sub(int32_t index) const { return GetEntityBlueprintFactory(scene)->GetSubEntity(scene, index); }
    template <typename V>
    static bool Pin(const ZEntityRef& entity, const char* name, const V& value) {
        const ZVariantRef argument(value);
        return entity.SignalInputPin(Crc32Of(name), &argument);
    }
    static bool Pin(const ZEntityRef& entity, const char* name) {
        const ZVariantRef none;
        return entity.SignalInputPin(Crc32Of(name), &none);
    }
    template <typename T>
    T* As(int32_t index) const {
        return Sub(index).QueryInterface<T>();
    }

    ZAuthoringTestWorld world;
    ZEntityAuthoring kit;
    ZNamedGameEventManager events;
    ZBoolConditionManager conditions;
    ZTimerManager timers;
    ZValueFloatManager floats;
    ZValueEntityManager values;
    ZEntityRef scene;
};

} // namespace

TEST_F(LogicAuthoredScene, AuthoredLogicRunsThroughItsPinsIsSavedAndLeavesNothingBehindWhenDeleted) {
    const SAuthoredEntityType spatial = kit.AddNativeEntity("logic/root"_zs, TypeOf<ZSpatialEntity>());
    const SAuthoredEntityType flagType = kit.AddNativeEntity("logic/flag"_zs, TypeOf<ZValueBoolBasic>());
    const SAuthoredEntityType countType = kit.AddNativeEntity("logic/count"_zs, TypeOf<ZValueInt_Basic>());
    const SAuthoredEntityType evaluationType = kit.AddNativeEntity("logic/evaluation"_zs, TypeOf<ZValueInt_Evaluation>());
    const SAuthoredEntityType allType = kit.AddNativeEntity("logic/all"_zs, TypeOf<ZValueBool_Operation_Signal>());
    const SAuthoredEntityType controllerType = kit.AddNativeEntity("logic/controller"_zs, TypeOf<ZStateControllerEntity>());
    const SAuthoredEntityType stateType = kit.AddNativeEntity("logic/state"_zs, TypeOf<ZStateEntity>());
    const SAuthoredEntityType structureType = kit.AddNativeEntity("logic/structure"_zs, TypeOf<ZSceneStructureCondition>());

    ZTemplateAuthoring layout;
    const int32_t root = layout.AddSubEntity(spatial, "Root"_zs);
    const int32_t flag = layout.AddSubEntity(flagType, "Flag"_zs, root);
    const int32_t count = layout.AddSubEntity(countType, "Count"_zs, root);
    const int32_t atLeastTwo = layout.AddSubEntity(evaluationType, "AtLeastTwo"_zs, root);
    layout.SetReference(atLeastTwo, "m_rValueInt", ZTemplateAuthoring::Own(count));
    layout.SetValue(atLeastTwo, "m_eEvaluation", ZValueInt_Evaluation::GREATER_OR_EQUAL);
    layout.SetValue(atLeastTwo, "m_nCompareTo", int32_t(2));
    const int32_t both = layout.AddSubEntity(allType, "Both"_zs, root);
    layout.SetReferences(both, "m_aValues", {ZTemplateAuthoring::Own(flag), ZTemplateAuthoring::Own(atLeastTwo)});
    const int32_t controller = layout.AddSubEntity(controllerType, "Doors"_zs, root);
    const int32_t closed = layout.AddSubEntity(stateType, "Closed"_zs, controller);
    const int32_t open = layout.AddSubEntity(stateType, "Open"_zs, controller);
    layout.SetReferences(controller, "m_States", {ZTemplateAuthoring::Own(closed), ZTemplateAuthoring::Own(open)});
    const int32_t structure = layout.AddSubEntity(structureType, "InsideBoth"_zs, both);
    // Wired by pin ids: both conditions met steps the doors on; the open state resets the count.
    layout.Connect(both, "OnTrue"_zs, controller, "NextState"_zs);
    layout.Connect(open, "OnCurrent"_zs, count, "SetValue"_zs, ZVariant(int32_t(7)));
    const SAuthoredEntityType authored = kit.AddScene("assembly:/scenes/logic.entity"_zs, layout);
    ASSERT_FALSE(kit.HasError()) << kit.GetError().CStr();
    world.Install(kit);
    scene = world.Spawn(authored.m_Type);
    ASSERT_FALSE(scene.IsEmpty());

    // Built from the template and started.
    ZStateControllerEntity* doors = As<ZStateControllerEntity>(controller);
    ASSERT_NE(doors, nullptr);
    ASSERT_EQ(doors->m_States.Size(), 2u);
    EXPECT_EQ(doors->GetCurrentIndex(), 0);
    EXPECT_TRUE(As<ZStateEntity>(closed)->m_bIsCurrent);
    ZValueBool_Operation_Signal* all = As<ZValueBool_Operation_Signal>(both);
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->m_aValues.Size(), 2u);
    EXPECT_FALSE(all->m_bValue);
    EXPECT_EQ(As<ZSceneStructureCondition>(structure)->GetSource().GetEntityRef(), Sub(both));

    // Driven through the pins.
    ASSERT_TRUE(Pin(Sub(count), "SetValue", int32_t(2)));
    EXPECT_TRUE(As<ZValueInt_Evaluation>(atLeastTwo)->m_bValue);
    EXPECT_EQ(doors->GetCurrentIndex(), 0);
    ASSERT_TRUE(Pin(Sub(flag), "SetTrue"));
    EXPECT_TRUE(all->m_bValue);
    EXPECT_TRUE(As<ZSceneStructureCondition>(structure)->GetValue());
    EXPECT_EQ(doors->GetCurrentIndex(), 1) << "OnTrue stepped the doors on";
    EXPECT_EQ(As<ZValueInt_Basic>(count)->m_nValue, 7) << "the open state's connection carried its constant";

    // Saved: the changed values and every controller.
    ZSavableRegistry registry;
    ASSERT_TRUE(registry.Register("ValueEntities"_zs, &values));
    SSaveContext context(64);
    TArray<SSavableData> records;
    registry.SaveRecords(context, records);
    const SValueSaveData* saved = ZVariantRef(records[0].m_Data).As<SValueSaveData>();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->m_ValueBool.m_aEntities.Size(), 3u) << "flag, evaluation, operation";
    EXPECT_EQ(saved->m_ValueInt.m_aEntities.Size(), 1u);
    ASSERT_EQ(saved->m_StateController.m_aData.Size(), 1u);
    EXPECT_EQ(saved->m_StateController.m_aData[0].m_nIndex, 1);

    // Deleted: every entity left every manager, the scene's bool listeners included.
    world.Delete(scene);
    for (uint32_t family = 0; family < ZValueEntityManager::FAMILY_COUNT; ++family) {
        EXPECT_EQ(values.GetChangedCount(ZValueEntityManager::EFamily(family)), 0u) << family;
    }
    EXPECT_EQ(conditions.GetConditionCount(), 0u);
    EXPECT_EQ(events.GetListenerCount(eNamedGameEvent_SceneStarting), 0u);
}
