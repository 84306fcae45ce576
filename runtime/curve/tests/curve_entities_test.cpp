// The curve entities of "Runtime.Curve", built from authored resources: their curves, the key
// arrays their interfaces hand out, the change event, the colour correction's published key
// arrays, and the module's registration.
#include <gtest/gtest.h>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/module/ZModuleManager.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/curve/ZColorCorrectionCurvesEntity.h"
#include "runtime/curve/ZDepthRemapCurveEntity.h"
#include "runtime/curve/ZFloat3CurvesEntity.h"
#include "runtime/curve/ZFloatCurveEntity.h"
#include "runtime/curve/ZMiddleGrayCurveEntity.h"
#include "runtime/curve/ZRuntimeCurveModule.h"
#include "runtime/entity/EntityResourceRecords.h"
#include "runtime/entity/ZEntityType.h"
#include "system/shared/SharedTypes.h"
#include "tools/entityauthoring/ZAuthoringTestWorld.h"
#include "tools/entityauthoring/ZEntityAuthoring.h"

namespace {

ZCurve Line(float from, float to) {
    // From (0, from) to (1, to): c1 = to - from, c0 = from.
    const SCurveKey keys[2] = {{0.0f, from, 0, 0, 0, 0, to - from, from}, {1.0f, to, 0, 0, 0, 0, 0, to}};
    return ZCurve(keys, 2);
}

SEntityTemplateProperty CurveValue(const char* member, const ZCurve& curve) {
    SEntityTemplateProperty property;
    property.nPropertyID = Crc32Of(member);
    property.value.Set(curve);
    return property;
}

int32_t g_nChanges = 0;
void CountChange() { ++g_nChanges; }

class CurveEntities : public testing::Test {
protected:
    CurveEntities() {
        RegisterSharedTypes();
        RegisterRuntimeCurveTypes();
        g_nChanges = 0;
    }
    ~CurveEntities() override {
        for (ZEntityRef& entity : m_aEntities) m_World.Delete(entity);
    }

    template <typename T>
    ZEntityRef Make(std::initializer_list<SEntityTemplateProperty> values = {}) {
        const ZString name = ZString::FromCString(("test/curve" + std::to_string(m_nNext++)).c_str());
        const SAuthoredEntityType type = m_Kit.AddNativeEntity(name, TypeOf<T>(), values);
        EXPECT_FALSE(m_Kit.HasError()) << m_Kit.GetError().CStr();
        m_World.Install(m_Kit);
        m_aEntities.PushBack(m_World.Spawn(type.m_Type));
        return m_aEntities[m_aEntities.Size() - 1];
    }
    static void Set(const ZEntityRef& entity, const char* member, const ZCurve& curve, bool notify) {
        const ZVariantRef value(curve);
        ASSERT_TRUE(entity.SetProperty(Crc32Of(member), &value, notify)) << member;
    }

