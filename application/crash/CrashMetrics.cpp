#include "application/crash/CrashMetrics.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "application/crash/ErrorMail.h"
#include "application/services/StoragePath.h"
#include "platform/crash/CrashHandler.h"
#include "platform/crash/CrashSafe.h"
#include "platform/crash/SafeText.h"
#include "platform/os/File.h"
#include "platform/os/FileSystem.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/IApplication.h"
#include "runtime/core/module/ZApplicationBase.h"
#include "runtime/core/reflection/ZDynamicObject.h"

namespace {

constexpr const char* kCrashMetricsFileName = "crash_metrics.dat";
constexpr size_t kMaxPathLength = 4096;

// The obscuring generator: a 32-bit linear congruential generator. The reader of the reports
// outside this program uses the same constants.
constexpr uint32_t kScrambleSeed = 0x2C4D3243u;
constexpr uint32_t kScrambleMultiplier = 1664525u;
constexpr uint32_t kScrambleIncrement = 1013904223u;

constexpr uint64_t kFnvOffsetBasis = 0xCBF29CE484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001B3ull;

constexpr int32_t kMaxStackAddresses = 128;

// What the filter reads, set when it is installed. The path lives in static storage so that the
// filter needs no allocation to find it.
struct SCrashReporterState {
    std::atomic<IApplication*> m_pApplication{nullptr};
    std::atomic<ZApplicationBase*> m_pApplicationBase{nullptr};
    std::atomic<bool> m_bPathReady{false};
    char m_szPath[kMaxPathLength] = {};
};

SCrashReporterState g_State;

// The record the filter builds: too large for an alternate signal stack.
alignas(8) SCrashMetricsRecord g_CrashRecord;

// The report a start-up read kept for the online core.
std::mutex g_PendingLock;
ZDynamicObject* g_pPendingReport = nullptr;

struct SPropertyArea {
    ZString m_sName;
    size_t m_nOffset;
    size_t m_nSize;
};

const SPropertyArea kPropertyAreas[] = {
    {"Scene"_zs, offsetof(SCrashMetricsRecord, m_szScene), sizeof(SCrashMetricsRecord::m_szScene)},
    {"NetRole"_zs, offsetof(SCrashMetricsRecord, m_szNetRole), sizeof(SCrashMetricsRecord::m_szNetRole)},
    {"OnlineServerVersion"_zs, offsetof(SCrashMetricsRecord, m_szServerVersion),
     sizeof(SCrashMetricsRecord::m_szServerVersion)},
    {"SystemInfo"_zs, offsetof(SCrashMetricsRecord, m_szSystemInfo), sizeof(SCrashMetricsRecord::m_szSystemInfo)},
    {"SettingsInfo"_zs, offsetof(SCrashMetricsRecord, m_szSettingsInfo),
     sizeof(SCrashMetricsRecord::m_szSettingsInfo)},
    {"GPUCrashReport"_zs, offsetof(SCrashMetricsRecord, m_szGpuCrashReport),
     sizeof(SCrashMetricsRecord::m_szGpuCrashReport)},
    {"VRData"_zs, offsetof(SCrashMetricsRecord, m_szVrData), sizeof(SCrashMetricsRecord::m_szVrData)},
    {"VRHdmDescription"_zs, offsetof(SCrashMetricsRecord, m_szVrDescription),
     sizeof(SCrashMetricsRecord::m_szVrDescription)},
};

// Copies a property's text into its area when it fits with its terminator; otherwise the area
// stays empty.
void CopyIntoArea(char* area, size_t size, const char* text, size_t length) {
    if (length + 1 > size) return;
    memcpy(area, text, length);
    area[length] = '\0';
}

void FillProperties(SCrashMetricsRecord& record) {
    char* base = reinterpret_cast<char*>(&record);
    ZApplicationBase* application = g_State.m_pApplicationBase.load();
    IApplication* other = g_State.m_pApplication.load();
    for (const SPropertyArea& area : kPropertyAreas) {
        char* target = base + area.m_nOffset;
        if (application != nullptr) {
            // The stored value itself: nothing is copied or counted, so nothing can be freed here.
            const ZString* value = application->GetProperties().FindValue(area.m_sName);
            if (value != nullptr) CopyIntoArea(target, area.m_nSize, value->CStr(), value->Length());
        } else if (other != nullptr) {
            const ZString value = other->GetProperty(area.m_sName);
            CopyIntoArea(target, area.m_nSize, value.CStr(), value.Length());
        }
    }
}

void FillCamera(SCrashMetricsRecord& record) {
    IApplication* application = g_State.m_pApplication.load();
    SMatrix43 transform{};
    transform.XAxis.x = 1.0f;
    transform.YAxis.y = 1.0f;
    transform.ZAxis.z = 1.0f;
    if (application != nullptr) {
        const SMatrix43* current = application->GetCameraTransform();
        if (current != nullptr) transform = *current;
    }
    const SVector3* rows[4] = {&transform.XAxis, &transform.YAxis, &transform.ZAxis, &transform.Trans};
    platform::SafeText out(record.m_szCamera, sizeof record.m_szCamera);
    for (int32_t row = 0; row < 4; ++row) {
        if (row > 0) out.Append(", ");
        out.AppendFloatG(rows[row]->x);
        out.AppendChar(',');
        out.AppendFloatG(rows[row]->y);
        out.AppendChar(',');
        out.AppendFloatG(rows[row]->z);
    }
}

void FillCallStack(SCrashMetricsRecord& record, uint64_t faultAddress) {
    uint64_t addresses[kMaxStackAddresses];
    const int32_t count = platform::CaptureStackBackTrace(faultAddress, addresses, kMaxStackAddresses);
    platform::SafeText out(record.m_szCallStack, sizeof record.m_szCallStack);
    for (int32_t i = 0; i < count; ++i) {
        const size_t mark = out.Length();
        out.AppendHex(addresses[i]);
        out.AppendChar(';');
        if (out.Overflowed()) {
            out.Truncate(mark);
            break;
        }
    }
    if (out.Length() > 0) out.RemoveLast();
}

struct SModuleListWriter {
    platform::SafeText* m_pText;
    bool m_bFull = false;
};

bool AppendModule(const platform::SLoadedModule& module, void* context) {
    auto* writer = static_cast<SModuleListWriter*>(context);
    if (module.m_nBuildIdLength == 0) return true;
    platform::SafeText& out = *writer->m_pText;
    const size_t mark = out.Length();

    const char* name = module.m_pPath;
    for (const char* p = module.m_pPath; *p != '\0'; ++p)
        if (*p == '/') name = p + 1;
    uint8_t id[16] = {};
    for (uint32_t i = 0; i < 16 && i < module.m_nBuildIdLength; ++i) id[i] = module.m_aBuildId[i];
    const uint32_t data1 = uint32_t(id[0]) | uint32_t(id[1]) << 8 | uint32_t(id[2]) << 16 | uint32_t(id[3]) << 24;
    const uint32_t data2 = uint32_t(id[4]) | uint32_t(id[5]) << 8;
    const uint32_t data3 = uint32_t(id[6]) | uint32_t(id[7]) << 8;

    out.Append(name);
    out.AppendChar(';');
    out.AppendHex(module.m_nBase);
    out.AppendChar(';');
    out.AppendHex(uint32_t(module.m_nImageSize));
    out.AppendChar(';');
    out.AppendHex(data1, 8, false);
    out.AppendChar('-');
    out.AppendHex(data2, 4, false);
    out.AppendChar('-');
    out.AppendHex(data3, 4, false);
    out.AppendChar('-');
    for (int32_t i = 8; i < 16; ++i) {
        if (i == 10) out.AppendChar('-');
        out.AppendHex(id[i], 2, false);
    }
    out.AppendChar(';');
    out.AppendHex(0); // age
    out.AppendChar(';');
    if (out.Overflowed()) {
        out.Truncate(mark);
        writer->m_bFull = true;
        return false;
    }
    return true;
}

enum class EReadResult {
    NoFile,
    NotAFile,   // something else is at the path: left alone
    Unreadable, // a file that can't be read: left as it is
    Damaged,    // read and deleted
    Valid,      // read and deleted
};

ZString AreaText(const char* area, size_t size) {
    return ZString::FromBytes(area, uint32_t(platform::SafeStringLength(area, size)));
}

void SetMember(ZDynamicObject& object, const char* key, ZDynamicObject value) { object.SetByName(key, value); }

ZDynamicObject TextValue(const char* area, size_t size) { return ZDynamicObject::FromString(AreaText(area, size)); }

ZDynamicObject HexValue(uint64_t value) {
    char text[24];
    snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
    return ZDynamicObject::FromCString(text);
}

ZDynamicObject KeyValueObject(const char* area, size_t size) {
    TArray<TPair<ZString, ZString>> pairs;
    ParseKeyValueLines(AreaText(area, size), pairs);
    ZDynamicObject object(pairs.Size());
    for (uint32_t i = 0; i < pairs.Size(); ++i) {
        ZDynamicObject value = ZDynamicObject::FromString(pairs[i].m_value);
        object.Set(pairs[i].m_key, value);
    }
    return object;
}

// `deleted`, when given, says whether a file that was read could be deleted.
EReadResult ReadRecordFile(const char* path, ZDynamicObject& report, SCrashMetricsRecord& record,
                           bool* deleted = nullptr) {
    report.Clear();
    if (deleted != nullptr) *deleted = false;
    memset(&record, 0, sizeof record);
    size_t got = 0;
    switch (platform::ReadRecordFileSafe(path, &record, sizeof record, &got)) {
    case platform::ERecordFileState::Missing: return EReadResult::NoFile;
    case platform::ERecordFileState::NotAFile: return EReadResult::NotAFile;
    case platform::ERecordFileState::Unreadable: return EReadResult::Unreadable;
    case platform::ERecordFileState::Read: break;
    }
    ScrambleCrashMetrics(record);
    const bool valid = record.m_nMagic == kCrashMetricsMagic && record.m_nVersion == kCrashMetricsVersion &&
                       record.m_nHash == HashCrashMetrics(record);
    if (valid) BuildCrashMetricsReport(record, report);
    const bool removed = platform::DeleteFile(path);
    if (deleted != nullptr) *deleted = removed;
    return valid ? EReadResult::Valid : EReadResult::Damaged;
}

void CrashFilterThunk(const platform::SExceptionPointers& pointers, void*) {
    (void)C2DefaultRetailExceptionHandler(pointers);
}

} // namespace

