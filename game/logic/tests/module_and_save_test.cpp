// The module "game.logic": its type catalogue (every class built through the native blueprint
// factory), its managers, and the "ValueEntities" save and load.
#include "LogicTestSupport.h"

#include <cstdlib>
#include <cstring>

#include "game/logic/ZGameLogicModule.h"
#include "game/logic/ZStateControllerEntity.h"
#include "game/logic/ZValueBool.h"
#include "game/logic/ZValueColorRGB.h"
#include "game/logic/ZValueFloat.h"
#include "game/logic/ZValueInt.h"
#include "game/logic/ZWaveformGeneratorEntity.h"
#include "game/main/levelflow/ZSavableRegistry.h"
#include "game/main/levelflow/ZSaveContext.h"
#include "runtime/core/jobs/tests/JqTestSupport.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/ZCppEntityBlueprintFactory.h"

using namespace logic_test;

namespace {

const char* const kLogicClasses[] = {
    "ZValueInt", "ZValueInt_Basic", "ZValueInt_Changed", "ZValueInt_Poll", "ZValueInt_Set", "ZValueInt_EntityProperty",
    "ZValueInt_Evaluation", "ZValueInt_Comparator", "ZValueInt_Comparator_Poll", "ZValueInt_Operation", "ZValueFloat",
    "ZValueFloat_Basic", "ZValueFloat_EntityProperty", "ZValueFloat_Get", "ZValueFloat_Poll", "ZValueFloat_Selector",
    "ZValueFloat_Set", "ZValueColorRGB_EntityProperty", "ZValueColorRGB_Poll", "ZValueColorRGB_Selector",
    "ZValueColorRGB_Set", "ZValueVector2", "ZValueVector2_Changed", "ZValueVector2_Poll", "ZValueVector2_Set",
    "ZValueVector3", "ZValueVector3_Changed", "ZValueVector3_Poll", "ZValueVector3_Set", "ZSwizzleVectorToFloat",
    "ZSwizzleFloatToVector", "ZConditionStack", "ZValueBool", "ZValueBoolBasic", "ZValueBool_DebugEntity",
    "ZValueBoolDelayed", "ZValueBool_EntityProperty", "ZValueBool_Frame", "ZValueBool_Get", "ZValueBool_Operation",
    "ZValueBool_OperationRecalc", "ZValueBool_Operation_Signal", "ZValueBool_Poll", "ZValueBool_Proxy",
    "ZValueBool_Set", "ZInputSignalEntity", "ZOutputSignalEntity", "ZOutputSignalDataEntity",
    "ZStateControllerEntity", "ZStateControllerProxyEntity", "ZStateEntity", "ZStateProxyEntity", "ZStateSetEntity",
    "ZWaveformGeneratorEntity", "ZGeomVisibleCondition", "ZSceneStructureCondition", "ZValueColorRGB",
    "ZValueColorRGB_Changed", "ZValueBool_Repository", "ZValueInt_Repository", "ZValueFloat_Repository",
    "ZValueGuid_Repository"};

const char* const kOtherTypes[] = {
    "ZStateControllerEntity.WrapMode", "ETargetPrintDestination", "ZValueBool_Operation.EEvaluationType",
    "ZValueBool_OperationRecalc.EEvaluationType", "ZValueBool_Operation_Signal.EEvaluationType",
    "ZValueInt_Evaluation.EEvaluationType", "ZValueInt_Comparator.EEvaluationType",
    "ZValueInt_Comparator_Poll.EEvaluationType", "ZWaveformGeneratorEntity.ECurveType",
    "SValueBoolDelayedEntitySaveData", "SValueBoolsSaveData", "SValueFloatSaveData", "SValueIntSaveData",
    "SStateControllerSaveDataStruct", "SStateControllerSaveData", "SColorRGBSaveData", "SValueSaveData",
    "SWaveformGeneratorSaveData", "SWaveformGeneratorManagerSaveData", "TEntityRef<IBoolCondition>",
    "TArray<TEntityRef<IBoolCondition>>", "TEntityRef<ZRenderableEntity>", "TArray<TEntityRef<ZRenderableEntity>>",
    "TEntityRef<ZStateEntity>", "TArray<TEntityRef<ZStateEntity>>", "TEntityRef<ZStateControllerEntity>",
    "TEntityRef<IValueIntGet>", "TEntityRef<IValueIntSet>", "TArray<TEntityRef<IValueIntSet>>",
    "TEntityRef<IValueFloat>", "TArray<TEntityRef<IValueFloat>>", "TEntityRef<IValueColorRGBGet>",
    "TEntityRef<IValueColorRGBSet>", "TArray<TEntityRef<IValueColorRGBSet>>", "TArray<SColorRGB>",
    "TEntityRef<IValueVector2Get>", "TEntityRef<IValueVector2Set>", "TArray<TEntityRef<IValueVector2Set>>",
    "TEntityRef<IValueVector3Get>", "TEntityRef<IValueVector3Set>", "TArray<TEntityRef<IValueVector3Set>>",
    "TArray<uint32>", "TArray<bool>", "TArray<float32>", "TArray<int32>", "TArray<SStateControllerSaveDataStruct>",
    "TArray<SWaveformGeneratorSaveData>", "IBoolCondition", "IBoolConditionListener"};

class LogicModuleTest : public LogicTest {};

} // namespace