    ZAuthoringTestWorld m_World;
    ZEntityAuthoring m_Kit;
    TArray<ZEntityRef> m_aEntities;
    int32_t m_nNext = 0; // a name for each entity type
};

TEST_F(CurveEntities, AFloatCurveComesFromItsResourceAndAnnouncesOnlyNotifiedChanges) {
    const ZEntityRef entity = Make<ZFloatCurveEntity>({CurveValue("m_Value", Line(2.0f, 4.0f))});
    auto* curve = entity.QueryInterface<IFloatCurveEntity>();
    ASSERT_NE(curve, nullptr);
    EXPECT_FLOAT_EQ(EvaluateCurve(*curve->GetCurve(), 0.5f), 3.0f);
    curve->GetChangedEvent()->AddListener(ZDelegate<void()>(&CountChange));

    Set(entity, "m_Value", Line(0.0f, 10.0f), true);
    EXPECT_EQ(g_nChanges, 1);
    EXPECT_FLOAT_EQ(EvaluateCurve(*curve->GetCurve(), 0.5f), 5.0f);
    Set(entity, "m_Value", Line(1.0f, 1.0f), false);
    EXPECT_EQ(g_nChanges, 1);
    EXPECT_FLOAT_EQ(EvaluateCurve(*curve->GetCurve(), 0.5f), 1.0f);

    // The same keys again: the key array stays as it was, and the change is still announced.
    const CurveKeys* keys = curve->GetCurve();
    const SCurveKey* data = keys->Data();
    Set(entity, "m_Value", Line(1.0f, 1.0f), true);
    EXPECT_EQ(curve->GetCurve(), keys);
    EXPECT_EQ(curve->GetCurve()->Data(), data);
    EXPECT_EQ(g_nChanges, 2);
}

TEST_F(CurveEntities, AFreshCurveEntityAnswersNoKeysWhichEvaluateToZero) {
    const ZEntityRef single = Make<ZFloatCurveEntity>();
    const ZEntityRef triple = Make<ZFloat3CurvesEntity>({CurveValue("m_Curve2", Line(7.0f, 7.0f))});
    auto* curve = single.QueryInterface<IFloatCurveEntity>();
    ASSERT_NE(curve, nullptr);
    EXPECT_TRUE(curve->GetCurve()->IsEmpty());
    for (float t : {-1.0f, 0.0f, 0.5f, 3.0f}) EXPECT_EQ(EvaluateCurve(*curve->GetCurve(), t), 0.0f);
    auto* curves = triple.QueryInterface<IFloat3CurvesEntity>();
    ASSERT_NE(curves, nullptr);
    EXPECT_TRUE(curves->GetCurve()->IsEmpty());
    EXPECT_TRUE(curves->GetCurve1()->IsEmpty());
    EXPECT_FLOAT_EQ(EvaluateCurve(*curves->GetCurve2(), 0.5f), 7.0f);
}

TEST_F(CurveEntities, TheRemapAndMiddleGreyCurvesShareTheirPropertyAndDifferInInterface) {
    const ZEntityRef depth = Make<ZDepthRemapCurveEntity>({CurveValue("m_Remap", Line(0.0f, 1.0f))});
    const ZEntityRef grey = Make<ZMiddleGrayCurveEntity>({CurveValue("m_Remap", Line(1.0f, 0.0f))});
    EXPECT_EQ(Crc32Of("m_Remap"), 0xA812A04Au);
    EXPECT_EQ(Crc32Of("m_Value"), 0x9041C854u);
    EXPECT_NE(depth.GetEntityType()->FindProperty(0xA812A04Au), nullptr);
    EXPECT_NE(grey.GetEntityType()->FindProperty(0xA812A04Au), nullptr);
    ASSERT_NE(depth.QueryInterface<IRemapCurveEntity>(), nullptr);
    EXPECT_EQ(depth.QueryInterface<IMiddleGrayCurveEntity>(), nullptr);
    ASSERT_NE(grey.QueryInterface<IMiddleGrayCurveEntity>(), nullptr);
    EXPECT_EQ(grey.QueryInterface<IRemapCurveEntity>(), nullptr);
    EXPECT_FLOAT_EQ(EvaluateCurve(*depth.QueryInterface<IRemapCurveEntity>()->GetCurve(), 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(EvaluateCurve(*grey.QueryInterface<IMiddleGrayCurveEntity>()->GetCurve(), 0.25f), 0.75f);
}

TEST_F(CurveEntities, TheColourCorrectionPublishesItsTenKeyArraysAtInitAndAfterEveryNotifiedChange) {
    // Before Init, nothing is published.
    ZEntityType record;
    ZColorCorrectionCurvesEntity unstarted(SEntityConstructionArgs::ForType(&record));
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(unstarted.GetCurve(i), nullptr);

    const ZEntityRef entity = Make<ZColorCorrectionCurvesEntity>({CurveValue("m_BlueOfGreen", Line(0.0f, 2.0f))});
    auto* correction = entity.QueryInterface<IColorCorrectionCurvesEntity>();
    ASSERT_NE(correction, nullptr);
    for (int32_t i = 0; i < 10; ++i) EXPECT_NE(correction->GetCurve(i), nullptr) << i;
    EXPECT_FLOAT_EQ(EvaluateCurve(*correction->GetCurve(6), 0.5f), 1.0f); // m_BlueOfGreen is index 6
    EXPECT_EQ(correction->GetCurve(-1), nullptr);
    EXPECT_EQ(correction->GetCurve(10), nullptr);

    auto* object = entity.QueryInterface<ZColorCorrectionCurvesEntity>();
    for (const CurveKeys*& keys : object->m_aCurveKeys) keys = nullptr; // to see every one refreshed
    correction->GetChangedEvent()->AddListener(ZDelegate<void()>(&CountChange));
    Set(entity, "m_RedOfBlue", Line(3.0f, 3.0f), true);
    EXPECT_EQ(g_nChanges, 1);
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(correction->GetCurve(i), &object->CurveAt(i).GetKeys()) << i;
    EXPECT_FLOAT_EQ(EvaluateCurve(*correction->GetCurve(7), 0.0f), 3.0f);
}

TEST(RuntimeCurveModule, RegistersTheFiveClassesAndTheirInterfacesAndNoComponent) {
    ZRuntimeCurveModule module;
    ASSERT_TRUE(module.Initialize());
    EXPECT_EQ(module.GetComponentCount(), 0);
    for (const char* name : {"ZColorCorrectionCurvesEntity", "ZDepthRemapCurveEntity", "ZFloat3CurvesEntity",
                             "ZFloatCurveEntity", "ZMiddleGrayCurveEntity", "IColorCorrectionCurvesEntity",
                             "IRemapCurveEntity", "IFloat3CurvesEntity", "IFloatCurveEntity", "IMiddleGrayCurveEntity"}) {
        EXPECT_NE(GetTypeRegistry()->FindType(ZString::FromCString(name)), nullptr) << name;
    }
    const ZClassTypeInfo* correction = GetTypeRegistry()->FindType("ZColorCorrectionCurvesEntity"_zs)->AsClass();
    ASSERT_NE(correction, nullptr);
    EXPECT_EQ(correction->m_nMemberCount, 10);
    EXPECT_EQ(correction->m_nBaseCount, 2);
    EXPECT_EQ(correction->m_pBases[0].m_pType, TypeOf<ZEntityImpl>());
    EXPECT_EQ(correction->m_pBases[1].m_pType, TypeOf<IColorCorrectionCurvesEntity>());
    module.Shutdown();
}

} // namespace
