#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/Processor.h"
#include "platform/os/ProcessorSet.h"
#include "platform/os/Event.h"
#include "platform/os/Thread.h"

#include <sched.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A throw-away directory laid out like /sys (and /proc, /sys/fs/cgroup where a test needs them).
class FakeTree : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vantor_processor_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
    }
    void TearDown() override { fs::remove_all(m_root); }

    void Write(const std::string& relative, const std::string& text) {
        fs::path path = m_root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    void Cpu(int cpu, const std::string& siblings, int package = 0) {
        std::string base = "devices/system/cpu/cpu" + std::to_string(cpu) + "/";
        Write(base + "topology/core_cpus_list", siblings + "\n");
        Write(base + "topology/physical_package_id", std::to_string(package) + "\n");
    }
    void Cache(int cpu, int index, int level, const std::string& type, const std::string& size,
               const std::string& shared) {
        std::string base = "devices/system/cpu/cpu" + std::to_string(cpu) + "/cache/index" + std::to_string(index) + "/";
        Write(base + "level", std::to_string(level) + "\n");
        Write(base + "type", type + "\n");
        Write(base + "size", size + "\n");
        Write(base + "shared_cpu_list", shared + "\n");
    }
    const char* Root() const { return m_rootText.assign(m_root.string()).c_str(); }
    std::string Path(const std::string& relative) const { return (m_root / relative).string(); }

    fs::path m_root;
    mutable std::string m_rootText;
};

TEST_F(FakeTree, CoresComeFromSiblingListsInOrderOfFirstAppearance) {
    // Two cores with two threads each, their siblings interleaved (0 with 2, 1 with 3).
    Write("devices/system/cpu/online", "0-3\n");
    Cpu(0, "0,2");
    Cpu(1, "1,3");
    Cpu(2, "0,2");
    Cpu(3, "1,3");
    Write("affinity", "0-2\n");

    platform::LogicalProcessor lps[8];
    ASSERT_EQ(platform::GetLogicalProcessors(lps, 8, Root()), 4);
    const int expectedCore[] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lps[i].m_nIndex, i);
        EXPECT_EQ(lps[i].m_nCoreIndex, expectedCore[i]);
        EXPECT_EQ(lps[i].m_nEfficiencyClass, 0);
        EXPECT_EQ(lps[i].m_bUsable, i < 3);
    }
    // A short buffer still learns the full count.
    EXPECT_EQ(platform::GetLogicalProcessors(lps, 1, Root()), 4);
}

TEST_F(FakeTree, OfflineProcessorsAreLeftOut) {
    Write("devices/system/cpu/online", "0,2\n");
    Cpu(0, "0");
    Cpu(1, "1");
    Cpu(2, "2");
    platform::LogicalProcessor lps[4];
    ASSERT_EQ(platform::GetLogicalProcessors(lps, 4, Root()), 2);
    EXPECT_EQ(lps[0].m_nIndex, 0);
    EXPECT_EQ(lps[1].m_nIndex, 2);
    EXPECT_EQ(lps[1].m_nCoreIndex, 1);
}

TEST_F(FakeTree, HybridDriverListsGiveTheEfficiencyClasses) {
    Write("devices/system/cpu/online", "0-5\n");
    for (int cpu = 0; cpu < 6; ++cpu) Cpu(cpu, cpu < 4 ? (cpu < 2 ? "0-1" : "2-3") : std::to_string(cpu));
    Write("devices/cpu_core/cpus", "0-3\n");
    Write("devices/cpu_atom/cpus", "4-5\n");
    platform::LogicalProcessor lps[6];
    ASSERT_EQ(platform::GetLogicalProcessors(lps, 6, Root()), 6);
    const int expectedClass[] = {1, 1, 1, 1, 0, 0};
    const int expectedCore[] = {0, 0, 1, 1, 2, 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(lps[i].m_nEfficiencyClass, expectedClass[i]) << i;
        EXPECT_EQ(lps[i].m_nCoreIndex, expectedCore[i]) << i;
    }
}

