// The action-map language: its tokens and grammar, placing statements, and the evaluation of
// nodes with their timing windows, through scripted devices and the frame's input step.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include "runtime/input/ActionMapLanguage.h"
#include "runtime/input/testing/ZScopedInputEnvironment.h"

namespace {

constexpr int64_t P = 1048576;  // one second

class ActionMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pKeyboard = m_Input.Devices().AddKeyboard();
        ASSERT_NE(m_pKeyboard, nullptr);
    }
    bool Active(const char* name) {
        SActionHandle handle(name);
        return m_Input.Actions().IsActionActive(handle, -1);
    }
    float Value(const char* name) {
        SActionHandle handle(name);
        return m_Input.Actions().GetActionValue(handle, -1);
    }
    ZActionMapTree* Node(const char* name) {
        return ZInputActionManager::FindActionNode(m_Input.Actions().GetRoot(), name);
    }

    ZScopedInputEnvironment m_Input;
    ZScriptedKeyboard* m_pKeyboard = nullptr;
};

TEST(ActionMapTokenizer, ReadsTheTokensOfAText) {
    SActionMapTokenizer state;
    state.m_pCursor = "A = | hold(kb,a) OR tap ; // comment ; ignored\n 1.5e1 .5 holdx or ~!{}";
    const int32_t expected[] = {eToken_Identifier, eToken_Equals, eToken_Or,         eToken_Hold,   eToken_OpenParen,
                                eToken_Identifier, eToken_Comma,  eToken_Identifier, eToken_CloseParen,
                                eToken_Or,         eToken_Tap,    eToken_Semicolon,  eToken_Number, eToken_Number,
                                eToken_Identifier, eToken_Identifier, eToken_Tilde,  eToken_Bang,   eToken_OpenBrace,
                                eToken_CloseBrace, eToken_End,    eToken_End};
    float numbers[2] = {};
    int32_t n = 0;
    for (int32_t kind : expected) {
        SActionMapToken token;
        TokenizeActionMap(state, token);
        EXPECT_EQ(token.m_nKind, kind) << "token " << token.m_szText;
        if (token.m_nKind == eToken_Number && n < 2) numbers[n++] = token.m_fNumber;
    }
    EXPECT_FLOAT_EQ(numbers[0], 15.0f);
    EXPECT_FLOAT_EQ(numbers[1], 0.5f);
}

TEST(ActionMapTokenizer, UnknownCharactersAndOverlongWordsAreInvalid) {
    for (const char* text : {"#", "@abc", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
        SActionMapTokenizer state;
        state.m_pCursor = text;
        SActionMapToken token;
        EXPECT_EQ(TokenizeActionMap(state, token).m_nKind, eToken_Invalid) << text;
    }
    // 63 characters are still a word.
    SActionMapTokenizer state;
    state.m_pCursor = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
    SActionMapToken token;
    EXPECT_EQ(TokenizeActionMap(state, token).m_nKind, eToken_Identifier);
}

TEST(ActionMapTokenizer, NumbersAreReadByTheCRuleWhateverTheLocale) {
    // A locale whose decimal separator is the comma must not change what "1.5" means.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    SActionMapTokenizer state;
    state.m_pCursor = "1.5 2.25x 7";
    SActionMapToken token;
    EXPECT_FLOAT_EQ(TokenizeActionMap(state, token).m_fNumber, 1.5f);
    EXPECT_FLOAT_EQ(TokenizeActionMap(state, token).m_fNumber, 2.25f);  // stops where the number ends
    EXPECT_FLOAT_EQ(TokenizeActionMap(state, token).m_fNumber, 7.0f);
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!german) GTEST_LOG_(INFO) << "de_DE.UTF-8 is not installed; read under the C locale only";
}

TEST_F(ActionMapTest, MisspelledKeywordsAndLowerCaseOrFailTheParse) {
    EXPECT_FALSE(m_Input.Parse("A=holdx(kb,a);"));
    EXPECT_FALSE(m_Input.Parse("B=or hold(kb,a) hold(kb,b);"));
    EXPECT_TRUE(m_Input.Parse("C=OR hold(kb,a) hold(kb,b);"));
    EXPECT_TRUE(m_Input.Parse("D=hold(kb, rshift);"));
    EXPECT_EQ(Node("D")->m_nButton, 54);
    EXPECT_EQ(Node("D")->m_nType, eActionNode_Hold);
}

