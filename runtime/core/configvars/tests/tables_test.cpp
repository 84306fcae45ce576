// The graphics settings tables: initial state, the names they tie together, and the limits.
#include <gtest/gtest.h>

#include <set>

#include "runtime/core/configvars/GraphicsSettingsTables.h"
#include "runtime/core/configvars/tests/ConfigVarsTestSupport.h"

namespace {

TEST(GraphicsSettingsTables, StartWithEveryValueZeroButSupersamplingAndGamma) {
    for (int32_t i = 0; i < eQuality_Count; ++i) {
        EXPECT_EQ(g_aQualitySettings[i].m_nValue, (i == eQuality_SuperSampling || i == eQuality_Gamma) ? 1000 : 0) << i;
        EXPECT_TRUE(g_aQualitySettings[i].m_sName.IsLiteral());
    }
    for (const SDisplaySettingRow& row : g_aDisplaySettings) {
        EXPECT_EQ(row.m_nValue, 0);
        EXPECT_EQ(row.m_nAppliedValue, 0);
        EXPECT_EQ(row.m_nSavedValue, 0);
    }
    EXPECT_STREQ(g_aQualitySettings[eQuality_QualityProfile].m_sName.CStr(), "QualityProfile");
    EXPECT_STREQ(g_aDisplaySettings[eDisplay_HDR].m_sName.CStr(), "HDR");
    EXPECT_STREQ(g_aDisplaySettings[eDisplay_ExclusiveFullscreen].m_sOptionKey.CStr(), "DXGIFullScreen");
}

TEST(GraphicsSettingsTables, EveryQualityRowNamesARegisteredCommandOrVariable) {
    std::set<std::string> names;
    for (int32_t i = 0; i < eQuality_Count; ++i) {
        const SQualitySettingRow& row = g_aQualitySettings[i];
        names.insert(row.m_sName.CStr());
        EXPECT_FALSE(row.m_sOptionKey.IsEmpty()) << i;
        EXPECT_LE(row.m_nMin, row.m_nMax);
        if (i == eQuality_SimulationQuality || i == eQuality_QualityProfile) {
            EXPECT_TRUE(row.m_sConfigName.IsEmpty()) << i;
        } else {
            EXPECT_NE(FindConfigCommandByName(row.m_sConfigName.CStr()), nullptr) << row.m_sConfigName.CStr();
        }
    }
    EXPECT_EQ(names.size(), size_t(eQuality_Count));
}

TEST(GraphicsSettingsTables, OnlyTheDocumentedDisplayRowsLackAnOptionKey) {
    std::set<int32_t> withoutKey;
    for (int32_t i = 0; i < eDisplay_Count; ++i) {
        if (g_aDisplaySettings[i].m_sOptionKey.IsEmpty()) withoutKey.insert(i);
    }
    EXPECT_EQ(withoutKey, (std::set<int32_t>{eDisplay_VSync, eDisplay_VSyncInterval, eDisplay_Aspectratio,
                                             eDisplay_FocusLoss, eDisplay_UseGdiCursor, eDisplay_HDR}));
}

TEST(GraphicsSettingsTables, ClampKeepsValuesInsideTheirRow) {
    struct Case { int32_t index; int32_t value; int32_t clamped; };
    const Case cases[] = {
        {eQuality_ShadowQuality, 9, 4}, {eQuality_ShadowQuality, -1, 0}, {eQuality_ShadowQuality, 2, 2},
        {eQuality_TextureFilter, 5, 4}, {eQuality_SuperSampling, 0, 500}, {eQuality_SuperSampling, 99999, 4000},
        {eQuality_Gamma, 2001, 2000}, {eQuality_QualityProfile, 7, 4}, {-1, 3, 0}, {eQuality_Count, 3, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ClampQualitySetting(c.index, c.value), c.clamped) << c.index << " " << c.value;
}

TEST(GraphicsSettingsTables, ResetRestoresTheInitialState) {
    SConfigValueSnapshot snapshot;
    g_aQualitySettings[eQuality_Gamma].m_nValue = 1500;
    g_aQualitySettings[eQuality_ShadowQuality].m_nSavedValue = 3;
    g_aDisplaySettings[eDisplay_Monitor].m_nAppliedValue = 2;
    ResetGraphicsSettingsTables();
    EXPECT_EQ(g_aQualitySettings[eQuality_Gamma].m_nValue, 1000);
    EXPECT_EQ(g_aQualitySettings[eQuality_ShadowQuality].m_nSavedValue, 0);
    EXPECT_EQ(g_aDisplaySettings[eDisplay_Monitor].m_nAppliedValue, 0);
}

} // namespace