// ---- installation --------------------------------------------------------------------------------

ZString GetCrashMetricsPath() {
    const ZString folder = GetUserDataFolder();
    // Without a data folder the stand-in name is relative: no file is written anywhere then.
    if (folder.IsEmpty() || folder.CStr()[0] != '/') return ZString();
    return folder + kCrashMetricsFileName;
}

bool InstallCrashReporter(IApplication& application) {
    g_State.m_pApplication.store(&application);
    g_State.m_pApplicationBase.store(dynamic_cast<ZApplicationBase*>(&application));

    const ZString path = GetCrashMetricsPath();
    g_State.m_bPathReady.store(false);
    if (!path.IsEmpty() && path.Length() < kMaxPathLength) {
        memcpy(g_State.m_szPath, path.CStr(), path.Length());
        g_State.m_szPath[path.Length()] = '\0';
        g_State.m_bPathReady.store(true);
        // The record is written into the game's folder of the user's data; make sure it is there,
        // as the filter creates no folders.
        const std::string folder(path.CStr(), path.Length() - strlen(kCrashMetricsFileName));
        (void)platform::CreateFolders(folder.c_str());
    }

    (void)ConfigureErrorReportMailFromOptions(application);

    if (!platform::InstallCrashHandler(&CrashFilterThunk, nullptr)) {
        printf("vantor3: the crash handler could not be installed\n");
        fflush(stdout);
        return false;
    }
    printf("vantor3: crash handler installed (reports go to %s)\n",
           g_State.m_bPathReady.load() ? g_State.m_szPath : "nowhere: no user data folder");
    fflush(stdout);

#if defined(VANTOR_CRASH_TEST_HOOK)
    // Test builds only: the program tests make the program fault here, through an option that
    // only the INI files can set.
    const ZString fault = application.GetOption("CrashTestFault"_zs);
    if (!fault.IsEmpty()) {
        printf("vantor3: causing the test fault \"%s\"\n", fault.CStr());
        fflush(stdout);
        if (!platform::CauseTestFault(fault.CStr())) {
            printf("vantor3: unknown test fault \"%s\"\n", fault.CStr());
            fflush(stdout);
        }
    }
#endif
    return true;
}

