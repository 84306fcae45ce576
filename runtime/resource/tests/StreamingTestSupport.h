#pragma once
// Test support of the streaming tests: a project folder with its runtime folder, the application
// options that point the resource system at it, and a resource table, manager and threaded
// streamer (with the device asked for) installed as the process's while the object lives.
//
//   ZStreamingTestSystem system(true, ZResourceStreamer::DEVICE_PACKAGE_FILES);
//   system.WritePackage("chunk0.rpkg", writer);
//   system.Mount({"chunk0.rpkg"});
//   ZResourcePtr pointer = system.Manager().LoadResourceBlocking(id);
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "platform/os/Thread.h"
#include "platform/os/tests/TempFolder.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/resource/PackageFiles.h"
#include "runtime/resource/ResourceTypes.h"
#include "runtime/resource/ZLocalResourceFileMediator.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/resource/ZResourceStreamer.h"
#include "runtime/resource/ZResourceTable.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "tools/packagewriter/ZPackageWriter.h"

inline ZRuntimeResourceID StreamId(const std::string& path) {
    return ZRuntimeResourceID::FromResourceID(ZString::FromCString(path.c_str()));
}

class ZStreamingTestSystem {
public:
    using Options = std::vector<std::pair<const char*, const char*>>;

    ZStreamingTestSystem(bool usePackageFiles, ZResourceStreamer::EDeviceKind kind, const Options& options = {})
        : m_pPreviousTable(GetResourceTable()), m_pPreviousManager(GetResourceManager()) {
        m_Application.SetOption("PROJECT_PATH"_zs, ZString::FromCString((m_Folder.Path() + "/").c_str()));
        m_Application.SetOption("RUNTIME_PATH"_zs, "runtime"_zs);
        m_Application.SetOption("USE_PACKAGE_FILES"_zs, usePackageFiles ? "true"_zs : "false"_zs);
        for (const auto& [name, value] : options) m_Application.SetOption(ZString::FromCString(name), ZString::FromCString(value));
        ::mkdir((m_Folder.Path() + "/runtime").c_str(), 0755);
        ZResourceTable::SSizes sizes;
        sizes.m_nInitialEntries = 4096;
        sizes.m_nIdBuckets = 4096;
        sizes.m_nReferenceWords = 4096;
        m_pTable = std::make_unique<ZResourceTable>(usePackageFiles, sizes);
        RegisterResourceTypes();
        SetResourceTable(m_pTable.get());
        m_pManager = new ZResourceManager(m_pTable.get());
        SetResourceManager(m_pManager);
        m_pStreamer = new ZResourceStreamer(m_pManager, kind);
        m_pManager->SetStreamer(m_pStreamer);
        SetResourceStreamer(m_pStreamer);
        SetResourceFileMediator(m_pStreamer->GetMediator());
    }

    ~ZStreamingTestSystem() {
        m_pStreamer->Stop();
        m_pManager->ReleaseGlobalResourceSlots();
        m_pManager->SetStreamer(nullptr);
        SetResourceFileMediator(nullptr);
        delete m_pStreamer;
        delete m_pManager;
        SetResourceManager(m_pPreviousManager);
        SetResourceTable(m_pPreviousTable);
    }

    ZStreamingTestSystem(const ZStreamingTestSystem&) = delete;
    ZStreamingTestSystem& operator=(const ZStreamingTestSystem&) = delete;

    ZResourceTable& Table() { return *m_pTable; }
    ZResourceManager& Manager() { return *m_pManager; }
    ZResourceStreamer& Streamer() { return *m_pStreamer; }
    ZScopedTestApplication& Application() { return m_Application; }

    // The runtime folder's path of a file.
    std::string RuntimePath(const std::string& name) const { return m_Folder.Path() + "/runtime/" + name; }
    ZString Runtime(const std::string& name) const { return ZString::FromCString(RuntimePath(name).c_str()); }

    void WritePackage(const std::string& name, const ZPackageWriter& writer) {
        ZString error;
        ASSERT_TRUE(writer.WriteFile(Runtime(name), error)) << error.CStr();
    }
    // Writes a resource as the loose file the mediator names for its path.
    void WriteLoose(const std::string& path, const SPackageWriterResource& resource) {
        const ZString name = ZLocalResourceFileMediator::MakeLooseFileName(
            ZString::FromCString(path.c_str()), m_pStreamer->GetMediator()->GetProjectFolder(),
            m_pStreamer->GetMediator()->GetRuntimeFolder().Substring(int32_t(m_pStreamer->GetMediator()->GetProjectFolder().Length())));
        const std::string file(name.CStr());
        for (size_t slash = file.find('/', m_Folder.Path().size() + 1); slash != std::string::npos;
             slash = file.find('/', slash + 1)) {
            ::mkdir(file.substr(0, slash).c_str(), 0755);
        }
        TArray<uint8_t> bytes;
        ZString error;
        ASSERT_TRUE(ZPackageWriter::WriteLooseResourceFile(resource, bytes, error)) << error.CStr();
        ASSERT_TRUE(WriteBytesToFile(name, bytes, error)) << error.CStr();
    }
    bool Mount(std::initializer_list<std::string> names) {
        TArray<ZString> paths;
        for (const std::string& name : names) paths.PushBack(Runtime(name));
        return MountPackageFiles(paths, ZResourceTable::MOUNT_BASE);
    }

    // Runs the manager's update until nothing is in flight and the streamer is idle; false when
    // that did not happen within the rounds (each round gives the other threads their turn).
    bool UpdateUntilIdle(int maxRounds = 2000000) {
        return ZTestResourceSystem::UpdateResourcesUntilIdle(*m_pManager, *m_pStreamer, maxRounds);
    }

private:
    platform_test::TempFolder m_Folder;
    ZScopedTestApplication m_Application;
    ZResourceTable* m_pPreviousTable;
    ZResourceManager* m_pPreviousManager;
    std::unique_ptr<ZResourceTable> m_pTable;
    ZResourceManager* m_pManager = nullptr;
    ZResourceStreamer* m_pStreamer = nullptr;
};
