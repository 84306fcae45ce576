#include "application/services/ProcessorInfo.h"

#include <cstdio>
#include <cstring>

#include "platform/os/Processor.h"
#include "runtime/core/memory/MemoryManager.h"

namespace {

struct SCodename {
    int32_t m_nModel;
    const char* m_pName;
};

constexpr SCodename kCodenames[] = {
    {26, "Nehalem/Nehalem-EP"},
    {30, "Nehalem/Nehalem-EP"},
    {28, "Atom(tm)"},
    {37, "Westmere/Clarkdale"},
    {42, "Sandy Bridge"},
    {44, "Westmere-EP"},
    {45, "Sandy Bridge-EP/Jaketown"},
    {46, "Nehalem-EX"},
    {47, "Westmere-EX"},
    {58, "Ivy Bridge"},
    {60, "Haswell"},
    {61, "Broadwell"},
    {62, "Ivy Bridge-EP/EN/EX/Ivytown"},
    {63, "Haswell-EP/EN/EX"},
    {79, "Broadwell-EP/EX"},
    {85, "Skylake-SP"},
    {86, "Broadwell-DE"},
    {87, "Knights Landing"},
    {94, "Skylake"},
    {158, "Kabylake"},
};

constexpr int32_t kSupportedModels[] = {26, 28, 37, 42, 44, 45, 46, 47, 58, 60,
                                        61, 62, 63, 79, 85, 86, 87, 94, 158};

bool IsSupportedModel(int32_t model) {
    for (int32_t supported : kSupportedModels)
        if (supported == model) return true;
    return false;
}

bool VendorIsIntel() {
    const platform::CpuidRegisters r = platform::Cpuid(0);
    char vendor[12];
    memcpy(vendor + 0, &r.ebx, 4);
    memcpy(vendor + 4, &r.edx, 4);
    memcpy(vendor + 8, &r.ecx, 4);
    return memcmp(vendor, "GenuineIntel", 12) == 0;
}

// The 48 bytes of leaves 0x80000002 to 0x80000004 and a terminating zero; empty when the
// processor does not have all three leaves (asking for a leaf above the highest one gives
// another leaf's registers, not a brand).
void ReadBrandBytes(char (&brand)[49]) {
    brand[0] = '\0';
    if (platform::Cpuid(0x80000000u).eax < 0x80000004u) return;
    for (uint32_t i = 0; i < 3; ++i) {
        const platform::CpuidRegisters r = platform::Cpuid(0x80000002u + i);
        memcpy(brand + i * 16 + 0, &r.eax, 4);
        memcpy(brand + i * 16 + 4, &r.ebx, 4);
        memcpy(brand + i * 16 + 8, &r.ecx, 4);
        memcpy(brand + i * 16 + 12, &r.edx, 4);
    }
    brand[48] = '\0';
}

ZString Decimal(int64_t value) {
    char text[32];
    snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
    return ZString::FromCString(text);
}

// One line on the standard error stream, ended and flushed.
void WriteErrorLine(const ZString& text) {
    fwrite(text.CStr(), 1, text.Length(), stderr);
    fputc('\n', stderr);
    fflush(stderr);
}

} // namespace

void DetectProcessor(SProcessorInfo& info) {
    info.m_bIsIntel = VendorIsIntel();

    char brand[49];
    ReadBrandBytes(brand);
    info.m_sBrand = ZString::FromCString(brand);

    platform::ProcessorCache caches[64];
    const int32_t cacheCount = platform::GetProcessorCaches(caches, 64);
    info.m_fL3CacheMiB = 0.0;
    for (int32_t i = 0; i < cacheCount && i < 64; ++i) {
        if (caches[i].m_nLevel == 3) {
            info.m_fL3CacheMiB = static_cast<double>(caches[i].m_nSizeBytes) / double(1 << 20);
            break;
        }
    }

    info.m_fPhysicalMemoryGiB = static_cast<float>(static_cast<double>(platform::GetPhysicalMemoryBytes()) /
                                                   double(uint64_t(1) << 30));
    info.m_nLogicalProcessors = static_cast<uint32_t>(platform::GetUsableProcessorCount());

    // Physical cores: the distinct cores of the processors this process may use.
    info.m_nPhysicalCores = static_cast<int32_t>(info.m_nLogicalProcessors);
    constexpr int32_t kMax = platform::kMaxLogicalProcessors;
    auto* processors = static_cast<platform::LogicalProcessor*>(MemAlloc(sizeof(platform::LogicalProcessor) * kMax));
    auto* seen = static_cast<bool*>(MemAlloc(kMax));
    if (processors != nullptr && seen != nullptr) {
        memset(seen, 0, kMax);
        const int32_t count = platform::GetLogicalProcessors(processors, kMax);
        int32_t cores = 0;
        for (int32_t i = 0; i < count && i < kMax; ++i) {
            const platform::LogicalProcessor& lp = processors[i];
            if (!lp.m_bUsable || lp.m_nCoreIndex < 0 || lp.m_nCoreIndex >= kMax || seen[lp.m_nCoreIndex]) continue;
            seen[lp.m_nCoreIndex] = true;
            ++cores;
        }
        if (cores > 0) info.m_nPhysicalCores = cores;
    }
    MemFree(seen);
    MemFree(processors);

    if (!CheckVendorAndFamily(info) || !CheckModel(info)) return;

    if (info.m_bIsIntel && platform::Cpuid(0).eax >= 0x16) {
        const platform::CpuidRegisters r = platform::Cpuid(0x16);
        info.m_bFrequencyFromCpuid = true;
        info.m_nMaxFrequencyMHz = r.ebx;
        info.m_nFrequencyMHz = r.eax;
        info.m_bHasFrequency = true;
    } else {
        uint32_t mhz = 0;
        if (platform::GetNominalProcessorFrequencyMHz(mhz)) {
            info.m_nFrequencyMHz = mhz;
            info.m_bHasFrequency = true;
        }
    }
}