TEST_F(ActionMapTest, GrammarErrorsFailTheParse) {
    for (const char* text : {"A=hold(kb,a)", "A hold(kb,a);", "A=;", "A=hold(kb a);", "M={A=true;}", "M={A=true;",
                             "A=~;", "A=& true;", "A=seq(true true);", "=true;", "A=get();", "}"}) {
        EXPECT_FALSE(m_Input.Parse(text)) << text;
    }
}

TEST_F(ActionMapTest, DeepNestingFailsTheParseInsteadOfExhaustingTheStack) {
    std::string text = "A=";
    for (int32_t i = 0; i < 100000; ++i) text += "~";
    text += "true;";
    EXPECT_FALSE(m_Input.Parse(text.c_str()));
    std::string ok = "B=";
    for (int32_t i = 0; i < 100; ++i) ok += "~";
    ok += "true;";
    EXPECT_TRUE(m_Input.Parse(ok.c_str()));
    m_Input.RunFrame(P);
    EXPECT_TRUE(Active("B"));  // an even number of negations
}

TEST_F(ActionMapTest, CommentsAndBlanksBetweenTokensAreIgnored) {
    ASSERT_TRUE(m_Input.Parse("// the map\r\n M = {\t// inside\n A =\r\n hold ( kb , a ) ; } ;\n// end"));
    ASSERT_NE(Node("A"), nullptr);
    EXPECT_EQ(Node("A")->m_pParent, Node("M"));
}

TEST_F(ActionMapTest, RepeatHoldDownAndDownEdgeWindowsOfAHeldKey) {
    ASSERT_TRUE(m_Input.Parse("M={R=repeat(kb,a);H=holddown(kb,a);D=downedge(kb,a);};"));
    Node("H")->m_fTimeParam = 0.5f;
    m_pKeyboard->PressKey("a");
    struct SRow {
        int64_t m_nOffset;
        bool m_bD, m_bR, m_bH;
    };
    const SRow rows[] = {
        {0, true, true, false},          {100000, false, false, false}, {314573, false, true, false},
        {492831, false, false, false},   {492832, false, false, true},  {500000, false, false, true},
        {629146, false, true, true},
    };
    for (const SRow& row : rows) {
        m_Input.RunFrame(P + row.m_nOffset);
        EXPECT_EQ(Active("D"), row.m_bD) << "D at P+" << row.m_nOffset;
        EXPECT_EQ(Active("R"), row.m_bR) << "R at P+" << row.m_nOffset;
        EXPECT_EQ(Active("H"), row.m_bH) << "H at P+" << row.m_nOffset;
    }
}

TEST_F(ActionMapTest, APressAndReleaseWithinOneFrame) {
    ASSERT_TRUE(m_Input.Parse("T=tap(kb,a);U=release(kb,a);E=downedge(kb,a);H=hold(kb,a);"));
    m_Input.RunFrame(P);
    // The device reports both changes in one poll.
    m_pKeyboard->SetButtonState(30, true, P + 1000);
    m_pKeyboard->SetButtonState(30, false, P + 2000);
    GetInputFrameClock().m_tNow = P + 3000;
    EXPECT_TRUE(Active("T"));
    EXPECT_TRUE(Active("U"));
    EXPECT_FALSE(Active("E"));
    EXPECT_FALSE(Active("H"));
}

TEST_F(ActionMapTest, DownEdgeFiresOncePerPress) {
    ASSERT_TRUE(m_Input.Parse("E=downedge(kb,a);"));
    m_pKeyboard->PressKey("a");
    m_Input.RunFrame(P);
    EXPECT_TRUE(Active("E"));
    m_Input.RunFrame(P + 10000);
    EXPECT_FALSE(Active("E"));
    m_pKeyboard->ReleaseKey("a");
    m_Input.RunFrame(P + 50000);
    m_pKeyboard->PressKey("a");
    m_Input.RunFrame(P + 100000);  // again within 0.28 s of the first press
    EXPECT_TRUE(Active("E"));
}

TEST_F(ActionMapTest, FastRepeatUsesATenthOfASecond) {
    ASSERT_TRUE(m_Input.Parse("R=repeat(kb,a);"));
    m_Input.Actions().m_bFastRepeat = true;
    m_pKeyboard->PressKey("a");
    m_Input.RunFrame(P);
    EXPECT_TRUE(Active("R"));
    m_Input.RunFrame(P + 104857);
    EXPECT_FALSE(Active("R"));
    m_Input.RunFrame(P + 104858);
    EXPECT_TRUE(Active("R"));
}

