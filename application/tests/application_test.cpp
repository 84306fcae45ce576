// The application object: the life of the modules, INI sections copied into module settings,
// options, the link to the module manager, the processor records and job queue around the
// modules, and the storage paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "application/ZWin32ApplicationStub.h"
#include "application/services/ProcessorRecords.h"
#include "application/services/StoragePath.h"
#include "platform/os/DebugOutputCapture.h"
#include "platform/os/tests/EnvironmentGuard.h"
#include "platform/os/tests/TempFolder.h"
#include "runtime/core/config/IIniFile.h"
#include "runtime/core/io/FileSystemHelpers.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/module/ZDummyApplication.h"
#include "runtime/core/module/ZSimpleModuleBase.h"
#include "system/io/StreamPath.h"
#include "system/io/ZFileOutputStream.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_log;

std::string Str(const ZString& s) { return std::string(s.CStr(), s.Length()); }

// A module that logs its life, the manager's state at each step and the settings it is given.
class ZLifeModule : public ZSimpleModuleBase {
public:
    ZLifeModule(const ZString& name, ZModuleManager& manager) : ZSimpleModuleBase(name), m_Manager(manager) {}

    bool Initialize() override {
        Log("initialize");
        return ZSimpleModuleBase::Initialize();
    }
    void Shutdown() override {
        Log("shutdown");
        ZSimpleModuleBase::Shutdown();
    }
    void OnStart() override { Log("start"); }
    void OnStop() override { Log("stop"); }
    ZString SetSetting(const ZString& name, const ZString& value) override {
        Log("setting " + Str(name) + "=" + Str(value));
        return ZSimpleModuleBase::SetSetting(name, value);
    }
    void RegisterComponents() override {}

private:
    void Log(const std::string& what) {
        g_log.push_back(what + " " + Str(m_sName) + " @" + std::to_string(m_Manager.GetState()));
    }
    ZModuleManager& m_Manager;
};

// The application with its hooks logged.
class ZLoggingApplication : public ZWin32ApplicationStub {
public:
    explicit ZLoggingApplication(ZModuleManager* manager) : ZWin32ApplicationStub(0, nullptr, manager) {}

    void OnEngineInitializing() override { Log("engine initializing"); }
    void OnModulesInitialized() override { Log("modules initialized"); }
    void OnModulesShuttingDown() override { Log("modules shutting down"); }
    void OnModulesShutDown() override { Log("modules shut down"); }
    void OnEngineStarting() override { Log("engine starting"); }
    void OnEngineStarted() override { Log("engine started"); }
    void OnEngineStopping() override { Log("engine stopping"); }
    void OnEngineStopped() override { Log("engine stopped"); }
    void OnModuleInitializing(IModule* module) override {
        Log("initializing " + Str(module->GetName()));
        ZWin32ApplicationStub::OnModuleInitializing(module);
    }
    void OnModuleInitialized(IModule* module) override { Log("initialized " + Str(module->GetName())); }
    void OnModuleShuttingDown(IModule* module) override { Log("shutting down " + Str(module->GetName())); }
    void OnModuleShutDown(IModule* module) override { Log("shut down " + Str(module->GetName())); }

private:
    void Log(const std::string& what) {
        g_log.push_back("app " + what + " @" + std::to_string(GetModuleManagerOfApplication()->GetState()));
    }
};

class Application : public testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    ZModuleManager m_Manager;
};

