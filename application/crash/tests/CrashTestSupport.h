#pragma once
// Helpers of the crash-reporting tests: an application with properties, options and a camera,
// and a private user data folder.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "runtime/core/containers/TMap.h"
#include "runtime/core/module/ZApplicationBase.h"

namespace crash_test {

class ZTestApplication : public ZApplicationBase {
public:
    void OnEngineInitializing() override {}
    void OnModulesInitialized() override {}
    void OnModulesShuttingDown() override {}
    void OnModulesShutDown() override {}
    void OnEngineStarting() override {}
    void OnEngineStarted() override {}
    void OnEngineStopping() override {}
    void OnEngineStopped() override {}
    void OnModuleInitializing(IModule*) override {}
    void OnModuleInitialized(IModule*) override {}
    void OnModuleShuttingDown(IModule*) override {}
    void OnModuleShutDown(IModule*) override {}
    void LoadModule(const ZString&) override {}
    void SetOption(const ZString& name, const ZString& value) override {
        if (value.IsEmpty()) m_Options.Erase(name.ToLower());
        else m_Options.Insert(name.ToLower(), value);
    }
    ZString GetOption(const ZString& name) override {
        const ZString* value = m_Options.FindValue(name.ToLower());
        return value != nullptr ? *value : ZString();
    }
    IIniFile* GetIniFile() override { return nullptr; }
    void Quit() override {}

private:
    TMap<ZString, ZString> m_Options;
};

// A temporary folder that is the user's data folder ($XDG_DATA_HOME) while the object lives.
class ScopedDataHome {
public:
    ScopedDataHome() {
        char pattern[] = "/tmp/crash-home-XXXXXX";
        m_sFolder = mkdtemp(pattern);
        const char* previous = getenv("XDG_DATA_HOME");
        m_bHadPrevious = previous != nullptr;
        if (m_bHadPrevious) m_sPrevious = previous;
        setenv("XDG_DATA_HOME", m_sFolder.c_str(), 1);
    }
    ~ScopedDataHome() {
        if (m_bHadPrevious) setenv("XDG_DATA_HOME", m_sPrevious.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
        const std::string command = "rm -rf '" + m_sFolder + "'";
        (void)!system(command.c_str());
    }
    const std::string& Folder() const { return m_sFolder; }
    // Where the game keeps its per-user files below it.
    std::string GameFolder() const { return m_sFolder + "/Brennvik/VANTOR3/"; }

private:
    std::string m_sFolder;
    std::string m_sPrevious;
    bool m_bHadPrevious = false;
};

} // namespace crash_test
