// The settings store: typed values under registry-style key paths, the file that keeps them and
// its atomic, lock-protected rewriting, and the in-memory double.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/DebugOutputCapture.h"
#include "platform/os/tests/EnvironmentGuard.h"
#include "platform/os/tests/TempFolder.h"
#include "platform/settings/FileSettingsStore.h"
#include "platform/settings/MemorySettingsStore.h"
#include "platform/settings/SettingsTree.h"

namespace {

using namespace platform;

constexpr const char* kKey = "Software\\Brennvik\\VANTOR3";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class FileStore : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Temp.IsValid()); }
    std::string Path() const { return m_Temp / "config/vantor3/settings.txt"; }
    platform_test::TempFolder m_Temp;
};

TEST_F(FileStore, ValuesOfEveryTypeSurviveInTheFileAndReadBackInAnotherStore) {
    const std::string text = "quote \" backslash \\ line\nfeed\ttab \x01 \x7f caf\xc3\xa9";
    const uint8_t bytes[] = {0x00, 0x00, 0x80, 0x3f, 0xff};
    {
        FileSettingsStore store(Path());
        ASSERT_TRUE(store.WriteNumber(kKey, "QualityProfile", 4));
        ASSERT_TRUE(store.WriteNumber(kKey, "Max", 0xFFFFFFFFu));
        ASSERT_TRUE(store.WriteText(kKey, "Name", text));
        ASSERT_TRUE(store.WriteText(kKey, "Empty", ""));
        ASSERT_TRUE(store.WriteBytes("Software\\Other", "Gamma", bytes, sizeof bytes));
    }
    FileSettingsStore again(Path());
    uint32_t number = 0;
    std::string readText;
    std::vector<uint8_t> readBytes;
    EXPECT_TRUE(again.ReadNumber(kKey, "QualityProfile", number));
    EXPECT_EQ(number, 4u);
    EXPECT_TRUE(again.ReadNumber(kKey, "Max", number));
    EXPECT_EQ(number, 0xFFFFFFFFu);
    EXPECT_TRUE(again.ReadText(kKey, "Name", readText));
    EXPECT_EQ(readText, text);
    EXPECT_TRUE(again.ReadText(kKey, "Empty", readText));
    EXPECT_EQ(readText, "");
    EXPECT_TRUE(again.ReadBytes("Software\\Other", "Gamma", readBytes));
    EXPECT_EQ(readBytes, std::vector<uint8_t>(bytes, bytes + sizeof bytes));
    // The file is the user's alone.
    struct stat info;
    ASSERT_EQ(stat(Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FileStore, PathsAndNamesCompareWithoutCaseAndSeparatorsAreFree) {
    FileSettingsStore store(Path());
    ASSERT_TRUE(store.WriteNumber("Software\\Brennvik\\VANTOR3", "Fullscreen", 1));
    uint32_t value = 0;
    EXPECT_TRUE(store.ReadNumber("/software//brennvik/vantor3/", "FULLSCREEN", value));
    EXPECT_EQ(value, 1u);
    ASSERT_TRUE(store.WriteNumber("SOFTWARE/BRENNVIK/VANTOR3", "fullscreen", 0));
    EXPECT_TRUE(store.ReadNumber(kKey, "Fullscreen", value));
    EXPECT_EQ(value, 0u);
    // The first spelling of the key and the name stays in the file.
    const std::string file = ReadFile(Path());
    EXPECT_NE(file.find("[\"Software\\\\Brennvik\\\\VANTOR3\"]"), std::string::npos) << file;
    EXPECT_NE(file.find("\"Fullscreen\" = number:0"), std::string::npos) << file;
    EXPECT_TRUE(store.KeyExists("software\\brennvik"
                                "\\vantor3"));
    EXPECT_FALSE(store.KeyExists("Software\\Brennvik"));
    EXPECT_FALSE(store.WriteNumber("\\/", "x", 1)); // no key at all
}

TEST_F(FileStore, ATypedReadNeedsTheStoredType) {
    FileSettingsStore store(Path());
    ASSERT_TRUE(store.WriteText(kKey, "Value", "12"));
    uint32_t number = 7;
    EXPECT_FALSE(store.ReadNumber(kKey, "Value", number));
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(store.GetValueType(kKey, "Value"), ESettingType::Text);
    EXPECT_EQ(store.GetValueType(kKey, "Missing"), ESettingType::None);
    ASSERT_TRUE(store.WriteNumber(kKey, "Value", 12)); // a write replaces a value of any type
    EXPECT_EQ(store.GetValueType(kKey, "Value"), ESettingType::Number);
    EXPECT_TRUE(store.DeleteValue(kKey, "VALUE"));
    EXPECT_FALSE(store.DeleteValue(kKey, "Value"));
    EXPECT_TRUE(store.KeyExists(kKey)); // the key stays
}

TEST_F(FileStore, WritesLeaveNoTemporaryFilesAndChangeTheFileInOneStep) {
    FileSettingsStore store(Path());
    for (uint32_t i = 0; i < 20; ++i) ASSERT_TRUE(store.WriteNumber(kKey, "Counter", i));
    // The lock file goes when each write is done.
    EXPECT_EQ(FolderEntries(m_Temp / "config/vantor3"), (std::vector<std::string>{"settings.txt"}));
    // The old file is replaced, never rewritten in place: a reader holding it open still sees a
    // whole file.
    std::ifstream held(Path());
    const ino_t before = [&] { struct stat s; stat(Path().c_str(), &s); return s.st_ino; }();
    ASSERT_TRUE(store.WriteNumber(kKey, "Counter", 99));
    struct stat after;
    ASSERT_EQ(stat(Path().c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before);
}

TEST_F(FileStore, TwoStoresOnOneFileSeeEachOthersChangesAndLoseNone) {
    FileSettingsStore launcher(Path()), game(Path());
    uint32_t value = 0;
    EXPECT_FALSE(game.ReadNumber(kKey, "A", value)); // read before the file exists
    ASSERT_TRUE(launcher.WriteNumber(kKey, "A", 1));
    EXPECT_TRUE(game.ReadNumber(kKey, "A", value)); // the change on disk is noticed
    EXPECT_EQ(value, 1u);
    ASSERT_TRUE(game.WriteNumber(kKey, "B", 2));
    ASSERT_TRUE(launcher.WriteNumber(kKey, "C", 3)); // written on top of the game's change
    FileSettingsStore reader(Path());
    EXPECT_TRUE(reader.ReadNumber(kKey, "A", value) && value == 1u);
    EXPECT_TRUE(reader.ReadNumber(kKey, "B", value) && value == 2u);
    EXPECT_TRUE(reader.ReadNumber(kKey, "C", value) && value == 3u);
}

TEST_F(FileStore, StoresWritingAtOnceFromManyThreadsLoseNoChange) {
    // Each store locks on its own, as another process would; the lock file is removed after
    // every write, so a writer that waited on a removed one must lock again.
    constexpr int kThreads = 4;
    constexpr int kWrites = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            FileSettingsStore store(Path());
            for (int i = 0; i < kWrites; ++i)
                EXPECT_TRUE(store.WriteNumber(kKey, ("T" + std::to_string(t) + "_" + std::to_string(i)).c_str(),
                                              uint32_t(i)));
        });
    }
    for (std::thread& thread : threads) thread.join();
    FileSettingsStore reader(Path());
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kWrites; ++i) {
            uint32_t value = 99;
            EXPECT_TRUE(reader.ReadNumber(kKey, ("T" + std::to_string(t) + "_" + std::to_string(i)).c_str(), value));
            EXPECT_EQ(value, uint32_t(i));
        }
    }
    EXPECT_EQ(FolderEntries(m_Temp / "config/vantor3"), (std::vector<std::string>{"settings.txt"}));
}