void UninstallCrashReporter() {
    platform::UninstallCrashHandler();
    g_State.m_pApplication.store(nullptr);
    g_State.m_pApplicationBase.store(nullptr);
    g_State.m_bPathReady.store(false);
    g_State.m_szPath[0] = '\0';
}

bool CollectPreviousCrashReport() {
    const ZString path = GetCrashMetricsPath();
    ZDynamicObject report;
    SCrashMetricsRecord* record = static_cast<SCrashMetricsRecord*>(MemAllocAligned(sizeof(SCrashMetricsRecord), 8));
    if (record == nullptr) return false;
    bool deleted = false;
    const EReadResult result = ReadRecordFile(path.CStr(), report, *record, &deleted);
    if (result == EReadResult::NotAFile) {
        printf("vantor3: %s is not a file, so it was left alone; crash reports can't be kept until it is "
               "moved away\n",
               path.CStr());
    } else if (result == EReadResult::Unreadable) {
        printf("vantor3: the crash report of an earlier run, %s, could not be read; it was left as it is\n",
               path.CStr());
    } else if (result == EReadResult::Damaged) {
        printf(deleted ? "vantor3: a damaged crash report of an earlier run was discarded (%s)\n"
                       : "vantor3: a damaged crash report of an earlier run could not be deleted (%s)\n",
               path.CStr());
    } else if (result == EReadResult::Valid) {
        printf("vantor3: crash report of an earlier run read (exception %08X at %llX, uptime %llu ms, scene \"%s\")\n",
               record->m_nExceptionCode, static_cast<unsigned long long>(record->m_nExceptionAddress),
               static_cast<unsigned long long>(record->m_nUptimeMs),
               AreaText(record->m_szScene, sizeof record->m_szScene).CStr());
        if (!deleted) printf("vantor3: %s could not be deleted; the next run will report it again\n", path.CStr());
        std::lock_guard<std::mutex> guard(g_PendingLock);
        if (g_pPendingReport == nullptr) g_pPendingReport = NewObject<ZDynamicObject>();
        *g_pPendingReport = std::move(report);
    }
    fflush(stdout);
    MemFree(record);
    return result == EReadResult::Valid;
}

