// The repository: records read from the repository resource and found by id, replacement of the
// repository, and the module that loads it at start and lets go of it at stop.
#include <gtest/gtest.h>

#include <string>

#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/repository/RepositoryTypes.h"
#include "runtime/repository/ZRepositoryInstaller.h"
#include "runtime/repository/ZRepositoryManager.h"
#include "runtime/repository/ZRuntimeRepositoryModule.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"

namespace {

constexpr const char* kItem = "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";

ZRepositoryID Guid(const char* text) {
    ZGuid guid;
    ZGuid::FromString(ZString::FromCString(text), guid);
    return guid;
}

class RepositoryTest : public ::testing::Test {
protected:
    RepositoryTest() {
        SetRepositoryManager(&m_Manager);
        RegisterRepositoryTypes();
    }
    ~RepositoryTest() override {
        m_Manager.ReleaseRepository();
        m_Resources.Manager().ProcessDeferredReleases();
        SetRepositoryManager(nullptr);
    }
    // The repository resource with the text; the manager loads it.
    bool Load(const std::string& text) {
        m_Resources.Source().AddResource(ZRuntimeResourceID::FromResourceID(ZRepositoryManager::GetRepositoryPath()),
                                         ZRepositoryInstaller::kType, text.data(), uint32_t(text.size()));
        m_Manager.LoadRepository();
        return m_Manager.GetRepository().IsValid();
    }
    std::string Name(const char* id) {
        const ZDynamicObject* record = m_Manager.GetEntry(Guid(id));
        return record != nullptr ? std::string(record->Get("Name"_zs).GetString("").CStr()) : std::string("<none>");
    }