TEST_F(FakeTree, DistinctCapacitiesRankTheCores) {
    Write("devices/system/cpu/online", "0-2\n");
    const char* capacities[] = {"512", "1024", "1024"};
    for (int cpu = 0; cpu < 3; ++cpu) {
        Cpu(cpu, std::to_string(cpu));
        Write("devices/system/cpu/cpu" + std::to_string(cpu) + "/cpu_capacity", capacities[cpu]);
    }
    platform::LogicalProcessor lps[3];
    ASSERT_EQ(platform::GetLogicalProcessors(lps, 3, Root()), 3);
    EXPECT_EQ(lps[0].m_nEfficiencyClass, 0);
    EXPECT_EQ(lps[1].m_nEfficiencyClass, 1);
    EXPECT_EQ(lps[2].m_nEfficiencyClass, 1);
}

TEST_F(FakeTree, EqualCapacitiesMeanOneCoreType) {
    Write("devices/system/cpu/online", "0-1\n");
    for (int cpu = 0; cpu < 2; ++cpu) {
        Cpu(cpu, std::to_string(cpu));
        Write("devices/system/cpu/cpu" + std::to_string(cpu) + "/cpu_capacity", "1024");
    }
    platform::LogicalProcessor lps[2];
    ASSERT_EQ(platform::GetLogicalProcessors(lps, 2, Root()), 2);
    EXPECT_EQ(lps[0].m_nEfficiencyClass, 0);
    EXPECT_EQ(lps[1].m_nEfficiencyClass, 0);
}

TEST_F(FakeTree, MissingDescriptionIsAFailure) {
    platform::LogicalProcessor lps[2];
    platform::ProcessorCache caches[2];
    EXPECT_EQ(platform::GetLogicalProcessors(lps, 2, Root()), -1);
    EXPECT_EQ(platform::GetProcessorCaches(caches, 2, Root()), -1);
}

TEST_F(FakeTree, CachesAreListedOnceByLevelThenFirstProcessor) {
    Write("devices/system/cpu/online", "0-3\n");
    for (int cpu = 0; cpu < 4; ++cpu) {
        Cpu(cpu, std::to_string(cpu));
        Cache(cpu, 0, 1, "Data", "48K", std::to_string(cpu));
        Cache(cpu, 1, 1, "Instruction", "32K", std::to_string(cpu));
        Cache(cpu, 2, 2, "Unified", "1280K", cpu < 2 ? "0-1" : "2-3");
        Cache(cpu, 3, 3, "Unified", "24M", "0-3");
    }
    platform::ProcessorCache caches[16];
    ASSERT_EQ(platform::GetProcessorCaches(caches, 16, Root()), 11);
    // Level 1: data and instruction of each processor.
    EXPECT_EQ(caches[0].m_nLevel, 1);
    EXPECT_EQ(caches[0].m_eType, platform::ECacheType::Data);
    EXPECT_EQ(caches[0].m_nSizeBytes, 48u << 10);
    EXPECT_EQ(caches[1].m_eType, platform::ECacheType::Instruction);
    EXPECT_EQ(caches[6].m_nFirstProcessor, 3);
    // Level 2: one per pair.
    EXPECT_EQ(caches[8].m_nLevel, 2);
    EXPECT_EQ(caches[8].m_nFirstProcessor, 0);
    EXPECT_EQ(caches[8].m_nProcessorCount, 2);
    EXPECT_EQ(caches[8].m_nProcessorMask, 0x3u);
    EXPECT_EQ(caches[9].m_nFirstProcessor, 2);
    EXPECT_EQ(caches[9].m_nProcessorMask, 0xCu);
    EXPECT_EQ(caches[9].m_nSizeBytes, 1280u << 10);
    EXPECT_EQ(caches[6].m_nProcessorMask, 0x8u);
    // Level 3: one for all.
    EXPECT_EQ(caches[10].m_nLevel, 3);
    EXPECT_EQ(caches[10].m_nSizeBytes, uint64_t(24) << 20);
    EXPECT_EQ(caches[10].m_nProcessorCount, 4);
}

