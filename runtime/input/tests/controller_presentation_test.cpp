// Controller presentation: type names, the interface's controller type, the VR origin watch and
// the pad binding buttons.
#include <gtest/gtest.h>

#include <cstring>

#include "application/services/ApplicationOptions.h"
#include "runtime/core/config/ZConfigCommand.h"
#include "runtime/core/config/ZConfigInt.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/input/ControllerPresentation.h"
#include "runtime/input/testing/ZScopedInputEnvironment.h"

namespace {

constexpr int64_t P = 1048576;

ZConfigInt* KeyboardMappingVariable() {
    ZConfigCommand* variable = FindConfigCommandByName("Input_MayUseKeyboardMapping");
    return variable != nullptr && variable->GetType() == eConfigType_Int ? static_cast<ZConfigInt*>(variable) : nullptr;
}

class ControllerPresentationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetControllerPresentationCache();
        ASSERT_NE(KeyboardMappingVariable(), nullptr);
        m_nSavedMapping = KeyboardMappingVariable()->GetValue();
    }
    void TearDown() override {
        KeyboardMappingVariable()->SetValue(m_nSavedMapping);
        ResetControllerPresentationCache();
    }
    ZScopedTestApplication m_Application;
    ZScopedInputEnvironment m_Input;
    int32_t m_nSavedMapping = 1;
};

TEST(ControllerTypes, NamesBothWays) {
    EXPECT_EQ(GetControllerTypeByName("PS5"), 3);
    EXPECT_EQ(GetControllerTypeByName("ps4"), 2);
    EXPECT_EQ(GetControllerTypeByName("OpenVR"), 10);
    EXPECT_EQ(GetControllerTypeByName("xboxone"), 0);
    EXPECT_EQ(GetControllerTypeByName("unknown"), 8);
    EXPECT_EQ(GetControllerTypeByName(""), 8);
    EXPECT_EQ(GetControllerTypeByName(nullptr), 8);
    // Only ASCII letters fold: a dotless or dotted I is not an "i".
    EXPECT_EQ(GetControllerTypeByName("xboxser\xC4\xB0" "esx"), 8);
    EXPECT_STREQ(GetControllerTypeName(42), "pc");
    EXPECT_STREQ(GetControllerTypeName(-1), "pc");
    EXPECT_STREQ(GetControllerTypeName(7), "key");
    EXPECT_STREQ(GetControllerTypeName(9), "oculusvr");
    for (int32_t type = 0; type < kControllerTypeCount; ++type)
        EXPECT_EQ(GetControllerTypeByName(GetControllerTypeName(type)), type);
}

TEST_F(ControllerPresentationTest, TheTypeOfEachKindOfDevice) {
    ZScriptedInputDeviceManager& devices = m_Input.Devices();
    ZScriptedKeyboard* keyboard = devices.AddKeyboard();
    ZScriptedGameControl* ds4 = devices.AddGameControl(0x054C, 0x09CC);
    ZScriptedGameControl* dualSense = devices.AddGameControl(0x054C, 0x0CE6);
    ZScriptedGameControl* xinput = devices.AddGameControl(0x045E, 0x028E);
    xinput->GetScript().SetXInput(true);
    ZScriptedGameControl* oculus = devices.AddGameControl(0x2833, 0x0001);
    oculus->GetScript().SetOculus(true);
    ZScriptedGameControl* openvr = devices.AddGameControl(0x28DE, 0x2101);
    openvr->GetScript().SetOpenVR(true);
    EXPECT_EQ(GetUIControllerType(false, ds4), 2);
    EXPECT_EQ(GetUIControllerType(false, dualSense), 3);
    EXPECT_EQ(GetUIControllerType(false, xinput), 8);
    EXPECT_EQ(GetUIControllerType(false, oculus), 9);
    EXPECT_EQ(GetUIControllerType(false, openvr), 10);
    EXPECT_EQ(GetUIControllerType(false, keyboard), 7);
    EXPECT_EQ(GetUIControllerType(false, nullptr), 7);  // nothing used yet
    ds4->SetButton("a", true);
    m_Input.RunFrame(P);
    EXPECT_EQ(devices.GetLastUsedDevice(), ds4);
    EXPECT_EQ(GetUIControllerType(false, nullptr), 2);
    EXPECT_EQ(GetUIControllerType(true, dualSense), 3);  // the variable is 1 by default
}

TEST_F(ControllerPresentationTest, KeyboardMappingNeedsTheVariableAtOne) {
    ZScriptedGameControl* ds4 = m_Input.Devices().AddGameControl(0x054C, 0x05C4);
    KeyboardMappingVariable()->SetValue(0);
    EXPECT_EQ(GetUIControllerType(true, ds4), 8);
    EXPECT_EQ(GetUIControllerType(false, ds4), 2);
    // Read once per process: a later change has no effect.
    KeyboardMappingVariable()->SetValue(1);
    EXPECT_EQ(GetUIControllerType(true, ds4), 8);
}

