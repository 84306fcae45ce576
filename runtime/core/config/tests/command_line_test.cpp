#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/config/CommandLineOptions.h"
#include "runtime/core/config/ZIniFile.h"
#include "runtime/core/config/tests/IniTestFiles.h"

namespace {

using ini_test::TestFolder;

// Records what the delegates receive.
struct SRecorder {
    std::vector<std::string> m_aOptions; // "name=value"
    std::vector<std::string> m_aCommands;
    void OnOption(const ZString& name, const ZString& value) {
        m_aOptions.push_back(std::string(name.CStr()) + "=" + value.CStr());
    }
    void OnCommand(const ZString& text) { m_aCommands.push_back(text.CStr()); }
    ZCommandLineOptionDelegate Option() { return ZCommandLineOptionDelegate(this, &SRecorder::OnOption); }
    ZCommandLineConsoleCommandDelegate Command() { return ZCommandLineConsoleCommandDelegate(this, &SRecorder::OnCommand); }
};

class CommandLine : public testing::Test {
protected:
    void SetUp() override {
        DestroyCommandLineAllowlists();
        for (const char* name : {"resolution", "Start_Benchmark", "fullscreen"}) {
            AddAcceptedOption(ZString::FromCString(name));
        }
        for (const char* name : {"settings_vsync", "Settings_SetShadowQuality"}) {
            AddAcceptedConsoleCommand(ZString::FromCString(name));
        }
    }
    void TearDown() override { DestroyCommandLineAllowlists(); }

    // Parses the arguments and returns the kept ones.
    std::vector<std::string> Parse(std::vector<std::string> arguments) {
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        int32_t argc = int32_t(argv.size());
        ParseCommandLine(m_Recorder.Option(), m_Recorder.Command(), argc, argv.data());
        return std::vector<std::string>(argv.begin(), argv.begin() + argc);
    }

    static std::string Recorded(TCommandLineAllowlist& list, const char* name) {
        const ZString* value = list.FindValue(ZString::FromCString(name));
        return value != nullptr ? value->CStr() : "<absent>";
    }

    SRecorder m_Recorder;
};

using Strings = std::vector<std::string>;

TEST_F(CommandLine, AppliesAcceptedOptionsAndKeepsTheRest) {
    EXPECT_EQ(Parse({"-ao", "Resolution", "1920x1080", "x.txt"}), Strings{"x.txt"});
    EXPECT_EQ(m_Recorder.m_aOptions, Strings{"Resolution=1920x1080"}); // the name as given
    EXPECT_EQ(Recorded(GetAcceptedOptions(), "resolution"), "1920x1080");
    EXPECT_EQ(Recorded(GetAcceptedOptions(), "start_benchmark"), ""); // entered lower-cased
}

TEST_F(CommandLine, ArgumentTable) {
    const struct {
        Strings m_aIn;
        Strings m_aKept;
        Strings m_aOptions;
        Strings m_aCommands;
    } cases[] = {
        {{"-ao", "foo", "1"}, {}, {}, {}},                                  // not accepted, still consumed
        {{"a", "-ao", "fullscreen"}, {"a", "-ao", "fullscreen"}, {}, {}},   // too few after it: kept
        {{"-ao", "fullscreen", "1", "-ao", "x"}, {"-ao", "x"}, {"fullscreen=1"}, {}},
        {{"ConsoleCmd", "settings_vsync", "1"}, {}, {}, {"settings_vsync 1"}},
        {{"ConsoleCmd", "SETTINGS_VSYNC", "0"}, {}, {}, {"SETTINGS_VSYNC 0"}},
        {{"consolecmd", "settings_vsync", "1"}, {"consolecmd", "settings_vsync", "1"}, {}, {}},
        {{"-AO", "fullscreen", "1"}, {"-AO", "fullscreen", "1"}, {}, {}},
        {{"ConsoleCmd", "quit", "now", "b"}, {"b"}, {}, {}},
        {{"-ao", "-ao", "fullscreen", "1"}, {"1"}, {}, {}},                 // "-ao" is the name here
        {{"p", "-ao", "resolution", "", "q"}, {"p", "q"}, {"resolution="}, {}},
        {{"@missing-options-file.ini", "r"}, {"r"}, {}, {}},                // consumed even when unreadable
        {{}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        m_Recorder = SRecorder();
        EXPECT_EQ(Parse(c.m_aIn), c.m_aKept) << testing::PrintToString(c.m_aIn);
        EXPECT_EQ(m_Recorder.m_aOptions, c.m_aOptions) << testing::PrintToString(c.m_aIn);
        EXPECT_EQ(m_Recorder.m_aCommands, c.m_aCommands) << testing::PrintToString(c.m_aIn);
    }
}

TEST_F(CommandLine, ReadsOptionFiles) {
    TestFolder folder;
    const std::string options = folder.WriteContainer(
        "options.ini",
        "[application]\n"
        "Resolution=1280x720\n"
        "fullscreen=0\n"
        "unlisted=1\n"
        "ConsoleCmd settings_vsync 1\n"
        "ConsoleCmd settings_setshadowquality 2 extra\n" // three words: ignored
        "ConsoleCmd unknown_command 1\n"
        "[other]\n"
        "ConsoleCmd Settings_SetShadowQuality 3\n");
    const std::string noApplication = folder.WriteContainer("noapp.ini", "[other]\nResolution=1\nConsoleCmd settings_vsync 0\n");
    const std::string plain = folder.WritePlain("plain.ini", "[application]\nResolution=1\n");

    EXPECT_EQ(Parse({"first", "@" + options, "@" + noApplication, "@" + plain, "last"}), (Strings{"first", "last"}));
    // Keys in key order (byte-wise: capitals first), then the commands in order.
    EXPECT_EQ(m_Recorder.m_aOptions, (Strings{"Resolution=1280x720", "fullscreen=0"}));
    EXPECT_EQ(m_Recorder.m_aCommands, (Strings{"settings_vsync 1", "Settings_SetShadowQuality 3"}));
    EXPECT_EQ(Recorded(GetAcceptedConsoleCommands(), "settings_setshadowquality"), "3");

    m_Recorder = SRecorder();
    EXPECT_FALSE(ReadOptionsFile(m_Recorder.Option(), m_Recorder.Command(), ZString::FromCString(noApplication.c_str())));
    EXPECT_FALSE(ReadOptionsFile(m_Recorder.Option(), m_Recorder.Command(), ZString::FromCString(plain.c_str())));
    EXPECT_TRUE(m_Recorder.m_aOptions.empty());
    EXPECT_TRUE(m_Recorder.m_aCommands.empty());
}

TEST_F(CommandLine, FillsTheApplicationIniFile) {
    ZIniFile* ini = NewIniFile();
    ini->ParseText("[application]\nResolution=640x480\nConsoleCmd Render_ShowDebug 0\n"_zs);
    std::vector<std::string> arguments = {"vantor3", "-ao", "Resolution", "1920x1080", "ConsoleCmd", "settings_vsync", "1"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    int32_t argc = int32_t(argv.size());
    ParseCommandLineIntoIniFile(ini, argc, argv.data());
    EXPECT_EQ(argc, 1);
    EXPECT_STREQ(ini->GetValue("application"_zs, "Resolution"_zs).CStr(), "1920x1080");
    std::vector<std::string> commands;
    for (const ZString& command : ini->GetConsoleCommands()) commands.push_back(command.CStr());
    EXPECT_EQ(commands, (Strings{"Render_ShowDebug 0", "settings_vsync 1"}));
    ini->Release();
}

} // namespace
