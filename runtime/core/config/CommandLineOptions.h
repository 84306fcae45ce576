#pragma once
// Command-line options: turns the program's arguments into application options and console
// commands, for names the application has declared acceptable beforehand.
//
//   -ao <name> <value>          an application option (the option delegate gets name, value)
//   ConsoleCmd <name> <value>   a console command (the console-command delegate gets
//                               "<name> <value>")
//   @<path>                     an option file: an enciphered INI container whose
//                               "application" keys are options and whose two-word console
//                               commands are console commands
//
// "-ao" and "ConsoleCmd" are matched exactly (case-sensitive); names are looked up lower-cased
// in the allowlists. Unaccepted names are dropped without a message but their arguments are
// still consumed; every other argument is kept, in order, for other readers.
//
// The application enters the accepted names (AddAcceptedOption, AddAcceptedConsoleCommand)
// before the command line is read. Nothing here is locked: start-up uses it on the main thread.
#include <cstdint>

#include "runtime/core/containers/TMap.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/string/ZString.h"

class IIniFile;

// (name as given, value)
using ZCommandLineOptionDelegate = ZDelegate<void(const ZString&, const ZString&)>;
// ("<name> <value>")
using ZCommandLineConsoleCommandDelegate = ZDelegate<void(const ZString&)>;

// Lower-cased name -> the value last applied (empty until then).
using TCommandLineAllowlist = TMap<ZString, ZString>;

// Creates both allowlists (empty) unless they exist.
void CreateCommandLineAllowlists();
// Deletes both allowlists; the next use creates them empty again.
void DestroyCommandLineAllowlists();
// The allowlists, created on first use.
TCommandLineAllowlist& GetAcceptedOptions();
TCommandLineAllowlist& GetAcceptedConsoleCommands();
// Enters a name (lower-cased) with an empty value; a name already present keeps its value.
void AddAcceptedOption(const ZString& name);
void AddAcceptedConsoleCommand(const ZString& name);

// Walks the arguments from the first: consumes the options, console commands and option files
// described above and moves the kept arguments to the front, setting argc to their number.
void ParseCommandLine(const ZCommandLineOptionDelegate& onOption, const ZCommandLineConsoleCommandDelegate& onCommand,
                      int32_t& argc, char** argv);
void ParseCommandLine(const ZCommandLineOptionDelegate& onOption, const ZCommandLineConsoleCommandDelegate& onCommand,
                      int32_t& argc, const char** argv);

// When the lower-cased name is an accepted option: calls the delegate with the name as given
// and the value, records the value under the lower-cased name and returns true.
bool ApplyCommandLineOption(const ZCommandLineOptionDelegate& onOption, const ZString& name, const ZString& value);
// When the lower-cased name is an accepted console command: calls the delegate with
// "<name> <value>", records the value under the lower-cased name and returns true.
bool ApplyCommandLineConsoleCommand(const ZCommandLineConsoleCommandDelegate& onCommand, const ZString& name,
                                    const ZString& value);

// Loads the option file into a temporary INI file object and applies its "application" keys
// (in key order) and its console commands of exactly two words (split at ' '), in order.
// False, with nothing applied, when the file does not load or has no "application" section.
bool ReadOptionsFile(const ZCommandLineOptionDelegate& onOption, const ZCommandLineConsoleCommandDelegate& onCommand,
                     const ZString& path);

// The delegates that start-up passes: an option becomes the key of the "application" section of
// the INI file object (IIniFile::SetValue); a console command is appended to its console
// commands (IIniFile::AddConsoleCommand). The sink must outlive the parse.
class ZIniFileCommandLineSink {
public:
    explicit ZIniFileCommandLineSink(IIniFile* ini) : m_pIniFile(ini) {}
    void SetOption(const ZString& name, const ZString& value);
    void AddConsoleCommand(const ZString& text);
    ZCommandLineOptionDelegate OptionDelegate() { return ZCommandLineOptionDelegate(this, &ZIniFileCommandLineSink::SetOption); }
    ZCommandLineConsoleCommandDelegate ConsoleCommandDelegate() {
        return ZCommandLineConsoleCommandDelegate(this, &ZIniFileCommandLineSink::AddConsoleCommand);
    }

private:
    IIniFile* m_pIniFile;
};

// ParseCommandLine with the delegates of a ZIniFileCommandLineSink on the INI file object.
void ParseCommandLineIntoIniFile(IIniFile* ini, int32_t& argc, char** argv);