TEST_F(ActionMapTest, FastTapFiresForShortPressesOnly) {
    ASSERT_TRUE(m_Input.Parse("F=fasttap(kb,a);"));
    struct SCase {
        int64_t m_nLength;
        bool m_bFires;
    };
    int64_t start = P;
    for (const SCase& c : {SCase{209715, true}, SCase{314573, false}}) {  // 0.2 s and 0.3 s
        m_pKeyboard->PressKey("a");
        m_Input.RunFrame(start);
        EXPECT_FALSE(Active("F"));
        m_pKeyboard->ReleaseKey("a");
        m_Input.RunFrame(start + c.m_nLength);
        EXPECT_EQ(Active("F"), c.m_bFires) << c.m_nLength;
        start += 4 * P;
    }
}

TEST_F(ActionMapTest, UnresolvedButtonsAreFalseEvenNegated) {
    ASSERT_TRUE(m_Input.Parse("N=~hold(kb,nosuchkey);M=~hold(ms,left);C=clickhold(kb,a);D=~clickhold(kb,a);"));
    m_Input.RunFrame(P);
    EXPECT_EQ(Node("N")->m_nButton, -1);
    EXPECT_FALSE(Active("N"));
    EXPECT_EQ(Node("M")->m_nDevice, -1);  // no mouse
    EXPECT_FALSE(Active("M"));
    EXPECT_FALSE(Active("C"));
    EXPECT_TRUE(Active("D"));
}

TEST_F(ActionMapTest, ButtonIndexesBeyondTheDeviceAreFalseEvenNegated) {
    ASSERT_TRUE(m_Input.Parse("N=~hold(kb,a);V=ana(kb,a);"));
    m_Input.RunFrame(P);
    Node("N")->m_nButton = 300;  // beyond the keyboard's 256 keys
    Node("V")->m_nDevice = 0;
    Node("V")->m_nButton = 0;    // the keyboard has no axes
    EXPECT_FALSE(Active("N"));
    EXPECT_EQ(Value("V"), 0.0f);
}

TEST_F(ActionMapTest, AStatementReplacesAnActionAndABlockAddsToAMap) {
    ASSERT_TRUE(m_Input.Parse("M={A=hold(kb,a);X=true;};"));
    ASSERT_TRUE(m_Input.Parse("M={A=hold(kb,b);Y=false;};"));
    ZActionMapTree* map = Node("M");
    EXPECT_EQ(map->CountChildren(), 3);
    EXPECT_EQ(Node("A")->m_nButton, 48);
    EXPECT_NE(Node("X"), nullptr);
    EXPECT_NE(Node("Y"), nullptr);
    m_pKeyboard->PressKey("a");
    m_Input.RunFrame(P);
    EXPECT_FALSE(Active("A"));
}

TEST_F(ActionMapTest, GetReadsItsTargetAndReadsFalseOnceTheTargetIsReplaced) {
    ASSERT_TRUE(m_Input.Parse("M={A=hold(kb,a);};G=get(A);V=get(A);"));
    m_pKeyboard->PressKey("a");
    m_Input.RunFrame(P);
    EXPECT_TRUE(Active("G"));
    EXPECT_EQ(Value("V"), 1.0f);
    // A later statement replaces A: the gets must not keep reading the destroyed node.
    ASSERT_TRUE(m_Input.Parse("M={A=hold(kb,b);};"));
    EXPECT_EQ(Node("G")->m_pReference, nullptr);
    EXPECT_FALSE(Active("G"));
    EXPECT_EQ(Value("V"), 0.0f);
}

TEST_F(ActionMapTest, AGetOfTheActionItReplacesReadsNothing) {
    ASSERT_TRUE(m_Input.Parse("A=hold(kb,a);"));
    ASSERT_TRUE(m_Input.Parse("A=get(A);B=& true get(C);"));
    EXPECT_EQ(Node("A")->m_pReference, nullptr);
    m_pKeyboard->PressKey("a");
    m_Input.RunFrame(P);
    EXPECT_FALSE(Active("A"));
    EXPECT_FALSE(Active("B"));  // C was not defined when B was parsed
}

TEST_F(ActionMapTest, SequencesFireInOrderWithinTheirWindow) {
    ASSERT_TRUE(m_Input.Parse("S=seq(downedge(kb,a),downedge(kb,b),);E=seq();"));
    m_pKeyboard->PressKey("a");
    m_Input.RunFrame(P);
    EXPECT_FALSE(Active("S"));
    m_pKeyboard->PressKey("b");
    m_Input.RunFrame(P + 200000);
    EXPECT_TRUE(Active("S"));
    EXPECT_FALSE(Active("E"));
    // The wrong order does not fire.
    m_pKeyboard->ReleaseKey("a");
    m_pKeyboard->ReleaseKey("b");
    m_Input.RunFrame(P + 4 * P);
    m_pKeyboard->PressKey("b");
    m_Input.RunFrame(P + 5 * P);
    EXPECT_FALSE(Active("S"));
    m_pKeyboard->PressKey("a");
    m_Input.RunFrame(P + 5 * P + 100000);
    EXPECT_FALSE(Active("S"));
}

