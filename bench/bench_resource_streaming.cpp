// Resource streaming: resources per second from the request to Valid, through the resource
// streamer on each device, against a plain positioned-read loop over the same package file (warm
// page cache). Cases: 100,000 resources of 1 KiB and 1,000 of 1 MiB, stored plain or as LZ4
// blocks. The installer only marks each resource Valid (on the main thread, which runs the
// manager's updates); the data is freed with its reader.
//
//   build/bench/bench_resource_streaming --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/Clock.h"
#include "platform/os/File.h"
#include "platform/os/Thread.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/PackageFiles.h"
#include "runtime/resource/ResourceTypes.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/resource/ZResourceStreamer.h"
#include "runtime/resource/ZResourceTable.h"
#include "tools/packagewriter/ZPackageWriter.h"

namespace {

constexpr uint32_t kType = MakeResourceType("BNCH");

// A folder for the packages, removed when the program ends.
class ZBenchFolder {
public:
    ZBenchFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vantor3-bench-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) m_sPath = pattern;
        ::mkdir((m_sPath + "/runtime").c_str(), 0755);
    }
    ~ZBenchFolder() {
        if (m_sPath.empty()) return;
        nftw(m_sPath.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
             FTW_DEPTH | FTW_PHYS);
    }
    const std::string& Path() const { return m_sPath; }

private:
    std::string m_sPath;
};

ZBenchFolder& Folder() {
    static ZBenchFolder s_Folder;
    return s_Folder;
}

struct SPackage {
    std::string m_sPath;
    std::vector<ZRuntimeResourceID> m_aIds;
    std::vector<std::pair<uint64_t, uint32_t>> m_aStored; // offset and stored size of each resource
    uint64_t m_nStoredBytes = 0;
    uint64_t m_nDataBytes = 0;
};

// Data that compresses by matches, as real resource data does: 32-byte pieces taken from a small
// set of random ones.
void FillData(std::vector<uint8_t>& data, std::mt19937& random) {
    static const std::vector<uint8_t> s_Pieces = [] {
        std::vector<uint8_t> pieces(64 * 32);
        std::mt19937 seed(1234);
        for (uint8_t& byte : pieces) byte = uint8_t(seed());
        return pieces;
    }();
    for (size_t at = 0; at < data.size(); at += 32) {
        const size_t piece = random() % 64;
        const size_t length = std::min<size_t>(32, data.size() - at);
        std::memcpy(data.data() + at, s_Pieces.data() + piece * 32, length);
        data[at] ^= uint8_t(random()); // a little noise
    }
}

const SPackage& GetPackage(uint32_t count, uint32_t size, bool compressed) {
    static std::map<std::tuple<uint32_t, uint32_t, bool>, std::unique_ptr<SPackage>> s_Packages;
    std::unique_ptr<SPackage>& package = s_Packages[{count, size, compressed}];
    if (package) return *package;
    package = std::make_unique<SPackage>();
    package->m_sPath = Folder().Path() + "/runtime/chunk" + std::to_string(count) + "x" + std::to_string(size) +
                       (compressed ? "lz4" : "") + ".rpkg";
    std::mt19937 random(count ^ size);
    std::vector<uint8_t> data(size);
    ZPackageWriter writer;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string path = "assembly:/bench/" + std::to_string(size) + "/" + std::to_string(i);
        package->m_aIds.push_back(ZRuntimeResourceID::FromResourceID(ZString::FromCString(path.c_str())));
        FillData(data, random);
        writer.AddResource(package->m_aIds.back(), kType, data.data(), size).m_bCompress = compressed;
    }
    ZString error;
    if (!writer.WriteFile(ZString::FromCString(package->m_sPath.c_str()), error)) std::abort();
    SPackageFileRecord record;
    if (!ReadPackageFile(ZString::FromCString(package->m_sPath.c_str()), record, error)) std::abort();
    for (const SPackageIndexEntry& entry : record.m_aIndex) {
        const uint32_t stored = entry.m_nSizeWord & package_format::kStoredSizeMask;
        package->m_aStored.emplace_back(entry.m_nDataOffset, stored != 0 ? stored : size);
        package->m_nStoredBytes += stored != 0 ? stored : size;
    }
    package->m_nDataBytes = uint64_t(count) * size;
    return *package;
}

