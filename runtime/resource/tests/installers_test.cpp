// The resource module's own installers: the global resource index, id maps, blobs and preload
// lists, and the scene preload query.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/core/string/ZResourceID.h"
#include "runtime/resource/ZGlobalResourceIndexInstaller.h"
#include "runtime/resource/ZIDMapInstaller.h"
#include "runtime/resource/ZPreloadInstaller.h"
#include "runtime/resource/ZResourceBlobInstaller.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "runtime/resource/tests/ResourceTestInstaller.h"
#include "system/io/ZMemoryOutputStream.h"
#include "system/serializer/ZBinarySerializer.h"

namespace {

constexpr uint32_t kTarget = MakeResourceType("TSTA");
constexpr uint8_t kInstall = MakeResourceReferenceFlags(RESOURCE_REFERENCE_INSTALL_DEPENDENCY);

ZRuntimeResourceID Id(const char* path) { return ZRuntimeResourceID::FromResourceID(ZString::FromCString(path)); }

TArray<uint8_t> Bin1Of(const TArray<SGlobalResourceIndexItem>& items) {
    TArray<uint8_t> bytes;
    ZMemoryOutputStream stream(&bytes);
    ZBinarySerializer serializer(&stream);
    EXPECT_TRUE(serializer.Serialize(ZVariantRef(items)));
    return bytes;
}

class InstallersTest : public ::testing::Test {
protected:
    ZTestResourceSystem m_Resources;
    ZGlobalResourceIndexInstaller m_Index;
    ZIDMapInstaller m_IdMap;
    ZResourceBlobInstaller m_Blob;
    ZPreloadInstaller m_Preload;
    ZRecordingInstaller m_Targets{kTarget};
};

TEST_F(InstallersTest, InstallersAnswerForTheirTypes) {
    EXPECT_EQ(m_Resources.Manager().GetInstaller(MakeResourceType("GIDX")), &m_Index);
    EXPECT_EQ(m_Resources.Manager().GetInstaller(0x494D4150u), &m_IdMap);
    EXPECT_EQ(m_Resources.Manager().GetInstaller(0x424C4F42u), &m_Blob);
    EXPECT_EQ(m_Resources.Manager().GetInstaller(0x5052454Cu), &m_Preload);
}

TEST_F(InstallersTest, GlobalIndexFillsOnlyTheSlotsItNames) {
    for (const char* path : {"assembly:/t0", "assembly:/t1", "assembly:/t2"}) {
        m_Resources.Source().AddResource(Id(path), kTarget, path, uint32_t(std::strlen(path)));
    }
    ZResourcePtr engine[3];
    ZResourcePtr other[1];
    TArray<ZResourcePtr*> engineSlots;
    for (ZResourcePtr& slot : engine) engineSlots.PushBack(&slot);
    TArray<ZResourcePtr*> otherSlots;
    otherSlots.PushBack(&other[0]);
    m_Resources.Manager().RegisterGlobalResourceSlots("apps.engine"_zs, engineSlots);
    m_Resources.Manager().RegisterGlobalResourceSlots("apps.other"_zs, otherSlots);

    TArray<SGlobalResourceIndexItem> items;
    SGlobalResourceIndexItem& first = *items.PushBack(SGlobalResourceIndexItem{"apps.engine"_zs, {}});
    first.m_aResourceIndices.PushBack(0xFFFFFFFFu);
    first.m_aResourceIndices.PushBack(2); // slot 1: reference 2
    first.m_aResourceIndices.PushBack(0);
    SGlobalResourceIndexItem& second = *items.PushBack(SGlobalResourceIndexItem{"apps.other"_zs, {}});
    second.m_aResourceIndices.PushBack(1);
    SGlobalResourceIndexItem& unknown = *items.PushBack(SGlobalResourceIndexItem{"apps.nobody"_zs, {}});
    unknown.m_aResourceIndices.PushBack(1);
    const TArray<uint8_t> document = Bin1Of(items);
    const ZRuntimeResourceID index = Id("[assembly:/common/globalresources.ini].resourceidx");
    m_Resources.Source().AddResource(index, ZGlobalResourceIndexInstaller::kType, document.Data(), document.Size(),
                                     {{Id("assembly:/t0"), kInstall}, {Id("assembly:/t1"), kInstall}, {Id("assembly:/t2"), kInstall}});
    ZResourcePtr pointer = m_Resources.Manager().LoadResourceBlocking(index);
    ASSERT_EQ(pointer.GetState(), RESOURCE_STATE_VALID);
    EXPECT_EQ(pointer.GetEntry()->GetInstalledObject(), kResourceInstalledWithoutObject);
    EXPECT_TRUE(engine[0].IsNull());
    EXPECT_EQ(engine[1].GetRuntimeResourceID(), Id("assembly:/t2"));
    EXPECT_EQ(engine[2].GetRuntimeResourceID(), Id("assembly:/t0"));
    EXPECT_EQ(other[0].GetRuntimeResourceID(), Id("assembly:/t1"));
    EXPECT_EQ(InstalledBytes(engine[1]), "assembly:/t2");
    // Releasing the index frees nothing of its own.
    pointer.Release();
    m_Resources.Manager().Update(true, 0.0f);
    EXPECT_EQ(engine[1].GetState(), RESOURCE_STATE_VALID);
    m_Resources.Manager().ReleaseGlobalResourceSlots(); // the slots live on this stack
}

TEST_F(InstallersTest, GlobalIndexThatDoesNotReadFailsAndLeavesTheSlots) {
    ZResourcePtr slot;
    TArray<ZResourcePtr*> slots;
    slots.PushBack(&slot);
    m_Resources.Manager().RegisterGlobalResourceSlots("apps.engine"_zs, slots);
    const ZRuntimeResourceID index = Id("assembly:/broken.resourceidx");
    m_Resources.Source().AddResource(index, ZGlobalResourceIndexInstaller::kType, "not bin1 at all", 15);
    EXPECT_EQ(m_Resources.Manager().LoadResourceBlocking(index).GetState(), RESOURCE_STATE_FAILED);
    EXPECT_TRUE(slot.IsNull());
    m_Resources.Manager().ReleaseGlobalResourceSlots();
}

TEST_F(InstallersTest, IdMapKeepsNothingAndBlobKeepsItsBytes) {
    const char map[] = "|0002AD3456C920B4| assembly:/_kvl/scenes/frontend/boot.entity\n";
    m_Resources.Source().AddResource(Id("assembly:/ids.imap"), ZIDMapInstaller::kType, map, sizeof map - 1);
    ZResourcePtr ids = m_Resources.Manager().LoadResourceBlocking(Id("assembly:/ids.imap"));
    EXPECT_EQ(ids.GetState(), RESOURCE_STATE_VALID);
    EXPECT_EQ(ids.GetEntry()->GetInstalledObject(), kResourceInstalledWithoutObject);

    const uint8_t bytes[] = {0, 1, 2, 0xFF, 0x80};
    m_Resources.Source().AddResource(Id("assembly:/data.blob"), ZResourceBlobInstaller::kType, bytes, sizeof bytes);
    ZResourcePtr blob = m_Resources.Manager().LoadResourceBlocking(Id("assembly:/data.blob"));
    const auto* held = static_cast<const SResourceBlob*>(blob.GetRawPointer());
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->GetSize(), sizeof bytes);
    EXPECT_EQ(std::memcmp(held->GetData(), bytes, sizeof bytes), 0);
    blob.Release();
    m_Resources.Manager().Update(true, 0.0f); // frees the holder and its reader
    EXPECT_EQ(m_Resources.Table().GetEntry(m_Resources.Table().FindIndex(Id("assembly:/data.blob"))).GetState(),
              RESOURCE_STATE_UNKNOWN);
}

