// Start-up: the argument block, the configuration sources and their order, the command line's
// accepted names, the registry key over the settings store, the run sequence and its exit codes,
// and the game program's application object with its store set-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "application/ConfigurationSources.h"
#include "application/DefaultIniText.h"
#include "application/ExitCodes.h"
#include "application/NetworkStart.h"
#include "application/ProgramStart.h"
#include "application/TimeConversions.h"
#include "application/ZApplicationEngineWin32.h"
#include "application/ZRegistryKey.h"
#include "application/ZWin32ApplicationBase.h"
#include "application/crash/ErrorMail.h"
#include "application/survey/HardwareSurvey.h"
#include "game/utilities/ZDebugConsole.h"
#include "game/utilities/ZGraphicsSettingsManager.h"
#include "platform/net/Socket.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"
#include "platform/os/tests/EnvironmentGuard.h"
#include "platform/os/tests/TempFolder.h"
#include "platform/settings/MemorySettingsStore.h"
#include "platform/store/ScriptedStoreBackEnd.h"
#include "platform/window/Window.h"
#include "runtime/core/config/CommandLineOptions.h"
#include "runtime/core/config/TextContainer.h"
#include "runtime/core/config/ZIniFile.h"
#include "runtime/core/configvars/OnlineConfigVars.h"
#include "runtime/core/configvars/RenderConfigVars.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/ZSimpleModuleBase.h"
#include "runtime/core/reflection/ZDynamicObject.h"
#include "runtime/platformservices/StoreGlue.h"

namespace {

namespace fs = std::filesystem;

std::string Str(const ZString& s) { return std::string(s.CStr(), s.Length()); }
ZString Z(const std::string& s) { return ZString::FromBytes(s.data(), uint32_t(s.size())); }

// Writable arguments as the application keeps them.
class Arguments {
public:
    Arguments(std::initializer_list<const char*> list) {
        for (const char* a : list) m_aTexts.emplace_back(a);
        for (std::string& t : m_aTexts) m_aPointers.push_back(t.data());
        m_aPointers.push_back(nullptr);
    }
    int32_t Count() const { return int32_t(m_aTexts.size()); }
    char** Vector() { return m_aPointers.data(); }

private:
    std::vector<std::string> m_aTexts;
    std::vector<char*> m_aPointers;
};

// The stub with the game program's project files.
class ZProjectApplication : public ZWin32ApplicationBase {
public:
    using ZWin32ApplicationBase::ZWin32ApplicationBase;
    void LoadProjectIniFiles(IIniFile* ini) override { LoadProjectIniFilesInto(ini); }
    int32_t Run(int32_t, char**) override {
        ++m_nRuns;
        return m_nRunResult;
    }
    int32_t m_nRuns = 0;
    int32_t m_nRunResult = 0;
};

// A program folder "<temp>/game/bin" (the program "<temp>/game/bin/vantor3"), a home of its own,
// and the current folder and accepted command-line names put back afterwards.
class Configuration : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Temp.IsValid());
        m_sFolder = m_Temp / "game/bin";
        fs::create_directories(m_sFolder);
        m_sCurrent = platform::GetCurrentFolder();
        SetProgramFilePath(Z(m_sFolder + "/vantor3"));
        platform_test::EnvironmentGuard::Set("XDG_DATA_HOME", (m_Temp / "data").c_str());
        DestroyCommandLineAllowlists();
        RegisterCommandLineNames(false);
    }
    void TearDown() override {
        SetProgramFilePath(ZString());
        platform::SetCurrentFolder(m_sCurrent.c_str());
        DestroyCommandLineAllowlists();
    }
    // An enciphered INI file.
    void Write(const std::string& path, const std::string& text) {
        TArray<uint8_t> bytes;
        ASSERT_TRUE(WrapTextContainer(Z(text), bytes));
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
    }
    std::vector<std::string> ConsoleLines(ZWin32ApplicationStub& app) {
        std::vector<std::string> lines;
        for (const ZString& line : app.GetIniFile()->GetConsoleCommands()) lines.push_back(Str(line));
        return lines;
    }

    platform_test::TempFolder m_Temp;
    platform_test::EnvironmentGuard m_Environment{"XDG_DATA_HOME"};
    std::string m_sFolder, m_sCurrent;
    ZModuleManager m_Manager;
};