TEST_F(FileStore, ADamagedFileKeepsItsReadableValuesAndIsSavedBesideTheNewOne) {
    std::filesystem::create_directories(m_Temp / "config/vantor3");
    const std::string damaged =
        "[\"Software\\\\Brennvik\\\\VANTOR3\"]\n"
        "\"Good\" = number:5\r\n"
        "\"Bad number\" = number:4294967296\n"
        "\"Bad type\" = float:1.0\n"
        "\"Unclosed = text:\"x\"\n"
        "garbage line\n"
        "[\"Broken key\"\n"
        "\"Orphan\" = number:1\n"
        "[\"Software\\\\Next\"]\n"
        "\"Also good\" = text:\"yes\"\n";
    WriteFile(Path(), damaged);
    FileSettingsStore store(Path());
    uint32_t value = 0;
    std::string text;
    EXPECT_TRUE(store.ReadNumber(kKey, "Good", value));
    EXPECT_EQ(value, 5u);
    EXPECT_TRUE(store.ReadText("Software\\Next", "Also good", text));
    EXPECT_FALSE(store.ReadNumber(kKey, "Orphan", value));
    EXPECT_FALSE(store.KeyExists("Broken key"));
    {
        DebugOutputCapture capture;
        ASSERT_TRUE(store.WriteNumber(kKey, "New", 6));
        EXPECT_NE(capture.Text().find("was copied to " + Path() + ".damaged before it was replaced"), std::string::npos)
            << capture.Text();
    }
    EXPECT_EQ(ReadFile(Path() + ".damaged"), damaged);
    FileSettingsStore reread(Path());
    EXPECT_TRUE(reread.ReadNumber(kKey, "Good", value) && value == 5u);
    EXPECT_TRUE(reread.ReadNumber(kKey, "New", value) && value == 6u);

    // Damaged again, and again: each copy is kept under the next number, none replaced.
    for (int copy = 1; copy <= 2; ++copy) {
        const std::string again = "garbage " + std::to_string(copy) + "\n\"Good\" = number:5\n";
        WriteFile(Path(), "[\"Software\\\\Brennvik\\\\VANTOR3\"]\n" + again);
        FileSettingsStore next(Path());
        DebugOutputCapture capture;
        ASSERT_TRUE(next.WriteNumber(kKey, "New", 7));
        const std::string name = Path() + ".damaged." + std::to_string(copy);
        EXPECT_NE(capture.Text().find("was copied to " + name + " before"), std::string::npos) << capture.Text();
        EXPECT_EQ(ReadFile(name), "[\"Software\\\\Brennvik\\\\VANTOR3\"]\n" + again);
    }
    EXPECT_EQ(ReadFile(Path() + ".damaged"), damaged);
    EXPECT_EQ(FolderEntries(m_Temp / "config/vantor3"),
              (std::vector<std::string>{"settings.txt", "settings.txt.damaged", "settings.txt.damaged.1",
                                        "settings.txt.damaged.2"}));
}

