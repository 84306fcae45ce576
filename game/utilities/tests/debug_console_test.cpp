// The debug console: splitting lines into words, running commands and variables, "find", and the
// output and history it keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/utilities/ZDebugConsole.h"
#include "runtime/core/config/ZConfigCommandCB.h"
#include "runtime/core/configvars/OnlineConfigVars.h"
#include "runtime/core/configvars/RenderConfigVars.h"
#include "runtime/core/configvars/tests/ConfigVarsTestSupport.h"

namespace {

std::vector<std::string> g_Words;
void RecordWords(int32_t argc, const char* const* argv, void*) {
    g_Words.assign(argv, argv + argc);
}
ZConfigCommandCB s_RecordCommand("test_RecordWords", &RecordWords);

std::vector<std::string> OutputLines(const ZDebugConsole& console) {
    std::vector<std::string> lines;
    console.ForEachOutputLine([&](const char* line) { lines.emplace_back(line); });
    return lines;
}

class DebugConsole : public ::testing::Test {
protected:
    SConfigValueSnapshot m_Snapshot;
    ZDebugConsole m_Console;
};

TEST_F(DebugConsole, SetsVariablesFromTheirTextAndIgnoresTheNameAlone) {
    EXPECT_EQ(GetDebugConsole(), &m_Console);
    m_Console.ExecuteLine("render_vsync 1.9");
    EXPECT_EQ(g_render_vsync.m_nValue, 1);
    m_Console.ExecuteLine("render_vsync");
    EXPECT_EQ(g_render_vsync.m_nValue, 1);
    m_Console.ExecuteLine("RENDER_VSYNC -");
    EXPECT_EQ(g_render_vsync.m_nValue, 0);
    m_Console.ExecuteLine("render_HDRMax 7.5");
    EXPECT_EQ(g_render_HDRMax.m_fValue, 7.5f);
    m_Console.ExecuteLine("online_VersionConfigName \"pc test build\"");
    EXPECT_STREQ(g_online_VersionConfigName.m_szValue, "pc test build");
    // Every line is echoed with its prompt; the values themselves are not printed.
    EXPECT_EQ(OutputLines(m_Console), (std::vector<std::string>{">render_vsync 1.9", ">render_vsync", ">RENDER_VSYNC -",
                                                                 ">render_HDRMax 7.5", ">online_VersionConfigName \"pc test build\""}));
    EXPECT_TRUE(m_Console.IsLineComplete());
    EXPECT_STREQ(m_Console.GetInputLine(), ">");
}

TEST_F(DebugConsole, SplitsWordsWithQuotesEscapesAndAtMostEightWords) {
    struct Case { const char* line; std::vector<std::string> words; };
    const Case cases[] = {
        {"  test_RecordWords\ta  b ", {"test_RecordWords", "a", "b"}},
        {"test_RecordWords \"two words\" x\"y z\"", {"test_RecordWords", "two words", "xy z"}},
        {"test_RecordWords say\\\"hi\\\"", {"test_RecordWords", "say\"hi\""}},
        {"test_RecordWords 1 2 3 4 5 6 7 8 9", {"test_RecordWords", "1", "2", "3", "4", "5", "6", "7"}},
    };
    for (const Case& c : cases) {
        g_Words.clear();
        m_Console.ExecuteLine(c.line);
        EXPECT_EQ(g_Words, c.words) << c.line;
    }
    // A line longer than the word buffer is cut, never overrun.
    const std::string longLine = "test_RecordWords " + std::string(400, 'w');
    m_Console.ExecuteLine(longLine.c_str());
    ASSERT_EQ(g_Words.size(), 2u);
    EXPECT_LT(g_Words[0].size() + g_Words[1].size() + 2, size_t(ZDebugConsole::kArgumentBufferSize) + 1);
}

TEST_F(DebugConsole, FindAnswersWithoutSearching) {
    m_Console.ExecuteLine("find");
    m_Console.ExecuteLine("FIND fog");
    EXPECT_EQ(OutputLines(m_Console),
              (std::vector<std::string>{">find", "Usage: 'find hest' Search for commands containing the word 'hest'", ">FIND fog",
                                        "Commands containing 'fog'", "\tNone. Note that command search is disabled in Retail builds."}));
}

TEST_F(DebugConsole, EmptyLinesAndUnknownNamesDoNothingButWhatTheyMust) {
    m_Console.ExecuteLine("   ");
    EXPECT_FALSE(m_Console.IsLineComplete());
    EXPECT_TRUE(OutputLines(m_Console).empty());
    m_Console.ExecuteLine("no_such_command 1");
    EXPECT_EQ(OutputLines(m_Console), (std::vector<std::string>{">no_such_command 1"}));
    EXPECT_TRUE(m_Snapshot.Changed().empty());

    std::vector<std::string> history;
    m_Console.ForEachHistoryLine([&](const char* line) { history.emplace_back(line); });
    EXPECT_EQ(history, (std::vector<std::string>{"   ", "no_such_command 1"}));
}

TEST_F(DebugConsole, PrintStoresOneLinePerNonEmptyPiece) {
    m_Console.Print("first\n\nsecond\n\r\n");
    m_Console.Print("");
    m_Console.Print(nullptr);
    EXPECT_EQ(OutputLines(m_Console), (std::vector<std::string>{"first", "second"}));

    // Filling the scroll-back drops the oldest lines and counts them.
    const std::string line(100, 'x');
    for (int i = 0; i < 200; ++i) m_Console.Print(line.c_str());
    const std::vector<std::string> lines = OutputLines(m_Console);
    EXPECT_LT(lines.size(), 200u);
    EXPECT_EQ(lines.back(), line);
    EXPECT_EQ(m_Console.GetOutputBuffer().GetDroppedCount(), 202 - static_cast<int32_t>(lines.size()));
    DebugConsolePrint("through the process console");
    EXPECT_EQ(OutputLines(m_Console).back(), "through the process console");
}

} // namespace
