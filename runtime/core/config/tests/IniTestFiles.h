#pragma once
// Files for the INI and command-line tests: a fresh folder per test (its name is lower-case, so
// that the lower-cased include lines of the INI reader can name it), and writers of plain files
// and of enciphered text containers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>

#include "platform/os/FileSystem.h"
#include "runtime/core/config/TextContainer.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"

namespace ini_test {

class TestFolder {
public:
    TestFolder() {
        static std::atomic<int> s_counter{0};
        std::string base = "/tmp";
        m_path = base + "/vantor3-ini-" + std::to_string(getpid()) + "-" + std::to_string(s_counter++);
        platform::CreateFolders(m_path.c_str());
    }
    ~TestFolder() { RemoveTree(m_path); }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // Writes bytes as they stand.
    std::string WritePlain(const std::string& name, const std::string& bytes) const {
        const std::string path = *this / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Writes the enciphered container of text.
    std::string WriteContainer(const std::string& name, const std::string& text) const {
        TArray<uint8_t> bytes;
        EXPECT_TRUE(WrapTextContainer(ZString::FromBytes(text.data(), uint32_t(text.size())), bytes));
        return WritePlain(name, std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size()));
    }
    void MakeFolder(const std::string& name) const { platform::CreateFolders((*this / name).c_str()); }

private:
    static void RemoveTree(const std::string& path) {
        std::vector<platform::SFolderEntry> entries;
        if (platform::ListFolder(path.c_str(), &entries)) {
            for (const platform::SFolderEntry& entry : entries) {
                const std::string child = path + "/" + entry.name;
                if (entry.isFolder) RemoveTree(child);
                else platform::DeleteFile(child.c_str());
            }
        }
        platform::DeleteEmptyFolder(path.c_str());
    }

    std::string m_path;
};

} // namespace ini_test
