#include "runtime/core/config/CommandLineOptions.h"

#include <cstring>

#include "runtime/core/config/IIniFile.h"
#include "runtime/core/config/ZIniFile.h"
#include "runtime/core/io/ZFilePath.h"
#include "runtime/core/memory/MemoryManager.h"

namespace {

TCommandLineAllowlist* s_pAcceptedOptions = nullptr;
TCommandLineAllowlist* s_pAcceptedConsoleCommands = nullptr;

void AddName(TCommandLineAllowlist& list, const ZString& name) {
    const ZString key = name.ToLower();
    if (!list.Contains(key)) list.Insert(key, ZString());
}

// Applies the value when the lower-cased name is listed; true when it was.
template <typename TCall>
bool ApplyListed(TCommandLineAllowlist& list, const ZString& name, const ZString& value, TCall call) {
    ZString* recorded = list.FindValue(name.ToLower());
    if (recorded == nullptr) return false;
    call();
    *recorded = value;
    return true;
}

} // namespace

void CreateCommandLineAllowlists() {
    if (s_pAcceptedOptions == nullptr) s_pAcceptedOptions = NewObject<TCommandLineAllowlist>();
    if (s_pAcceptedConsoleCommands == nullptr) s_pAcceptedConsoleCommands = NewObject<TCommandLineAllowlist>();
}

void DestroyCommandLineAllowlists() {
    TCommandLineAllowlist::Delete(s_pAcceptedOptions);
    TCommandLineAllowlist::Delete(s_pAcceptedConsoleCommands);
    s_pAcceptedOptions = nullptr;
    s_pAcceptedConsoleCommands = nullptr;
}

TCommandLineAllowlist& GetAcceptedOptions() {
    CreateCommandLineAllowlists();
    return *s_pAcceptedOptions;
}

TCommandLineAllowlist& GetAcceptedConsoleCommands() {
    CreateCommandLineAllowlists();
    return *s_pAcceptedConsoleCommands;
}

void AddAcceptedOption(const ZString& name) { AddName(GetAcceptedOptions(), name); }

void AddAcceptedConsoleCommand(const ZString& name) { AddName(GetAcceptedConsoleCommands(), name); }

bool ApplyCommandLineOption(const ZCommandLineOptionDelegate& onOption, const ZString& name, const ZString& value) {
    return ApplyListed(GetAcceptedOptions(), name, value, [&] { onOption(name, value); });
}

bool ApplyCommandLineConsoleCommand(const ZCommandLineConsoleCommandDelegate& onCommand, const ZString& name,
                                    const ZString& value) {
    return ApplyListed(GetAcceptedConsoleCommands(), name, value, [&] {
        // "<name> <value>"
        onCommand(name.Concat(" ").ConcatString(value));
    });
}

bool ReadOptionsFile(const ZCommandLineOptionDelegate& onOption, const ZCommandLineConsoleCommandDelegate& onCommand,
                     const ZString& path) {
    ZIniFile* ini = NewIniFile();
    bool applied = false;
    if (ini->LoadFile(ZFilePath(path))) {
        if (IIniFileSection* section = ini->GetSection("application"_zs)) {
            for (const ZString& key : section->GetKeys()) ApplyCommandLineOption(onOption, key, section->GetValue(key));
            for (const ZString& command : ini->GetConsoleCommands()) {
                const TArray<ZString> words = command.Split(' ');
                if (words.Size() == 2) ApplyCommandLineConsoleCommand(onCommand, words[0], words[1]);
            }
            applied = true;
        }
    }
    ini->Release();
    return applied;
}

void ParseCommandLine(const ZCommandLineOptionDelegate& onOption, const ZCommandLineConsoleCommandDelegate& onCommand,
                      int32_t& argc, const char** argv) {
    if (argv == nullptr || argc <= 0) return;
    int32_t kept = 0;
    for (int32_t i = 0; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument == nullptr) {
            argv[kept++] = argument;
            continue;
        }
        const bool isOption = strcmp(argument, "-ao") == 0;
        const bool isCommand = strcmp(argument, "ConsoleCmd") == 0;
        if ((isOption || isCommand) && argc - i > 2 && argv[i + 1] != nullptr && argv[i + 2] != nullptr) {
            const ZString name = ZString::FromCString(argv[i + 1]);
            const ZString value = ZString::FromCString(argv[i + 2]);
            if (isOption) ApplyCommandLineOption(onOption, name, value);
            else ApplyCommandLineConsoleCommand(onCommand, name, value);
            i += 2;
            continue;
        }
        if (argument[0] == '@') {
            ReadOptionsFile(onOption, onCommand, ZString::FromCString(argument + 1));
            continue;
        }
        argv[kept++] = argument;
    }
    argc = kept;
}

void ParseCommandLine(const ZCommandLineOptionDelegate& onOption, const ZCommandLineConsoleCommandDelegate& onCommand,
                      int32_t& argc, char** argv) {
    ParseCommandLine(onOption, onCommand, argc, const_cast<const char**>(argv));
}

void ZIniFileCommandLineSink::SetOption(const ZString& name, const ZString& value) {
    m_pIniFile->SetValue("application"_zs, name, value);
}

void ZIniFileCommandLineSink::AddConsoleCommand(const ZString& text) { m_pIniFile->AddConsoleCommand(text); }

void ParseCommandLineIntoIniFile(IIniFile* ini, int32_t& argc, char** argv) {
    ZIniFileCommandLineSink sink(ini);
    ParseCommandLine(sink.OptionDelegate(), sink.ConsoleCommandDelegate(), argc, argv);
}
