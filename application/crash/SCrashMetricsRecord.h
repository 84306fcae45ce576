#pragma once
// The crash metrics record: the fixed-size, little-endian block that "crash_metrics.dat" holds.
// Text fields are zero-terminated 8-bit texts in fixed areas, the bytes after the terminator
// zero. On disk the record is obscured byte by byte (ScrambleCrashMetrics) and closed by an
// FNV-1a 64 hash of the plain record's first 37760 bytes.
#include <cstddef>
#include <cstdint>

constexpr uint32_t kCrashMetricsMagic = 0x4332434D; // "MC2C"
constexpr uint32_t kCrashMetricsVersion = 5;
constexpr size_t kCrashMetricsSize = 37768;
constexpr size_t kCrashMetricsHashedSize = 37760;

struct SCrashMetricsRecord {
    uint32_t m_nMagic;
    uint32_t m_nVersion;
    uint64_t m_nUptimeMs;               // since the process was created; all ones when unknown
    char m_szScene[256];                // property "Scene"
    char m_szNetRole[32];               // property "NetRole"
    char m_szServerVersion[32];         // property "OnlineServerVersion"
    char m_szSystemInfo[512];           // property "SystemInfo"
    char m_szSettingsInfo[1024];        // property "SettingsInfo"
    char m_szGpuCrashReport[16384];     // property "GPUCrashReport"
    char m_szVrData[128];               // property "VRData"
    char m_szVrDescription[512];        // property "VRHdmDescription"
    char m_szOperatingSystem[128];      // the system's version text, or "unknown"
    char m_szModuleList[16384];         // loaded modules with their debug ids, or "unknown"
    char m_szCallStack[2048];           // return addresses
    char m_szCamera[256];               // the twelve numbers of the camera transform
    uint32_t m_nExceptionCode;
    uint32_t m_nExceptionFlags;
    uint64_t m_nExceptionAddress;
    uint32_t m_nNumberParameters;
    uint32_t m_nPadding;
    uint64_t m_aParameters[3];
    uint64_t m_nHash;                   // FNV-1a 64 of bytes 0 to 37759 of the plain record
};

static_assert(sizeof(SCrashMetricsRecord) == kCrashMetricsSize);
static_assert(offsetof(SCrashMetricsRecord, m_nMagic) == 0);
static_assert(offsetof(SCrashMetricsRecord, m_nVersion) == 4);
static_assert(offsetof(SCrashMetricsRecord, m_nUptimeMs) == 8);
static_assert(offsetof(SCrashMetricsRecord, m_szScene) == 16);
static_assert(offsetof(SCrashMetricsRecord, m_szNetRole) == 272);
static_assert(offsetof(SCrashMetricsRecord, m_szServerVersion) == 304);
static_assert(offsetof(SCrashMetricsRecord, m_szSystemInfo) == 336);
static_assert(offsetof(SCrashMetricsRecord, m_szSettingsInfo) == 848);
static_assert(offsetof(SCrashMetricsRecord, m_szGpuCrashReport) == 1872);
static_assert(offsetof(SCrashMetricsRecord, m_szVrData) == 18256);
static_assert(offsetof(SCrashMetricsRecord, m_szVrDescription) == 18384);
static_assert(offsetof(SCrashMetricsRecord, m_szOperatingSystem) == 18896);
static_assert(offsetof(SCrashMetricsRecord, m_szModuleList) == 19024);
static_assert(offsetof(SCrashMetricsRecord, m_szCallStack) == 35408);
static_assert(offsetof(SCrashMetricsRecord, m_szCamera) == 37456);
static_assert(offsetof(SCrashMetricsRecord, m_nExceptionCode) == 37712);
static_assert(offsetof(SCrashMetricsRecord, m_nExceptionFlags) == 37716);
static_assert(offsetof(SCrashMetricsRecord, m_nExceptionAddress) == 37720);
static_assert(offsetof(SCrashMetricsRecord, m_nNumberParameters) == 37728);
static_assert(offsetof(SCrashMetricsRecord, m_nPadding) == 37732);
static_assert(offsetof(SCrashMetricsRecord, m_aParameters) == 37736);
static_assert(offsetof(SCrashMetricsRecord, m_nHash) == kCrashMetricsHashedSize);
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the record is written in the machine's byte order");
