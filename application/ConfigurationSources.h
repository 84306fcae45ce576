#pragma once
// Where the configuration comes from: one INI file object filled from several sources in a fixed
// order (a later source wins), and the application options, a copy of its "application" section.
//
// Order, earliest first: the project root (only "PROJECT_PATH"), the built-in default text,
// "thumbs.dat" in the program's folder, "project.ini" and "main.ini" in "PROJECT_PATH" (the game
// program only), the command line, "USECURRENTDIR" (only "PROJECT_PATH"). "thumbs.dat",
// "project.ini" and "main.ini" are enciphered text containers (tools/textcontainer writes them).
//
// The command line feeds the configuration only through two lists of accepted names:
//   -ao <key> <value>            an application option, when the key is accepted
//   ConsoleCmd <command> <arg>   a console line "<command> <arg>", when the command is accepted
//   @<file>                      an option file read with the same lists
// Everything else stays in the arguments, in order, for other readers.
#include <cstdint>

#include "runtime/core/string/ZString.h"

class IIniFile;
class ZWin32ApplicationStub;

// The application-option keys "-ao" may set, and the console commands "ConsoleCmd" may run.
// The two store developer-login commands are accepted only in development builds: outside them
// the command line never carries credentials.
extern const char* const g_aAcceptedOptionKeys[14];
extern const char* const g_aAcceptedConsoleCommands[27];
extern const char* const g_aDevelopmentConsoleCommands[2];

// Enters the names above into the command line's lists (the application's constructor does it).
// `development` adds the development-build commands.
void RegisterCommandLineNames(bool development);

// The whole loading sequence (see the top of the file), into a new INI file object that the
// application keeps. Unless the program is "rundll32.exe", the program's folder becomes the
// current folder first. Returns the configuration-loaded flag: whether "thumbs.dat" was read.
bool LoadConfiguration(ZWin32ApplicationStub& application, const ZString& defaultIniText);

// Why the enciphered configuration file at `path` does not load, in plain words for the user:
// "not found", "a folder, not a file", "cannot be read", "too short ..." (fewer bytes than the
// container's header), "damaged ..." (not an enciphered configuration file, or its contents do
// not match its checksum: truncated or changed), "holds no configuration text"; empty when the
// file reads as a whole configuration.
ZString DescribeConfigurationFileFault(const ZString& path);
// The full path of "thumbs.dat" as LoadConfiguration reads it (in the current folder, which it
// makes the program's folder).
ZString GetConfigurationFilePath();

// The game program's project files: "project.ini", then "main.ini", from the folder named by
// "PROJECT_PATH" of "application" (through ResolveStoragePath, so "temporaryOnlineStorage:"
// works there too).
void LoadProjectIniFilesInto(IIniFile* ini);

// The command line: accepted options become keys of "application", accepted console commands
// lines of the console list; the application keeps only the other arguments. Then
// "USECURRENTDIR" (any non-empty value) moves "PROJECT_PATH" to the program's folder, and every
// key of "application" is copied into the application options.
void ApplyCommandLine(ZWin32ApplicationStub& application);

// The project root: "ProjectPath" of projectselect.ini in the program's folder, else the nearest
// folder above it that holds settings.xml; empty when neither gives one.
ZString FindProjectRoot();

// The program file's full path. Tests may stand another in (SetProgramFilePath; empty goes back
// to the real one).
ZString GetProgramFilePath();
void SetProgramFilePath(const ZString& path);
// The folder part of GetProgramFilePath (without a trailing '/').
ZString GetProgramFolder();
