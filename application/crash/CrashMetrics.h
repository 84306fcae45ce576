#pragma once
// Crash reporting of the game program.
//
// When the program faults, the crash filter (C2DefaultRetailExceptionHandler) writes one crash
// metrics record (SCrashMetricsRecord.h) to "crash_metrics.dat" in the user's data folder
// (GetUserDataFolder) and lets the fault take its course. The record holds the exception, the
// uptime, the application properties that subsystems publish while the game runs ("Scene",
// "NetRole", "OnlineServerVersion", "SystemInfo", "SettingsInfo", "GPUCrashReport", "VRData",
// "VRHdmDescription"), the camera, the system's version, the loaded modules with their build ids
// and the call stack. A later run reads the file back, checks it, turns it into a report object
// and deletes it (ReadCrashMetricsReport).
//
// Start-up calls, in this order:
//   InstallCrashReporter(application)   once the modules are registered: installs the filter and,
//                                       when configured, the error-report mail
//   CollectPreviousCrashReport()        once the modules are initialised: reads an earlier run's
//                                       file (valid or not, it is deleted) and keeps its report
//                                       for the online core (TakePendingCrashReport)
//
// Everything the filter does happens inside a signal handler: it allocates nothing and takes no
// lock; the path is formed when the filter is installed and the record is built in static
// storage.
#include <cstddef>
#include <cstdint>

#include "application/crash/SCrashMetricsRecord.h"
#include "platform/crash/ExceptionRecord.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/TPair.h"
#include "runtime/core/string/ZString.h"

class IApplication;
class ZDynamicObject;

// ---- installation --------------------------------------------------------------------------------

// Remembers the application whose properties and camera go into the record, forms the file's
// path, makes sure the user's data folder exists, configures the error-report mail from the
// options "ErrorReportMailServer" and "ErrorReportMailRecipients" (ConfigureErrorReportMail,
// ErrorMail.h) and installs the crash filter for the process's fault signals. False when the
// filter could not be installed.
bool InstallCrashReporter(IApplication& application);

// Removes the filter and forgets the application (tests).
void UninstallCrashReporter();

// The file's full path ("<user data folder>crash_metrics.dat"); empty when the user's data folder
// cannot be named (no record is written then).
ZString GetCrashMetricsPath();

// Start-up's reading of an earlier run's file: ReadCrashMetricsReport, a line on the standard
// output about what was found, and the report kept for TakePendingCrashReport. True when a report
// was read.
bool CollectPreviousCrashReport();

// Moves the report CollectPreviousCrashReport kept into `out` (the online core sends it once it
// is connected). False, with `out` untouched, when none is pending.
bool TakePendingCrashReport(ZDynamicObject& out);

// ---- the filter ------------------------------------------------------------------------------

// The crash filter: WriteCrashMetrics, then 0 (the fault continues to the system's handling).
long C2DefaultRetailExceptionHandler(const platform::SExceptionPointers& pointers);

// Builds the record into static storage, obscures it and writes it to GetCrashMetricsPath in one
// block. Nothing is written when the path is empty or the file cannot be created (for example
// because the folder is missing).
void WriteCrashMetrics(const platform::SExceptionPointers& pointers);

// Fills the record (see SCrashMetricsRecord.h), hash included, from the exception, the
// installed application and the process. Async-signal-safe.
void BuildCrashMetrics(SCrashMetricsRecord& record, const platform::SExceptionPointers& pointers);

// Obscures or restores the record in place (the same operation both ways): each byte k becomes
// (bits 16 to 23 of the generator's state after step k + 1) minus the byte, modulo 256.
void ScrambleCrashMetrics(SCrashMetricsRecord& record);

// FNV-1a 64 of the record's first 37760 bytes.
uint64_t HashCrashMetrics(const SCrashMetricsRecord& record);

// The system's version text, "Linux <major>.<minor>.<patch>.<build>" from the kernel's release,
// or "unknown". Async-signal-safe.
void GetOperatingSystemVersionText(char* buffer, size_t size);

// "<file name>;<base>;<image size>;<GUID>;<age>" for each loaded module with a build id (the GUID
// made of its first 16 bytes, age 0), joined with ";", or "unknown" when the modules cannot be
// listed. Stops before the first module that no longer fits. Async-signal-safe.
void ListModulesWithDebugIds(char* buffer, size_t size);

// ---- reading back --------------------------------------------------------------------------------

// Empties `report`; reads the file at GetCrashMetricsPath (when one is there), restores and checks
// it (magic, version and hash) and builds the report object of a valid record; deletes the file
// in any case. True when `report` holds a report.
bool ReadCrashMetricsReport(ZDynamicObject& report);

// As ReadCrashMetricsReport, for the file at `path`.
bool ReadCrashMetricsReportFrom(const char* path, ZDynamicObject& report);

// The report object of a restored, checked record: "Name" "CrashMetricsWin32" and "Properties".
void BuildCrashMetricsReport(const SCrashMetricsRecord& record, ZDynamicObject& report);

// Splits lines of the form key, ":" or "=", value into pairs, in order: blanks are removed from
// the key, leading and trailing blanks from the value; the value ends at a further ":" or "=";
// lines without a key or a value are left out.
void ParseKeyValueLines(const ZString& text, TArray<TPair<ZString, ZString>>& pairs);
