// The "Runtime.Resource" module: what its registration makes, the input streams made by their
// qualified names, and stopping and shutting down in order.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "platform/os/tests/TempFolder.h"
#include "runtime/core/module/ZModuleManager.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/string/ZStringFormat.h"
#include "runtime/resource/PackageFiles.h"
#include "runtime/resource/ZAsyncResourceInputStream.h"
#include "runtime/resource/ZGlobalResourceIndexInstaller.h"
#include "runtime/resource/ZIDMapInstaller.h"
#include "runtime/resource/ZLocalResourceFileMediator.h"
#include "runtime/resource/ZPreloadInstaller.h"
#include "runtime/resource/ZResourceBlobInstaller.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/resource/ZResourceStreamer.h"
#include "runtime/resource/ZRuntimeResourceModule.h"
#include "tools/packagewriter/ZPackageWriter.h"

namespace {

TEST(RuntimeResourceModuleTest, RegistersItsObjectsAndStreamsAndStopsAndShutsDownInOrder) {
    platform_test::TempFolder folder;
    ::mkdir((folder.Path() + "/runtime").c_str(), 0755);
    ZScopedTestApplication application;
    application.SetOption("PROJECT_PATH"_zs, ZString::FromCString((folder.Path() + "/").c_str()));
    application.SetOption("RUNTIME_PATH"_zs, "runtime"_zs);
    application.SetOption("USE_PACKAGE_FILES"_zs, "true"_zs);

    // The module manager keeps its modules for the process.
    static ZRuntimeResourceModule module;
    if (GetModuleManager()->FindModule("Runtime.Resource"_zs) == nullptr) ASSERT_TRUE(GetModuleManager()->RegisterModule(&module));
    ASSERT_TRUE(module.Initialize());
    ZResourceManager* manager = GetResourceManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager, ZRuntimeResourceModule::GetManager());
    EXPECT_EQ(GetResourceTable(), ZRuntimeResourceModule::GetTable());
    EXPECT_EQ(manager->GetStreamer(), GetResourceStreamer());
    EXPECT_EQ(GetResourceFileMediator(), GetResourceStreamer()->GetMediator());
    for (const uint32_t type : {ZGlobalResourceIndexInstaller::kType, ZIDMapInstaller::kType, ZResourceBlobInstaller::kType,
                                ZPreloadInstaller::kType}) {
        EXPECT_NE(manager->GetInstaller(type), nullptr);
    }
    EXPECT_NE(GetTypeRegistry()->FindType("SLoadRuntimeResourceResult"), nullptr);
    EXPECT_NE(GetTypeRegistry()->FindType("ZRuntimeResourceID"), nullptr);

    // A package with one resource, read through a stream made by its qualified name.
    ZPackageWriter writer;
    const ZRuntimeResourceID id = ZRuntimeResourceID::FromResourceID("assembly:/module/blob"_zs);
    writer.AddResource(id, ZResourceBlobInstaller::kType, "module bytes", 12);
    const ZString path = ZString::FromCString((folder.Path() + "/runtime/chunk0.rpkg").c_str());
    ZString error;
    ASSERT_TRUE(writer.WriteFile(path, error)) << error.CStr();
    TArray<ZString> paths;
    paths.PushBack(path);
    ASSERT_TRUE(MountPackageFiles(paths, ZResourceTable::MOUNT_BASE));
    int32_t handleClass = 1;
    const ZVariantRef arguments[] = {ZVariantRef(id), ZVariantRef(handleClass)};
    auto* stream = static_cast<IAsyncInputStream*>(GetModuleManager()->FindComponent(
        "Runtime.Resource.ZAsyncResourceInputStream"_zs, IAsyncInputStream::StaticTypeID(), 2, arguments));
    ASSERT_NE(stream, nullptr);
    char buffer[12] = {};
    stream->StartRead(buffer, 12);
    EXPECT_TRUE(stream->Wait());
    EXPECT_EQ(std::string(buffer, 12), "module bytes");
    stream->Release();
    auto* blocking = static_cast<IInputStream*>(GetModuleManager()->FindComponent(
        "Runtime.Resource.ZBlockingResourceInputStream"_zs, IInputStream::StaticTypeID(), 2, arguments));
    ASSERT_NE(blocking, nullptr);
    EXPECT_EQ(blocking->GetSize(), 12);
    blocking->Release();

    // Loaded while running, then stop and shut down.
    ZResourcePtr blob = manager->LoadResourceBlocking(id);
    EXPECT_EQ(blob.GetState(), RESOURCE_STATE_VALID);
    blob.Release();
    module.OnStop();
    EXPECT_TRUE(GetResourceStreamer()->IsStopping());
    module.Shutdown();
    EXPECT_EQ(GetResourceManager(), nullptr);
    EXPECT_EQ(GetResourceStreamer(), nullptr);
    EXPECT_EQ(ZRuntimeResourceModule::GetManager(), nullptr);
    EXPECT_NE(GetResourceTable(), nullptr); // the table stays for the pointers that outlive modules
}

} // namespace