// Marks each resource Valid; keeps nothing.
class ZBenchInstaller final : public TResourceInstallerBase<ZBenchInstaller> {
public:
    ZBenchInstaller() : TResourceInstallerBase(kType) {}
    ~ZBenchInstaller() override { Unregister(); }
    bool Install(SResourcePending& pending) override {
        ZResourceTable* table = GetResourceTable();
        table->SetInstalledObject(pending.GetIndex(), this);
        table->SetState(pending.GetIndex(), RESOURCE_STATE_VALID);
        m_nInstalled.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    bool MustInstallOnMainThread() override { return true; }
    void ReleaseResource(const ZRuntimeResourceID&, void*, uint32_t) override {}

    std::atomic<uint32_t> m_nInstalled{0};
};

void SetRates(benchmark::State& state, const SPackage& package) {
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(package.m_aIds.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(package.m_nDataBytes));
    state.counters["stored MiB"] = double(package.m_nStoredBytes) / (1 << 20);
}

// Arguments: count, size, compressed, device (1 request-queue, 2 package-file).
void BM_StreamToValid(benchmark::State& state) {
    const uint32_t count = uint32_t(state.range(0));
    const uint32_t size = uint32_t(state.range(1));
    const SPackage& package = GetPackage(count, size, state.range(2) != 0);
    ZScopedTestApplication application;
    application.SetOption("PROJECT_PATH"_zs, ZString::FromCString((Folder().Path() + "/").c_str()));
    application.SetOption("RUNTIME_PATH"_zs, "runtime"_zs);
    application.SetOption("USE_PACKAGE_FILES"_zs, "true"_zs);
    RegisterResourceTypes();
    auto table = std::make_unique<ZResourceTable>(true);
    SetResourceTable(table.get());
    auto manager = std::make_unique<ZResourceManager>(table.get());
    SetResourceManager(manager.get());
    auto streamer = std::make_unique<ZResourceStreamer>(manager.get(), ZResourceStreamer::EDeviceKind(state.range(3)));
    manager->SetStreamer(streamer.get());
    {
        ZBenchInstaller installer;
        TArray<ZString> paths;
        paths.PushBack(ZString::FromCString(package.m_sPath.c_str()));
        if (!MountPackageFiles(paths, ZResourceTable::MOUNT_BASE)) std::abort();
        std::vector<ZResourcePtr> pointers;
        pointers.reserve(count);
        for (auto _ : state) {
            installer.m_nInstalled.store(0);
            const int64_t start = platform::GetPerformanceCounter();
            for (const ZRuntimeResourceID& id : package.m_aIds) pointers.push_back(manager->GetResourcePtrFromRuntimeResourceID(id, 0));
            while (installer.m_nInstalled.load(std::memory_order_relaxed) < count) {
                const uint32_t before = installer.m_nInstalled.load(std::memory_order_relaxed);
                manager->Update(false, 0.0f);
                if (installer.m_nInstalled.load(std::memory_order_relaxed) == before) platform::YieldThread();
            }
            state.SetIterationTime(double(platform::GetPerformanceCounter() - start) / double(platform::GetPerformanceFrequency()));
            pointers.clear();
            manager->Update(false, 0.0f);
        }
        SetRates(state, package);
        streamer->Stop();
        manager->ProcessDeferredReleases();
    }
    manager->SetStreamer(nullptr);
    streamer.reset();
    manager.reset();
    SetResourceTable(nullptr);
}

// The peer: the same resources' stored bytes read with positioned reads, one after the other.
void BM_PositionedReadLoop(benchmark::State& state) {
    const SPackage& package = GetPackage(uint32_t(state.range(0)), uint32_t(state.range(1)), state.range(2) != 0);
    platform::File file;
    if (!file.Open(package.m_sPath.c_str(), platform::FileOpenMode::Read)) std::abort();
    std::vector<uint8_t> buffer(state.range(1) * 2 + 64);
    for (auto _ : state) {
        const int64_t start = platform::GetPerformanceCounter();
        for (const auto& [offset, stored] : package.m_aStored) {
            if (file.ReadAt(buffer.data(), stored, offset) != int64_t(stored)) std::abort();
        }
        benchmark::ClobberMemory();
        state.SetIterationTime(double(platform::GetPerformanceCounter() - start) / double(platform::GetPerformanceFrequency()));
    }
    SetRates(state, package);
}

void StreamCases(benchmark::internal::Benchmark* b) {
    for (const int64_t compressed : {0, 1}) {
        for (const int64_t device : {1, 2}) {
            b->Args({100000, 1024, compressed, device});
            b->Args({1000, 1 << 20, compressed, device});
        }
    }
    b->ArgNames({"count", "size", "lz4", "device"});
}

void ReadCases(benchmark::internal::Benchmark* b) {
    for (const int64_t compressed : {0, 1}) {
        b->Args({100000, 1024, compressed});
        b->Args({1000, 1 << 20, compressed});
    }
    b->ArgNames({"count", "size", "lz4"});
}

BENCHMARK(BM_PositionedReadLoop)->Apply(ReadCases)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamToValid)->Apply(StreamCases)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