TEST_F(FakeTree, NumaNodesAreListedInNodeOrder) {
    uint32_t cpus[8];
    EXPECT_EQ(platform::GetNumaNodeCount(Root()), -1);
    EXPECT_EQ(platform::GetNumaNodeProcessors(0, cpus, 8, Root()), -1);
    Write("devices/system/node/online", "0,2\n"); // node numbers need not be dense
    Write("devices/system/node/node0/cpulist", "0-1,4-5\n");
    Write("devices/system/node/node2/cpulist", "2-3,6-7\n");
    EXPECT_EQ(platform::GetNumaNodeCount(Root()), 2);
    ASSERT_EQ(platform::GetNumaNodeProcessors(1, cpus, 8, Root()), 4);
    EXPECT_EQ(cpus[0], 2u);
    EXPECT_EQ(cpus[3], 7u);
    EXPECT_EQ(platform::GetNumaNodeProcessors(0, cpus, 2, Root()), 4); // the count even when cut
    EXPECT_EQ(cpus[1], 1u);
    EXPECT_EQ(platform::GetNumaNodeProcessors(2, cpus, 8, Root()), -1);
    EXPECT_EQ(platform::GetNumaNodeProcessors(-1, cpus, 8, Root()), -1);
}

TEST_F(FakeTree, CgroupQuotaOfTheGroupOrAnAncestorLimitsTheProcessors) {
    struct Case {
        const char* name;
        const char* selfCgroup;
        const char* files[4][2];
        int32_t expected;
    };
    const Case cases[] = {
        {"unified, no limit", "0::/a\n", {{"a/cpu.max", "max 100000\n"}}, -1},
        {"unified, 1.5 processors rounds up", "0::/a\n", {{"a/cpu.max", "150000 100000\n"}}, 2},
        {"unified, the ancestor's limit holds", "0::/a/b\n",
         {{"a/cpu.max", "300000 100000\n"}, {"a/b/cpu.max", "max 100000\n"}}, 3},
        {"unified, the smaller of two limits", "0::/a/b\n",
         {{"a/cpu.max", "800000 100000\n"}, {"a/b/cpu.max", "200000 100000\n"}}, 2},
        {"per-controller hierarchy", "4:cpu,cpuacct:/x\n2:memory:/x\n",
         {{"cpu,cpuacct/x/cpu.cfs_quota_us", "50000\n"}, {"cpu,cpuacct/x/cpu.cfs_period_us", "100000\n"}}, 1},
        {"per-controller, unlimited", "4:cpu,cpuacct:/\n",
         {{"cpu,cpuacct/cpu.cfs_quota_us", "-1\n"}, {"cpu,cpuacct/cpu.cfs_period_us", "100000\n"}}, -1},
    };
    for (const Case& c : cases) {
        fs::remove_all(m_root / "cg");
        Write("self_cgroup", c.selfCgroup);
        for (const auto& file : c.files)
            if (file[0] != nullptr) Write(std::string("cg/") + file[0], file[1]);
        std::string cg = Path("cg");
        EXPECT_EQ(platform::GetCgroupProcessorLimit(Path("self_cgroup").c_str(), cg.c_str()), c.expected) << c.name;
    }
}

TEST_F(FakeTree, NominalFrequencyFromTheDriverElseFromTheBootClock) {
    Write("cpuinfo", "processor\t: 0\nmodel name\t: X\ncpu MHz\t\t: 2445.6\n");
    uint32_t mhz = 0;
    ASSERT_TRUE(platform::GetNominalProcessorFrequencyMHz(mhz, Root(), Path("cpuinfo").c_str()));
    EXPECT_EQ(mhz, 2446u);
    Write("devices/system/cpu/cpu0/cpufreq/base_frequency", "2400000\n");
    ASSERT_TRUE(platform::GetNominalProcessorFrequencyMHz(mhz, Root(), Path("cpuinfo").c_str()));
    EXPECT_EQ(mhz, 2400u);
    fs::remove_all(m_root / "devices");
    Write("cpuinfo", "processor\t: 0\n");
    EXPECT_FALSE(platform::GetNominalProcessorFrequencyMHz(mhz, Root(), Path("cpuinfo").c_str()));
}

platform::CpuidRegisters ScriptedCpuid(uint32_t leaf, uint32_t subleaf, void*) {
    return {leaf, subleaf, 7, 9};
}

