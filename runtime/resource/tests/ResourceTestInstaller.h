#pragma once
// Test installers of the resource tests: they keep a copy of each resource's data as its object
// and record installs and releases, in order.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/Thread.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ZResourceReader.h"
#include "runtime/resource/ZResourceTable.h"

struct SInstalledBytes {
    std::string m_sBytes;
};

class ZRecordingInstaller : public TResourceInstallerBase<ZRecordingInstaller> {
public:
    explicit ZRecordingInstaller(uint32_t type, bool parallel = false) : m_bParallel(parallel) { Register(type); }
    ~ZRecordingInstaller() override { Unregister(); }

    bool Install(SResourcePending& pending) override {
        if (m_nRefusals.load() > 0) {
            m_nRefusals.fetch_sub(1);
            return false;
        }
        const int32_t index = pending.GetIndex();
        ZResourceTable* table = GetResourceTable();
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_aInstalled.push_back(table->GetEntry(index).m_ID.GetID());
            m_aInstallThreads.push_back(platform::GetCurrentThreadId());
        }
        if (m_bFail) {
            table->SetState(index, RESOURCE_STATE_FAILED);
            return true;
        }
        SInstalledBytes* object = NewObject<SInstalledBytes>();
        const ZResourceReader* reader = pending.m_pReader;
        if (reader != nullptr && reader->GetData() != nullptr) {
            object->m_sBytes.assign(reinterpret_cast<const char*>(reader->GetData()), reader->GetDataSize());
        }
        table->SetInstalledObject(index, object);
        table->SetState(index, RESOURCE_STATE_VALID);
        return true;
    }
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t) override {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_aReleased.push_back(id.GetID());
        }
        DeleteObject(static_cast<SInstalledBytes*>(object));
    }
    void OnResourceUnreferenced(int32_t index, void*, uint32_t) override {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_aUnreferenced.push_back(index);
    }
    bool CanInstallOnInstallThread() override { return m_bParallel; }

    std::vector<uint64_t> Installed() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_aInstalled;
    }
    std::vector<uint32_t> InstallThreads() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_aInstallThreads;
    }
    std::vector<uint64_t> Released() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_aReleased;
    }
    std::vector<int32_t> Unreferenced() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_aUnreferenced;
    }

    std::atomic<int32_t> m_nRefusals{0};
    bool m_bFail = false;

private:
    bool m_bParallel;
    std::mutex m_Lock;
    std::vector<uint64_t> m_aInstalled;
    std::vector<uint32_t> m_aInstallThreads;
    std::vector<uint64_t> m_aReleased;
    std::vector<int32_t> m_aUnreferenced;
};

// The installed bytes of a pointer's resource ("" when it has none).
inline std::string InstalledBytes(const ZResourcePtr& pointer) {
    const auto* object = static_cast<const SInstalledBytes*>(pointer.GetRawPointer());
    return object != nullptr ? object->m_sBytes : std::string();
}
