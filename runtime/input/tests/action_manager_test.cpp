// The action manager: handles, per-controller queries and retargeting, blocking and stamping,
// recent presses, clearing buttons, binding names, registered texts and the fatal stops.
#include <gtest/gtest.h>

#include "runtime/input/ActionMapLanguage.h"
#include "runtime/input/testing/ZScopedInputEnvironment.h"

namespace {

constexpr int64_t P = 1048576;

class ActionManagerTest : public ::testing::Test {
protected:
    ZActionMapTree* Node(const char* name) {
        return ZInputActionManager::FindActionNode(m_Input.Actions().GetRoot(), name);
    }
    ZScopedInputEnvironment m_Input;
};

TEST_F(ActionManagerTest, TheRootIsNamedAndEachManagerAndParseAdvancesTheGeneration) {
    EXPECT_STREQ(m_Input.Actions().GetRoot()->m_szName, "Root");
    EXPECT_EQ(m_Input.Actions().GetCurrentMap(), m_Input.Actions().GetRoot());
    const int32_t before = GetActionMapGeneration();
    EXPECT_TRUE(m_Input.Parse("A=true;"));
    EXPECT_EQ(GetActionMapGeneration(), before + 1);
    EXPECT_FALSE(m_Input.Parse("A=;"));
    EXPECT_EQ(GetActionMapGeneration(), before + 2);
    EXPECT_EQ(m_Input.Actions().m_nParsedCharacters, 10);
}

TEST_F(ActionManagerTest, AHandleMadeBeforeItsMapResolvesAfterTheParse) {
    SActionHandle handle("Later");
    m_Input.RunFrame(P);
    EXPECT_FALSE(m_Input.Actions().IsActionActive(handle, -1));
    EXPECT_EQ(m_Input.Actions().GetActionValue(handle, -1), 0.0f);
    ASSERT_TRUE(m_Input.Parse("M={Later=true;};"));
    EXPECT_TRUE(m_Input.Actions().IsActionActive(handle, -1));
    EXPECT_EQ(handle.m_pNode, Node("Later"));
    EXPECT_EQ(handle.m_nGeneration, GetActionMapGeneration());
    // Replaced by a later parse: the handle follows.
    ASSERT_TRUE(m_Input.Parse("M={Later=false;};"));
    EXPECT_FALSE(m_Input.Actions().IsActionActive(handle, -1));
    EXPECT_EQ(handle.m_pNode, Node("Later"));
}

TEST_F(ActionManagerTest, ControllerQueriesRetargetPadBindingsAndKeepKeyboardOnes) {
    ZScriptedKeyboard* keyboard = m_Input.Devices().AddKeyboard();
    ZScriptedGameControl* pad0 = m_Input.Devices().AddGameControl();
    ZScriptedGameControl* pad1 = m_Input.Devices().AddGameControl();
    ASSERT_TRUE(m_Input.Parse("A=| hold(gc,a) hold(kb,space);V=ana(gc,leftx);"));
    pad1->SetButton("a", true);
    pad0->SetAxis("leftx", 0.25f);
    pad1->SetAxis("leftx", 0.5f);
    m_Input.RunFrame(P);
    SActionHandle action("A");
    SActionHandle value("V");
    EXPECT_FALSE(m_Input.Actions().IsActionActive(action, 0));
    EXPECT_TRUE(m_Input.Actions().IsActionActive(action, 1));
    // The bindings stay on pad 1 for queries with the current bindings.
    EXPECT_TRUE(m_Input.Actions().IsActionActive(action, -1));
    // No third pad: false; the value keeps the last bindings.
    EXPECT_FALSE(m_Input.Actions().IsActionActive(action, 2));
    EXPECT_FLOAT_EQ(m_Input.Actions().GetActionValue(value, 1), 0.5f);
    EXPECT_FLOAT_EQ(m_Input.Actions().GetActionValue(value, 2), 0.5f);
    EXPECT_FLOAT_EQ(m_Input.Actions().GetActionValue(value, 0), 0.25f);
    // The keyboard binding did not move.
    EXPECT_EQ(Node("A")->GetSecondChild()->m_nDevice, 0);
    keyboard->PressKey("space");
    m_Input.RunFrame(P + 1000);
    EXPECT_TRUE(m_Input.Actions().IsActionActive(action, 0));
}

TEST_F(ActionManagerTest, AllControllersEvaluatesEveryPad) {
    ZScriptedGameControl* pad0 = m_Input.Devices().AddGameControl();
    ZScriptedGameControl* pad1 = m_Input.Devices().AddGameControl();
    ASSERT_TRUE(m_Input.Parse("A=hold(gc,b);V=ana(gc,lefty);"));
    m_Input.Actions().m_bAllControllers = true;
    pad1->SetButton("b", true);
    pad0->SetAxis("lefty", 0.25f);
    pad1->SetAxis("lefty", 0.5f);
    m_Input.RunFrame(P);
    SActionHandle action("A");
    SActionHandle value("V");
    EXPECT_TRUE(m_Input.Actions().IsActionActive(action, 0));
    EXPECT_FLOAT_EQ(m_Input.Actions().GetActionValue(value, -1), 0.75f);
}

TEST_F(ActionManagerTest, ABlockedMapWorksAfterUnblockingForNewPressesOnly) {
    ZScriptedKeyboard* keyboard = m_Input.Devices().AddKeyboard();
    ASSERT_TRUE(m_Input.Parse("M={E=downedge(kb,a);H=hold(kb,b);};"));
    ZActionMapTree* map = Node("M");
    map->m_nFlags |= eActionFlag_Blocked;
    keyboard->PressKey("a");
    keyboard->PressKey("b");
    m_Input.RunFrame(P);
    SActionHandle edge("E");
    SActionHandle hold("H");
    ZInputActionManager::SetActionNodeTimestamp(m_Input.Actions().GetRoot(), P);
    EXPECT_FALSE(m_Input.Actions().IsActionActive(edge, -1));
    EXPECT_FALSE(m_Input.Actions().IsActionActive(hold, -1));
    EXPECT_EQ(Node("E")->m_tStamp, 0);  // blocked subtrees are not stamped
    m_Input.RunFrame(P + 1000);
    ZInputActionManager::UnblockActionMap(map);
    EXPECT_EQ(Node("E")->m_tStamp, P + 1000);
    EXPECT_FALSE(m_Input.Actions().IsActionActive(edge, -1));  // pressed before the unblocking
    EXPECT_TRUE(m_Input.Actions().IsActionActive(hold, -1));
    keyboard->ReleaseKey("a");
    m_Input.RunFrame(P + 2000);
    keyboard->PressKey("a");
    m_Input.RunFrame(P + 3000);
    EXPECT_TRUE(m_Input.Actions().IsActionActive(edge, -1));
}

TEST_F(ActionManagerTest, TheResetTimeBoundsEveryWindow) {
    ZScriptedKeyboard* keyboard = m_Input.Devices().AddKeyboard();
    ASSERT_TRUE(m_Input.Parse("E=downedge(kb,a);"));
    keyboard->PressKey("a");
    m_Input.RunFrame(P);
    m_Input.Actions().m_tResetTime = P;
    SActionHandle edge("E");
    EXPECT_FALSE(m_Input.Actions().IsActionActive(edge, -1));
}

TEST_F(ActionManagerTest, RecentlyPressedLooksAtTheButtonsOfAnOrNode) {
    ZScriptedKeyboard* keyboard = m_Input.Devices().AddKeyboard();
    ASSERT_TRUE(m_Input.Parse("R=| hold(kb,a) hold(kb,b);"));
    Node("R")->m_pFirstChild->m_fTimeParam = 0.5f;
    Node("R")->GetSecondChild()->m_fTimeParam = 0.5f;
    SActionHandle handle("R");
    keyboard->PressKey("b");
    m_Input.RunFrame(P);
    EXPECT_FALSE(m_Input.Actions().IsRecentlyPressed(handle));  // not settled yet (0.01 s)
    m_Input.RunFrame(P + 10486);
    EXPECT_TRUE(m_Input.Actions().IsRecentlyPressed(handle));
    m_Input.RunFrame(P + 524288);
    EXPECT_FALSE(m_Input.Actions().IsRecentlyPressed(handle));  // too long ago
}

TEST_F(ActionManagerTest, ClearActionButtonsForgetsTheBoundButtons) {
    ZScriptedKeyboard* keyboard = m_Input.Devices().AddKeyboard();
    ASSERT_TRUE(m_Input.Parse("M={A=hold(kb,a);B=hold(kb,nosuch);};"));
    keyboard->PressKey("a");
    m_Input.RunFrame(P);
    ZInputActionManager::ClearActionButtons(Node("M"));
    EXPECT_EQ(keyboard->IsButtonDown(30), 0);
    EXPECT_EQ(keyboard->GetButtonTime(30, 0), 0);
}

TEST_F(ActionManagerTest, BindingNamesOfButtonsAndAxes) {
    m_Input.Devices().AddKeyboard();
    m_Input.Devices().AddGameControl();
    ASSERT_TRUE(m_Input.Parse("H=hold(kb,space);T=tap(gc,a);R=repeat(kb,a);V=ana(gc,leftx);N=hold(kb,x1);C=true;"));
    const ZInputActionManager& actions = m_Input.Actions();
    EXPECT_STREQ(actions.GetActionBindingName("H"), "space");
    EXPECT_STREQ(actions.GetActionBindingName("T"), "a");
    EXPECT_STREQ(actions.GetActionBindingName("R"), "");
    EXPECT_STREQ(actions.GetActionBindingName("V"), "leftx");
    EXPECT_STREQ(actions.GetActionBindingName("N"), "");
    EXPECT_STREQ(actions.GetActionBindingName("C"), "");
    EXPECT_STREQ(actions.GetActionBindingName("Missing"), "");
}

TEST_F(ActionManagerTest, DestroyingANodeClearsReferencesIntoItsSubtree) {
    ASSERT_TRUE(m_Input.Parse("M={N={A=true;};};G=get(A);K=get(M);"));
    ZActionMapTree* map = Node("M");
    m_Input.Actions().DestroyActionNode(map);
    EXPECT_EQ(Node("M"), nullptr);
    EXPECT_EQ(Node("G")->m_pReference, nullptr);
    EXPECT_EQ(Node("K")->m_pReference, nullptr);
}

using ActionManagerDeathTest = ActionManagerTest;

TEST_F(ActionManagerDeathTest, DestroyingAPermanentNodeStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(m_Input.Parse("M={A=true;};"));
    Node("A")->m_nFlags |= eActionFlag_Permanent;
    EXPECT_EXIT(m_Input.Parse("M={A=false;};"), ::testing::ExitedWithCode(255), "");
}

TEST_F(ActionManagerDeathTest, ABuiltInTextThatDoesNotParseStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ParseActionMapText(m_Input.Actions(), "A=holdx(kb,a);"), ::testing::ExitedWithCode(255), "");
}

// Registered at static initialisation: parsed by every action manager's ParseRegisteredActionMaps.
ZActionMapTextRegistration g_FirstText("Registered={One=true;};");
ZActionMapTextRegistration g_SecondText("Registered={Two=get(One);};");

TEST_F(ActionManagerTest, RegisteredTextsAreParsedInOrder) {
    m_Input.Actions().m_tResetTime = 5;
    m_Input.Actions().ParseRegisteredActionMaps();
    EXPECT_EQ(m_Input.Actions().m_tResetTime, 0);
    ASSERT_NE(Node("Two"), nullptr);
    EXPECT_EQ(Node("Two")->m_pReference, Node("One"));
}

} // namespace