std::string PreloadBytes(uint64_t root, std::initializer_list<uint64_t> ids, uint32_t count) {
    std::string bytes(16, '\0');
    std::memcpy(bytes.data(), &root, 8);
    std::memcpy(bytes.data() + 8, &count, 4);
    for (const uint64_t id : ids) bytes.append(reinterpret_cast<const char*>(&id), 8);
    return bytes;
}

TEST_F(InstallersTest, PreloadListsInstallAndTheSceneQueryFallsBackToItsTemplate) {
    const ZString scene = "assembly:/_kvl/scenes/mission.entity"_zs;
    const ZRuntimeResourceID preload =
        ZRuntimeResourceID::FromResourceID(ZResourceID::MakeDerived(scene, "preload"_zs, ZString(), GetPlatformName()));
    EXPECT_EQ(preload, Id("[assembly:/_kvl/scenes/mission.entity].pc_preload"));
    const std::string list = PreloadBytes(0x0011000000000001ull, {0x0011000000000002ull, 0x0011000000000003ull}, 2);
    m_Resources.Source().AddResource(preload, ZPreloadInstaller::kType, list.data(), uint32_t(list.size()));
    const SPreloadList result = GetPreloadList(scene);
    EXPECT_EQ(result.m_Root.GetID(), 0x0011000000000001ull);
    ASSERT_EQ(result.m_aResources.Size(), 2u);
    EXPECT_EQ(result.m_aResources[1].GetID(), 0x0011000000000003ull);

    // An empty list installs with its root; a missing one gives the entity template alone.
    const std::string empty = PreloadBytes(0x0011000000000009ull, {}, 0);
    m_Resources.Source().AddResource(Id("[assembly:/empty.entity].pc_preload"), ZPreloadInstaller::kType, empty.data(),
                                     uint32_t(empty.size()));
    const SPreloadList none = GetPreloadList("assembly:/empty.entity"_zs);
    EXPECT_EQ(none.m_Root.GetID(), 0x0011000000000009ull);
    EXPECT_TRUE(none.m_aResources.IsEmpty());
    const SPreloadList fallback = GetPreloadList("assembly:/nowhere.entity"_zs);
    EXPECT_EQ(fallback.m_Root, Id("[assembly:/nowhere.entity].pc_entitytemplate"));
    ASSERT_EQ(fallback.m_aResources.Size(), 1u);
    EXPECT_EQ(fallback.m_aResources[0], fallback.m_Root);
}

TEST_F(InstallersTest, PreloadListWhoseCountDoesNotFitFails) {
    const std::string list = PreloadBytes(1, {2}, 1000);
    m_Resources.Source().AddResource(Id("assembly:/bad.prel"), ZPreloadInstaller::kType, list.data(), uint32_t(list.size()));
    EXPECT_EQ(m_Resources.Manager().LoadResourceBlocking(Id("assembly:/bad.prel")).GetState(), RESOURCE_STATE_FAILED);
    SPreloadList out;
    EXPECT_FALSE(ZPreloadInstaller::ParsePreloadList(reinterpret_cast<const uint8_t*>(list.data()), 15, out));
}

TEST(Installers, DirectStreamerPreloadingIsOnByDefault) { EXPECT_TRUE(IsDirectStreamerPreloadingEnabled()); }

} // namespace