TEST_F(LogicModuleTest, EveryClassOfTheCatalogueIsBuiltAndRunByTheNativeBlueprintFactory) {
    for (const char* name : kLogicClasses) {
        const ZTypeInfo* type = GetTypeRegistry()->FindType(name);
        ASSERT_NE(type, nullptr) << name;
        SCppEntityBlueprint record;
        record.typeName = type->m_pTypeID;
        ZCppEntityBlueprintFactory factory(ZRuntimeResourceID(), type, record);
        ASSERT_TRUE(factory.IsValid()) << name;
        ASSERT_TRUE(factory.HasConstructor()) << name;
        uint32_t size = 0, alignment = 0;
        int64_t referenceOffset = 0;
        factory.GetMemoryRequirements(size, alignment, referenceOffset);
        void* memory = std::aligned_alloc(64, (size + 63) / 64 * 64);
        const ZEntityRef entity = factory.CreateEntity(memory, nullptr, nullptr, nullptr);
        ASSERT_FALSE(entity.IsEmpty()) << name;
        EXPECT_EQ(entity.QueryInterface(type->m_pTypeID), static_cast<void*>(memory)) << name;
        factory.InitEntity(entity, nullptr, nullptr);
        factory.PostInitEntity(entity, nullptr);
        activation->Activate();
        factory.DeinitEntity(entity, nullptr, nullptr);
        factory.DestroyEntity(entity, nullptr, nullptr);
        std::free(memory);
    }
    EXPECT_EQ(std::size(kLogicClasses), 62u) << "with ZValueBase, the 63 classes of the module";
    // ZValueBase has no construct callback: nothing can be built from it.
    const ZTypeInfo* base = GetTypeRegistry()->FindType("ZValueBase");
    ASSERT_NE(base, nullptr);
    SCppEntityBlueprint record;
    ZCppEntityBlueprintFactory factory(ZRuntimeResourceID(), base, record);
    EXPECT_FALSE(factory.HasConstructor());
    for (const char* name : kOtherTypes) EXPECT_NE(GetTypeRegistry()->FindType(name), nullptr) << name;
    // Registering again changes nothing.
    const ZTypeInfo* before = GetTypeRegistry()->FindType("ZValueBoolBasic");
    RegisterGameLogicModuleTypes();
    EXPECT_EQ(GetTypeRegistry()->FindType("ZValueBoolBasic"), before);
}