TEST_F(Application, ModulesInitialiseAndStartInRegistrationOrderAndStopAndShutDownInReverse) {
    ZLoggingApplication app(&m_Manager);
    ZLifeModule a("A"_zs, m_Manager), b("B"_zs, m_Manager), c("C"_zs, m_Manager);
    m_Manager.RegisterModule(&a);
    m_Manager.RegisterModule(&b);
    m_Manager.RegisterModule(&c);

    ASSERT_TRUE(app.Initialize());
    EXPECT_FALSE(app.Initialize()); // once
    EXPECT_EQ(m_Manager.GetState(), ZModuleManager::STATE_RUNNING);
    app.Shutdown();
    EXPECT_EQ(m_Manager.GetState(), ZModuleManager::STATE_STOPPED);

    const std::vector<std::string> expected = {
        "app engine initializing @0",
        "app initializing A @0", "initialize A @0", "app initialized A @0",
        "app initializing B @0", "initialize B @0", "app initialized B @0",
        "app initializing C @0", "initialize C @0", "app initialized C @0",
        "app modules initialized @1", "app engine starting @1",
        "start A @1", "start B @1", "start C @1",
        "app engine started @1",
        "app engine stopping @1",
        "stop A @1", "stop B @1", "stop C @1",
        "app engine stopped @1", "app modules shutting down @1",
        "app shutting down C @2", "shutdown C @2", "app shut down C @2",
        "app shutting down B @2", "shutdown B @2", "app shut down B @2",
        "app shutting down A @2", "shutdown A @2", "app shut down A @2",
        "app modules shut down @3",
    };
    EXPECT_EQ(g_log, expected);
    EXPECT_EQ(app.GetIniFile(), nullptr); // deleted by the shutdown
}

TEST_F(Application, EachModuleGetsTheIniSectionOfItsNameBeforeItInitialises) {
    ZLoggingApplication app(&m_Manager);
    ASSERT_NE(app.GetIniFile(), nullptr);
    app.GetIniFile()->ParseText("[Render]\nzeta=last\nalpha = first\n[audio]\nvolume=3\n[Late]\nx=1\n"_zs);
    ZLifeModule render("Render"_zs, m_Manager), audio("Audio"_zs, m_Manager), late("Late"_zs, m_Manager);
    m_Manager.RegisterModule(&render);
    m_Manager.RegisterModule(&audio);
    ASSERT_TRUE(app.Initialize());
    EXPECT_STREQ(render.GetSetting("alpha"_zs).CStr(), "first");
    EXPECT_STREQ(render.GetSetting("zeta"_zs).CStr(), "last");
    EXPECT_STREQ(audio.GetSetting("volume"_zs).CStr(), ""); // section names are case-sensitive

    // A module registered while the engine runs is configured and initialised at once.
    m_Manager.RegisterModule(&late);
    EXPECT_TRUE(late.IsInitialized());
    EXPECT_STREQ(late.GetSetting("x"_zs).CStr(), "1");

    std::vector<std::string> settings;
    for (const std::string& line : g_log) {
        if (line.rfind("setting", 0) == 0 || line.rfind("initialize ", 0) == 0) settings.push_back(line);
    }
    EXPECT_EQ(settings, (std::vector<std::string>{"setting alpha=first Render @0", "setting zeta=last Render @0",
                                                  "initialize Render @0", "initialize Audio @0",
                                                  "setting x=1 Late @1", "initialize Late @1"}));
    app.Shutdown();
}

TEST_F(Application, ProcessorRecordsAndTheJobQueueLiveAsLongAsTheModulesRun) {
    ZWin32ApplicationStub app(0, nullptr, &m_Manager);
    app.Shutdown(); // without ApplicationInitialise: nothing happens
    EXPECT_NE(app.GetIniFile(), nullptr);
    EXPECT_EQ(GetProcessorInfo(), nullptr);

    ASSERT_TRUE(app.Initialize());
    EXPECT_NE(GetProcessorInfo(), nullptr);
    EXPECT_NE(GetProcessorTopology(), nullptr);
    app.Shutdown();
    EXPECT_EQ(JqGetNumWorkers(), 0);
    EXPECT_EQ(GetProcessorInfo(), nullptr);
    EXPECT_EQ(GetProcessorTopology(), nullptr);
}

TEST_F(Application, TheApplicationIsTheManagersCurrentApplicationWhileItLives) {
    {
        ZWin32ApplicationStub app(0, nullptr, &m_Manager);
        EXPECT_EQ(m_Manager.GetApplication(), &app);
    }
    EXPECT_EQ(m_Manager.GetApplication(), GetDummyApplication());
    {
        ZWin32ApplicationStub global(0, nullptr);
        EXPECT_EQ(GetModuleManager()->GetApplication(), &global);
    }
    EXPECT_EQ(GetModuleManager()->GetApplication(), GetDummyApplication());
}

