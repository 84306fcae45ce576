// Values bound to repository records: conversions of their members, repositories that are not
// there yet, and the SetRepositoryID pins.
#include "LogicTestSupport.h"

#include <string>

#include "game/logic/ZValueRepository.h"
#include "runtime/repository/RepositoryTypes.h"
#include "runtime/repository/ZRepositoryInstaller.h"
#include "runtime/repository/ZRepositoryManager.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"

using namespace logic_test;

namespace {

constexpr const char* kRecord = "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";
constexpr const char* kOther = "11111111-2222-3333-4444-555555555555";

ZRepositoryID Id(const char* text) {
    ZGuid guid;
    ZGuid::FromString(ZString::FromCString(text), guid);
    return guid;
}

class RepositoryValueTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        resources = std::make_unique<ZTestResourceSystem>();
        installer = std::make_unique<ZRepositoryInstaller>();
        manager = std::make_unique<ZRepositoryManager>();
        SetRepositoryManager(manager.get());
        RegisterRepositoryTypes();
    }
    void TearDown() override {
        manager->ReleaseRepository();
        resources->Manager().ProcessDeferredReleases();
        SetRepositoryManager(nullptr);
        manager.reset();
        installer.reset();
        resources.reset();
        LogicTest::TearDown();
    }
    void Load() {
        const std::string text = std::string(R"([{"ID_": ")") + kRecord +
                                 R"(", "Flag": true, "Count": 3.9, "Negative": -3.9, "Huge": 1e12, "Name": "text",
            "Level": 0.5, "Far": 1e300, "Link": ")" + kOther + R"(", "Stats": {"Hits": 7}}])";
        resources->Source().AddResource(ZRuntimeResourceID::FromResourceID(ZRepositoryManager::GetRepositoryPath()),
                                        ZRepositoryInstaller::kType, text.data(), uint32_t(text.size()));
        manager->LoadRepository();
        ASSERT_TRUE(manager->GetRepository().IsValid());
    }
    template <typename T>
    std::unique_ptr<T> Bound(const char* path, const char* id = kRecord) {
        auto e = Make<T>();
        e->m_sRepositoryID = Id(id);
        e->m_sPath = ZString::FromCString(path);
        return e;
    }

    std::unique_ptr<ZTestResourceSystem> resources;
    std::unique_ptr<ZRepositoryInstaller> installer;
    std::unique_ptr<ZRepositoryManager> manager;
};

} // namespace

TEST_F(RepositoryValueTest, IntegersTruncateFloatsAndSaturateOutsideTheirRange) {
    Load();
    EXPECT_EQ(Bound<ZValueInt_Repository>("Count")->GetValue(), 3);
    EXPECT_EQ(Bound<ZValueInt_Repository>("Negative")->GetValue(), -3);
    EXPECT_EQ(Bound<ZValueInt_Repository>("Huge")->GetValue(), 2147483647) << "held to the int32 range";
    EXPECT_EQ(Bound<ZValueInt_Repository>("Name")->GetValue(), 0x7FFFFFFF) << "text is no number";
    EXPECT_EQ(Bound<ZValueInt_Repository>("Stats.Hits")->GetValue(), 7);
}

TEST_F(RepositoryValueTest, FloatsKeepTheirLastValueAndStartFromTheLargestFloat) {
    auto level = Bound<ZValueFloat_Repository>("Level");
    EXPECT_EQ(level->GetValue(), 3.4028235e38f) << "no repository yet";
    Load();
    EXPECT_EQ(level->GetValue(), 0.5f);
    EXPECT_EQ(Bound<ZValueFloat_Repository>("Far")->GetValue(), 3.4028235e38f) << "held to the float range";
    level->m_sRepositoryID = Id(kOther); // no such record: the last value stays
    EXPECT_EQ(level->GetValue(), 0.5f);
}

TEST_F(RepositoryValueTest, GuidsComeFromGuidTextOnly) {
    Load();
    auto link = Bound<ZValueGuid_Repository>("Link");
    EXPECT_EQ(link->GetValue(), ZGuid(Id(kOther)));
    EXPECT_TRUE(Bound<ZValueGuid_Repository>("Name")->GetValue().IsNull());
    // SetRepositoryID sends nothing; listeners hear a change only.
    int changed = 0;
    struct SCounter {
        int* m_pCount;
        void On(const TEntityRef<IValueGuidGet>*) { ++*m_pCount; }
    } counter{&changed};
    link->GetValueChangedEvent().AddListener(ValueGuidChangedEvent::Delegate(&counter, &SCounter::On));
    Listen(*link, "OnValue");
    Pin(*link, "SetRepositoryID", Id(kRecord));
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(recorder->m_aSignals.empty());
    Pin(*link, "GetValue");
    EXPECT_EQ(recorder->m_aSignals.size(), 1u);
}

TEST_F(RepositoryValueTest, SetRepositoryIDSignalsTheValueEvenWhenItDidNotChange) {
    Load();
    auto count = Bound<ZValueInt_Repository>("Count");
    auto flag = Bound<ZValueBool_Repository>("Flag", kOther);
    Listen(*count, "OnValue");
    Listen(*flag, "OnValue");
    EXPECT_EQ(count->GetValue(), 3);
    Pin(*count, "SetRepositoryID", Id(kRecord));
    Pin(*count, "SetRepositoryID", Id(kRecord));
    EXPECT_EQ(recorder->Count("OnValue"), 2u);
    EXPECT_FALSE(flag->GetValue());
    Pin(*flag, "SetRepositoryID", Id(kRecord));
    EXPECT_TRUE(flag->GetValue());
    EXPECT_TRUE(recorder->m_aSignals.back().m_bValue);
    // The repository goes: the bool keeps answering its last computed value.
    manager->ReleaseRepository();
    EXPECT_TRUE(flag->GetValue());
    Pin(*flag, "SetRepositoryID", Id(kOther));
    EXPECT_TRUE(flag->GetValue());
}