TEST_F(Configuration, LaterSourcesWinInTheirFixedOrder) {
    Write(m_sFolder + "/thumbs.dat",
          "[application]\na=thumbs\nb=thumbs\nc=thumbs\nd=thumbs\nfullscreen=0\nConsoleCmd ui_thumbs 1\n");
    // "PROJECT_PATH" is "../" by default: the folder above the program's.
    Write(m_Temp / "game/project.ini", "[application]\nb=project\nc=project\nd=project\n[Render]\nx=1\n");
    Write(m_Temp / "game/main.ini", "[application]\nc=main\nd=main\n");
    Arguments args{"-ao", "fullscreen", "2", "positional"};
    ZProjectApplication app(args.Count(), args.Vector(), &m_Manager);
    EXPECT_TRUE(app.Init(ZString::FromLiteral(kDefaultIniText)));
    EXPECT_TRUE(app.IsInitialised());
    EXPECT_TRUE(app.IsConfigurationLoaded());

    EXPECT_EQ(Str(app.GetOption("SCENE_FILE"_zs)), "assembly:/_KVL/Scenes/Frontend/Boot.entity"); // default text
    EXPECT_EQ(Str(app.GetOption("a"_zs)), "thumbs");
    EXPECT_EQ(Str(app.GetOption("b"_zs)), "project");
    EXPECT_EQ(Str(app.GetOption("c"_zs)), "main");
    EXPECT_EQ(Str(app.GetOption("fullscreen"_zs)), "2"); // the command line last
    EXPECT_EQ(Str(app.GetIniFile()->GetValue("Render"_zs, "x"_zs)), "1");
    EXPECT_EQ(ConsoleLines(app),
              (std::vector<std::string>{"Render_ShowDebug 0", "UI_EnableMouseEvents 0", "ui_thumbs 1"}));
    ASSERT_EQ(app.GetArgumentCount(), 1);
    EXPECT_STREQ(app.GetArguments()[0], "positional");
    // The program's folder became the current folder.
    EXPECT_EQ(fs::canonical(platform::GetCurrentFolder()), fs::canonical(m_sFolder));
}

TEST_F(Configuration, TheCommandLineSetsOnlyAcceptedOptionsAndConsoleCommands) {
    Write(m_sFolder + "/thumbs.dat", "[application]\nx=1\n");
    Write(m_sFolder + "/options.ini", "[application]\nmonitor=3\nSCENE_FILE=hacked\nConsoleCmd settings_sethdr 1\n"
                                      "ConsoleCmd render_discard 1 extra\n");
    Arguments args{"-ao",        "START_BENCHMARK", "1",      "-ao",         "SCENE_FILE",      "x",
                   "ConsoleCmd", "settings_vsync",  "0",      "ConsoleCmd",  "online_EpicDevId", "secret",
                   "-ao",        "auto_quit_engine", "@options.ini", "keep", "-ao", "resolution"};
    ZProjectApplication app(args.Count(), args.Vector(), &m_Manager);
    app.Init(ZString::FromLiteral(kDefaultIniText));
    EXPECT_EQ(Str(app.GetOption("start_benchmark"_zs)), "1");
    EXPECT_EQ(Str(app.GetOption("SCENE_FILE"_zs)), "assembly:/_KVL/Scenes/Frontend/Boot.entity");
    EXPECT_EQ(Str(app.GetOption("auto_quit_engine"_zs)), "@options.ini"); // "-ao" takes the next two as they are
    EXPECT_EQ(Str(app.GetOption("monitor"_zs)), "");
    const std::vector<std::string> lines = ConsoleLines(app);
    EXPECT_EQ(lines.back(), "settings_vsync 0");
    for (const std::string& line : lines) EXPECT_EQ(line.find("online_EpicDevId"), std::string::npos) << line;
    // What nobody took stays, in order; "-ao" with one following argument is two positional ones.
    ASSERT_EQ(app.GetArgumentCount(), 3);
    EXPECT_STREQ(app.GetArguments()[0], "keep");
    EXPECT_STREQ(app.GetArguments()[1], "-ao");
    EXPECT_STREQ(app.GetArguments()[2], "resolution");
}