bool CheckVendorAndFamily(SProcessorInfo& info) {
    if (!VendorIsIntel()) {
        info.m_bIsIntel = false;
        return false;
    }
    info.m_bIsIntel = true;
    const platform::CpuidRegisters leaf1 = platform::Cpuid(1);
    const uint32_t signature = leaf1.eax;
    info.m_nStepping = signature & 0xF;
    // The extended-family nibble goes above the base-family nibble (the two are not added).
    info.m_nFamily = static_cast<int32_t>(((signature >> 8) & 0xF) | ((signature >> 16) & 0xF0));
    info.m_nModel = static_cast<int32_t>(((signature >> 4) & 0xF) | ((signature >> 12) & 0xF0));
    info.m_nRawModel = info.m_nModel;

    if ((leaf1.ecx & 0x80000000u) != 0)
        WriteErrorLine("Detected a hypervisor/virtualization technology. Some metrics might not be available due to "
                       "configuration or availability of virtual hardware features."_zs);

    if (info.m_nFamily == 6) return true;
    WriteErrorLine(GetUnsupportedMessage(info) + " CPU Family: " + Decimal(info.m_nFamily));
    return false;
}

bool CheckModel(SProcessorInfo& info) {
    int32_t model = info.m_nModel;
    if (model == 30) model = 26;
    if (model == 53 || model == 54 || model == 55 || model == 76 || model == 77 || model == 92 || model == 95)
        model = 28;
    if (model == 69 || model == 70) model = 60;
    if (model == 71) model = 61;
    if (model == 78) model = 94;
    if (model == 142) model = 158;
    info.m_nModel = model;
    if (IsSupportedModel(model)) return true;

    // The brand without leading spaces and with every run of spaces reduced to one.
    char brand[49];
    ReadBrandBytes(brand);
    char cleaned[49];
    size_t used = 0;
    const char* p = brand;
    while (*p == ' ') ++p;
    for (; *p != '\0'; ++p) {
        if (*p == ' ' && used > 0 && cleaned[used - 1] == ' ') continue;
        cleaned[used++] = *p;
    }
    cleaned[used] = '\0';

    WriteErrorLine(GetUnsupportedMessage(info) + " CPU model number: " + Decimal(model) + " Brand: \"" +
                   ZString::FromCString(cleaned) + "\"");
    return false;
}

ZString GetCodename(const SProcessorInfo& info, int32_t model) {
    if (model < 0) model = info.m_nModel;
    for (const SCodename& entry : kCodenames)
        if (entry.m_nModel == model) return ZString::FromCString(entry.m_pName);
    return "unknown"_zs;
}

ZString GetSupportedCodenames(const SProcessorInfo& info) {
    ZString text;
    for (int32_t model = 0; model < 65535; ++model)
        if (IsSupportedModel(model)) text = text + GetCodename(info, model) + ", ";
    return text.Length() >= 2 ? text.Substring(0, static_cast<int32_t>(text.Length()) - 2) : text;
}

ZString GetUnsupportedMessage(const SProcessorInfo& info) {
    return "Error: unsupported processor. Only Intel(R) processors are supported (Atom(R) and microarchitecture "
           "codename "_zs +
           GetSupportedCodenames(info) + ").";
}
