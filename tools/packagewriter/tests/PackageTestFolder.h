#pragma once
// Test support of the package tests: a fresh project folder with its runtime folder, the
// application options that point the resource system at it (package files on or off), the file
// mediator and file source over it, and a resource system that reads through them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>

#include "platform/os/tests/TempFolder.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/resource/ZFileResourceSource.h"
#include "runtime/resource/ZLocalResourceFileMediator.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "tools/packagewriter/ZPackageWriter.h"

class ZPackageTestFolder {
public:
    explicit ZPackageTestFolder(bool usePackageFiles = true) {
        m_Application.SetOption("PROJECT_PATH"_zs, ZString::FromCString((m_Folder.Path() + "/").c_str()));
        m_Application.SetOption("RUNTIME_PATH"_zs, "runtime"_zs);
        m_Application.SetOption("USE_PACKAGE_FILES"_zs, usePackageFiles ? "true"_zs : "false"_zs);
        ::mkdir((m_Folder.Path() + "/runtime").c_str(), 0755);
        m_pMediator = std::make_unique<ZLocalResourceFileMediator>();
        m_pSource = std::make_unique<ZFileResourceSource>(m_pMediator.get());
        m_pResources = std::make_unique<ZTestResourceSystem>(usePackageFiles, m_pSource.get());
        SetResourceFileMediator(m_pMediator.get());
    }
    ~ZPackageTestFolder() {
        m_pResources.reset();
        SetResourceFileMediator(nullptr);
    }

    // The runtime folder, ending in "/".
    ZString Runtime() const { return m_pMediator->GetRuntimeFolder(); }
    std::string RuntimePath(const std::string& name) const { return std::string(Runtime().CStr()) + name; }
    ZTestResourceSystem& Resources() { return *m_pResources; }
    ZResourceManager& Manager() { return m_pResources->Manager(); }
    ZResourceTable& Table() { return m_pResources->Table(); }
    ZScopedTestApplication& Application() { return m_Application; }

    void Write(const ZPackageWriter& writer, const std::string& name) {
        ZString error;
        ASSERT_TRUE(writer.WriteFile(ZString::FromCString(RuntimePath(name).c_str()), error)) << error.CStr();
    }

private:
    platform_test::TempFolder m_Folder;
    ZScopedTestApplication m_Application;
    std::unique_ptr<ZLocalResourceFileMediator> m_pMediator;
    std::unique_ptr<ZFileResourceSource> m_pSource;
    std::unique_ptr<ZTestResourceSystem> m_pResources;
};

inline ZRuntimeResourceID PathId(const char* path) { return ZRuntimeResourceID::FromResourceID(ZString::FromCString(path)); }

// An installer that keeps a copy of each resource's bytes (ResourceTestInstaller.h).