TEST_F(ActionMapTest, DebugKeysDecideWhichSubtreesWork) {
    ASSERT_TRUE(m_Input.Parse("Plain=true;DebugKeys={K=true;};DebugAlways={A=true;};DebugDevice={X=true;};"));
    m_Input.RunFrame(P);
    EXPECT_TRUE(Active("Plain"));
    EXPECT_FALSE(Active("K"));
    EXPECT_TRUE(Active("A"));
    EXPECT_TRUE(Active("X"));
    m_Input.Actions().m_bDebugKeys = true;
    EXPECT_FALSE(Active("Plain"));
    EXPECT_TRUE(Active("K"));
    EXPECT_TRUE(Active("A"));
    EXPECT_FALSE(Active("X"));
    m_Input.Actions().m_bInputEnabled = false;
    EXPECT_FALSE(Active("A"));
}

TEST_F(ActionMapTest, AnalogArithmeticComparisonAndConstants) {
    ASSERT_TRUE(m_Input.Parse("Sum=+ -hold(kb,right) hold(kb,left) -hold(kb,d) hold(kb,a);"
                              "Neg=~2.5;Big=> get(Sum) 1.5;Small=< 0.5 get(Sum);Prod=* 3 get(Sum);Nan=0;"));
    m_pKeyboard->PressKey("right");
    m_pKeyboard->PressKey("d");
    m_Input.RunFrame(P);
    EXPECT_EQ(Value("Sum"), 2.0f);
    EXPECT_EQ(Value("Neg"), -2.5f);
    EXPECT_TRUE(Active("Big"));
    EXPECT_TRUE(Active("Small"));
    EXPECT_EQ(Value("Prod"), 6.0f);
    EXPECT_FALSE(Active("Nan"));
    Node("Nan")->m_fValue = __builtin_nanf("");
    EXPECT_FALSE(Active("Nan"));
}

TEST_F(ActionMapTest, AxesOfAPadReadValueRawValueAndDelta) {
    ZScriptedGameControl* pad = m_Input.Devices().AddGameControl();
    ASSERT_TRUE(m_Input.Parse("V=ana(gc,leftx);W=anaraw(gc,leftx);D=rel(gc,leftx);T=> ana(gc,right_analog_trigger) 0.5;"));
    pad->GetScript().SetAxis(0, 0.25f, 0.5f);
    pad->GetScript().SetAxis(5, 0.75f);
    m_Input.RunFrame(P);
    pad->GetScript().SetAxis(0, 0.75f, 0.8f);
    m_Input.RunFrame(P + 10000);
    EXPECT_FLOAT_EQ(Value("V"), 0.75f);
    EXPECT_FLOAT_EQ(Value("W"), 0.8f);
    EXPECT_FLOAT_EQ(Value("D"), 0.5f);
    EXPECT_TRUE(Active("T"));
}

TEST_F(ActionMapTest, FireOnceHoldDownFiresOncePerPressAfterItsTime) {
    ASSERT_TRUE(m_Input.Parse("F=fireonceholddown(kb,a);"));
    Node("F")->m_fTimeParam = 0.5f;
    m_pKeyboard->PressKey("a");
    m_Input.RunFrame(P);
    EXPECT_FALSE(Active("F"));
    m_Input.RunFrame(P + 524287);
    EXPECT_FALSE(Active("F"));
    m_Input.RunFrame(P + 524289);
    EXPECT_TRUE(Active("F"));
    m_Input.RunFrame(P + 700000);
    EXPECT_FALSE(Active("F"));
    // A time scale of 2 halves the wait; a scale of 0 does not divide by 0.
    m_pKeyboard->ReleaseKey("a");
    m_Input.RunFrame(3 * P);
    m_pKeyboard->PressKey("a");
    m_Input.RunFrame(4 * P);
    GetInputFrameClock().m_bScaleEnabled = true;
    GetInputFrameClock().m_fScale = 2.0f;
    m_Input.RunFrame(4 * P + 262145);
    EXPECT_TRUE(Active("F"));
    GetInputFrameClock().m_fScale = 0.0f;
    EXPECT_FALSE(Active("F"));
}

} // namespace