TEST_F(Configuration, OptionFilesGoThroughTheSameListsAndDevelopmentBuildsAcceptStoreLogins) {
    Write(m_sFolder + "/thumbs.dat", "[application]\nx=1\n");
    Write(m_sFolder + "/options.ini", "[application]\nmonitor=3\nSCENE_FILE=hacked\nConsoleCmd settings_sethdr 1\n"
                                      "ConsoleCmd render_discard 1 extra\nConsoleCmd online_EpicDevToken t\n");
    {
        Arguments args{"@options.ini"};
        ZProjectApplication app(args.Count(), args.Vector(), &m_Manager);
        app.Init(ZString::FromLiteral(kDefaultIniText));
        EXPECT_EQ(Str(app.GetOption("monitor"_zs)), "3");
        EXPECT_EQ(Str(app.GetOption("SCENE_FILE"_zs)), "assembly:/_KVL/Scenes/Frontend/Boot.entity");
        const std::vector<std::string> lines = ConsoleLines(app);
        EXPECT_EQ(lines.back(), "settings_sethdr 1"); // three words or an unaccepted name: dropped
        EXPECT_EQ(app.GetArgumentCount(), 0);
    }
    DestroyCommandLineAllowlists();
    RegisterCommandLineNames(true);
    Arguments args{"ConsoleCmd", "online_EpicDevId", "localhost:6300", "@options.ini"};
    ZProjectApplication app(args.Count(), args.Vector(), &m_Manager);
    app.Init(ZString::FromLiteral(kDefaultIniText));
    const std::vector<std::string> lines = ConsoleLines(app);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 3], "online_EpicDevId localhost:6300");
    EXPECT_EQ(lines.back(), "online_EpicDevToken t");
}

TEST_F(Configuration, WithoutThumbsTheConfigurationIsNotLoadedButTheDefaultsAreThere) {
    ZProjectApplication app(0, nullptr, &m_Manager);
    EXPECT_FALSE(app.Init(ZString::FromLiteral(kDefaultIniText)));
    EXPECT_FALSE(app.IsConfigurationLoaded());
    EXPECT_EQ(Str(app.GetOption("PROJECT_PATH"_zs)), "../");
    // A damaged file is no configuration either.
    std::ofstream(m_sFolder + "/thumbs.dat") << "[application]\nplain=text\n";
    ZProjectApplication again(0, nullptr, &m_Manager);
    EXPECT_FALSE(again.Init(ZString::FromLiteral(kDefaultIniText)));
}

