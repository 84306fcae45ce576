#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>
#include <map>
#include <string>

#include "application/services/ApplicationOptions.h"
#include "application/services/ProcessorInfo.h"
#include "application/services/ProcessorRecords.h"
#include "application/services/tests/PlacementRecorder.h"
#include "platform/os/Processor.h"
#include "platform/os/ProcessorSet.h"
#include "runtime/core/module/ZScopedTestApplication.h"

namespace {

using servicestest::MakeTopology;
using servicestest::PlacementRecorder;
using servicestest::ScopedTopology;

ZString Z(const char* text) { return ZString::FromCString(text); }

class OptionsTest : public ::testing::Test {
protected:
    ZScopedTestApplication m_App; // fresh options for every test
};

// ---- Options ------------------------------------------------------------------------------------

TEST_F(OptionsTest, NamesAreKeptInLowerCase) {
    SetApplicationOption(Z("Scheduling_UseCPUSets"), Z("No"));
    EXPECT_EQ(GetApplicationOption(Z("scheduling_usecpusets")), Z("No"));
    EXPECT_EQ(GetApplicationOption(Z("SCHEDULING_USECPUSETS")), Z("No"));
    SetApplicationOption(Z("SCHEDULING_USECPUSETS"), Z("1"));
    EXPECT_EQ(GetApplicationOption(Z("Scheduling_UseCPUSets")), Z("1"));
    EXPECT_TRUE(GetApplicationOption(Z("absent")).IsEmpty());
    SetApplicationOption(Z("scheduling_usecpusets"), ZString()); // an empty value removes the option
    EXPECT_TRUE(GetApplicationOption(Z("Scheduling_UseCPUSets")).IsEmpty());
}

TEST_F(OptionsTest, BooleanOptionsReadTheirWordsElseTheDefault) {
    const std::pair<const char*, int> cases[] = {
        {"1", 1}, {"true", 1}, {"TRUE", 1}, {"Yes", 1}, {"0", 0}, {"false", 0}, {"NO", 0},
        {"", -1}, {"2", -1}, {"on", -1}, {" yes", -1},
    };
    for (const auto& [text, expected] : cases) {
        SetApplicationOption(Z("flag"), Z(text));
        for (bool fallback : {false, true}) {
            const bool want = expected < 0 ? fallback : expected == 1;
            EXPECT_EQ(GetApplicationOptionBool(Z("Flag"), fallback), want) << "'" << text << "'";
        }
    }
    EXPECT_TRUE(GetApplicationOptionBool(Z("missing"), true));
}

TEST_F(OptionsTest, IntegerOptionsReadTheirLeadingDigits) {
    const std::pair<const char*, int32_t> cases[] = {
        {"12", 12}, {"-1", -1}, {"+7", 7}, {"3x", 3}, {"abc", 0}, {"  5", 5}, {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto& [text, expected] : cases) {
        SetApplicationOption(Z("count"), Z(text));
        EXPECT_EQ(GetApplicationOptionInt(Z("count"), 42), expected) << text;
    }
    SetApplicationOption(Z("count"), ZString());
    EXPECT_EQ(GetApplicationOptionInt(Z("count"), 42), 42);
    EXPECT_EQ(GetApplicationOptionInt(Z("missing"), -3), -3);
}

TEST_F(OptionsTest, SchedulingModesAcceptOnlyOneAndTwo) {
    const std::pair<const char*, int32_t> cases[] = {{"1", 1}, {"2", 2}, {"3", 0}, {"-1", 0}, {"x", 0}, {"", 0}};
    for (const auto& [text, expected] : cases) {
        SetApplicationOption(Z("Scheduling_CPUSmtMode"), Z(text));
        SetApplicationOption(Z("Scheduling_CPUSetMode"), Z(text));
        EXPECT_EQ(GetCpuSmtMode(), expected) << text;
        EXPECT_EQ(GetCpuSetMode(), expected) << text;
    }
}

// ---- Processor identification -------------------------------------------------------------------

// A scripted processor: vendor, leaf-1 signature and flags, the highest standard leaf and the
// brand string.
struct SScript {
    const char* m_pVendor = "GenuineIntel";
    uint32_t m_nSignature = 0;
    uint32_t m_nLeaf1Ecx = 0;
    uint32_t m_nMaxLeaf = 0x16;
    uint32_t m_nMaxExtendedLeaf = 0x80000008u;
    char m_aBrand[49] = {};
    uint32_t m_nBaseMHz = 3000;
    uint32_t m_nMaxMHz = 4500;
    int32_t m_nMissingLeavesRead = 0; // extended leaves asked for above the highest one
};

uint32_t Signature(uint32_t family, uint32_t extendedFamily, uint32_t model, uint32_t extendedModel, uint32_t stepping) {
    return stepping | (model << 4) | (family << 8) | (extendedModel << 16) | (extendedFamily << 20);
}

platform::CpuidRegisters Scripted(uint32_t leaf, uint32_t, void* context) {
    auto* s = static_cast<SScript*>(context);
    platform::CpuidRegisters r{};
    if (leaf > s->m_nMaxExtendedLeaf) ++s->m_nMissingLeavesRead;
    if (leaf == 0) {
        r.eax = s->m_nMaxLeaf;
        memcpy(&r.ebx, s->m_pVendor + 0, 4);
        memcpy(&r.edx, s->m_pVendor + 4, 4);
        memcpy(&r.ecx, s->m_pVendor + 8, 4);
    } else if (leaf == 1) {
        r.eax = s->m_nSignature;
        r.ecx = s->m_nLeaf1Ecx;
    } else if (leaf == 0x16) {
        r.eax = s->m_nBaseMHz;
        r.ebx = s->m_nMaxMHz;
    } else if (leaf == 0x80000000u) {
        r.eax = s->m_nMaxExtendedLeaf;
    } else if (leaf >= 0x80000002u && leaf <= 0x80000004u) {
        memcpy(&r, s->m_aBrand + (leaf - 0x80000002u) * 16, 16);
    }
    return r;
}

class ProcessorInfoTest : public ::testing::Test {
protected:
    void TearDown() override { platform::SetCpuidSource(nullptr, nullptr); }

    // Runs the detection on the script and returns what it wrote to the error stream.
    std::string Detect(SScript& script, SProcessorInfo& info) {
        platform::SetCpuidSource(&Scripted, &script);
        testing::internal::CaptureStderr();
        DetectProcessor(info);
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(ProcessorInfoTest, SupportedModelsAreNormalisedAndGetTheirFrequencyFromCpuid) {
    const std::pair<uint32_t, int32_t> models[] = {{142, 158}, {30, 26}, {95, 28}, {70, 60}, {71, 61}, {78, 94}, {85, 85}};
    for (const auto& [raw, normalised] : models) {
        SScript script;
        script.m_nSignature = Signature(6, 0, raw & 0xF, raw >> 4, 9);
        strcpy(script.m_aBrand, "Intel(R) Core(TM) i7");
        SProcessorInfo info{};
        EXPECT_EQ(Detect(script, info), "") << raw;
        EXPECT_TRUE(info.m_bIsIntel);
        EXPECT_EQ(info.m_nFamily, 6);
        EXPECT_EQ(info.m_nRawModel, int32_t(raw));
        EXPECT_EQ(info.m_nModel, normalised);
        EXPECT_EQ(info.m_nStepping, 9u);
        EXPECT_EQ(info.m_sBrand, Z("Intel(R) Core(TM) i7"));
        EXPECT_TRUE(info.m_bHasFrequency);
        EXPECT_TRUE(info.m_bFrequencyFromCpuid);
        EXPECT_EQ(info.m_nFrequencyMHz, 3000u);
        EXPECT_EQ(info.m_nMaxFrequencyMHz, 4500u);
        EXPECT_GE(info.m_nLogicalProcessors, 1u);
        EXPECT_GE(info.m_nPhysicalCores, 1);
        EXPECT_GT(info.m_fPhysicalMemoryGiB, 0.0f);
    }
}

TEST_F(ProcessorInfoTest, AnOldFamilyIsReportedAndGetsNoFrequency) {
    SScript script;
    script.m_nSignature = Signature(15, 0, 2, 0, 1);
    SProcessorInfo info{};
    const std::string text = Detect(script, info);
    EXPECT_EQ(info.m_nFamily, 15);
    EXPECT_FALSE(info.m_bHasFrequency);
    EXPECT_EQ(text, std::string(GetUnsupportedMessage(info).CStr()) + " CPU Family: 15\n");
}

TEST_F(ProcessorInfoTest, TheExtendedFamilyGoesAboveTheBaseFamily) {
    SScript script;
    script.m_nSignature = Signature(15, 1, 1, 0, 0); // base 15, extended 1: 0x1F, not 16
    SProcessorInfo info{};
    Detect(script, info);
    EXPECT_EQ(info.m_nFamily, 0x1F);
}

TEST_F(ProcessorInfoTest, AnotherVendorIsQuietAndStillDescribed) {
    SScript script;
    script.m_pVendor = "AuthenticAMD";
    script.m_nSignature = Signature(15, 8, 1, 3, 0);
    strcpy(script.m_aBrand, "Some Processor");
    SProcessorInfo info{};
    EXPECT_EQ(Detect(script, info), "");
    EXPECT_FALSE(info.m_bIsIntel);
    EXPECT_EQ(info.m_nFamily, 0); // not read
    EXPECT_FALSE(info.m_bHasFrequency);
    EXPECT_EQ(info.m_sBrand, Z("Some Processor"));
    EXPECT_GT(info.m_fPhysicalMemoryGiB, 0.0f);
}

TEST_F(ProcessorInfoTest, WithoutLeaf16TheFrequencyComesFromTheSystem) {
    SScript script;
    script.m_nSignature = Signature(6, 0, 0xE, 9, 0); // 158
    script.m_nMaxLeaf = 0x15;
    SProcessorInfo info{};
    Detect(script, info);
    uint32_t mhz = 0;
    const bool known = platform::GetNominalProcessorFrequencyMHz(mhz);
    EXPECT_FALSE(info.m_bFrequencyFromCpuid);
    EXPECT_EQ(info.m_bHasFrequency, known);
    if (known) {
        EXPECT_EQ(info.m_nFrequencyMHz, mhz);
    }
    EXPECT_EQ(info.m_nMaxFrequencyMHz, 0u);
}

TEST_F(ProcessorInfoTest, AnUnsupportedModelPrintsTheCleanedBrand) {
    SScript script;
    script.m_nSignature = Signature(6, 0, 0xA, 9, 0); // 154
    strcpy(script.m_aBrand, "   Intel(R)   Core(TM)  i9  ");
    script.m_nMaxExtendedLeaf = 0x80000004u;
    SProcessorInfo info{};
    const std::string text = Detect(script, info);
    EXPECT_EQ(info.m_nModel, 154);
    EXPECT_FALSE(info.m_bHasFrequency);
    EXPECT_EQ(info.m_sBrand, Z("   Intel(R)   Core(TM)  i9  ")); // the record keeps it as read
    EXPECT_EQ(text, std::string(GetUnsupportedMessage(info).CStr()) +
                        " CPU model number: 154 Brand: \"Intel(R) Core(TM) i9 \"\n");
}

TEST_F(ProcessorInfoTest, AHypervisorIsMentionedAndDetectionGoesOn) {
    SScript script;
    script.m_nSignature = Signature(6, 0, 0xE, 5, 0); // 94
    script.m_nLeaf1Ecx = 0x80000000u;
    SProcessorInfo info{};
    const std::string text = Detect(script, info);
    EXPECT_EQ(text, "Detected a hypervisor/virtualization technology. Some metrics might not be available due to "
                    "configuration or availability of virtual hardware features.\n");
    EXPECT_TRUE(info.m_bHasFrequency);
}

TEST_F(ProcessorInfoTest, NoBrandLeavesMeansAnEmptyBrand) {
    SScript script;
    script.m_nSignature = Signature(6, 0, 0xE, 5, 0);
    script.m_nMaxExtendedLeaf = 0x80000001u;
    strcpy(script.m_aBrand, "ignored");
    SProcessorInfo info{};
    Detect(script, info);
    EXPECT_TRUE(info.m_sBrand.IsEmpty());
    EXPECT_EQ(script.m_nMissingLeavesRead, 0);
}

TEST_F(ProcessorInfoTest, AnUnsupportedModelWithoutBrandLeavesPrintsAnEmptyBrand) {
    // The model check reads the brand again: not from leaves the processor does not have.
    SScript script;
    script.m_nSignature = Signature(6, 0, 0xA, 9, 0); // 154
    script.m_nMaxExtendedLeaf = 0x80000003u;
    strcpy(script.m_aBrand, "never read");
    SProcessorInfo info{};
    const std::string text = Detect(script, info);
    EXPECT_EQ(script.m_nMissingLeavesRead, 0);
    EXPECT_TRUE(info.m_sBrand.IsEmpty());
    EXPECT_EQ(text, std::string(GetUnsupportedMessage(info).CStr()) + " CPU model number: 154 Brand: \"\"\n");
}

TEST(ProcessorCodenames, TheSupportedListAndTheMessage) {
    SProcessorInfo info{};
    info.m_nModel = 60;
    EXPECT_EQ(GetCodename(info, -1), Z("Haswell"));
    EXPECT_EQ(GetCodename(info, 30), Z("Nehalem/Nehalem-EP"));
    EXPECT_EQ(GetCodename(info, 12), Z("unknown"));
    const std::string list = GetSupportedCodenames(info).CStr();
    EXPECT_EQ(list.rfind("Nehalem/Nehalem-EP, Atom(tm), Westmere/Clarkdale, ", 0), 0u) << list;
    const std::string tail = "Skylake, Kabylake";
    EXPECT_EQ(list.substr(list.size() - tail.size()), tail);
    EXPECT_EQ(list.find("Nehalem/Nehalem-EP", 1), std::string::npos); // model 30 is not listed twice
    const std::string message = GetUnsupportedMessage(info).CStr();
    EXPECT_EQ(message, "Error: unsupported processor. Only Intel(R) processors are supported (Atom(R) and "
                       "microarchitecture codename " + list + ").");
}

// ---- Topology and placement ---------------------------------------------------------------------

TEST(ProcessorTopology, ListsComeFromTheUsableProcessors) {
    // Two performance cores with two threads each (processors 0-3), two efficiency processors
    // (4, 5) and one processor (6) this process may not use.
    const platform::LogicalProcessor processors[] = {
        {0, 0, 0, 1, true}, {1, 0, 0, 1, true}, {2, 1, 0, 1, true}, {3, 1, 0, 1, true},
        {4, 2, 0, 0, true}, {5, 3, 0, 0, true}, {6, 4, 0, 0, false},
    };
    const platform::ProcessorCache caches[] = {
        {1, platform::ECacheType::Data, 48 << 10, 0, 2, 0x3},
        {1, platform::ECacheType::Instruction, 32 << 10, 0, 2, 0x3},
        {1, platform::ECacheType::Data, 48 << 10, 2, 2, 0xC},
        {2, platform::ECacheType::Unified, 2 << 20, 4, 2, 0x30},
        {3, platform::ECacheType::Unified, 30 << 20, 0, 7, 0x7F},
        {4, platform::ECacheType::Unified, 64 << 20, 0, 7, 0x7F}, // no list for level 4
    };
    SProcessorTopology* topology = BuildProcessorTopology(processors, 7, caches, 6);
    ASSERT_NE(topology, nullptr);
    auto indices = [](const TArray<SCpuSetEntry>& list) {
        std::string text;
        for (const SCpuSetEntry& e : list) text += std::to_string(e.m_nLogicalIndex);
        return text;
    };
    EXPECT_TRUE(topology->m_bHybrid);
    EXPECT_EQ(indices(topology->m_aAll), "012345");
    EXPECT_EQ(indices(topology->m_aCores), "0245");
    EXPECT_EQ(indices(topology->m_aPerformance), "0123");
    EXPECT_EQ(indices(topology->m_aEfficiency), "45");
    auto caches_ = [](const TArray<SCacheEntry>& list) {
        std::string text;
        for (const SCacheEntry& c : list)
            text += std::to_string(c.m_nProcessorMask) + "/" + std::to_string(c.m_nType) + "/" +
                    std::to_string(c.m_nSize >> 10) + " ";
        return text;
    };
    // Every cache of a level, with its processors, type code (1 data, 2 instruction, 3 unified)
    // and size.
    EXPECT_EQ(caches_(topology->m_aCacheL1), "3/1/48 3/2/32 12/1/48 ");
    EXPECT_EQ(caches_(topology->m_aCacheL2), "48/3/2048 ");
    EXPECT_EQ(caches_(topology->m_aCacheL3), "127/3/30720 ");
    EXPECT_EQ(topology->m_nReserved, 0);
    EXPECT_EQ(topology->m_aAll[5].m_nProcessorSetId, platform::kProcessorSetIdBase + 5);
    EXPECT_EQ(topology->m_aAll[3].m_nCoreIndex, 1);
    EXPECT_EQ(topology->m_aAll[3].m_nEfficiencyClass, 1);
    DeleteProcessorTopology(topology);

    // One core type: every processor is a performance processor.
    SProcessorTopology* plain = MakeTopology(3, 2, 0);
    EXPECT_FALSE(plain->m_bHybrid);
    EXPECT_EQ(plain->m_aPerformance.Size(), 6u);
    EXPECT_TRUE(plain->m_aEfficiency.IsEmpty());
    EXPECT_EQ(plain->m_aCores.Size(), 3u);
    DeleteProcessorTopology(plain);
}

TEST(ProcessorTopology, ThreadsArePlacedByKind) {
    struct Case {
        const char* name;
        int32_t perfCores, effCores, kind;
        bool flag;
        const char* useCpuSets;
        int32_t sets; // -1: not placed; 0: the selection is cleared
    };
    const Case cases[] = {
        {"mode 2 on efficiency processors", 6, 4, 2, false, nullptr, 4},
        {"mode 2 without efficiency processors clears the selection", 6, 0, 2, false, nullptr, 0},
        {"mode 2 needs 6 performance processors", 5, 4, 2, false, nullptr, -1},
        {"mode 1 on performance processors", 6, 4, 1, false, nullptr, 6},
        {"mode 1 with the flag on one per core", 6, 4, 1, true, nullptr, 10},
        {"mode 1 needs 6 performance processors", 5, 4, 1, false, nullptr, -1},
        {"other modes do nothing", 8, 4, 3, false, nullptr, -1},
        {"mode 0 does nothing", 8, 4, 0, false, nullptr, -1},
        {"cpu sets off", 8, 4, 2, false, "false", -1},
    };
    for (const Case& c : cases) {
        ZScopedTestApplication application;
        if (c.useCpuSets != nullptr) SetApplicationOption(Z("Scheduling_UseCPUSets"), Z(c.useCpuSets));
        ScopedTopology topology(MakeTopology(c.perfCores, 1, c.effCores));
        PlacementRecorder recorder;
        platform::Thread thread;
        ApplyThreadCpuSets(thread, c.kind, c.flag);
        const auto calls = recorder.Calls();
        if (c.sets < 0) {
            EXPECT_TRUE(calls.empty()) << c.name;
        } else {
            ASSERT_EQ(calls.size(), 1u) << c.name;
            EXPECT_EQ(calls[0].m_aSets.size(), size_t(c.sets)) << c.name;
        }
    }
    // No topology: nothing.
    SProcessorTopology* previous = SetProcessorTopology(nullptr);
    PlacementRecorder recorder;
    platform::Thread thread;
    ApplyThreadCpuSets(thread, 2, false);
    EXPECT_TRUE(recorder.Calls().empty());
    SetProcessorTopology(previous);
}

TEST(ProcessorTopology, TheCallingThreadIsPlacedTheSameWay) {
    ZScopedTestApplication application;
    ScopedTopology topology(MakeTopology(6, 2, 4));
    PlacementRecorder recorder;
    ApplyCurrentThreadCpuSets(1, true); // the main thread with "DisableSMT": one per core
    ApplyCurrentThreadCpuSets(0, true);
    const auto calls = recorder.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].m_nThreadId, platform::GetCurrentThreadId());
    EXPECT_EQ(calls[0].m_aSets.size(), 10u);
}

TEST(ProcessorRecords, TheFirstUserAcquiresAndTheLastOneIsToldSo) {
    AcquireProcessorRecords();
    SProcessorInfo* info = GetProcessorInfo();
    SProcessorTopology* topology = GetProcessorTopology();
    ASSERT_NE(info, nullptr);
    ASSERT_NE(topology, nullptr);
    EXPECT_GE(info->m_nLogicalProcessors, 1u);
    EXPECT_EQ(topology->m_aAll.Size(), uint32_t(platform::GetAvailableProcessorCount()));
    InitProcessorInfo(); // the same call: a second user
    EXPECT_EQ(GetProcessorInfo(), info);
    EXPECT_EQ(GetProcessorTopology(), topology);
    EXPECT_FALSE(DropProcessorRecordsUser());
    EXPECT_TRUE(DropProcessorRecordsUser());
    EXPECT_FALSE(DropProcessorRecordsUser()); // no users left: nothing to drop
    DeleteProcessorTopology(SetProcessorTopology(nullptr));
    DeleteObject(SetProcessorInfo(nullptr));
}

namespace numa {

namespace fs = std::filesystem;

// A folder laid out like /sys with two NUMA nodes (0: processors 0-1, 1: processors 2-3).
class NumaAffinity : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vantor_numa_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        Write("devices/system/node/online", "0-1\n");
        Write("devices/system/node/node0/cpulist", "0-1\n");
        Write("devices/system/node/node1/cpulist", "2-3\n");
    }
    void TearDown() override { fs::remove_all(m_Root); }
    void Write(const std::string& relative, const std::string& text) {
        const fs::path path = fs::path(m_Root) / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    std::string m_Root;
};

TEST_F(NumaAffinity, TheOptionChoosesTheNodeTheProcessIsRestrictedTo) {
    const uint32_t base = platform::kProcessorSetIdBase;
    struct Case {
        const char* option; // null: absent
        std::vector<uint32_t> sets; // empty: nothing changed
    };
    const Case cases[] = {
        {nullptr, {base + 0, base + 1}},
        {"0", {base + 0, base + 1}},
        {"1", {base + 2, base + 3}},
        {"-1", {}},
        {"5", {}}, // no such node
        {"-3", {}},
    };
    for (const Case& c : cases) {
        ZScopedTestApplication application;
        if (c.option != nullptr) SetApplicationOption(Z("NumaNumaIei"), Z(c.option));
        PlacementRecorder recorder;
        ApplyNumaAffinity(m_Root.c_str());
        const auto calls = recorder.ProcessCalls();
        if (c.sets.empty()) {
            EXPECT_TRUE(calls.empty()) << (c.option ? c.option : "absent");
        } else {
            ASSERT_EQ(calls.size(), 1u) << (c.option ? c.option : "absent");
            EXPECT_EQ(calls[0], c.sets) << (c.option ? c.option : "absent");
        }
        EXPECT_TRUE(recorder.Calls().empty()); // no single thread is touched
    }
    // Without a description of the nodes nothing changes.
    fs::remove_all(fs::path(m_Root) / "devices");
    ZScopedTestApplication application;
    PlacementRecorder recorder;
    ApplyNumaAffinity(m_Root.c_str());
    EXPECT_TRUE(recorder.ProcessCalls().empty());
}

TEST(ProcessorRecords, SmtModeTwoMakesOneProcessorPerCoreTheProcessDefault) {
    for (const char* mode : {"2", "1", "0"}) {
        ZScopedTestApplication application;
        SetApplicationOption(Z("Scheduling_CPUSmtMode"), Z(mode));
        PlacementRecorder recorder;
        SProcessorTopology* topology = BuildProcessorTopology();
        ASSERT_NE(topology, nullptr);
        const auto calls = recorder.ProcessCalls();
        if (strcmp(mode, "2") == 0) {
            ASSERT_EQ(calls.size(), 1u);
            ASSERT_EQ(calls[0].size(), topology->m_aCores.Size());
            for (uint32_t i = 0; i < topology->m_aCores.Size(); ++i)
                EXPECT_EQ(calls[0][i], topology->m_aCores[i].m_nProcessorSetId);
        } else {
            EXPECT_TRUE(calls.empty()) << mode;
        }
        DeleteProcessorTopology(topology);
    }
}

} // namespace numa

} // namespace