bool TakePendingCrashReport(ZDynamicObject& out) {
    std::lock_guard<std::mutex> guard(g_PendingLock);
    if (g_pPendingReport == nullptr || g_pPendingReport->IsNull()) return false;
    out = std::move(*g_pPendingReport);
    return true;
}

// ---- the filter ------------------------------------------------------------------------------

long C2DefaultRetailExceptionHandler(const platform::SExceptionPointers& pointers) {
    WriteCrashMetrics(pointers);
    return 0; // continue the search: the fault takes its course
}

void WriteCrashMetrics(const platform::SExceptionPointers& pointers) {
    if (!g_State.m_bPathReady.load()) return;
    BuildCrashMetrics(g_CrashRecord, pointers);
    ScrambleCrashMetrics(g_CrashRecord);
    (void)platform::WriteWholeFileSafe(g_State.m_szPath, &g_CrashRecord, sizeof g_CrashRecord);
}

void BuildCrashMetrics(SCrashMetricsRecord& record, const platform::SExceptionPointers& pointers) {
    memset(&record, 0, sizeof record);
    record.m_nMagic = kCrashMetricsMagic;
    record.m_nVersion = kCrashMetricsVersion;
    record.m_nUptimeMs = platform::GetProcessUptimeMs();

    const platform::SExceptionRecord* exception = pointers.m_pExceptionRecord;
    if (exception != nullptr) {
        record.m_nExceptionCode = exception->m_nCode;
        record.m_nExceptionFlags = exception->m_nFlags;
        record.m_nExceptionAddress = exception->m_nAddress;
        record.m_nNumberParameters = exception->m_nNumberParameters;
        for (int32_t i = 0; i < 3; ++i) record.m_aParameters[i] = exception->m_aInformation[i];
    }

    FillProperties(record);
    GetOperatingSystemVersionText(record.m_szOperatingSystem, sizeof record.m_szOperatingSystem);
    ListModulesWithDebugIds(record.m_szModuleList, sizeof record.m_szModuleList);
    FillCallStack(record, pointers.m_pContextRecord != nullptr && exception != nullptr ? exception->m_nAddress : 0);
    FillCamera(record);
    record.m_nHash = HashCrashMetrics(record);
}