TEST_F(Configuration, AConfigurationFileThatDoesNotLoadIsDescribedInPlainWords) {
    const std::string path = m_sFolder + "/thumbs.dat";
    Write(path, "[application]\nkey=value\n");
    std::string whole;
    {
        std::ifstream in(path, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(whole.size(), 24u);
    std::string changed = whole;
    changed[22] = char(changed[22] ^ 0x40);
    std::string unsigned_ = whole;
    unsigned_[0] = 'X';
    struct SCase {
        const char* m_pName;
        const char* m_pBytes;  // null: no file; "/": a folder
        std::string m_sBytes;
        std::string m_sFault;
    };
    const SCase cases[] = {
        {"a whole file", "", whole, ""},
        {"no file", nullptr, "", "not found"},
        {"a folder", "/", "", "a folder, not a file"},
        {"too short", "", whole.substr(0, 12), "too short (12 byte(s); even an empty one has 20)"},
        {"truncated", "", whole.substr(0, whole.size() - 8),
         "damaged (its contents do not match its checksum: truncated or changed)"},
        {"changed", "", changed, "damaged (its contents do not match its checksum: truncated or changed)"},
        {"plain text", "", "[application]\nplain=text\n",
         "damaged (it does not start as an enciphered configuration file does)"},
        {"no signature", "", unsigned_, "damaged (it does not start as an enciphered configuration file does)"},
        {"only a header", "", whole.substr(0, 20), "holds no configuration text"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pName);
        fs::remove_all(path);
        if (c.m_pBytes != nullptr && std::string(c.m_pBytes) == "/") fs::create_directories(path);
        else if (c.m_pBytes != nullptr) std::ofstream(path, std::ios::binary) << c.m_sBytes;
        EXPECT_EQ(Str(DescribeConfigurationFileFault(Z(path))), c.m_sFault);
    }
    // The path is the full one of the file the configuration is read from.
    ASSERT_TRUE(platform::SetCurrentFolder(m_sFolder.c_str()));
    EXPECT_EQ(Str(GetConfigurationFilePath()), fs::canonical(m_sFolder).string() + "/thumbs.dat");
}

TEST_F(Configuration, UseCurrentDirAndTemporaryStorageDecideTheProjectPath) {
    // Any non-empty "USECURRENTDIR", "0" too, moves the project path to the program's folder.
    Write(m_sFolder + "/thumbs.dat", "[application]\nUSECURRENTDIR=0\n");
    Write(m_sFolder + "/project.ini", "[application]\nfrom=program folder\n");
    ZProjectApplication app(0, nullptr, &m_Manager);
    app.Init(ZString::FromLiteral(kDefaultIniText));
    EXPECT_EQ(Str(app.GetOption("PROJECT_PATH"_zs)), m_sFolder);
    EXPECT_EQ(Str(app.GetOption("from"_zs)), ""); // the project files were read before the move

    Write(m_sFolder + "/thumbs.dat", "[application]\nPROJECT_PATH=temporaryOnlineStorage:proj\\\\\n");
    Write(m_Temp / "data/Brennvik/VANTOR3/TemporaryStorage/proj/main.ini", "[application]\nfrom=storage\n");
    ZProjectApplication stored(0, nullptr, &m_Manager);
    stored.Init(ZString::FromLiteral(kDefaultIniText));
    EXPECT_EQ(Str(stored.GetOption("from"_zs)), "storage");
}

TEST_F(Configuration, RunAsRundllTheCurrentFolderStays) {
    Write(m_sFolder + "/thumbs.dat", "[application]\nx=1\n");
    SetProgramFilePath(Z(m_sFolder + "/rundll32.exe"));
    fs::create_directories(m_Temp / "elsewhere");
    ASSERT_TRUE(platform::SetCurrentFolder((m_Temp / "elsewhere").c_str()));
    const std::string before = platform::GetCurrentFolder();
    ZProjectApplication app(0, nullptr, &m_Manager);
    EXPECT_FALSE(app.Init(ZString::FromLiteral(kDefaultIniText))); // thumbs.dat is looked for here
    EXPECT_EQ(platform::GetCurrentFolder(), before);
}

TEST_F(Configuration, TheProjectRootComesFromProjectSelectElseFromSettingsXml) {
    EXPECT_TRUE(FindProjectRoot().IsEmpty());
    std::ofstream(m_Temp / "game/settings.xml") << "<settings/>";
    EXPECT_EQ(Str(FindProjectRoot()), m_Temp / "game");
    const std::string longPath = "/projects/" + std::string(300, 'p'); // beyond the stack buffer
    std::ofstream(m_sFolder + "/projectselect.ini") << "[Application]\nProjectPath=" << longPath << "\n";
    EXPECT_EQ(Str(FindProjectRoot()), longPath);
}

TEST(ArgumentBlock, ArgumentsComeBackAsTheyWereInOneBlock) {
    const std::vector<std::string> arguments = {
        "plain", "", "two words", "quote\"inside", "trailing\\", "back\\\\slashes\\\" and quote", "tab\tand\nline",
        "\\\\server\\share\\", "-ao", "caf\xc3\xa9",
    };
    std::vector<const char*> argv = {"vantor3"};
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    int32_t count = -1;
    char** block = MakeArgumentBlock(int(argv.size()), argv.data(), &count);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(count, int32_t(arguments.size()));
    for (size_t i = 0; i < arguments.size(); ++i) EXPECT_EQ(block[i], arguments[i]) << i;
    EXPECT_EQ(block[count], nullptr);
    MemFree(block);

    // Ill-formed UTF-8 becomes U+FFFD; no arguments give an empty block.
    const char* bad[] = {"vantor3", "a\xff" "b"};
    block = MakeArgumentBlock(2, bad, &count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(block[0], "a\xef\xbf\xbd" "b");
    MemFree(block);
    block = MakeArgumentBlock(1, bad, &count);
    EXPECT_EQ(count, 0);
    MemFree(block);
}

TEST(RegistryKey, ReadsNumbersOfTheSettingsStore) {
    platform::MemorySettingsStore settings;
    platform::ScopedSettingsStore scope(&settings);
    settings.WriteNumber("Software\\Brennvik\\VANTOR3", "QualityProfile", 2);
    settings.WriteText("Software\\Brennvik\\VANTOR3", "Text", "2");
    ZRegistryKey key;
    uint32_t value = 0;
    EXPECT_FALSE(key.ReadDword("QualityProfile"_zs, value, 9)); // not open
    EXPECT_EQ(value, 9u);
    EXPECT_FALSE(key.Close());
    ASSERT_TRUE(key.Open("Software\\Brennvik\\VANTOR3"_zs));
    EXPECT_TRUE(key.ReadDword("qualityprofile"_zs, value, 9));
    EXPECT_EQ(value, 2u);
    EXPECT_FALSE(key.ReadDword("Text"_zs, value, 7)); // not a number
    EXPECT_EQ(value, 7u);
    EXPECT_FALSE(key.ReadDword(""_zs, value, 5));
    EXPECT_TRUE(key.Close());
    // Opening a missing key creates it; a store that can't be written can't.
    EXPECT_TRUE(key.Open("Software\\Brennvik\\VANTOR3\\New"_zs));
    EXPECT_TRUE(settings.KeyExists("Software\\Brennvik\\VANTOR3\\New"));
    settings.SetWritable(false);
    EXPECT_FALSE(key.Open("Software\\Other"_zs));
    EXPECT_FALSE(key.IsOpen());
}

TEST(NonInteractive, TheIniValueOrTheOptionSaySo) {
    struct Case {
        const char* ini;    // value of NonInteractiveMode in the INI file, null: none
        const char* option; // the option, null: none
        bool expected;
    };
    const Case cases[] = {
        {"true", nullptr, true}, {"TRUE", nullptr, false}, {"1", nullptr, false}, {nullptr, "1", true},
        {"false", "True", true}, {nullptr, nullptr, false}, {"false", "yes", false},
    };
    for (const Case& c : cases) {
        ZModuleManager manager;
        ZProjectApplication app(0, nullptr, &manager);
        if (c.ini != nullptr) app.GetIniFile()->SetValue("application"_zs, "NonInteractiveMode"_zs, ZString::FromCString(c.ini));
        if (c.option != nullptr) app.SetOption("NonInteractiveMode"_zs, ZString::FromCString(c.option));
        EXPECT_EQ(app.IsNonInteractive(), c.expected) << (c.ini ? c.ini : "-") << " " << (c.option ? c.option : "-");
    }
}

class ZPlainModule : public ZSimpleModuleBase {
public:
    using ZSimpleModuleBase::ZSimpleModuleBase;
    void RegisterComponents() override {}
};

TEST(Execute, RunsBetweenInitializeAndShutdownAndAFailedInitializeIsAnError) {
    ZModuleManager manager;
    ZPlainModule module("Module"_zs);
    manager.RegisterModule(&module);
    {
        ZProjectApplication app(0, nullptr, &manager);
        app.m_nRunResult = 7;
        EXPECT_EQ(app.Execute(), 7);
        EXPECT_EQ(app.m_nRuns, 1);
        EXPECT_EQ(app.GetExitCode(), 7);
        EXPECT_EQ(manager.GetState(), ZModuleManager::STATE_STOPPED);
    }
    // Module libraries can't be loaded: Initialize fails, Run is skipped, the result is an error.
    ZProjectApplication app(0, nullptr, &manager);
    app.GetIniFile()->SetValue("application"_zs, "preload"_zs, "Game.Extra"_zs);
    app.SetOption("preload"_zs, "Game.Extra"_zs);
    EXPECT_EQ(app.Execute(), kExitCodeFatal);
    EXPECT_EQ(app.m_nRuns, 0);
    EXPECT_EQ(app.GetExitCode(), kExitCodeFatal);
}

class EngineApplication : public Configuration {
protected:
    void SetUp() override {
        Configuration::SetUp();
        Write(m_sFolder + "/thumbs.dat", "[application]\nx=1\n");
    }
    platform::MemorySettingsStore m_Settings;
    platform::ScopedSettingsStore m_SettingsScope{&m_Settings};
    platform::ScriptedStoreBackEnd m_Store;
    platform::ScopedStoreBackEnd m_StoreScope{&m_Store};
};

TEST_F(EngineApplication, TheStoreIsSetUpWithTheDeploymentsCredentialsFromTheSettings) {
    const char* hex = "0123456789abcdef0123456789abcdef";
    for (const char* name : {"ProductId", "SandboxId", "DeploymentId"}) m_Settings.WriteText(kStoreSettingsKey, name, hex);
    m_Settings.WriteText(kStoreSettingsKey, "ClientId", "xyzABC0123456789xyzABC0123456789");
    m_Settings.WriteText(kStoreSettingsKey, "ClientSecret", "abcdefghijABCDEFGHIJ0123456789+/abcdefghijk");
    ZApplicationEngineWin32 app(0, nullptr, &m_Manager);
    EXPECT_EQ(ZApplicationEngineWin32::GetCurrent(), &app);
    ASSERT_TRUE(app.Init(ZString::FromLiteral(kDefaultIniText)));
    EXPECT_EQ(m_Store.Calls(),
              (std::vector<std::string>{"Initialize", "CreatePlatform", "SetLogCallback", "SetLogLevel"}));
    EXPECT_STREQ(m_Store.m_LastInitialize.m_pProductName, "VANTOR 3");
    EXPECT_STREQ(m_Store.m_LastInitialize.m_pProductVersion, "1.0.0");
    EXPECT_EQ(m_Store.m_LastInitialize.m_nApiVersion, 3);
    EXPECT_EQ(m_Store.m_LastPlatformOptions.m_nApiVersion, 8);
    EXPECT_EQ(m_Store.m_aLastCredentials,
              (std::vector<std::string>{hex, hex, "xyzABC0123456789xyzABC0123456789",
                                        "abcdefghijABCDEFGHIJ0123456789+/abcdefghijk", hex}));
    EXPECT_EQ(m_Store.m_nLogCategories, 0x7FFFFFFFu);
    EXPECT_EQ(m_Store.m_nLogLevel, 600);
    EXPECT_NE(GetStorePlatformHandle(), nullptr);
    ResetStoreState();
}

TEST_F(EngineApplication, WithoutAStorePlatformTheGameStillInitialisesAndLobbyInvitationsAreRead) {
    m_Store.m_bCreateFails = true;
    Arguments args{"+connect_lobby", "lobby-1", "+CONNECT_LOBBY", "lobby-2", "other", "+connect_lobby"};
    ZApplicationEngineWin32 app(args.Count(), args.Vector(), &m_Manager);
    ASSERT_TRUE(app.Init(ZString::FromLiteral(kDefaultIniText)));
    EXPECT_EQ(GetStorePlatformHandle(), nullptr);
    EXPECT_EQ(m_Store.m_aLastCredentials[3], ""); // no credentials in the settings: none passed
    ASSERT_TRUE(app.Initialize());
    const TArray<TArray<ZString>>& invitations = app.GetLobbyRedirections();
    ASSERT_EQ(invitations.Size(), 2u); // the last switch has no handle after it
    EXPECT_EQ(Str(invitations[0][0]), "inviteHandleAccept");
    EXPECT_EQ(Str(invitations[0][1]), "handle=lobby-1");
    EXPECT_EQ(Str(invitations[1][1]), "handle=lobby-2");
    app.ZWin32ApplicationStub::Shutdown(); // the modules, without ending the process
}

TEST_F(EngineApplication, OnceTheModulesAreInitialisedTheHardwareSurveyRuns) {
    ZApplicationEngineWin32 app(0, nullptr, &m_Manager);
    ASSERT_TRUE(app.Init(ZString::FromLiteral(kDefaultIniText)));
    ASSERT_TRUE(app.Initialize());
    app.ZWin32ApplicationStub::Shutdown(); // drains the job queue: the survey job has run
    ZDynamicObject report;
    EXPECT_TRUE(GetHardwareSurveyReport(report));
    ResetStoreState();
}

TEST_F(EngineApplication, RunSetsUpTheGraphicsSettingsAndRunsTheConsoleLinesOfTheConfiguration) {
    Write(m_sFolder + "/thumbs.dat",
          "[application]\nx=1\nConsoleCmd settings_SetResolution 1600x900\nConsoleCmd render_HDRMax 7.5\n");
    const float hdrBefore = g_render_HDRMax.GetValue();
    {
        ZApplicationEngineWin32 app(0, nullptr, &m_Manager);
        ASSERT_TRUE(app.Init(ZString::FromLiteral(kDefaultIniText)));
        EXPECT_EQ(app.GetGraphicsSettings(), nullptr); // nothing before Run prepares the window
        ZMainWindowServices& services = app.GetWindowServices();
        services.PrepareRun(0, nullptr);

        ZGraphicsSettingsManager* settings = app.GetGraphicsSettings();
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(g_pGraphicsSettingsManager, settings);
        EXPECT_TRUE(settings->IsInitialized());
        ASSERT_NE(app.GetDebugConsole(), nullptr);
        EXPECT_EQ(GetDebugConsole(), app.GetDebugConsole());
        EXPECT_FLOAT_EQ(g_render_HDRMax.GetValue(), 7.5f);
        // The display change the console queued is taken before the window is made ...
        EXPECT_EQ(services.GetDisplaySetting(eDisplay_ResolutionWidth, false), 1600);
        EXPECT_EQ(services.GetDisplaySetting(eDisplay_ResolutionHeight, false), 900);
        // ... and the engine's next frame applies and stores it.
        app.GetEngine().RunFrame();
        EXPECT_EQ(services.GetDisplaySetting(eDisplay_ResolutionWidth, true), 1600);
        uint32_t stored = 0;
        EXPECT_TRUE(m_Settings.ReadNumber(kGraphicsSettingsKeyPath, "ResolutionWidth", stored));
        EXPECT_EQ(stored, 1600u);
        // The window's requests go to the manager too.
        services.QueueDisplayChange(eDisplay_WindowWidth, 1024.0f);
        app.GetEngine().RunFrame();
        EXPECT_EQ(services.GetDisplaySetting(eDisplay_WindowWidth, true), 1024);
        ResetStoreState();
    }
    EXPECT_EQ(g_pGraphicsSettingsManager, nullptr);
    EXPECT_EQ(GetDebugConsole(), nullptr);
    g_render_HDRMax.SetValue(hdrBefore);
}

TEST_F(EngineApplication, TheSaveGameCommandsReachTheApplicationsSaveSlotsWhileItLives) {
    EXPECT_EQ(GetSaveGameCommandTarget(), nullptr);
    {
        ZApplicationEngineWin32 app(0, nullptr, &m_Manager);
        ASSERT_NE(GetSaveGameCommandTarget(), nullptr);
        // No save system yet: there is no autosave, so the level flow loads without one.
        ExecuteConfigCommand("savegame_LoadAutosave", "1");
        EXPECT_TRUE(app.GetLevelFlow().IsBusy());
        app.GetLevelFlow().SetLevelRunning(true);
        app.GetLevelFlow().SetLocalPlayer(true);
        ExecuteConfigCommand("savegame_RequestAutosave", "");
        EXPECT_TRUE(app.GetLevelFlow().IsAutosaveRequested());
    }
    EXPECT_EQ(GetSaveGameCommandTarget(), nullptr);
}

TEST_F(EngineApplication, ResettingTheWindowFlashStopsTheMainWindowsFlashing) {
    ASSERT_TRUE(platform::UseNullWindowBackEnd());
    ZApplicationEngineWin32 app(0, nullptr, &m_Manager);
    app.GetWindow().StartMessageThread();
    const platform::WindowHandle window = app.GetWindow().GetWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(platform::FlashWindow(window, true));
    app.RequestAttention();
    EXPECT_FALSE(platform::IsWindowFlashing(window));
    app.GetWindow().CloseWindow();
    app.RequestAttention(); // no window: nothing happens
}

bool FailingSceneLoader(const ZString&, const TArray<ZString>&) { return false; }

TEST_F(EngineApplication, AFailedBootEndsTheRunWithItsOwnExitCode) {
    ASSERT_TRUE(platform::UseNullWindowBackEnd());
    const StartSceneLoader previous = ZEngineAppCommon::SetStartSceneLoader(&FailingSceneLoader);
    {
        // The process's module manager: the engine reads its options through its application.
        ZApplicationEngineWin32 app(0, nullptr);
        ASSERT_TRUE(app.Init(ZString::FromLiteral(kDefaultIniText)));
        app.SetOption("SCENE_FILE"_zs, "scenes/missing.entity"_zs);
        app.SetOption("QuitWhenLoaded"_zs, "1"_zs); // should the boot succeed, the run still ends
        EXPECT_EQ(app.Run(0, nullptr), kExitCodeBootFailed);
        EXPECT_NE(kExitCodeBootFailed, kExitCodeSuccess);
        EXPECT_EQ(app.GetEngine().GetFrameCount(), 0u); // no main loop
        ResetStoreState();
    }
    ZEngineAppCommon::SetStartSceneLoader(previous);
}

TEST_F(EngineApplication, JustInTimeDebuggingChangesNoSystemSettings) {
    ZModuleManager manager;
    ZProjectApplication app(0, nullptr, &manager);
    app.SetOption("PCJustInTimeDebugging"_zs, "1"_zs);
    const int32_t writes = m_Settings.GetWriteCount();
    EXPECT_EQ(app.Execute(), 0);
    EXPECT_EQ(m_Settings.GetWriteCount(), writes);
    EXPECT_FALSE(m_Settings.KeyExists("Software\\Microsoft\\Windows\\Windows Error Reporting"));
    EXPECT_FALSE(m_Settings.KeyExists("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug"));
}

TEST(ReportSender, IsTheUserAtTheHost) {
    ZProjectApplication app(0, nullptr);
    char expected[256];
    FormatUserAtHost(expected, sizeof expected);
    char sender[256] = "";
    app.FillReportSender(sender);
    EXPECT_STREQ(sender, expected);
    EXPECT_EQ(strncmp(sender, "C2", 2), 0);
    EXPECT_NE(strchr(sender, '@'), nullptr);
}

TEST(NetworkStart, FindsTheSocketsAndTheLastLocalAddressOfAnInterface) {
    EXPECT_TRUE(StartNetwork());
    EXPECT_TRUE(IsNetworkStarted());
    uint32_t expected = 0;
    std::vector<platform::SNetInterfaceAddress> interfaces;
    ASSERT_TRUE(platform::GetInterfaceAddresses(&interfaces));
    for (const platform::SNetInterfaceAddress& entry : interfaces) {
        const uint8_t* b = entry.m_Address.m_aBytes;
        if (entry.m_Address.m_eFamily == platform::EAddressFamily::IPv4 && entry.m_bUp && !entry.m_bLoopback &&
            b[0] != 127)
            expected = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    }
    EXPECT_EQ(GetLocalNetworkAddress(), expected);
}

TEST(TimeConversions, CounterAndCalendarTimes) {
    const int64_t before = platform::GetPerformanceCounter();
    const int64_t read = ReadPerformanceCounter();
    EXPECT_GE(read, before);
    EXPECT_LE(read, platform::GetPerformanceCounter());

    platform::SCalendarTime epoch;
    epoch.year = 1970;
    EXPECT_EQ(SystemTimeToFileTime64(epoch), platform::kFileTimeOfUnixEpoch);
    platform::SCalendarTime start; // 1601-01-01
    EXPECT_EQ(SystemTimeToFileTime64(start), 0u);
    platform::SCalendarTime leap;
    leap.year = 2001;
    leap.month = 2;
    leap.day = 29; // not a leap year
    EXPECT_EQ(SystemTimeToFileTime64(leap), 0u);
}

} // namespace
