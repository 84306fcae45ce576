// The registrations of "System.Reasoninggrid" and the grid's value operations.
#include <gtest/gtest.h>

#include "runtime/core/reflection/ZTypeRegistry.h"
#include "system/reasoninggrid/SReasoningGrid.h"
#include "system/reasoninggrid/ZSystemReasoninggridModule.h"

namespace {

class SystemReasoninggridModule : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static ZSystemReasoninggridModule s_module;
        s_module.Initialize();
    }
};

} // namespace

TEST_F(SystemReasoninggridModule, RegistersTheGridRecords) {
    for (const char* name : {"SGProperties", "SGWaypoint", "TArray<SGWaypoint>", "SReasoningGrid"}) {
        EXPECT_NE(GetTypeRegistry()->FindType(name), nullptr) << name;
    }
    const ZTypeInfo* grid = GetTypeRegistry()->FindType("SReasoningGrid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->m_nSize, 208);
    EXPECT_EQ(grid->FindMember(0, "m_deadEndData").m_pMember->m_nOffset, 0xB0);
    EXPECT_EQ(grid->FindMember(0, "m_Properties").m_pMember->m_nOffset, 0x60);
    // The grid has exactly its four own operations.
    const STypeOperations* operations = grid->m_pOperations;
    EXPECT_NE(operations->m_pConstruct, nullptr);
    EXPECT_NE(operations->m_pCopyConstruct, nullptr);
    EXPECT_NE(operations->m_pAssign, nullptr);
    EXPECT_NE(operations->m_pDestruct, nullptr);
    EXPECT_EQ(operations->m_pEquals, nullptr);
}

TEST_F(SystemReasoninggridModule, GridOperationsDuplicateEveryArray) {
    const STypeOperations* operations = GetTypeRegistry()->FindType("SReasoningGrid")->m_pOperations;
    alignas(16) unsigned char storage[2][sizeof(SReasoningGrid)];
    auto* source = reinterpret_cast<SReasoningGrid*>(storage[0]);
    auto* copy = reinterpret_cast<SReasoningGrid*>(storage[1]);
    operations->m_pConstruct(source);
    EXPECT_EQ(source->m_nNodeCount, 0u);
    EXPECT_EQ(source->m_WaypointList.Size(), 0u);
    EXPECT_EQ(source->m_deadEndData.GetBitCount(), 0u);
    EXPECT_EQ(source->m_Properties.nGridWidth, 0);

    source->m_WaypointList.Resize(2);
    source->m_WaypointList[1].nNeighbor3 = 7;
    source->m_LowVisibilityBits.Resize(20);
    source->m_LowVisibilityBits.SetBit(19, 1);
    source->m_deadEndData.Resize(9);
    source->m_deadEndData.SetBit(8, 1);
    source->m_pVisibilityData.Resize(5, 0xAB);
    source->m_Properties.nGridWidth = 64;
    source->m_Properties.fGridSpacing = 2.5f;
    source->m_nNodeCount = 2;

    operations->m_pCopyConstruct(copy, source);
    EXPECT_EQ(copy->m_WaypointList.Size(), 2u);
    EXPECT_NE(copy->m_WaypointList.Data(), source->m_WaypointList.Data());
    EXPECT_EQ(copy->m_WaypointList[1].nNeighbor3, 7);
    EXPECT_EQ(copy->m_LowVisibilityBits.GetBitCount(), 20u);
    EXPECT_TRUE(copy->m_LowVisibilityBits.GetBit(19));
    EXPECT_TRUE(copy->m_deadEndData.GetBit(8));
    EXPECT_EQ(copy->m_pVisibilityData.Size(), 5u);
    EXPECT_EQ(copy->m_pVisibilityData[4], 0xAB);
    EXPECT_EQ(copy->m_Properties.nGridWidth, 64);
    EXPECT_EQ(copy->m_nNodeCount, 2u);

    // Assigning an empty grid empties the copy again.
    operations->m_pDestruct(source);
    operations->m_pConstruct(source);
    operations->m_pAssign(copy, source);
    EXPECT_EQ(copy->m_WaypointList.Size(), 0u);
    EXPECT_EQ(copy->m_deadEndData.GetBitCount(), 0u);
    operations->m_pDestruct(copy);
    operations->m_pDestruct(source);
}
