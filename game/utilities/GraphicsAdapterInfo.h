#pragma once
// What the graphics settings read of the machine: the graphics adapters with their outputs and
// display modes, the monitors, and a short hardware survey.
//
// The render resources own the enumeration of adapters, outputs and modes, the platform layers
// the monitor list and the survey; until they exist the application (or a test) fills these
// records and hands them to the graphics settings manager (SetAdapterList, SetMonitors,
// SetHardwareSurvey). The manager only reads them.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"

inline constexpr uint16_t kVendorIntel = 0x8086;
inline constexpr uint16_t kVendorAMD = 0x1002;
inline constexpr uint16_t kVendorNVIDIA = 0x10DE;

struct SAdapterDisplayMode {
    int32_t m_nWidth;
    int32_t m_nHeight;
    int32_t m_nRefreshRate;   // Hz
    uint8_t m_nSpanned;       // non-zero: the mode spans a group of monitors
    uint8_t m_nDisplaysAcross;
    uint8_t m_nDisplaysDown;
    uint8_t m_nStereo;        // 4 for a stereo mode
    int32_t m_nCentreWidth;   // size of the centre display of a spanned mode
    int32_t m_nCentreHeight;
};

struct SAdapterOutput {
    uint64_t m_hMonitor;      // the platform's monitor handle
    int32_t m_nLeft;          // desktop rectangle
    int32_t m_nRight;
    int32_t m_nTop;
    int32_t m_nBottom;
    uint8_t m_nAdapterIndex;
    uint8_t m_nOutputIndex;   // within its adapter
    TArray<SAdapterDisplayMode> m_aModes;

    int32_t GetDesktopWidth() const { return m_nRight - m_nLeft; }
    int32_t GetDesktopHeight() const { return m_nBottom - m_nTop; }
};

struct SAdapterDescription {
    ZString m_sName;
    uint64_t m_nDedicatedVideoMemory; // bytes
    uint16_t m_nVendorId;
    uint16_t m_nDeviceId;
    int32_t m_nIntelTier;             // 0 to 3; 0 for other vendors

    // The word under which the "Adapter" setting stores an adapter.
    uint32_t GetVendorDeviceWord() const { return uint32_t(m_nVendorId) * 65536u + m_nDeviceId; }
};

// The adapters in enumeration order and their outputs as one flat list across all adapters.
struct SGraphicsAdapterList {
    TArray<SAdapterDescription> m_aAdapters;
    TArray<SAdapterOutput> m_aOutputs;
};

struct SMonitorInfo {
    uint64_t m_hMonitor;
    int32_t m_nPhysicalWidth;       // millimetres
    int32_t m_nPhysicalHeight;
    int32_t m_nHorizontalResolution; // pixels
    int32_t m_nVerticalResolution;
    int32_t m_nRefreshRate;          // Hz
    float m_fAspectRatio;            // physical width / height, snapped (SnapMonitorAspectRatio)
};

// The physical aspect ratio of a monitor, snapped to the common ratio it stands for: 1.23 to 1.27
// gives 1.25, 1.31 to 1.35 gives 1.333333, 1.58 to 1.62 gives 1.6, 1.76 to 1.8 gives 1.78 (bounds
// included); any other ratio is kept. A monitor that reports no height gives 0.
float SnapMonitorAspectRatio(int32_t physicalWidth, int32_t physicalHeight);

// A monitor record for the enumeration's facts, its aspect ratio snapped.
SMonitorInfo MakeMonitorInfo(uint64_t monitor, int32_t physicalWidth, int32_t physicalHeight, int32_t horizontalResolution,
                             int32_t verticalResolution, int32_t refreshRate);

// Turns a stored "Adapter" value into an adapter index: the first adapter whose vendor-and-device
// word equals it (and whose vendor or device id is not zero); without one, the value itself when
// it is below the number of adapters, else 0.
int32_t ResolveAdapterIndex(const SGraphicsAdapterList& adapters, uint32_t stored);

// The machine survey of the system report and of the automatic quality choice: the short survey
// the graphics settings manager keeps for itself (GetHardwareSurvey). Not the record of the
// program's hardware survey job (SHardwareSurvey, application/survey), which the whole program
// shares the name space with.
struct SGraphicsHardwareSurvey {
    char m_szProcessorVendor[32];
    char m_szProcessorBrand[64];
    float m_fProcessorSpeedMHz;   // -1 when it could not be measured
    int32_t m_nProcessorCount;
    float m_fTotalMemoryGB;
    float m_fMemoryInUseGB;
    char m_szAdapterName[64];
    char m_szDriverVersion[128];  // "unknown" when no driver query answered
    float m_fVideoMemoryGB;

    // The start values: empty texts, speed -1, driver "unknown", zero counts and sizes.
    SGraphicsHardwareSurvey();
};