void ScrambleCrashMetrics(SCrashMetricsRecord& record) {
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&record);
    uint32_t state = kScrambleSeed;
    for (size_t k = 0; k < sizeof record; ++k) {
        state = state * kScrambleMultiplier + kScrambleIncrement;
        bytes[k] = static_cast<unsigned char>(((state >> 16) & 0xFF) - bytes[k]);
    }
}

uint64_t HashCrashMetrics(const SCrashMetricsRecord& record) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&record);
    uint64_t hash = kFnvOffsetBasis;
    for (size_t i = 0; i < kCrashMetricsHashedSize; ++i) {
        hash ^= bytes[i];
        hash *= kFnvPrime;
    }
    return hash;
}

void GetOperatingSystemVersionText(char* buffer, size_t size) {
    uint32_t numbers[4];
    platform::SafeText out(buffer, size);
    if (!platform::GetKernelVersion(numbers)) {
        out.Append("unknown");
        return;
    }
    out.Append("Linux ");
    for (int32_t i = 0; i < 4; ++i) {
        if (i > 0) out.AppendChar('.');
        out.AppendUnsigned(numbers[i]);
    }
}

void ListModulesWithDebugIds(char* buffer, size_t size) {
    platform::SafeText out(buffer, size);
    SModuleListWriter writer{&out};
    if (platform::EnumerateLoadedModules(&AppendModule, &writer) < 0) {
        out.Truncate(0);
        out.Append("unknown");
        return;
    }
    if (out.Length() == 0) {
        out.Append("unknown");
        return;
    }
    out.RemoveLast(); // the last ";"
}

// ---- reading back --------------------------------------------------------------------------------

bool ReadCrashMetricsReport(ZDynamicObject& report) {
    return ReadCrashMetricsReportFrom(GetCrashMetricsPath().CStr(), report);
}

bool ReadCrashMetricsReportFrom(const char* path, ZDynamicObject& report) {
    SCrashMetricsRecord* record = static_cast<SCrashMetricsRecord*>(MemAllocAligned(sizeof(SCrashMetricsRecord), 8));
    if (record == nullptr) {
        report.Clear();
        return false;
    }
    const EReadResult result = ReadRecordFile(path, report, *record);
    MemFree(record);
    return result == EReadResult::Valid && !report.IsNull();
}

