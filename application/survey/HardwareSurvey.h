#pragma once
// The hardware survey: once per process a job on job queue 4 takes a survey of the machine
// (RunHardwareSurvey): monitors and graphics adapters (DisplaySurvey.h), then the processor,
// chassis, drive, board, firmware, system, memory, network, operating system, devices, the
// experience scores and the default sound device. The record becomes a report (SurveyReport.h)
// kept as the process-wide value g_hardwareSurveyReport; every failed step adds an entry to
// g_hardwareSurveyErrors. Steps never stop the survey: they record their failure and the next
// one runs.
//
// The application submits the job once all modules are initialised (SubmitHardwareSurveyJob);
// nothing waits for it.
#include <cstdint>
#include <string>

#include "application/survey/SHardwareSurvey.h"

class ZDynamicObject;

// Adds the survey job to job queue 4 (one invocation, flags 0). Returns its handle, which callers
// may ignore.
uint64_t SubmitHardwareSurveyJob();

// The job's body: builds a record, collects it, builds the report into the process-wide value
// (replacing an earlier one) and prints a line about it.
void RunHardwareSurvey();

// The line the job prints: the adapter and monitor counts and, when steps failed, each failed
// step with its message. Steps a machine cannot have (no display drivers, no desktop) find nothing
// rather than fail.
ZString DescribeHardwareSurvey(uint32_t adapters, uint32_t monitors, const TArray<SSurveyError>& failures);

// Runs every step on the record in order; failures are recorded, never returned: true.
bool CollectHardwareSurvey(SHardwareSurvey& survey);

// Appends an entry to the list of failed steps.
void LogSurveyError(const ZString& context, const ZString& message, int32_t result);

// A copy of the report once a survey has finished (false, out untouched, before that).
bool GetHardwareSurveyReport(ZDynamicObject& out);
// Copies of the failed steps so far, and forgetting them (tests).
TArray<SSurveyError> GetHardwareSurveyErrors();
void ClearHardwareSurveyErrors();

// ---- the steps ------------------------------------------------------------------------------------
// Each answers true when it completed and false when it failed.

// Physical cores and logical processors (2 for a core with simultaneous multithreading, else 1).
bool capture_core_count(SSystemSurvey& system);
bool capture_cpu_info(SSystemSurvey& system);
bool capture_chassis_info(SSystemSurvey& system);
bool capture_drive_info(SSystemSurvey& system);
bool capture_mobo_info(SSystemSurvey& system);
bool capture_bios_info(SSystemSurvey& system);
bool capture_vm_info(SSystemSurvey& system);
bool capture_mem_info(SSystemSurvey& system);
bool capture_network_info(SSystemSurvey& system);
bool capture_os_info(SSystemSurvey& system);
bool capture_pnp_devices(SSystemSurvey& system);
bool capture_audio_devices(SSystemSurvey& system);
bool capture_win_experience(SSystemSurvey& system);
bool capture_audio_endpoint(SSystemSurvey& system);

// The root folder the steps read the machine's files below ("" for the machine; tests give a tree
// of their own). Not thread-safe: set it before a survey runs.
void SetHardwareSurveyRoot(const char* root);
const std::string& GetHardwareSurveyRoot();
