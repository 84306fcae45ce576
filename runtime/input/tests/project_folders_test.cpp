// The project-folder resolvers: "ProjectPath" of projectselect.ini, and the nearest folder with a
// settings.xml.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/tests/TempFolder.h"
#include "runtime/input/ProjectFolders.h"

namespace {

namespace fs = std::filesystem;

class ProjectFolders : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Temp.IsValid());
        m_Program = m_Temp / "game/bin/x64";
        fs::create_directories(m_Program);
    }
    void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    std::string Select(const char* folder) {
        const int32_t length = ReadProjectSelectPath(nullptr, 0, folder);
        std::string text(size_t(length) + 1, '?');
        EXPECT_EQ(ReadProjectSelectPath(text.data(), length + 1, folder), length);
        text.resize(size_t(length));
        return text;
    }
    platform_test::TempFolder m_Temp;
    std::string m_Program;
};

TEST_F(ProjectFolders, TheProjectPathComesFromTheApplicationSectionOfProjectSelect) {
    struct Case {
        const char* file;
        const char* expected;
    };
    const Case cases[] = {
        {"[Application]\nProjectPath=D:/Projects/Game\n", "D:/Projects/Game"},
        {"; chosen by the launcher\r\n[application]\r\n  projectpath =  \"C:/With Blanks/\"  \r\n", "C:/With Blanks/"},
        {"[Other]\nProjectPath=wrong\n[Application]\nName=x\nProjectPath=right\n", "right"},
        {"[Application]\nProjectPath=\n", ""},
        {"ProjectPath=outside any section\n", ""},
        {"[Other]\nProjectPath=wrong\n", ""},
    };
    for (const Case& c : cases) {
        Write(m_Program + "/projectselect.ini", c.file);
        EXPECT_EQ(Select(m_Program.c_str()), c.expected) << c.file;
    }
    fs::remove(m_Program + "/projectselect.ini");
    EXPECT_EQ(ReadProjectSelectPath(nullptr, 0, m_Program.c_str()), 0);
}

TEST_F(ProjectFolders, AShortBufferGetsOnlyTheLength) {
    Write(m_Program + "/projectselect.ini", "[Application]\nProjectPath=abcdef\n");
    char buffer[6] = "xxxxx";
    EXPECT_EQ(ReadProjectSelectPath(buffer, 6, m_Program.c_str()), 6);
    EXPECT_STREQ(buffer, "xxxxx");
}

TEST_F(ProjectFolders, TheNearestFolderWithSettingsXmlIsFound) {
    char buffer[1024];
    EXPECT_EQ(FindSettingsFolder(buffer, sizeof buffer, m_Program.c_str()), 0);
    Write(m_Temp / "game/settings.xml", "<settings/>");
    ASSERT_GT(FindSettingsFolder(buffer, sizeof buffer, m_Program.c_str()), 0);
    EXPECT_EQ(std::string(buffer), m_Temp / "game");
    Write(m_Program + "/settings.xml", "<settings/>");
    ASSERT_GT(FindSettingsFolder(buffer, sizeof buffer, m_Program.c_str()), 0);
    EXPECT_EQ(std::string(buffer), m_Program);
    // A folder of that name does not count.
    fs::remove(m_Program + "/settings.xml");
    fs::create_directories(m_Program + "/settings.xml");
    ASSERT_GT(FindSettingsFolder(buffer, sizeof buffer, m_Program.c_str()), 0);
    EXPECT_EQ(std::string(buffer), m_Temp / "game");
}

} // namespace
