#pragma once
// The survey's first steps: monitors and graphics adapters.
//
//   capture_monitor_edids      the EDID data of every connected display connector
//   capture_display_settings   the desktop's monitors with their rectangle and current mode,
//                              joined with their connector's EDID data
//   capture_gpu_adapters       the graphics adapters
//   capture_nvidia_info, capture_amd_info   what the vendors' driver interfaces add; neither
//                              interface exists on this platform, so both answer false and
//                              add nothing
//
// A failure leaves a message in the part's own m_sError and makes the step answer false.
#include <cstdint>

#include "application/survey/SHardwareSurvey.h"

bool capture_monitor_edids(SDisplaySurvey& display);
bool capture_display_settings(SDisplaySurvey& display);
bool capture_gpu_adapters(SGpuSurvey& gpus);
bool capture_nvidia_info(SGpuSurvey& gpus, int32_t nvidiaIndex, uint32_t adapterIndex, TArray<SMonitorRecord>& displays);
bool capture_amd_info(SGpuSurvey& gpus, int32_t amdIndex, uint32_t adapterIndex, TArray<SMonitorRecord>& displays);

// Reads the EDID block into the record: the image size in cm (bytes 21 and 22, each only when it
// is neither 0 nor 255), the native resolution of the first detailed timing, and the
// manufacturer and product codes. A block shorter than 128 bytes sets the part's message
// "EDID wrong size: <count>" and reads nothing. False when nothing was read.
bool ReadEdidIntoRecord(const uint8_t* edid, uint32_t size, SMonitorRecord& record, SDisplaySurvey& display);
