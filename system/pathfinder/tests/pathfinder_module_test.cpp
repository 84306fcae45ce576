// The registrations of "System.Pathfinder".
#include <gtest/gtest.h>

#include <string>

#include "runtime/core/reflection/ZTypeRegistry.h"
#include "system/pathfinder/PathfinderEnums.h"
#include "system/pathfinder/ZSystemPathfinderModule.h"

TEST(SystemPathfinderModule, RegistersTheTwoEnumerations) {
    ZSystemPathfinderModule module;
    ASSERT_TRUE(module.Initialize());
    const ZTypeInfo* box = GetTypeRegistry()->FindType("EPathFinderBoxType");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->AsEnum(), nullptr);
    EXPECT_EQ(box->AsEnum()->m_pEndEntry - box->AsEnum()->m_pFirstEntry, 7);
    EXPECT_EQ(box->m_nSize, 4);

    const ZTypeInfo* region = GetTypeRegistry()->FindType("ERegionMask");
    ASSERT_NE(region, nullptr);
    const ZEnumTypeInfo* regions = region->AsEnum();
    ASSERT_NE(regions, nullptr);
    ASSERT_EQ(regions->m_pEndEntry - regions->m_pFirstEntry, 13);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(regions->m_pFirstEntry[i].m_nValue, 1 << i);

    const EPathFinderBoxType value = PFBT_CUT;
    const ZString text = box->ToString(&value);
    EXPECT_EQ(std::string(text.CStr(), text.Length()), "PFBT_CUT");
    module.Shutdown();
}