TEST_F(FileStore, AFileThatCannotBeReadIsNeverReplaced) {
    // A folder where the file should be: it exists but can't be read as a file.
    std::filesystem::create_directories(Path());
    FileSettingsStore store(Path());
    uint32_t value = 0;
    EXPECT_FALSE(store.ReadNumber(kKey, "A", value));
    EXPECT_FALSE(store.WriteNumber(kKey, "A", 1));
    EXPECT_TRUE(std::filesystem::is_directory(Path()));
    // A store without a path (no configuration folder) reads nothing and writes nothing.
    FileSettingsStore nowhere("");
    EXPECT_FALSE(nowhere.WriteNumber(kKey, "A", 1));
    EXPECT_FALSE(nowhere.ReadNumber(kKey, "A", value));
}

TEST(SettingsText, QuotedStringsRoundTripAndMalformedOnesAreRefused) {
    for (const std::string& text : {std::string(""), std::string("plain"), std::string("\"\\\n\r\t"),
                                   std::string("\x00\x01\x1f\x7f", 4), std::string("\xc3\xa9\xff")}) {
        const std::string quoted = QuoteSettingText(text);
        EXPECT_EQ(quoted.find('\n'), std::string::npos);
        std::string back;
        size_t consumed = 0;
        ASSERT_TRUE(UnquoteSettingText(quoted + " tail", back, consumed)) << quoted;
        EXPECT_EQ(back, text);
        EXPECT_EQ(consumed, quoted.size());
    }
    for (const char* bad : {"", "x\"", "\"open", "\"bad \\q escape\"", "\"cut \\x4\"", "\"end\\"}) {
        std::string out;
        size_t consumed = 0;
        EXPECT_FALSE(UnquoteSettingText(bad, out, consumed)) << bad;
    }
}

TEST(SettingsText, ParseCountsTheLinesItCannotRead) {
    struct Case {
        const char* text;
        int32_t bad;
        size_t values;
    };
    const Case cases[] = {
        {"# only a comment\n\n", 0, 0},
        {"[\"k\"]\n\"a\" = number:1\n\"b\"=bytes:\n", 0, 2},
        {"\"a\" = number:1\n", 1, 0},                    // a value before any key
        {"[\"k\"]\n\"a\" = number:-1\n", 1, 0},          // numbers are unsigned
        {"[\"k\"]\n\"a\" = bytes:abc\n", 1, 0},          // an odd number of digits
        {"[\"k\"]\n\"a\" = text:\"x\" extra\n", 1, 0},   // text after the closing quote
        {"[\"k\"]\n\"a\" = number:1\n\"A\" = number:2\n", 0, 1}, // a later line wins
    };
    for (const Case& c : cases) {
        SettingsTree tree;
        EXPECT_EQ(tree.Parse(c.text), c.bad) << c.text;
        EXPECT_EQ(tree.CountValues(), c.values) << c.text;
    }
}

TEST(SettingsStoreInUse, TheUsersFileLivesInTheConfigurationFolderAndADoubleCanReplaceIt) {
    platform_test::EnvironmentGuard environment{"XDG_CONFIG_HOME", "HOME"};
    platform_test::EnvironmentGuard::Set("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(GetUserSettingsFilePath(), "/somewhere/config/vantor3/settings.txt");
    platform_test::EnvironmentGuard::Set("XDG_CONFIG_HOME", nullptr);
    platform_test::EnvironmentGuard::Set("HOME", "/home/player");
    EXPECT_EQ(GetUserSettingsFilePath(), "/home/player/.config/vantor3/settings.txt");

    MemorySettingsStore memory;
    {
        ScopedSettingsStore scoped(&memory);
        EXPECT_EQ(GetSettingsStore(), &memory);
        EXPECT_TRUE(GetSettingsStore()->WriteNumber(kKey, "A", 1));
        memory.SetWritable(false);
        EXPECT_FALSE(GetSettingsStore()->WriteNumber(kKey, "A", 2));
        EXPECT_FALSE(GetSettingsStore()->DeleteValue(kKey, "A"));
        uint32_t value = 0;
        EXPECT_TRUE(GetSettingsStore()->ReadNumber(kKey, "A", value));
        EXPECT_EQ(value, 1u);
        EXPECT_EQ(memory.GetWriteCount(), 1);
    }
    EXPECT_NE(GetSettingsStore(), &memory);
}

} // namespace
