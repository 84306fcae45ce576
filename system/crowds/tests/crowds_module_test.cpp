// The registrations of "System.Crowds".
#include <gtest/gtest.h>

#include "runtime/core/reflection/ZTypeRegistry.h"
#include "system/crowds/SCrowdMapData.h"
#include "system/crowds/ZSystemCrowdsModule.h"

TEST(SystemCrowdsModule, RegistersTheCrowdMapWithItsLayout) {
    ZSystemCrowdsModule module;
    EXPECT_TRUE(module.GetName() == "System.Crowds");
    ASSERT_TRUE(module.Initialize());

    const ZTypeInfo* map = GetTypeRegistry()->FindType("SCrowdMapData");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->m_nSize, 240);
    EXPECT_EQ(map->m_nAlignment, 16);
    const ZClassTypeInfo* info = map->AsClass();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->m_nMemberCount, 17);
    struct SExpected {
        const char* m_pName;
        int64_t m_nOffset;
    };
    const SExpected expected[] = {{"m_nVersion", 0},      {"m_vCellConsts", 4},     {"m_GridMap", 40},
                                  {"m_CellFlags", 72},    {"m_aFlowChannels", 128}, {"m_mObjectToWorld", 160},
                                  {"m_nGridGeneratorOffset", 236}};
    for (const SExpected& e : expected) {
        const SFoundTypeMember found = map->FindMember(0, e.m_pName);
        ASSERT_NE(found.m_pMember, nullptr) << e.m_pName;
        EXPECT_EQ(found.m_pMember->m_nOffset, e.m_nOffset) << e.m_pName;
    }

    for (const char* name : {"ZCrowdGridPoint", "SCrowdCells", "SCrowdFlowChannel", "TArray<SCrowdCells>",
                             "TArray<SCrowdFlowChannel>", "TArray<ZCrowdGridPoint>", "TArray<uint16>",
                             "TFixedArray<uint8,128>"}) {
        EXPECT_NE(GetTypeRegistry()->FindType(name), nullptr) << name;
    }
    const ZTypeInfo* cells = GetTypeRegistry()->FindType("SCrowdCells");
    EXPECT_EQ(cells->m_nAlignment, 128);
    EXPECT_EQ(cells->AsClass()->m_pMembers[0].m_pType->m_pTypeInfo->m_nSize, 128);
    module.Shutdown();
}

TEST(SystemCrowdsModule, CellBlocksKeepTheirAlignmentInArrays) {
    TArray<SCrowdCells>* blocks = NewObject<TArray<SCrowdCells>>();
    blocks->Resize(3);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks->Data()) % 128, 0u);
    EXPECT_EQ((*blocks)[2].m_cells[127], 0);
    DeleteObject(blocks);
}
