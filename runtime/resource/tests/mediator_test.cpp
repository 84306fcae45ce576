// The local resource file mediator: folders from the application options, package locations and
// loose file names.
#include <gtest/gtest.h>

#include "runtime/core/config/Md5.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/resource/ZLocalResourceFileMediator.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"

namespace {

TEST(FileMediator, FoldersFollowTheOptions) {
    {
        ZScopedTestApplication application;
        application.SetOption("PROJECT_PATH"_zs, "../"_zs);
        application.SetOption("RUNTIME_PATH"_zs, "runtime"_zs);
        ZLocalResourceFileMediator mediator;
        EXPECT_STREQ(mediator.GetRuntimeFolder().CStr(), "../runtime/");
        EXPECT_STREQ(mediator.GetProjectFolder().CStr(), "../");
        EXPECT_STREQ((mediator.GetRuntimeFolder() + "packagedefinition.txt").CStr(), "../runtime/packagedefinition.txt");
    }
    {
        ZScopedTestApplication application;
        application.SetOption("PROJECT_PATH"_zs, "C:\\Game"_zs);
        ZLocalResourceFileMediator mediator;
        EXPECT_STREQ(mediator.GetRuntimeFolder().CStr(), "C:/Game/runtime/Main/Win32/");
        application.SetOption("RuntimeSubFolder"_zs, "Extra"_zs);
        ZLocalResourceFileMediator other;
        EXPECT_STREQ(other.GetRuntimeFolder().CStr(), "C:/Game/runtime/Extra/Win32/");
    }
    ZScopedTestApplication empty;
    ZLocalResourceFileMediator mediator;
    EXPECT_STREQ(mediator.GetProjectFolder().CStr(), "/");
}

TEST(FileMediator, LooseFileNamesComeFromTheSourcePath) {
    const ZString path = "[assembly:/a b/c.entity].pc_entitytemplate"_zs;
    const ZString name = ZLocalResourceFileMediator::MakeLooseFileName(path, "../"_zs, "runtime/"_zs);
    uint8_t digest[16];
    const char* stemText = "[assembly:/a b/c.entity].";
    Md5(stemText, std::strlen(stemText), digest);
    char stem[33];
    for (int i = 0; i < 16; ++i) std::snprintf(stem + 2 * i, 3, "%02X", digest[i]);
    EXPECT_EQ(std::string(name.CStr()), std::string("../runtime/a_b/c.entity/") + stem + ".pc_entitytemplate");

    // A plain path gets the platform in front of its extension; its query is cut from the folder.
    const ZString plain = ZLocalResourceFileMediator::MakeLooseFileName("Assembly:/Sound/X.wav"_zs, ""_zs, "rt/"_zs);
    EXPECT_TRUE(plain.StartsWith("rt/sound/x.wav/")) << plain.CStr();
    EXPECT_TRUE(std::string(plain.CStr()).ends_with(".pc_wav")) << plain.CStr();
    const ZString queried =
        ZLocalResourceFileMediator::MakeLooseFileName("[assembly:/sound/y.wav?q=1](low).pc_wavebank"_zs, ""_zs, ""_zs);
    EXPECT_TRUE(queried.StartsWith("sound/y.wav/")) << queried.CStr();

    // A long source path gives a folder of at most 100 characters and a "~".
    std::string longPath = "assembly:/";
    while (longPath.size() < 130) longPath += "abcdefghi/";
    longPath += "z.entity";
    const ZString cut = ZLocalResourceFileMediator::MakeLooseFileName(ZString::FromCString(longPath.c_str()), ""_zs, ""_zs);
    const std::string text = cut.CStr();
    const size_t tilde = text.find("~/");
    ASSERT_NE(tilde, std::string::npos) << text;
    EXPECT_LE(tilde, 100u);

    // A path that climbs out of the runtime folder has no file.
    EXPECT_TRUE(ZLocalResourceFileMediator::MakeLooseFileName("assembly:/../../etc/x.entity"_zs, ""_zs, ""_zs).IsEmpty());
}

TEST(FileMediator, PackageLocationsComeFromTheTableAndTheDelegateIsCalledForMisses) {
    ZScopedTestApplication application;
    application.SetOption("USE_PACKAGE_FILES"_zs, "1"_zs);
    ZTestResourceSystem resources(true);
    ZLocalResourceFileMediator mediator(&resources.Table());
    const ZRuntimeResourceID id = ZRuntimeResourceID::FromResourceID("assembly:/located.entity"_zs);
    const int32_t index = resources.Table().CreateEntry(id);
    struct SResult {
        int m_nCalls = 0;
        ZString m_sName;
        uint64_t m_nOffset = 0;
        uint32_t m_nSize = 0;
        int32_t m_nIndex = 0;
        void Done(const ZRuntimeResourceID&, int32_t index, uint32_t, const ZString& name, uint64_t offset, uint32_t size) {
            ++m_nCalls;
            m_nIndex = index;
            m_sName = name;
            m_nOffset = offset;
            m_nSize = size;
        }
    } result;
    const ZResourceLocatedDelegate done(&result, &SResult::Done);
    mediator.Locate(id, 0, done);
    EXPECT_EQ(result.m_nCalls, 1);
    EXPECT_TRUE(result.m_sName.IsEmpty()); // in no package
    mediator.Locate(ZRuntimeResourceID::FromUInt64(77), 0, done);
    EXPECT_EQ(result.m_nCalls, 2);
    EXPECT_TRUE(result.m_sName.IsEmpty()); // no entry
    mediator.Locate(id, 0, ZResourceLocatedDelegate());
    EXPECT_EQ(result.m_nCalls, 2); // an empty delegate: nothing is looked up

    // In a mounted package (an empty one): its path, the entry's offset and data size.
    TArray<ZString> paths;
    paths.PushBack("runtime/chunk0.rpkg"_zs);
    TArray<SPackageFileRecord> records;
    records.Resize(1);
    ASSERT_TRUE(resources.Table().MountPackages(paths, records, ZResourceTable::MOUNT_BASE));
    SResourceTableEntry& entry = resources.Table().GetEntry(index);
    entry.m_nPackageSlot = 0;
    entry.m_nDataOffset = 1234;
    entry.m_nDataSize = 56;
    mediator.LocateByIndex(index, 255, done);
    EXPECT_EQ(result.m_nCalls, 3);
    EXPECT_EQ(result.m_nIndex, index);
    EXPECT_STREQ(result.m_sName.CStr(), "runtime/chunk0.rpkg");
    EXPECT_EQ(result.m_nOffset, 1234u);
    EXPECT_EQ(result.m_nSize, 56u);
    entry.m_nPackageSlot = kNoPackageSlot;
}

} // namespace
