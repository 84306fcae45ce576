#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/os/FileSystem.h"
#include "platform/os/Locale.h"
#include "platform/os/Paths.h"
#include "EnvironmentGuard.h"
#include "TempFolder.h"

namespace {

using platform_test::EnvironmentGuard;

// ---- Executable and user folders ----

TEST(Paths, ExecutableIsThisTestProgram) {
    const std::string path = platform::GetExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    const std::string folder = platform::GetExecutableFolder();
    EXPECT_EQ(folder + "/platform_os_tests", path);
    EXPECT_TRUE(platform::IsFolder(folder.c_str()));
}

TEST(Paths, UserFoldersFollowTheBaseDirectoryConvention) {
    EnvironmentGuard guard({"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"});
    EnvironmentGuard::Set("HOME", "/home/tester/");
    EnvironmentGuard::Set("XDG_DATA_HOME", nullptr);
    EnvironmentGuard::Set("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(platform::GetHomeFolder(), "/home/tester");
    EXPECT_EQ(platform::GetUserDataFolder(), "/home/tester/.local/share");
    EXPECT_EQ(platform::GetUserConfigFolder(), "/home/tester/.config");

    EnvironmentGuard::Set("XDG_DATA_HOME", "/data/here/");
    EnvironmentGuard::Set("XDG_CONFIG_HOME", "/conf");
    EXPECT_EQ(platform::GetUserDataFolder(), "/data/here");
    EXPECT_EQ(platform::GetUserConfigFolder(), "/conf");

    // Relative and empty values are not usable and are ignored.
    EnvironmentGuard::Set("XDG_DATA_HOME", "relative/data");
    EnvironmentGuard::Set("XDG_CONFIG_HOME", "");
    EXPECT_EQ(platform::GetUserDataFolder(), "/home/tester/.local/share");
    EXPECT_EQ(platform::GetUserConfigFolder(), "/home/tester/.config");
}

TEST(Paths, WithoutHomeThePasswdEntryDecides) {
    EnvironmentGuard guard({"HOME", "XDG_DATA_HOME"});
    EnvironmentGuard::Set("HOME", nullptr);
    EnvironmentGuard::Set("XDG_DATA_HOME", nullptr);
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    std::string home = entry->pw_dir;
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    EXPECT_EQ(platform::GetHomeFolder(), home);
    EXPECT_EQ(platform::GetUserDataFolder(), (home == "/" ? "" : home) + "/.local/share");
}

TEST(Paths, RuntimeFolderFromTheEnvironmentOrAPrivateFallback) {
    EnvironmentGuard guard({"XDG_RUNTIME_DIR"});
    EnvironmentGuard::Set("XDG_RUNTIME_DIR", "/run/user/4242");
    EXPECT_EQ(platform::GetUserRuntimeFolder(), "/run/user/4242");
    EnvironmentGuard::Set("XDG_RUNTIME_DIR", nullptr);
    const std::string fallback = platform::GetUserRuntimeFolder();
    ASSERT_EQ(fallback, "/tmp/vantor3-runtime-" + std::to_string(getuid()));
    struct stat info;
    ASSERT_EQ(lstat(fallback.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u);
    EXPECT_EQ(platform::GetUserRuntimeFolder(), fallback); // found again
}

TEST(Paths, PrivateFolderRefusesLinksAndOpenFolders) {
    platform_test::TempFolder temp;
    ASSERT_TRUE(temp.IsValid());
    const std::string fresh = temp / "fresh";
    EXPECT_TRUE(platform::EnsurePrivateFolder(fresh.c_str()));
    struct stat info;
    ASSERT_EQ(lstat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(platform::EnsurePrivateFolder(fresh.c_str()));

    // Someone put a link where the folder should be: refused, even though it leads to a
    // private folder of ours.
    const std::string link = temp / "link";
    ASSERT_EQ(symlink(fresh.c_str(), link.c_str()), 0);
    EXPECT_FALSE(platform::EnsurePrivateFolder(link.c_str()));

    const std::string open = temp / "open";
    ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(chmod(open.c_str(), 0755), 0);
    EXPECT_FALSE(platform::EnsurePrivateFolder(open.c_str()));

    const std::string file = temp / "file";
    ASSERT_EQ(close(creat(file.c_str(), 0600)), 0);
    EXPECT_FALSE(platform::EnsurePrivateFolder(file.c_str()));
}

// ---- Interface language ----

TEST(Locale, LanguageTagFromTheLocaleEnvironment) {
    struct SCase {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* language;
        const char* tag;
    };
    const SCase cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "en-US"},
        {nullptr, nullptr, "C", nullptr, "en-US"},
        {nullptr, nullptr, "POSIX", nullptr, "en-US"},
        {nullptr, nullptr, "C.UTF-8", "de_DE", "en-US"}, // LANGUAGE is ignored under C
        {nullptr, nullptr, "de_DE.UTF-8", nullptr, "de-DE"},
        {nullptr, nullptr, "fr", nullptr, "fr"},
        {nullptr, nullptr, "pt_BR.utf8@euro", nullptr, "pt-BR"},
        {nullptr, nullptr, "es_419.UTF-8", nullptr, "es-419"},
        {nullptr, nullptr, "sr_RS@latin", nullptr, "sr-Latn-RS"},
        {nullptr, "it_IT.UTF-8", "de_DE.UTF-8", nullptr, "it-IT"},    // LC_MESSAGES over LANG
        {"ja_JP.UTF-8", "it_IT.UTF-8", "de_DE.UTF-8", nullptr, "ja-JP"}, // LC_ALL over all
        {"C", "it_IT.UTF-8", nullptr, nullptr, "en-US"},                // LC_ALL=C wins
        {"", "it_IT.UTF-8", nullptr, nullptr, "it-IT"},                 // empty counts as unset
        {nullptr, nullptr, "de_DE.UTF-8", "pl_PL:ru", "pl-PL"},         // LANGUAGE first
        {nullptr, nullptr, "de_DE.UTF-8", "::xx1:ru", "ru"},            // unusable entries skipped
        {nullptr, nullptr, "de_DE.UTF-8", "", "de-DE"},
        {nullptr, nullptr, "garbage!", nullptr, "en-US"},
        {nullptr, nullptr, "de_DEU", nullptr, "en-US"},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(platform::GetUserInterfaceLanguageFrom(c.lcAll, c.lcMessages, c.lang, c.language), c.tag)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-") << " " << (c.language ? c.language : "-");
    }
}

TEST(Locale, ReadsTheProcessEnvironment) {
    EnvironmentGuard guard({"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"});
    EnvironmentGuard::Set("LC_ALL", nullptr);
    EnvironmentGuard::Set("LC_MESSAGES", nullptr);
    EnvironmentGuard::Set("LANGUAGE", nullptr);
    EnvironmentGuard::Set("LANG", "de_AT.UTF-8");
    EXPECT_EQ(platform::GetUserInterfaceLanguage(), "de-AT");
    EnvironmentGuard::Set("LC_MESSAGES", "tr_TR.UTF-8");
    EXPECT_EQ(platform::GetUserInterfaceLanguage(), "tr-TR");
    EnvironmentGuard::Set("LC_ALL", "POSIX");
    EXPECT_EQ(platform::GetUserInterfaceLanguage(), "en-US");
}

} // namespace
