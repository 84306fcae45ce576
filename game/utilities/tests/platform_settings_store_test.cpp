// The graphics settings over the platform's settings store.
#include <gtest/gtest.h>

#include "game/utilities/ZGraphicsSettingsManager.h"
#include "game/utilities/ZPlatformGraphicsSettingsStore.h"
#include "platform/settings/MemorySettingsStore.h"
#include "runtime/core/configvars/tests/ConfigVarsTestSupport.h"

namespace {

TEST(PlatformGraphicsSettingsStore, ReadsAndWritesFourByteValuesUnderTheGameKey) {
    platform::MemorySettingsStore memory;
    platform::ScopedSettingsStore installed(&memory);
    ZPlatformGraphicsSettingsStore store;
    uint32_t value = 0;
    EXPECT_FALSE(store.ReadValue("VSync", value)); // not open
    ASSERT_TRUE(store.Open());
    EXPECT_TRUE(memory.KeyExists("software/brennvik/vantor3"));
    EXPECT_TRUE(store.WriteNumber("VSync", 2));
    EXPECT_TRUE(store.WriteBinary("Stereo_Depth", 0x40400000u));
    EXPECT_TRUE(store.ReadValue("vsync", value));
    EXPECT_EQ(value, 2u);
    EXPECT_TRUE(store.ReadValue("Stereo_Depth", value));
    EXPECT_EQ(value, 0x40400000u);
    EXPECT_EQ(memory.GetValueType(kGraphicsSettingsKeyPath, "Stereo_Depth"), platform::ESettingType::Bytes);

    // A value of another size reads as missing.
    memory.WriteText(kGraphicsSettingsKeyPath, "Monitor", "12345");
    memory.WriteBytes(kGraphicsSettingsKeyPath, "Adapter", "ab", 2);
    EXPECT_FALSE(store.ReadValue("Monitor", value));
    EXPECT_FALSE(store.ReadValue("Adapter", value));
    EXPECT_FALSE(store.ReadValue("Missing", value));
    store.Close();
    EXPECT_FALSE(store.WriteNumber("VSync", 1));
}

TEST(PlatformGraphicsSettingsStore, AStoreThatCannotBeWrittenLeavesTheDefaults) {
    SConfigValueSnapshot snapshot;
    ResetGraphicsSettingsTables();
    platform::MemorySettingsStore memory;
    memory.SetWritable(false);
    ZPlatformGraphicsSettingsStore store(&memory);
    EXPECT_FALSE(store.Open());
    {
        ZGraphicsSettingsManager manager(&store);
        manager.Initialize();
        EXPECT_EQ(g_aDisplaySettings[eDisplay_VSync].m_nValue, 1);
    }
    EXPECT_EQ(memory.CountValues(), 0u);

    // A writable store receives the migration marker and the settings.
    memory.SetWritable(true);
    ResetGraphicsSettingsTables();
    ZGraphicsSettingsManager manager(&store);
    manager.Initialize();
    uint32_t fixVersion = 0;
    EXPECT_TRUE(memory.ReadNumber(kGraphicsSettingsKeyPath, "FixVersion", fixVersion));
    EXPECT_EQ(fixVersion, 2u);
    EXPECT_EQ(memory.GetValueType(kGraphicsSettingsKeyPath, "Stereo_Strength"), platform::ESettingType::Bytes);
    EXPECT_EQ(memory.GetValueType(kGraphicsSettingsKeyPath, "QualityProfile"), platform::ESettingType::Number);
}

} // namespace
