// Game statistics: typed adds and sets, reads, namespaces, the JSON text, the getter and setter
// entities and the module.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/core/config/Crc32.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/tests/EntityTestSupport.h"
#include "runtime/gamestats/ZGameStatEntities.h"
#include "runtime/gamestats/ZGameStats.h"
#include "runtime/gamestats/ZRuntimeGameStatsModule.h"
#include "runtime/localization/testing/ZPinRecorder.h"

using namespace entity_test;

namespace {

TEST(GameStats, AddsWrapAtTheirWidthAndFallBackToTheSetterOfTheirType) {
    ZGameStats stats;
    stats.AddInt32("kills"_zs, 2); // absent: created with the added value
    EXPECT_EQ(stats.GetInt32("kills"_zs), 2);
    stats.SetInt32("max"_zs, 2147483647);
    stats.AddInt32("max"_zs, 1);
    EXPECT_EQ(stats.GetInt32("max"_zs), -2147483647 - 1);
    stats.SetUInt32("umax"_zs, 4294967295u);
    stats.AddUInt32("umax"_zs, 1);
    EXPECT_EQ(stats.GetUInt32("umax"_zs), 0u);
    stats.AddInt64("big"_zs, 9223372036854775807);
    stats.AddInt64("big"_zs, 1);
    EXPECT_EQ(stats.GetInt64("big"_zs), INT64_MIN);
    stats.AddFloat32("time"_zs, 0.5f);
    stats.AddFloat32("time"_zs, 0.25f);
    EXPECT_FLOAT_EQ(stats.GetFloat32("time"_zs), 0.75f);
    // Another type: the add falls back to the setter, which leaves the value.
    stats.SetUInt32("mixed"_zs, 7);
    stats.AddInt32("mixed"_zs, 1);
    EXPECT_EQ(stats.GetUInt32("mixed"_zs), 7u);
    EXPECT_EQ(stats.GetValue(""_zs, "mixed"_zs).GetTypeID(), TypeOf<uint32_t>());
}

TEST(GameStats, SetsKeepOtherTypesButSetBoolReplacesAnything) {
    ZGameStats stats;
    stats.SetInt64("value"_zs, 5);
    stats.SetBool("value"_zs, true);
    EXPECT_TRUE(stats.GetBool("value"_zs));
    stats.SetInt64("value"_zs, 9); // a Bool stays
    EXPECT_EQ(stats.GetValue(""_zs, "value"_zs).GetTypeID(), TypeOf<bool>());
    // An entry made by a read is empty: the typed setters leave it, SetBool fills it.
    EXPECT_TRUE(stats.GetValue(""_zs, "read"_zs).IsEmpty());
    stats.SetInt32("read"_zs, 3);
    EXPECT_TRUE(stats.GetValue(""_zs, "read"_zs).IsEmpty());
    stats.SetBool("read"_zs, false);
    EXPECT_EQ(stats.GetValue(""_zs, "read"_zs).GetTypeID(), TypeOf<bool>());
    // The key-only forms and the empty namespace are the same statistic.
    stats.SetInt32(""_zs, "K"_zs, 5);
    EXPECT_EQ(stats.GetInt32("K"_zs), 5);
    stats.SetInt32("K"_zs, 6);
    EXPECT_EQ(stats.GetInt32(""_zs, "K"_zs), 6);
}

TEST(GameStats, ReadsEnterAbsentKeysAndTypedGettersAnswerZeroForWhatTheyCannotRead) {
    ZGameStats stats;
    const ZVariant absent = stats.GetValue("level1"_zs, "secrets"_zs);
    EXPECT_TRUE(absent.IsEmpty());
    ASSERT_NE(stats.GetRoot().FindValue("level1"_zs), nullptr); // the namespace exists after a read
    const auto* level = static_cast<const ZGameStats::StatsMap*>(stats.GetRoot().FindValue("level1"_zs)->GetData());
    ASSERT_NE(level->FindValue("secrets"_zs), nullptr); // and the key, empty
    EXPECT_TRUE(level->FindValue("secrets"_zs)->IsEmpty());

    EXPECT_EQ(stats.GetInt32("nothing"_zs), 0);          // absent
    EXPECT_EQ(stats.GetInt64("nothing"_zs), 0);          // empty
    stats.SetFloat32("f"_zs, 2.5f);
    EXPECT_EQ(stats.GetInt32("f"_zs), 0);                // another type
    EXPECT_EQ(stats.GetUInt64("f"_zs), 0u);
    EXPECT_FALSE(stats.GetBool("f"_zs));
    stats.SetBool("b"_zs, true);
    EXPECT_EQ(stats.GetInt64("b"_zs), 0);
    EXPECT_FLOAT_EQ(stats.GetFloat32("b"_zs), 0.0f);
}

TEST(GameStats, NamespacesAndRootStatisticsNeverTakeEachOthersPlace) {
    ZGameStats stats;
    stats.SetInt32("campaign"_zs, "wins"_zs, 3);
    EXPECT_EQ(stats.GetInt32("campaign"_zs, "wins"_zs), 3);
    EXPECT_EQ(stats.GetInt32("wins"_zs), 0); // a root key of its own
    // A namespace named like a root statistic is refused.
    stats.SetInt32("score"_zs, 10);
    stats.SetInt32("score"_zs, "inner"_zs, 4);
    stats.AddInt32("score"_zs, "inner"_zs, 4);
    stats.SetBool("score"_zs, "inner"_zs, true);
    EXPECT_EQ(stats.GetInt32("score"_zs, "inner"_zs), 0);
    EXPECT_TRUE(stats.GetValue("score"_zs, "inner"_zs).IsEmpty());
    EXPECT_EQ(stats.GetInt32("score"_zs), 10);
    // A statistic operation on a root key that names a namespace leaves the namespace.
    stats.SetBool("campaign"_zs, true);
    stats.SetInt32("campaign"_zs, 1);
    stats.AddInt32("campaign"_zs, 1);
    EXPECT_FALSE(stats.GetBool("campaign"_zs));
    EXPECT_EQ(stats.GetInt32("campaign"_zs, "wins"_zs), 3);
}

TEST(GameStats, TheStoreAsJson) {
    ZGameStats stats;
    EXPECT_STREQ(stats.ToJson().CStr(), "{}");
    stats.SetInt32("kills"_zs, 3);
    stats.SetBool("campaign"_zs, "done"_zs, true);
    stats.SetFloat32("campaign"_zs, "time"_zs, 1.5f);
    stats.SetUInt64("steps"_zs, 12345678901ull);
    EXPECT_STREQ(stats.ToJson().CStr(),
                 "{\"campaign\":{\"done\":true,\"time\":1.500000},\"kills\":3,\"steps\":12345678901}");
}

// ---- entities ------------------------------------------------------------------------------------

class GameStatEntities : public SlotTableTest {
protected:
    void SetUp() override {
        SlotTableTest::SetUp();
        RegisterGameStatsTypes();
        m_pGetters = std::make_unique<TNativeClass<ZGameStatGetterEntity>>();
        m_pSetters = std::make_unique<TNativeClass<ZGameStatSetterEntity>>();
        m_pModule = std::make_unique<ZRuntimeGameStatsModule>();
        ASSERT_TRUE(m_pModule->Initialize());
        ASSERT_NE(GetGameStats(), nullptr);
    }
    void TearDown() override {
        m_pModule->Shutdown();
        m_pModule.reset();
        SlotTableTest::TearDown();
    }
    template <typename T>
    static void Signal(ZEntityImpl& entity, const char* pin, const T& value) {
        const ZVariantRef argument(value);
        EXPECT_TRUE(entity.GetEntityRef().SignalInputPin(Crc32Of(pin), &argument));
    }

