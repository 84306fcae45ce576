#pragma once
// Helpers of the crash-reporting tests: the test application (properties, options and a camera)
// and a private user data folder.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "runtime/core/module/ZTestApplication.h"

namespace crash_test {

// The shared test application: properties, options and a camera.
using ::ZTestApplication;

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