TEST_F(LogicModuleTest, TheModuleBuildsItsManagersAndRegistersThemAsSavables) {
    values.reset(); // the module builds the process's value entity manager
    ZGameLogicModule module;
    EXPECT_EQ(module.GetName(), "game.logic"_zs);
    ASSERT_TRUE(module.Initialize());
    ZValueEntityManager* manager = ZValueEntityManager::GetInstance();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(ZWaveformGeneratorEntityManager::GetInstance(), nullptr);
    EXPECT_EQ(ZSavableRegistry::GetInstance()->Find(ZSavableRegistry::GetSavableId("ValueEntities"_zs)), manager);
    EXPECT_NE(ZSavableRegistry::GetInstance()->Find(ZSavableRegistry::GetSavableId("WaveformGeneratorManager"_zs)),
              nullptr);
    EXPECT_TRUE(IsFrameUpdateRegistered(loop->GetFrameUpdateRegistry(),
                                        FrameUpdateDelegate(manager, &ZValueEntityManager::FrameUpdate), 53,
                                        eUpdateMode_WhilePlaying));
    module.Shutdown();
    EXPECT_EQ(ZValueEntityManager::GetInstance(), nullptr);
    EXPECT_EQ(ZSavableRegistry::GetInstance()->Find(ZSavableRegistry::GetSavableId("ValueEntities"_zs)), nullptr);
    EXPECT_EQ(loop->GetFrameUpdateRegistry()->GetRegistrationCount(53, eUpdateMode_WhilePlaying), 0u);
}

TEST_F(LogicModuleTest, ValueEntitiesSavesChangedValuesAndRestoresWhatStillResolves) {
    // The copies run on job-queue workers.
    ASSERT_EQ(JqInit(jqtest::AllQueuesConfig(3)), 3);
    struct SStopWorkers {
        ~SStopWorkers() { JqShutdown(); }
    } stopWorkers;
    ZSavableRegistry registry;
    ASSERT_TRUE(registry.Register("ValueEntities"_zs, values.get()));

    auto flag = Make<ZValueBoolBasic>();        // set and set back: still saved
    auto count = Make<ZValueInt>();
    auto gone = Make<ZValueInt>();              // will not resolve at load
    auto level = Make<ZValueFloat>();
    auto color = Make<ZValueColorRGB>();
    auto controller = Make<ZStateControllerEntity>();
    auto state0 = Make<ZStateEntity>(), state1 = Make<ZStateEntity>();
    controller->m_States.PushBack(Ref<ZStateEntity>(*state0));
    controller->m_States.PushBack(Ref<ZStateEntity>(*state1));
    for (ZEntityImpl* e : std::initializer_list<ZEntityImpl*>{flag.get(), count.get(), gone.get(), level.get(),
                                                             color.get(), controller.get()}) {
        Start(*e);
    }
    Pin(*flag, "SetTrue");
    Pin(*flag, "SetFalse");
    count->SetValue(5, true);
    gone->SetValue(9, true);
    level->SetValue(0.75f, true);
    color->SetValue(SColorRGB{0.1f, 0.2f, 0.3f}, true);
    Pin(*controller, "NextState");

    SSaveContext context(64);
    TArray<SSavableData> records;
    registry.SaveRecords(context, records);
    ASSERT_EQ(records.Size(), 1u);
    const SValueSaveData* saved = ZVariantRef(records[0].m_Data).As<SValueSaveData>();
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->m_ValueBool.m_aEntities.Size(), 1u);
    EXPECT_EQ(context.GetEntityRef(saved->m_ValueBool.m_aEntities[0]), flag->GetEntityRef());
    EXPECT_FALSE(saved->m_ValueBool.m_aData[0]);
    ASSERT_EQ(saved->m_ValueInt.m_aEntities.Size(), 2u);
    ASSERT_EQ(saved->m_StateController.m_aData.Size(), 1u);
    EXPECT_EQ(saved->m_StateController.m_aData[0].m_nIndex, 1);
    EXPECT_TRUE(saved->m_StateController.m_aData[0].m_bEnabled);
    ASSERT_EQ(saved->m_ValueFloat.m_aData.Size(), 1u);
    EXPECT_EQ(saved->m_ValueFloat.m_aData[0], 0.75f);
    ASSERT_EQ(saved->m_ValueColorRGB.m_aData.Size(), 1u);
    EXPECT_EQ(saved->m_ValueColorRGB.m_aData[0].b, 0.3f);

    // The load table: the slot of "gone" no longer resolves, and the colour's slot now names an
    // entity of another class (the flag).
    SLoadContext load;
    for (uint32_t i = 0; i < context.GetCount(); ++i) load.m_aEntities.PushBack(context.GetEntityRef(i));
    const uint32_t goneSlot = saved->m_ValueInt.m_aEntities[context.GetEntityRef(saved->m_ValueInt.m_aEntities[0]) ==
                                                                    gone->GetEntityRef()
                                                                ? 0
                                                                : 1];
    load.m_aEntities[goneSlot] = ZEntityRef();
    load.m_aEntities[saved->m_ValueColorRGB.m_aEntities[0]] = flag->GetEntityRef();

    flag->m_bValue = true;
    count->m_nValue = 0;
    gone->m_nValue = 0;
    level->m_fValue = 0.0f;
    color->m_Value = SColorRGB{0, 0, 0};
    Pin(*controller, "NextState");
    registry.LoadRecords(records, load);
    EXPECT_FALSE(flag->m_bValue);
    EXPECT_EQ(count->m_nValue, 5);
    EXPECT_EQ(gone->m_nValue, 0) << "skipped";
    EXPECT_EQ(level->m_fValue, 0.75f);
    EXPECT_EQ(color->m_Value.b, 0.0f) << "of another class: skipped";
    EXPECT_EQ(controller->GetCurrentIndex(), 1);
    EXPECT_TRUE(state1->m_bIsCurrent);
    EXPECT_FALSE(state0->m_bIsCurrent);
}

