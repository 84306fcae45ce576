// Fuzz target of the package reader. Each input is read as a package file (as a version 1 base
// file and as a file named like a patch); a package that reads is mounted on a resource table with
// package files, and the data of every resource it provides is read back from the input and
// decoded (descrambled, decompressed) as the streamer does; then the package is unmounted.
#include <cstdint>
#include <cstring>

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/resource/PackageFiles.h"
#include "runtime/resource/ZFileResourceSource.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "system/io/ZMemoryInputStream.h"

namespace {

volatile uint64_t g_nSink;

void IgnoreDebugOutput(const char*, void*) {}

void ReadAndMount(const uint8_t* bytes, size_t size, const ZString& name) {
    ZMemoryInputStream stream(bytes, bytes + size);
    SPackageFileRecord record;
    ZString error;
    if (!ReadPackage(&stream, name, record, error)) {
        g_nSink = g_nSink + error.Length();
        return;
    }
    ZTestResourceSystem resources(true);
    ZResourceTable& table = resources.Table();
    TArray<ZString> paths;
    paths.PushBack(name);
    TArray<SPackageFileRecord> records;
    records.PushBack(record);
    if (!table.MountPackages(paths, records, ZResourceTable::MOUNT_BASE)) return;
    const int32_t count = table.GetEntryCount();
    for (int32_t index = 0; index < count; ++index) {
        const SResourceTableEntry& entry = table.GetEntry(index);
        if (entry.m_nPackageSlot != 0) continue;
        TArray<int32_t> targets;
        TArray<uint8_t> flags;
        table.GetReferences(index, targets, flags);
        const uint32_t stored = entry.m_nStoredSize != 0 ? entry.m_nStoredSize : entry.m_nDataSize;
        // The reader checked that the stored bytes lie in the file.
        uint8_t* copy = static_cast<uint8_t*>(MemAlloc(stored != 0 ? stored : 1));
        uint8_t* data = static_cast<uint8_t*>(MemAlloc(entry.m_nDataSize != 0 ? entry.m_nDataSize : 1));
        if (stored != 0) std::memcpy(copy, bytes + entry.m_nDataOffset, stored);
        ZString reason;
        const bool decoded = ZFileResourceSource::DecodeStoredData(copy, entry.m_nStoredSize,
                                                                   (entry.m_nFlags & kResourceFlagScrambled) != 0, data,
                                                                   entry.m_nDataSize, reason);
        g_nSink = g_nSink + (decoded ? data[0] : reason.Length()) + targets.Size();
        MemFree(copy);
        MemFree(data);
    }
    table.UnmountPackage(0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::SetDebugOutputSink(&IgnoreDebugOutput, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    ReadAndMount(bytes, size, "fuzz/chunk0.rpkg"_zs);
    ReadAndMount(bytes, size, "fuzz/chunk0patch1.rpkg"_zs);
    return 0;
}