TEST_F(ControllerPresentationTest, TheOptionOverrideDecidesEveryCall) {
    m_Application.SetOption("TempUIHackControllerType"_zs, "PS5"_zs);
    ZScriptedKeyboard* keyboard = m_Input.Devices().AddKeyboard();
    EXPECT_EQ(GetUIControllerType(false, keyboard), 3);
    EXPECT_EQ(GetUIControllerType(true, nullptr), 3);
    EXPECT_EQ(GetFirstPadUIControllerType(), 3);
}

TEST_F(ControllerPresentationTest, TheFirstPadAndTheXbox360Pad) {
    EXPECT_EQ(GetFirstPadUIControllerType(), 8);
    EXPECT_FALSE(IsXbox360PadPresented());
    m_Input.Devices().AddGameControl(0x045E, 0x02A1);
    EXPECT_EQ(GetFirstPadUIControllerType(), 8);
    EXPECT_TRUE(IsXbox360PadPresented());
    ZScopedInputEnvironment other;
    other.Devices().AddGameControl(0x054C, 0x0BA0);
    EXPECT_EQ(GetFirstPadUIControllerType(), 2);
    EXPECT_FALSE(IsXbox360PadPresented());
}

SInputOriginInfo OriginWithModel(const char* model) {
    SInputOriginInfo info;
    info.Clear();
    info.m_nOriginCount = 1;
    std::strncpy(info.m_aOrigins[0].m_szModelNumber, model, sizeof info.m_aOrigins[0].m_szModelNumber - 1);
    return info;
}

TEST_F(ControllerPresentationTest, TheOriginWatchWaitsForAPadAndReportsChanges) {
    SInputOriginWatch watch;
    InitOriginWatch(watch);
    EXPECT_TRUE(watch.m_bPending);
    EXPECT_FALSE(PollOriginWatch(watch, false));
    ZScriptedGameControl* pad = m_Input.Devices().AddGameControl();
    pad->GetScript().SetOpenVR(true);
    EXPECT_TRUE(PollOriginWatch(watch, true));
    EXPECT_FALSE(watch.m_bPending);
    EXPECT_FALSE(PollOriginWatch(watch, false));
    pad->SetOriginInfo(4, OriginWithModel("Index"));
    EXPECT_TRUE(PollOriginWatch(watch, false));
    EXPECT_STREQ(watch.m_aRecords[4].m_aOrigins[0].m_szModelNumber, "Index");
    // Incremental: the change is seen at slot 2 and reported once, at the end of the cycle.
    pad->SetOriginInfo(2, OriginWithModel("Knuckles"));
    int32_t reports = 0;
    int32_t reportedAt = -1;
    for (int32_t call = 0; call < 26; ++call) {
        if (PollOriginWatch(watch, true)) {
            ++reports;
            reportedAt = call;
        }
    }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(reportedAt, 12);
}

TEST(OriginInfo, ComparesCountsThenTheListedTexts) {
    SInputOriginInfo a = OriginWithModel("One");
    SInputOriginInfo b = OriginWithModel("One");
    EXPECT_TRUE(a == b);
    std::strcpy(b.m_aOrigins[1].m_szSerialNumber, "unlisted");  // beyond the count
    EXPECT_TRUE(a == b);
    b.m_aBindings[0].m_szMode[0] = 'x';  // no binding is listed
    EXPECT_TRUE(a == b);
    b.m_nOriginCount = 2;
    EXPECT_FALSE(a == b);
    // A text that fills its field is compared within the field only.
    a = OriginWithModel("");
    b = OriginWithModel("");
    std::memset(a.m_aOrigins[0].m_szRenderModel, 'r', sizeof a.m_aOrigins[0].m_szRenderModel);
    std::memset(b.m_aOrigins[0].m_szRenderModel, 'r', sizeof b.m_aOrigins[0].m_szRenderModel);
    EXPECT_TRUE(a == b);
    a.m_nOriginCount = 1000;  // counts beyond the records read as 8
    b.m_nOriginCount = 1000;
    EXPECT_TRUE(a == b);
}

TEST(PadBindingButtons, ResetRestoresTheDefaultsAndRaisesTheEventOnce) {
    SPadBindingButton* live = GetPadBindingButtons();
    EXPECT_EQ(live[0].m_sTextKey, "EUI_TEXT_BINDING_MELEE_USE"_zs);
    EXPECT_EQ(live[0].m_nSourceButton, 12);
    EXPECT_EQ(live[11].m_nSourceButton, 6);
    live[0].m_nSourceButton = 10;
    live[8].m_sTextKey = "changed"_zs;
    static int32_t s_events = 0;
    s_events = 0;
    const ZDelegate<void()> listener([] { ++s_events; });
    GetPadBindingButtonsChangedEvent().AddListener(listener);
    ResetPadBindingButtons();
    GetPadBindingButtonsChangedEvent().RemoveListener(listener);
    EXPECT_EQ(s_events, 1);
    for (int32_t i = 0; i < kPadBindingButtonCount; ++i) {
        EXPECT_EQ(live[i].m_sTextKey, GetDefaultPadBindingButtons()[i].m_sTextKey) << i;
        EXPECT_EQ(live[i].m_nSourceButton, GetDefaultPadBindingButtons()[i].m_nSourceButton) << i;
    }
    EXPECT_EQ(live[8].m_sTextKey, "EUI_TEXT_BINDING_INVENTORY"_zs);
}

} // namespace