TEST_F(LogicModuleTest, ARecordWithUnevenArraysOrAnotherTypeLoadsSafely) {
    auto count = Make<ZValueInt>();
    SLoadContext load;
    load.m_aEntities.PushBack(count->GetEntityRef());
    SValueSaveData bad;
    bad.m_ValueInt.m_aEntities.PushBack(0);
    bad.m_ValueInt.m_aEntities.PushBack(0);
    bad.m_ValueInt.m_aEntities.PushBack(kNoEntityIndex);
    bad.m_ValueInt.m_aEntities.PushBack(12345);
    bad.m_ValueInt.m_aData.PushBack(4);
    values->Load(ZVariant(bad), load);
    EXPECT_EQ(count->m_nValue, 4);
    values->Load(ZVariant(int32_t(3)), load); // not a value record: nothing
    EXPECT_EQ(count->m_nValue, 4);
}

TEST_F(LogicModuleTest, TheTextOfALogicValueStaysWithinTheBufferItIsFormattedInto) {
    // An evaluation code outside its enumerators prints as the long type name and the number.
    const ZTypeInfo* type = GetTypeRegistry()->FindType("ZValueBool_Operation_Signal.EEvaluationType");
    ASSERT_NE(type, nullptr);
    ASSERT_NE(type->m_pFormat, nullptr);
    const int32_t value = 1234;
    char buffer[24];
    std::memset(buffer, '#', sizeof buffer);
    type->m_pFormat(&value, type, buffer, 16, ZString());
    EXPECT_EQ(buffer[15], '\0');
    for (size_t i = 16; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << i;
    const int32_t known = 5;
    char text[64];
    type->m_pFormat(&known, type, text, sizeof text, ZString());
    EXPECT_STREQ(text, "ONE");
}