void BuildCrashMetricsReport(const SCrashMetricsRecord& record, ZDynamicObject& report) {
    ZDynamicObject exceptionData(8);
    SetMember(exceptionData, "Code", ZDynamicObject::FromNumber(double(record.m_nExceptionCode)));
    SetMember(exceptionData, "Flags", ZDynamicObject::FromNumber(double(record.m_nExceptionFlags)));
    SetMember(exceptionData, "Address", HexValue(record.m_nExceptionAddress));
    SetMember(exceptionData, "NumParameters", ZDynamicObject::FromNumber(double(record.m_nNumberParameters)));
    SetMember(exceptionData, "Information_01", HexValue(record.m_aParameters[0]));
    SetMember(exceptionData, "Information_02", HexValue(record.m_aParameters[1]));
    SetMember(exceptionData, "Information_03", HexValue(record.m_aParameters[2]));

    ZDynamicObject properties(16);
    SetMember(properties, "UptimeMs", ZDynamicObject::FromNumber(double(record.m_nUptimeMs)));
    SetMember(properties, "Scene", TextValue(record.m_szScene, sizeof record.m_szScene));
    SetMember(properties, "NetRole", TextValue(record.m_szNetRole, sizeof record.m_szNetRole));
    SetMember(properties, "ServerVersion", TextValue(record.m_szServerVersion, sizeof record.m_szServerVersion));
    SetMember(properties, "SystemInfo", KeyValueObject(record.m_szSystemInfo, sizeof record.m_szSystemInfo));
    SetMember(properties, "SettingsInfo", KeyValueObject(record.m_szSettingsInfo, sizeof record.m_szSettingsInfo));
    SetMember(properties, "GpuBreadcrumbs", TextValue(record.m_szGpuCrashReport, sizeof record.m_szGpuCrashReport));
    SetMember(properties, "VrData", TextValue(record.m_szVrData, sizeof record.m_szVrData));
    SetMember(properties, "VrDescription", TextValue(record.m_szVrDescription, sizeof record.m_szVrDescription));
    SetMember(properties, "OperatingSystem",
              TextValue(record.m_szOperatingSystem, sizeof record.m_szOperatingSystem));
    SetMember(properties, "ModuleList", TextValue(record.m_szModuleList, sizeof record.m_szModuleList));
    SetMember(properties, "Callstack", TextValue(record.m_szCallStack, sizeof record.m_szCallStack));
    SetMember(properties, "Camera", TextValue(record.m_szCamera, sizeof record.m_szCamera));
    SetMember(properties, "ExceptionData", std::move(exceptionData));

    report = ZDynamicObject(2);
    SetMember(report, "Name", ZDynamicObject::FromCString("CrashMetricsWin32"));
    SetMember(report, "Properties", std::move(properties));
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsSeparator(char c) { return c == ':' || c == '='; }

} // namespace

void ParseKeyValueLines(const ZString& text, TArray<TPair<ZString, ZString>>& pairs) {
    const char* p = text.CStr();
    const char* end = p + text.Length();
    while (p < end) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n') ++lineEnd;

        // Pieces between separators: the first is the key, the second the value.
        const char* keyEnd = p;
        while (keyEnd < lineEnd && !IsSeparator(*keyEnd)) ++keyEnd;
        if (keyEnd < lineEnd) {
            const char* valueBegin = keyEnd + 1;
            const char* valueEnd = valueBegin;
            while (valueEnd < lineEnd && !IsSeparator(*valueEnd)) ++valueEnd;

            std::string key;
            for (const char* c = p; c < keyEnd; ++c)
                if (!IsBlank(*c)) key += *c;
            while (valueBegin < valueEnd && IsBlank(*valueBegin)) ++valueBegin;
            while (valueEnd > valueBegin && IsBlank(valueEnd[-1])) --valueEnd;
            if (!key.empty() && valueEnd > valueBegin) {
                TPair<ZString, ZString> pair{ZString::FromBytes(key.data(), uint32_t(key.size())),
                                             ZString::FromBytes(valueBegin, uint32_t(valueEnd - valueBegin))};
                pairs.PushBack(std::move(pair));
            }
        }
        p = lineEnd < end ? lineEnd + 1 : end;
    }
}
