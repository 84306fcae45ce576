#include "application/services/StoragePath.h"

#include <string>

#include "platform/os/Paths.h"
#include "runtime/core/string/ZResourceID.h"

ZString GetUserDataFolder() {
    std::string folder = platform::GetUserDataFolder();
    if (folder.empty()) folder = "?APPDATA_PATH:NOT_FOUND?";
    folder += "/Brennvik/VANTOR3/";
    return ZString::FromBytes(folder.data(), static_cast<uint32_t>(folder.size()));
}

ZString ResolveStoragePath(const ZString& path) {
    const ZString trimmed = path.Trim().ReplaceChar('\\', '/');
    const ZString& prefix = GetTemporaryOnlineStoragePrefix();
    if (!trimmed.StartsWith(prefix)) return trimmed;
    return GetUserDataFolder() + "TemporaryStorage/" + trimmed.Substring(static_cast<int32_t>(prefix.Length()));
}