    std::unique_ptr<TNativeClass<ZGameStatGetterEntity>> m_pGetters;
    std::unique_ptr<TNativeClass<ZGameStatSetterEntity>> m_pSetters;
    std::unique_ptr<ZRuntimeGameStatsModule> m_pModule;
};

TEST_F(GameStatEntities, TheSetterSetsOrIncrementsAndTheGetterSignalsByType) {
    auto setter = m_pSetters->Make();
    auto getter = m_pGetters->Make();
    ZPinRecorder recorder;
    for (const char* pin : {"Int32", "UInt32", "Int64", "UInt64", "Float32", "Bool"}) recorder.Listen(*getter, Crc32Of(pin));

    Signal(*setter, "Int32", int32_t(4)); // no key: nothing
    EXPECT_STREQ(GetGameStats()->ToJson().CStr(), "{}");
    getter->GetEntityRef().SignalInputPin(Crc32Of("Get"), nullptr); // no key: not even an entry
    EXPECT_STREQ(GetGameStats()->ToJson().CStr(), "{}");

    const ZString space = "mission"_zs;
    const ZString key = "alarms"_zs;
    for (ZEntityImpl* entity : {static_cast<ZEntityImpl*>(setter.get()), static_cast<ZEntityImpl*>(getter.get())}) {
        const ZVariantRef spaceValue(space);
        const ZVariantRef keyValue(key);
        ASSERT_TRUE(entity->GetEntityRef().SetProperty(Crc32Of("m_sNamespace"), &spaceValue, true));
        ASSERT_TRUE(entity->GetEntityRef().SetProperty(Crc32Of("m_sKey"), &keyValue, true));
    }
    Signal(*setter, "Int32", int32_t(4));
    Signal(*setter, "Int32", int32_t(5)); // set, not added
    getter->GetEntityRef().SignalInputPin(Crc32Of("Get"), nullptr);
    EXPECT_EQ(recorder.Count(Crc32Of("Int32")), 1u);
    EXPECT_EQ(recorder.Last<int32_t>(Crc32Of("Int32")), 5);
    setter->m_bIncrement = true;
    Signal(*setter, "Int32", int32_t(5));
    getter->GetEntityRef().SignalInputPin(Crc32Of("Get"), nullptr);
    EXPECT_EQ(recorder.Last<int32_t>(Crc32Of("Int32")), 10);
    // Bool always sets, also with increment; the getter then signals Bool only.
    const ZString flagKey = "flag"_zs;
    setter->m_sKey = flagKey;
    getter->m_sKey = flagKey;
    Signal(*setter, "Bool", true);
    recorder.Clear();
    getter->GetEntityRef().SignalInputPin(Crc32Of("Get"), nullptr);
    ASSERT_EQ(recorder.Signals().size(), 1u);
    EXPECT_EQ(recorder.Signals()[0].m_nPin, Crc32Of("Bool"));
    // A float signals Float32 only; an absent statistic nothing.
    setter->m_sKey = "time"_zs;
    getter->m_sKey = "time"_zs;
    Signal(*setter, "Float32", 2.5f);
    Signal(*setter, "Float32", 2.5f);
    recorder.Clear();
    getter->GetEntityRef().SignalInputPin(Crc32Of("Get"), nullptr);
    ASSERT_EQ(recorder.Signals().size(), 1u);
    EXPECT_FLOAT_EQ(recorder.Last<float>(Crc32Of("Float32")), 5.0f);
    getter->m_sKey = "nothing"_zs;
    recorder.Clear();
    getter->GetEntityRef().SignalInputPin(Crc32Of("Get"), nullptr);
    EXPECT_TRUE(recorder.Signals().empty());
}

TEST(GameStatsModule, MakesOneStatisticsObjectThatListensToTheGameLoop) {
    ZGameLoopManager loop;
    ZRuntimeGameStatsModule module;
    ASSERT_TRUE(module.Initialize());
    ZGameStats* stats = GetGameStats();
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(module.GetComponent("GameStats"_zs, nullptr), static_cast<IComponentInterface*>(stats));
    EXPECT_EQ(loop.GetListenerCount("Start"_zs), 1u);
    EXPECT_EQ(loop.GetListenerCount("Stop"_zs), 1u);
    EXPECT_EQ(loop.GetFrameUpdateRegistry()->GetRegistrationCount(104, eUpdateMode_WhilePlaying), 1u);
    stats->SetInt32("kept"_zs, 1);
    loop.Start();
    loop.SetPlayMode(ePlayMode_Stopped); // statistics survive the game loop's moves
    EXPECT_EQ(stats->GetInt32("kept"_zs), 1);
    ZRuntimeGameStatsModule second; // one object for the process
    ASSERT_TRUE(second.Initialize());
    EXPECT_EQ(GetGameStats(), stats);
    second.Shutdown();
    module.Shutdown();
    EXPECT_EQ(GetGameStats(), nullptr);
    EXPECT_EQ(loop.GetListenerCount("Start"_zs), 0u);
    EXPECT_EQ(loop.GetFrameUpdateRegistry()->GetRegistrationCount(104, eUpdateMode_WhilePlaying), 0u);
}

} // namespace
