#include "application/ConfigurationSources.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "application/ZWin32ApplicationStub.h"
#include "application/services/StoragePath.h"
#include "platform/os/File.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Paths.h"
#include "runtime/core/config/CommandLineOptions.h"
#include "runtime/core/config/IIniFile.h"
#include "runtime/core/config/TextContainer.h"
#include "runtime/core/config/ZIniFile.h"
#include "runtime/core/io/ZFilePath.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/DebugPrintf.h"
#include "runtime/input/ProjectFolders.h"

const char* const g_aAcceptedOptionKeys[14] = {
    "start_benchmark", "benchmark_scene_index", "resolution",       "auto_quit_engine",      "fullscreen",
    "monitor",         "dxgiadapter",           "limitmultigpu",    "disabletempallocreuse", "disableasynccompute",
    "leakvirtualbackbuffer", "debugbackbuffer", "disablediscard",   "FullMemoryDump",
};

const char* const g_aAcceptedConsoleCommands[27] = {
    "settings_setshadowquality", "settings_setsimulationquality", "settings_setdetaillod",
    "settings_settexturefilter", "settings_settexturequality", "settings_setassaoquality",
    "settings_setreflectionquality", "settings_setscreenspaceshadows", "settings_setmotionblur",
    "settings_setsharpening", "settings_vsync", "settings_setvsyncinterval", "settings_setsupersampling",
    "settings_sethdr", "settings_setvrsprofile", "settings_setdlss", "settings_setssrquality",
    "settings_rtenabled", "settings_rtshadowenabled", "settings_rtreflectionenabled", "settings_setssaamethod",
    "settings_setssaaquality", "ui_showprofiledata", "ui_showprofilestats", "enablefpslimiter", "render_discard",
    "sound_simulationqualityoverride",
};

const char* const g_aDevelopmentConsoleCommands[2] = {"online_EpicDevId", "online_EpicDevToken"};

namespace {

constexpr char kConfigurationFileName[] = "thumbs.dat";

ZString& ProgramFilePathOverride() {
    static ZString* s_path = NewObject<ZString>(); // lives until the process ends
    return *s_path;
}

ZString FromStd(const std::string& text) { return ZString::FromBytes(text.data(), static_cast<uint32_t>(text.size())); }

// A resolver's answer: asked for the length first, then read into a buffer on the stack or, for
// long answers, one from the default allocator.
ZString AskResolver(int32_t (*resolver)(char*, int32_t, const char*), const ZString& programFolder) {
    const char* folder = programFolder.IsEmpty() ? nullptr : programFolder.CStr();
    const int32_t length = resolver(nullptr, 0, folder);
    if (length <= 0) return ZString();
    char small[256];
    char* buffer = length < int32_t(sizeof small) ? small : static_cast<char*>(MemAlloc(size_t(length) + 1));
    if (buffer == nullptr) return ZString();
    const int32_t read = resolver(buffer, length + 1, folder);
    const ZString answer = read == length ? ZString::FromBytes(buffer, uint32_t(length)) : ZString();
    if (buffer != small) MemFree(buffer);
    return answer;
}

ZString JoinFolder(const ZString& folder, const char* name) {
    if (folder.IsEmpty()) return ZString::FromCString(name);
    return folder[folder.Length() - 1] == '/' ? folder + name : folder + "/" + name;
}

} // namespace

void RegisterCommandLineNames(bool development) {
    for (const char* name : g_aAcceptedOptionKeys) AddAcceptedOption(ZString::FromCString(name));
    for (const char* name : g_aAcceptedConsoleCommands) AddAcceptedConsoleCommand(ZString::FromCString(name));
    if (development)
        for (const char* name : g_aDevelopmentConsoleCommands) AddAcceptedConsoleCommand(ZString::FromCString(name));
}

ZString GetProgramFilePath() {
    const ZString& stand_in = ProgramFilePathOverride();
    if (!stand_in.IsEmpty()) return stand_in;
    return FromStd(platform::GetExecutablePath());
}

void SetProgramFilePath(const ZString& path) { ProgramFilePathOverride() = path; }

ZString GetProgramFolder() {
    const ZString path = GetProgramFilePath();
    const int32_t slash = path.FindLastChar('/');
    if (slash < 0) return ZString();
    return slash == 0 ? "/"_zs : path.Substring(0, slash);
}

