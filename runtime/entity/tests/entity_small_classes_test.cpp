// The small entity classes: the config-variable setter and the fixed-axis spatial.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "EntityTestSupport.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/core/config/ZConfigFloat.h"
#include "runtime/core/config/ZConfigInt.h"
#include "runtime/core/config/ZConfigString.h"
#include "runtime/entity/ZFixedAxisSpatial.h"
#include "runtime/entity/ZSetConfigVarEntity.h"

using namespace entity_test;

namespace {

ZConfigInt s_TestEntityInt("EntityTest_IntVar", 1);
ZConfigFloat s_TestEntityFloat("EntityTest_FloatVar", 1.5f);
ZConfigString s_TestEntityString("EntityTest_StringVar", "start");

// A spatial entity that keeps the last world matrix it was placed at.
class ZPlacedSpatial : public ZSpatialEntity {
public:
    using ZSpatialEntity::ZSpatialEntity;
    void SetWorldMatrix(const SMatrix& world) override {
        m_Last = world;
        ZSpatialEntity::SetWorldMatrix(world);
    }
    SMatrix m_Last;
};

class SmallClasses : public SlotTableTest {
protected:
    TNativeClass<ZSetConfigVarEntity> m_Setter;
    TNativeClass<ZFixedAxisSpatial> m_Fixed;
    TNativeClass<ZSpatialEntity> m_Spatial;

    static void SetIdentifier(ZSetConfigVarEntity& entity, const char* name, bool notify) {
        const ZString text = ZString::FromCString(name);
        const ZVariantRef value(text);
        EXPECT_TRUE(entity.GetEntityRef().SetProperty(Crc32Of("m_identifier"), &value, notify));
    }
    template <typename T>
    static void Signal(ZSetConfigVarEntity& entity, uint32_t pin, const T& value) {
        const ZVariantRef argument(value);
        EXPECT_TRUE(entity.GetEntityRef().SignalInputPin(pin, &argument));
    }
};

} // namespace

TEST_F(SmallClasses, ConfigVariablesAreWrittenOnlyByThePinOfTheirKind) {
    s_TestEntityInt.m_nValue = 1;
    s_TestEntityFloat.m_fValue = 1.5f;
    auto setter = m_Setter.Make();
    SetIdentifier(*setter, "entitytest_INTVAR", false); // letter case is folded
    Signal(*setter, ZSetConfigVarEntity::kIntegerPin, int32_t(7));
    EXPECT_EQ(s_TestEntityInt.m_nValue, 1); // not resolved before PostInit
    setter->PostInit();
    EXPECT_EQ(setter->GetVariable(), &s_TestEntityInt);
    Signal(*setter, ZSetConfigVarEntity::kFloatPin, 3.0f);
    EXPECT_EQ(s_TestEntityInt.m_nValue, 1);
    Signal(*setter, ZSetConfigVarEntity::kIntegerPin, int32_t(7));
    EXPECT_EQ(s_TestEntityInt.m_nValue, 7);
    Signal(*setter, ZSetConfigVarEntity::kIntegerPin, 9.0f); // wrong argument type: nothing
    EXPECT_EQ(s_TestEntityInt.m_nValue, 7);

    // A notified write of the name switches at once; an empty name makes every pin do nothing.
    SetIdentifier(*setter, "EntityTest_FloatVar", true);
    Signal(*setter, ZSetConfigVarEntity::kFloatPin, 0.25f);
    EXPECT_EQ(s_TestEntityFloat.m_fValue, 0.25f);
    SetIdentifier(*setter, "", true);
    EXPECT_EQ(setter->GetVariable(), nullptr);
    Signal(*setter, ZSetConfigVarEntity::kFloatPin, 0.5f);
    EXPECT_EQ(s_TestEntityFloat.m_fValue, 0.25f);
}

TEST_F(SmallClasses, AStringVariableTakesTextsThatFitItsBuffer) {
    auto setter = m_Setter.Make();
    SetIdentifier(*setter, "EntityTest_StringVar", true);
    const ZString fits = ZString::FromCString(std::string(255, 'a').c_str());
    Signal(*setter, ZSetConfigVarEntity::kStringPin, fits);
    EXPECT_EQ(std::string(s_TestEntityString.m_szValue), std::string(255, 'a'));
    const ZString tooLong = ZString::FromCString(std::string(256, 'b').c_str());
    Signal(*setter, ZSetConfigVarEntity::kStringPin, tooLong);
    EXPECT_STREQ(s_TestEntityString.m_szValue, "");
}

TEST_F(SmallClasses, AFixedAxisSpatialPlacesItsControlledEntityWithTheAxesHeld) {
    auto fixed = m_Fixed.Make();
    auto controlled = m_Spatial.Make<ZPlacedSpatial>();
    const ZEntityRef controlledRef = controlled->GetEntityRef();
    const ZVariantRef reference(controlledRef);
    ASSERT_TRUE(fixed->GetEntityRef().SetProperty(Crc32Of("m_rControlledSpatial"), &reference, false));
    fixed->m_bFixXAxis = true;
    fixed->m_vFixedXAxis = {0, 2, 0};
    fixed->Init();
    fixed->SetWorldPosition({4, 5, 6});
    const SMatrix placed = controlled->m_Last;
    const float expected[4][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {4, 5, 6}};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_NEAR(placed[row][column], expected[row][column], 1e-3f) << row << "," << column;
        }
    }

    // A fixed Z parallel to the current X gives no numbers.
    fixed->m_bFixXAxis = false;
    fixed->m_bFixZAxis = true;
    fixed->m_vFixedZAxis = {1, 0, 0};
    fixed->SetWorldPosition({0, 0, 0});
    EXPECT_TRUE(std::isnan(controlled->m_Last.YAxis.x) && std::isnan(controlled->m_Last.ZAxis.z));

    // After Deinit the entity no longer follows its transform.
    fixed->m_bFixZAxis = false;
    fixed->Deinit();
    controlled->SetWorldPosition({0, 0, 0});
    fixed->SetWorldPosition({9, 9, 9});
    EXPECT_EQ(controlled->GetWorldPosition().x, 0.0f);
}

TEST_F(SmallClasses, AFixedAxisSpatialThatControlsItselfOrItsParentDoesNotRecurse) {
    auto parent = m_Spatial.Make();
    auto fixed = m_Fixed.Make();
    TEntityRef<ZSpatialEntity> parentRef(parent->GetEntityRef());
    fixed->SetParent(parentRef);
    fixed->m_rControlledSpatial = TEntityRef<ZSpatialEntity>(parent->GetEntityRef());
    fixed->Init();
    fixed->SetWorldPosition({1, 0, 0}); // places the parent, which moves this entity again
    fixed->m_rControlledSpatial = TEntityRef<ZSpatialEntity>(fixed->GetEntityRef());
    fixed->SetWorldPosition({2, 0, 0});
    EXPECT_FALSE(std::isnan(fixed->GetWorldPosition().x));
    fixed->Deinit();
}