TEST(Processor, CpuidGoesThroughTheInstalledSource) {
    platform::SetCpuidSource(ScriptedCpuid, nullptr);
    platform::CpuidRegisters r = platform::Cpuid(0x16, 2);
    platform::SetCpuidSource(nullptr, nullptr);
    EXPECT_EQ(r.eax, 0x16u);
    EXPECT_EQ(r.ebx, 2u);
    EXPECT_EQ(r.ecx, 7u);
    // The instruction again: leaf 0 reports at least leaf 1.
    EXPECT_GE(platform::Cpuid(0).eax, 1u);
}

TEST(Processor, TheRealDescriptionAgreesWithTheAffinityMask) {
    platform::LogicalProcessor lps[platform::kMaxLogicalProcessors];
    int32_t count = platform::GetLogicalProcessors(lps, platform::kMaxLogicalProcessors);
    ASSERT_GE(count, 1);
    uint32_t usable = 0;
    for (int32_t i = 0; i < count; ++i) usable += lps[i].m_bUsable ? 1 : 0;
    EXPECT_EQ(usable, platform::GetAvailableProcessorCount());
    EXPECT_LE(platform::GetUsableProcessorCount(), static_cast<int32_t>(usable));
    EXPECT_GT(platform::GetPhysicalMemoryBytes(), 0u);
}

// The processors a thread may run on, by thread id.
std::vector<uint32_t> AffinityOf(uint32_t tid) {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<uint32_t> result;
    if (sched_getaffinity(static_cast<pid_t>(tid), sizeof set, &set) != 0) return result;
    for (uint32_t cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) result.push_back(cpu);
    return result;
}

TEST(Processor, AThreadWhoseSelectionIsClearedRunsOnTheProcessDefaultAgain) {
    std::vector<uint32_t> available;
    ASSERT_TRUE(platform::GetAvailableProcessors(&available));
    platform::Event stop(platform::EventReset::Manual);
    platform::Thread thread;
    ASSERT_TRUE(thread.Start([](void* event) -> uint32_t {
        static_cast<platform::Event*>(event)->Wait();
        return 0;
    }, &stop, 0, "affinity"));
    while (thread.GetId() == 0) sched_yield();

    platform::IThreadPlacement* placement = platform::GetThreadPlacement();
    const uint32_t one = platform::kProcessorSetIdBase + available.front();
    EXPECT_TRUE(placement->SetThreadProcessorSets(thread, &one, 1));
    EXPECT_EQ(AffinityOf(thread.GetId()), std::vector<uint32_t>{available.front()});
    // Making the processors available now the process default changes nothing for the process.
    std::vector<uint32_t> sets;
    for (uint32_t cpu : available) sets.push_back(platform::kProcessorSetIdBase + cpu);
    EXPECT_TRUE(placement->SetProcessProcessorSets(sets.data(), int32_t(sets.size())));
    EXPECT_TRUE(placement->SetThreadProcessorSets(thread, &one, 1));
    EXPECT_TRUE(placement->SetThreadProcessorSets(thread, nullptr, 0));
    EXPECT_EQ(AffinityOf(thread.GetId()), available);
    EXPECT_FALSE(placement->SetProcessProcessorSets(nullptr, 0));
    // A selection that names no processor is refused.
    const uint32_t notASet = 7;
    EXPECT_FALSE(placement->SetThreadProcessorSets(thread, &notASet, 1));
    EXPECT_FALSE(placement->SetThreadProcessorSets(thread, &one, -1));
    const uint32_t id = thread.GetId();
    stop.Set();
    thread.Join();

    // Once the thread has ended, binding it is refused and told apart from other refusals.
    bool ended = false;
    EXPECT_FALSE(platform::SetThreadAffinityById(id, available, &ended));
    EXPECT_TRUE(ended);
    const uint32_t beyond[] = {1u << 16};
    EXPECT_FALSE(platform::SetThreadAffinityById(0, beyond, &ended));
    EXPECT_FALSE(ended);
    EXPECT_FALSE(platform::SetThreadAffinityById(0, {}, &ended));
}

} // namespace