TEST_F(Application, OptionsAreCaseInsensitiveAndAnEmptyValueRemovesThem) {
    ZWin32ApplicationStub app(0, nullptr, &m_Manager);
    app.SetOption("SCENE_FILE"_zs, "assembly:/a.entity"_zs);
    EXPECT_STREQ(app.GetOption("scene_file"_zs).CStr(), "assembly:/a.entity");
    EXPECT_STREQ(app.GetOption("Scene_File"_zs).CStr(), "assembly:/a.entity");
    app.SetOption("scene_file"_zs, ""_zs);
    EXPECT_STREQ(app.GetOption("SCENE_FILE"_zs).CStr(), "");
    EXPECT_EQ(app.GetOptions().Count(), 0);
    app.SetOption("Start_Benchmark"_zs, "TRUE"_zs);
    EXPECT_TRUE(app.GetOptionBool("START_BENCHMARK"_zs));
}

TEST_F(Application, AnUnknownModuleIsReportedAndNotLoaded) {
    ZWin32ApplicationStub app(0, nullptr, &m_Manager);
    platform::DebugOutputCapture capture;
    EXPECT_EQ(m_Manager.FindComponent("Game.Unknown.Thing"_zs, IComponentInterface::StaticTypeID()), nullptr);
    EXPECT_NE(capture.Text().find("no module named \"Game.Unknown\""), std::string::npos) << capture.Text();
}

class StoragePaths : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Temp.IsValid());
        m_Data = m_Temp / "data";
        platform_test::EnvironmentGuard::Set("XDG_DATA_HOME", m_Data.c_str());
        m_Storage = m_Data + "/Brennvik/VANTOR3/TemporaryStorage";
    }
    platform_test::TempFolder m_Temp;
    platform_test::EnvironmentGuard m_Environment{"XDG_DATA_HOME"};
    std::string m_Data, m_Storage;
};

TEST_F(StoragePaths, TemporaryOnlineStorageMapsIntoTheUserDataFolder) {
    EXPECT_STREQ(GetUserDataFolder().CStr(), (m_Data + "/Brennvik/VANTOR3/").c_str());
    EXPECT_STREQ(ResolveStoragePath(" \ttemporaryOnlineStorage:x\\y.json \n"_zs).CStr(),
                 (m_Storage + "/x/y.json").c_str());
    EXPECT_STREQ(ResolveStoragePath(" C:\\a\\b "_zs).CStr(), "C:/a/b");
    EXPECT_STREQ(ResolveStoragePath("TemporaryOnlineStorage:x"_zs).CStr(), "TemporaryOnlineStorage:x");
}

TEST_F(StoragePaths, TheApplicationLetsTheFileHelpersDeleteTemporaryOnlineStorage) {
    fs::create_directories(m_Storage + "/cache/sub");
    std::ofstream(m_Storage + "/cache/sub/a.bin") << "x";
    ZModuleManager manager;
    ZWin32ApplicationStub app(0, nullptr, &manager);
    EXPECT_TRUE(DeleteDirectoryTree("temporaryOnlineStorage:cache"_zs));
    EXPECT_FALSE(fs::exists(m_Storage + "/cache"));
    EXPECT_TRUE(fs::exists(m_Storage));
}

TEST_F(StoragePaths, TheApplicationLetsTheFileStreamsOpenTemporaryOnlineStorage) {
    fs::create_directories(m_Storage + "/saves");
    const StreamPathResolver before = SetStreamPathResolver(nullptr);
    ZModuleManager manager;
    ZWin32ApplicationStub app(0, nullptr, &manager);
    {
        ZFileOutputStream out("temporaryOnlineStorage:saves\\slot1.dat"_zs);
        ASSERT_TRUE(out.IsOpen()) << Str(out.GetErrorText());
        EXPECT_EQ(out.Write("data", 4), 4);
        EXPECT_TRUE(out.Close());
    }
    std::ifstream in(m_Storage + "/saves/slot1.dat");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "data");
    // Paths that would leave the storage folder stay refused.
    ZString mapped, refusal;
    EXPECT_FALSE(MapStreamPath("temporaryOnlineStorage:../escape.txt"_zs, mapped, refusal));
    SetStreamPathResolver(before);
}

} // namespace
