#pragma once
// The survey record: what the hardware survey finds out about the machine, filled by the survey
// job's steps (HardwareSurvey.h, DisplaySurvey.h) and turned into the report (SurveyReport.h).
// Every text starts empty and every number at 0; a field keeps that value when its source cannot
// be read.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"

// A device of a list: a PnP device or a sound device.
struct SSurveyDevice {
    ZString m_sManufacturer;
    ZString m_sName;
    ZString m_sDeviceId;
};

struct SSystemSurvey {
    ZString m_sAudioDefaultDevice;
    ZString m_sAudioDefaultFormFactor;
    ZString m_sBiosManufacturer;
    ZString m_sBiosName;
    ZString m_sBiosLanguage;
    ZString m_sCpuArchitecture;
    ZString m_sCpuManufacturer;
    ZString m_sCpuName;
    ZString m_sCpuId;
    int32_t m_nPhysicalCores = 0;
    int32_t m_nLogicalCores = 0;
    int32_t m_nCpuClockSpeed = 0;
    int32_t m_nCpuMaxClockSpeed = 0;
    ZString m_sCpuVendor;
    ZString m_sCpuBrand;
    ZString m_sDriveType;
    ZString m_sDriveModel;
    ZString m_sDrivePnpId;
    ZString m_sDriveMediaType;
    double m_fDriveSizeGiB = 0.0;
    double m_fDriveFreeGiB = 0.0;
    ZString m_sChassisFormFactor;
    int32_t m_nMemorySticks = 0;
    ZString m_sMemoryPartNumber;
    int32_t m_nMemoryClockSpeed = 0;
    double m_fMemoryTotalMiB = 0.0;
    double m_fMemoryAvailableMiB = 0.0;
    double m_fMemoryUsedMiB = 0.0;
    bool m_bMemorySticksSameSize = false;
    ZString m_sBoardManufacturer;
    ZString m_sBoardProduct;
    bool m_bMultipleNetworkAdapters = false;
    ZString m_sNetworkAdapterType;
    ZString m_sOsArchitecture;
    int32_t m_nOsLanguage = 0;
    ZString m_sOsLocale;
    ZString m_sOsManufacturer;
    ZString m_sOsCaption;
    ZString m_sOsCountryCode;
    ZString m_sOsBuildNumber;
    ZString m_sOsSku;
    ZString m_sOsVersion;
    int32_t m_nTimeZoneMinutes = 0;
    ZString m_sSystemManufacturer;
    ZString m_sSystemModel;
    float m_fWinSatCpu = 0.0f;
    float m_fWinSatD3D = 0.0f;
    float m_fWinSatDisk = 0.0f;
    float m_fWinSatGraphics = 0.0f;
    float m_fWinSatMemory = 0.0f;
    float m_fWinSatLevel = 0.0f;
    TArray<SSurveyDevice> m_aPnpDevices;
    TArray<SSurveyDevice> m_aSoundDevices;
    ZString m_sError;   // message of the last failed step
    int32_t m_nResult = 0; // result code of the last failed step that had one
};

struct SMonitorRecord {
    int32_t m_nWidthCm = 0;
    int32_t m_nHeightCm = 0;
    int32_t m_nNativeWidth = 0;
    int32_t m_nNativeHeight = 0;
    int32_t m_nDiagonalInches = 0;
    int32_t m_nCurrentWidth = 0;
    int32_t m_nCurrentHeight = 0;
    int32_t m_nRefreshRate = 0;
    int32_t m_nModeWidth = 0;
    int32_t m_nModeHeight = 0;
    double m_fAspectRatio = 0.0;
    int32_t m_nDpi = 0;
    ZString m_sInterfacePath;     // the display connector ("card0-HDMI-A-1")
    ZString m_sManufacturerCode;  // three letters
    ZString m_sProductCode;       // four hexadecimal digits
    ZString m_sDeviceName;        // the desktop's name of the monitor
    bool m_bNvSt2084 = false;
    bool m_bNvTraditionalHdr = false;
    bool m_bNvDolbyVision = false;
    bool m_bNvEdr = false;
    bool m_bNvTraditionalSdr = false;
    int32_t m_nNvDisplayWidth = 0;
    int32_t m_nNvDisplayHeight = 0;
    int32_t m_nNvDesktopWidth = 0;
    int32_t m_nNvDesktopHeight = 0;
    bool m_bNvSliFocus = false;
    ZString m_sNvScreenType;
    ZString m_sNvColorFormat;
    ZString m_sNvConnector;
    ZString m_sNvTvFormat;
    bool m_bNvPortrait = false;
    ZString m_sNvTimingName;
    int32_t m_nNvRefreshRate = 0;
    int32_t m_nNvRefreshRate1k = 0;
    double m_fNvAspectRatio = 0.0;
    bool m_bHasNvidia = false;
    bool m_bHasAmd = false;
    int32_t m_nAmdMaxWidth = 0;
    int32_t m_nAmdMaxHeight = 0;
    int32_t m_nAmdCurrentWidth = 0;
    int32_t m_nAmdCurrentHeight = 0;
    int32_t m_nAmdMaxRefreshRate = 0;
    int32_t m_nAmdCurrentRefreshRate = 0;
    bool m_bAmdHdr10 = false;
    bool m_bAmdDolbyVision = false;
    bool m_bAmdFreesync = false;
    bool m_bAmdFreesyncHdr = false;
};

struct SDisplaySurvey {
    ZString m_sError;
    TArray<SMonitorRecord> m_aEdidMonitors; // one per connected connector with its EDID fields
    TArray<SMonitorRecord> m_aDisplays;     // one per monitor of the desktop: the report's list
};

struct SGpuAdapterRecord {
    int32_t m_nNvidiaIndex = 0;
    int32_t m_nAmdIndex = 0;
    bool m_bIsNvidia = false;
    bool m_bIsAmd = false;
    ZString m_sVendorId;
    ZString m_sDeviceId;
    ZString m_sSubsysId;
    double m_fVramMiB = 0.0;
    ZString m_sName;
    ZString m_sDriver;
    int32_t m_nCoreClock = 0;
    int32_t m_nMemoryClock = 0;
    int32_t m_nShaderClock = 0;
    int32_t m_nComputeUnits = 0;
    int32_t m_nShaderUnits = 0;
    double m_fTeraflops = 0.0;
    ZString m_sVendorName;
    double m_fVendorVram = 0.0;
    ZString m_sFormFactor;
    int32_t m_nConnectedDisplays = 0;
    ZString m_sRadeonSoftware;
    bool m_bPrimary = false;
    ZString m_sManufacturer;
};

struct SGpuSurvey {
    TArray<SGpuAdapterRecord> m_aAdapters;
    int32_t m_nCrossfireGpus = 0;
    ZString m_sError;
};

struct SHardwareSurvey {
    SSystemSurvey m_system;
    SDisplaySurvey m_display;
    SGpuSurvey m_gpus;
};

// An entry of the process-wide list of failed survey steps.
struct SSurveyError {
    ZString m_sContext; // the step's name
    ZString m_sMessage;
    int32_t m_nResult = 0;
};
