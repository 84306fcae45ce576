#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/core/config/ZConfigCommand.h"
#include "runtime/core/config/ZConfigCommandCB.h"
#include "runtime/core/config/ZConfigFloat.h"
#include "runtime/core/config/ZConfigInt.h"
#include "runtime/core/config/ZConfigString.h"
#include "runtime/core/memory/NamedSingletons.h"

// Static variables, as the engine declares them: they register in static initialisers.
ZConfigInt s_TestProfileIndicator("UI_ShowProfileIndicator", 7);
ZConfigFloat s_TestFloat("test_Float", 1.5f);
ZConfigString s_TestString("test_String", "default text");
// Initialised after the variables above (same translation unit), still before main.
const bool s_bFoundBeforeMain = FindConfigCommandByName("ui_showprofileindicator") == &s_TestProfileIndicator;

namespace {

TEST(ConfigName, HashFoldsOnlyAsciiCapitalsAndTakesBytesAsSigned) {
    struct Case { const char* name; uint32_t hash; };
    const Case cases[] = {
        {"ts_Quality", 0x9083A1FEu},
        {"TS_QUALITY", 0x9083A1FEu},
        {"", 0x811C9DC5u},
        {"\x80", 0x04F3B29Fu}, // 0xFFFFFF80 mixed in; as an unsigned byte it would be 0x850B939F
        {"\xC9", 0xCBF358E4u}, // Latin-1 capital E acute: not folded
        {"\xE9", 0xEBF38B44u},
    };
    for (const Case& c : cases) EXPECT_EQ(HashConfigName(c.name), c.hash) << c.name;
    EXPECT_EQ(HashConfigName("Render_ShowDebug"), HashConfigName("render_showdebug"));
    EXPECT_EQ(HashConfigName(nullptr), HashConfigName(""));
}

TEST(ConfigList, StaticVariablesRegisterBeforeMainWithTheirDefaults) {
    EXPECT_TRUE(s_bFoundBeforeMain);
    EXPECT_NE(FindNamedSingleton(kConfigCommandListName), nullptr);
    EXPECT_EQ(FindConfigCommandByName("UI_SHOWPROFILEINDICATOR"), &s_TestProfileIndicator);
    EXPECT_EQ(s_TestProfileIndicator.GetType(), eConfigType_Int);
    EXPECT_EQ(s_TestFloat.GetType(), eConfigType_Float);
    EXPECT_EQ(s_TestString.GetType(), eConfigType_String);
    EXPECT_EQ(s_TestFloat.GetValue(), 1.5f);
    EXPECT_STREQ(s_TestString.GetValue(), "default text");
}

TEST(ConfigList, NewestIsTheHeadAndHidesAnOlderObjectOfTheSameHash) {
    static ZConfigInt a(0xABCD0001u, 1);
    static ZConfigInt b(0xABCD0002u, 2);
    static ZConfigInt c(0xABCD0001u, 3);
    EXPECT_EQ(GetConfigCommandList(), &c);
    EXPECT_EQ(c.GetNext(), &b);
    EXPECT_EQ(b.GetNext(), &a);
    EXPECT_EQ(FindConfigCommand(0xABCD0001u), &c);
    EXPECT_EQ(FindConfigCommand(0xABCD0002u), &b);
    EXPECT_EQ(FindConfigCommand(0xABCD0003u), nullptr);

    // The whole list ends at the oldest object, reached from the head.
    int count = 0;
    ZConfigCommand* last = nullptr;
    for (ZConfigCommand* p = GetConfigCommandList(); p != nullptr; p = p->GetNext(), ++count) last = p;
    EXPECT_GE(count, 6);
    EXPECT_EQ(last->GetNext(), nullptr);
}

TEST(ConfigInt, ExecuteReadsTheSecondWordAsAtolDoes) {
    static ZConfigInt v("test_IntParse", 5);
    struct Case { const char* word; int32_t value; };
    const Case cases[] = {
        {"1", 1}, {"  -42xyz", -42}, {"+7", 7}, {"12abc", 12}, {"abc", 0}, {"", 0},
        {"2147483647", INT32_MAX}, {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}, {nullptr, 0},
    };
    for (const Case& c : cases) {
        v.m_nValue = 5;
        const char* words[] = {"test_IntParse", c.word};
        v.Execute(2, words);
        EXPECT_EQ(v.m_nValue, c.value) << (c.word != nullptr ? c.word : "(null)");
    }
}

TEST(ConfigVariables, OneWordChangesNothingAndWordsAfterTheSecondAreIgnored) {
    static ZConfigInt i("test_WordsInt", 5);
    static ZConfigFloat f("test_WordsFloat", 2.0f);
    static ZConfigString s("test_WordsString", "keep");
    const char* one[] = {"name"};
    i.Execute(1, one);
    f.Execute(1, one);
    s.Execute(1, one);
    i.Execute(0, nullptr);
    EXPECT_EQ(i.m_nValue, 5);
    EXPECT_EQ(f.m_fValue, 2.0f);
    EXPECT_STREQ(s.m_szValue, "keep");

    const char* three[] = {"name", "9", "8"};
    i.Execute(3, three);
    f.Execute(3, three);
    s.Execute(3, three);
    EXPECT_EQ(i.m_nValue, 9);
    EXPECT_EQ(f.m_fValue, 9.0f);
    EXPECT_STREQ(s.m_szValue, "9");
}

TEST(ConfigFloat, ExecuteReadsTheSecondWordAsAtofDoes) {
    struct Case { const char* word; float value; };
    const Case cases[] = {{"0.5", 0.5f}, {"-2.25rest", -2.25f}, {"letters", 0.0f}, {"", 0.0f}, {"1e-3", 0.001f}};
    for (const Case& c : cases) {
        const char* words[] = {"test_Float", c.word};
        s_TestFloat.Execute(2, words);
        EXPECT_EQ(s_TestFloat.GetValue(), c.value) << c.word;
    }
    const char* huge[] = {"test_Float", "-1e300"};
    s_TestFloat.Execute(2, huge);
    EXPECT_TRUE(std::isinf(s_TestFloat.m_fValue) && s_TestFloat.m_fValue < 0);
}

TEST(ConfigString, BoundedCopyKeeps255CharactersAndEmptiesOnLonger) {
    const std::string fits(255, 'x');
    const std::string tooLong(256, 'y');
    ExecuteConfigCommand("test_string", fits.c_str());
    EXPECT_EQ(std::string(s_TestString.GetValue()), fits);
    ExecuteConfigCommand("test_string", tooLong.c_str());
    EXPECT_STREQ(s_TestString.GetValue(), "");
    ExecuteConfigCommand("test_string", "short");
    EXPECT_STREQ(s_TestString.GetValue(), "short");
    ExecuteConfigCommand("test_string", nullptr);
    EXPECT_STREQ(s_TestString.GetValue(), "");

    static ZConfigString longDefault("test_LongDefault", tooLong.c_str());
    EXPECT_STREQ(longDefault.GetValue(), "");
}

struct SCallRecord {
    int calls = 0;
    std::vector<std::string> words;
    void* userData = nullptr;
};
SCallRecord g_CallRecord;

void RecordCall(int32_t argc, const char* const* argv, void* userData) {
    ++g_CallRecord.calls;
    g_CallRecord.words.clear();
    for (int32_t i = 0; i < argc; ++i) g_CallRecord.words.push_back(argv[i]);
    g_CallRecord.userData = userData;
}

TEST(ConfigCommandCB, ReceivesExactlyItsWordsAndUserData) {
    static ZConfigCommandCB command("test_Command", &RecordCall);
    EXPECT_EQ(command.GetType(), eConfigType_Command);
    EXPECT_EQ(command.m_pUserData, nullptr);
    int marker = 0;
    command.m_pUserData = &marker;

    const char* words[] = {"Test_Command", "a", "b c", ""};
    FindConfigCommandByName(words[0])->Execute(4, words);
    EXPECT_EQ(g_CallRecord.words, (std::vector<std::string>{"Test_Command", "a", "b c", ""}));
    EXPECT_EQ(g_CallRecord.userData, &marker);

    EXPECT_EQ(ExecuteConfigCommand("TEST_COMMAND", "value"), &command);
    EXPECT_EQ(g_CallRecord.words, (std::vector<std::string>{"TEST_COMMAND", "value"}));

    command.Execute(1, words);
    EXPECT_EQ(g_CallRecord.calls, 3);
    EXPECT_EQ(g_CallRecord.words.size(), 1u);
}

TEST(ExecuteConfigCommand, SetsByAnyCaseAndIgnoresUnknownNames) {
    EXPECT_EQ(ExecuteConfigCommand("UI_ShowProfileIndicator", "1"), &s_TestProfileIndicator);
    EXPECT_EQ(s_TestProfileIndicator.GetValue(), 1);
    EXPECT_EQ(ExecuteConfigCommand("ui_showprofileindicator", "0"), &s_TestProfileIndicator);
    EXPECT_EQ(s_TestProfileIndicator.GetValue(), 0);
    EXPECT_EQ(ExecuteConfigCommand("no_such_variable_here", "1"), nullptr);
    EXPECT_EQ(ExecuteConfigCommand(nullptr, "1"), nullptr);
    EXPECT_EQ(ExecuteConfigCommand("ui_showprofileindicator", nullptr), &s_TestProfileIndicator);
    EXPECT_EQ(s_TestProfileIndicator.GetValue(), 0);
}

} // namespace