    ZTestResourceSystem m_Resources;
    ZRepositoryInstaller m_Installer;
    ZRepositoryManager m_Manager;
};

TEST_F(RepositoryTest, AnEmptyArrayInstallsAnEmptyRepository) {
    EXPECT_TRUE(Load("[]"));
    EXPECT_EQ(m_Manager.GetEntryCount(), 0u);
    EXPECT_EQ(m_Manager.GetEntry(Guid(kItem)), nullptr);
}

TEST_F(RepositoryTest, RecordsAreFoundByTheirIdInAnyWritingAndTheLaterOfTwoWins) {
    ASSERT_TRUE(Load(R"([
        {"ID_": "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", "Name": "first"},
        {"ID_": "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", "Name": "second"},
        {"ID_": "11111111-2222-3333-4444-555555555555", "Name": "other", "Count": 3},
        {"ID_": "1111111-2222-3333-4444-555555555555", "Name": "31 digits"},
        {"ID_": "11111111-2222-3333-4444-5555555555556", "Name": "33 digits"},
        {"ID_": 12, "Name": "a number"},
        {"Name": "no id"},
        {"ID_": "00000000-0000-0000-0000-000000000000", "Name": "null id"}
    ])"));
    EXPECT_EQ(m_Manager.GetEntryCount(), 2u);
    EXPECT_EQ(Name(kItem), "second");
    EXPECT_EQ(Name("{0A1B2C3D4E5F60718293A4B5C6D7E8F9}"), "second");
    EXPECT_EQ(Name("11111111-2222-3333-4444-555555555555"), "other");
    EXPECT_EQ(m_Manager.GetEntry(ZRepositoryID()), nullptr);
}

TEST_F(RepositoryTest, ATopLevelObjectFailsTheResourceAndNothingIsFound) {
    EXPECT_FALSE(Load(R"({"ID_": "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", "Name": "first"})"));
    const ZRuntimeResourceID id = ZRuntimeResourceID::FromResourceID(ZRepositoryManager::GetRepositoryPath());
    EXPECT_EQ(m_Resources.Table().GetState(m_Resources.Table().FindIndex(id)), RESOURCE_STATE_FAILED);
    EXPECT_EQ(Name(kItem), "<none>");
}

TEST_F(RepositoryTest, SetRepositoryRefusesAResourceThatIsNotInstalledAndKeepsTheOldOne) {
    ASSERT_TRUE(Load(R"([{"ID_": "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", "Name": "kept"}])"));
    const ZRuntimeResourceID other = ZRuntimeResourceID::FromResourceID("assembly:/repository/other.repo"_zs);
    m_Resources.Source().AddResource(other, ZRepositoryInstaller::kType, "[]", 2);
    ZResourcePtr loading = m_Resources.Manager().GetResourcePtrFromRuntimeResourceID(other);
    EXPECT_FALSE(m_Manager.SetRepository(loading));
    EXPECT_EQ(Name(kItem), "kept");
    EXPECT_TRUE(m_Resources.UpdateUntilIdle());
    EXPECT_TRUE(m_Manager.SetRepository(loading));
    EXPECT_EQ(Name(kItem), "<none>");
}

TEST_F(RepositoryTest, TheChangedEventFollowsAReload) {
    ASSERT_TRUE(Load(R"([{"ID_": "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", "Name": "old"}])"));
    int changes = 0;
    struct SCounter {
        int* m_p;
        void Count() { ++*m_p; }
    } counter{&changes};
    m_Manager.GetRepositoryChangedEvent().AddListener(ZDelegate<void()>(&counter, &SCounter::Count));
    const std::string text = R"([{"ID_": "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", "Name": "new"}])";
    const ZRuntimeResourceID id = ZRuntimeResourceID::FromResourceID(ZRepositoryManager::GetRepositoryPath());
    m_Resources.Source().AddResource(id, ZRepositoryInstaller::kType, text.data(), uint32_t(text.size()));
    m_Resources.Manager().Update(true, 0.0f); // the listener's first calls
    const int before = changes;
    m_Resources.Manager().ReloadResource(id);
    // The reload starts one update later and installs on the install thread; the listener moves
    // the repository along on a main-loop update after that.
    for (int round = 0; round < 1000000 && Name(kItem) != "new"; ++round) {
        m_Resources.Manager().Update(true, 0.0f);
        platform::YieldThread();
    }
    EXPECT_EQ(Name(kItem), "new");
    EXPECT_GT(changes, before);
}

TEST(RepositoryTypesTest, RepositoryIdsAreMadeFromGuidsAndText) {
    RegisterRepositoryTypes();
    const ZTypeInfo* type = GetTypeRegistry()->FindType("ZRepositoryID");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->m_nSize, 16);
    const ZClassTypeInfo* info = type->AsClass();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->m_nBaseCount, 1);
    EXPECT_EQ(info->m_pBases[0].m_pType, TypeOf<ZGuid>());
    // The bucket hash of the id.
    const ZGuid guid = Guid("04030201-0605-0807-090a-0b0c0d0e0f10");
    EXPECT_EQ(SRepositoryIDHash()(guid), ((0x0Bu << 24) | 0x10u) ^ ((0x0605u << 16) | 0x0807u) ^ 0x04030201u);
}

TEST(RuntimeRepositoryModuleTest, LoadsAtStartAndLetsGoAtStop) {
    ZTestResourceSystem resources;
    const std::string text = R"([{"ID_": "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", "Name": "module"}])";
    resources.Source().AddResource(ZRuntimeResourceID::FromResourceID(ZRepositoryManager::GetRepositoryPath()),
                                   ZRepositoryInstaller::kType, text.data(), uint32_t(text.size()));
    ZRuntimeRepositoryModule module;
    ASSERT_TRUE(module.Initialize());
    EXPECT_NE(resources.Manager().GetInstaller(ZRepositoryInstaller::kType), nullptr);
    module.OnStart();
    ASSERT_NE(GetRepositoryManager(), nullptr);
    const ZDynamicObject* record = GetRepositoryManager()->GetEntry(Guid(kItem));
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->Get("Name"_zs).GetString("").CStr(), "module");
    module.OnStop();
    EXPECT_EQ(resources.Table().CountReferenced(), 0);
    module.Shutdown();
    EXPECT_EQ(GetRepositoryManager(), nullptr);
    EXPECT_EQ(resources.Manager().GetInstaller(ZRepositoryInstaller::kType), nullptr);
}

} // namespace
