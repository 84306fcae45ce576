#pragma once
// The settings store kept in one file (the user's is GetUserSettingsFilePath()).
//
// Reading: the file is read on first use and read again whenever it has changed on disk (another
// process, such as the launcher, may have written it). A missing file is an empty store.
//
// Writing: under an exclusive lock on "<file>.lock" (shared with other processes, and removed
// when the write is done), the file is read again when it changed, the change is applied, and the
// whole text is written to a temporary file in the same folder, flushed to the disk and renamed
// over the file, so the file is never seen half-written and concurrent writers lose no change.
// The folder is created (private to the user) when missing.
//
// A file with lines that can't be read keeps its readable values; before it is first replaced,
// its bytes are copied to "<file>.damaged" (or "<file>.damaged.1", ".2", ... when earlier copies
// are there: those are kept) so that nothing is lost, and the debug output says where. A file that
// exists but can't be read is never replaced: writes fail instead.
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/settings/SettingsStore.h"
#include "platform/settings/SettingsTree.h"

namespace platform {

class FileSettingsStore final : public SettingsStore {
public:
    explicit FileSettingsStore(std::string path);

    bool ReadValue(std::string_view keyPath, std::string_view name, SSettingValue& value) override;
    bool WriteValue(std::string_view keyPath, std::string_view name, const SSettingValue& value) override;
    bool DeleteValue(std::string_view keyPath, std::string_view name) override;
    bool KeyExists(std::string_view keyPath) override;
    bool CreateKey(std::string_view keyPath) override;

    const std::string& GetPath() const { return m_sPath; }

private:
    struct SFileStamp {
        bool m_bExists = false;
        int m_nError = 0; // why stat failed, when it did
        uint64_t m_nDevice = 0, m_nInode = 0, m_nSize = 0;
        int64_t m_nSeconds = 0, m_nNanoseconds = 0;
        bool operator==(const SFileStamp&) const = default;
    };
    enum class ELoad { Ok, Unreadable };

    // Reads the file again when its stamp changed since the last read. Called with m_lock held.
    ELoad Refresh();
    // Applies a change under the file lock and writes the file. Called with m_lock held.
    template <typename Change>
    bool Modify(Change&& change);
    bool WriteFile();
    SFileStamp Stamp() const;

    std::string m_sPath;
    std::mutex m_lock;
    SettingsTree m_Tree;
    SFileStamp m_LoadedStamp;
    bool m_bLoaded = false;
    bool m_bUnreadable = false;  // the file exists but could not be read
    bool m_bDamaged = false;     // the loaded file had lines that could not be read
    std::string m_sDamagedBytes; // its bytes, kept until they are saved beside it
};

} // namespace platform