ZString FindProjectRoot() {
    // The program is its own module, so the select file "in the folder of the module that holds
    // the resolver" is the same file as the one in the program's folder: one question covers both.
    const ZString folder = GetProgramFolder();
    ZString root = AskResolver(&ReadProjectSelectPath, folder);
    if (root.IsEmpty()) root = AskResolver(&FindSettingsFolder, folder);
    return root;
}

ZString GetConfigurationFilePath() {
    const std::string folder = platform::GetCurrentFolder();
    const std::string path = (folder.empty() || folder == "/" ? folder : folder + "/") + kConfigurationFileName;
    return ZString::FromBytes(path.data(), uint32_t(path.size()));
}

ZString DescribeConfigurationFileFault(const ZString& path) {
    if (!platform::PathExists(path.CStr())) return "not found"_zs;
    if (platform::IsFolder(path.CStr())) return "a folder, not a file"_zs;
    platform::File file;
    const int64_t size = file.Open(path.CStr(), platform::FileOpenMode::Read) ? file.GetSize() : -1;
    if (size < 0) return "cannot be read (no access, or not a plain file)"_zs;
    // Nothing the program ships comes near this; a larger file is no configuration.
    constexpr int64_t kLargestConfiguration = int64_t(64) << 20;
    if (size > kLargestConfiguration) return "damaged (far too large for a configuration file)"_zs;
    std::vector<uint8_t> bytes(size_t(size) + 1);
    if (file.Read(bytes.data(), bytes.size()) != size) return "cannot be read (it changed while it was read)"_zs;
    std::vector<char> text(size_t(size) + 1);
    size_t length = 0;
    switch (DecodeTextContainer(bytes.data(), size_t(size), text.data(), text.size(), &length)) {
    case ETextContainerResult::Ok: return ZString();
    case ETextContainerResult::TooShort: {
        char message[128];
        snprintf(message, sizeof message, "too short (%" PRId64 " byte(s); even an empty one has %zu)", size,
                 kTextContainerHeaderSize);
        return ZString::FromCString(message);
    }
    case ETextContainerResult::BadSignature:
        return "damaged (it does not start as an enciphered configuration file does)"_zs;
    case ETextContainerResult::ChecksumMismatch:
        return "damaged (its contents do not match its checksum: truncated or changed)"_zs;
    case ETextContainerResult::EmptyText: return "holds no configuration text"_zs;
    default: return "damaged"_zs;
    }
}

bool LoadConfiguration(ZWin32ApplicationStub& application, const ZString& defaultIniText) {
    const ZString program = GetProgramFilePath();
    const int32_t slash = program.FindLastChar('/');
    const ZString programName = slash >= 0 ? program.Substring(slash + 1) : program;
    if (programName != "rundll32.exe") {
        const ZString folder = GetProgramFolder();
        if (!folder.IsEmpty() && !platform::SetCurrentFolder(folder.CStr()))
            DebugPrintf("LoadConfiguration: cannot enter the program's folder %s\n", folder.CStr());
    }

    IIniFile* ini = NewIniFile();
    application.SetIniFile(ini);

    const ZString root = FindProjectRoot();
    if (!root.IsEmpty()) ini->SetValue("application"_zs, "PROJECT_PATH"_zs, root);
    ini->ParseText(defaultIniText);

    const bool loaded = ini->LoadFile(ZFilePath(kConfigurationFileName));
    application.SetConfigurationLoaded(loaded);

    application.LoadProjectIniFiles(ini);
    ApplyCommandLine(application);
    return loaded;
}

void ApplyCommandLine(ZWin32ApplicationStub& application) {
    IIniFile* ini = application.GetIniFile();
    if (ini == nullptr) return;
    int32_t argc = application.GetArgumentCount();
    char** argv = application.GetArguments();
    ParseCommandLineIntoIniFile(ini, argc, argv);
    application.SetArgumentCount(argc);

    if (!ini->GetValue("application"_zs, "USECURRENTDIR"_zs).IsEmpty())
        ini->SetValue("application"_zs, "PROJECT_PATH"_zs, GetProgramFolder());

    if (IIniFileSection* section = ini->GetSection("application"_zs))
        for (const ZString& key : section->GetKeys()) application.SetOption(key, section->GetValue(key));
}

void LoadProjectIniFilesInto(IIniFile* ini) {
    if (ini == nullptr) return;
    const ZString folder = ResolveStoragePath(ini->GetValue("application"_zs, "PROJECT_PATH"_zs));
    // Missing files add nothing.
    ini->LoadFile(ZFilePath(JoinFolder(folder, "project.ini")));
    ini->LoadFile(ZFilePath(JoinFolder(folder, "main.ini")));
}
