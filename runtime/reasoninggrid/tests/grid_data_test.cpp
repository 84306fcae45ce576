// The grid's cells, its link checksum, and the value fields with their save forms.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/reasoninggrid/ZGridFloatField.h"
#include "runtime/reasoninggrid/ZReasoningGridConfigEntity.h"
#include "runtime/reasoninggrid/tests/GridTestSupport.h"

using gridtest::ActiveGridTest;
using gridtest::HandGrid;

TEST(ReasoningGridCells, PositionsMapToCellsByTruncationAndNeighboursByOffset) {
    // vMin (-10, -20), spacing 2, width 16.
    const SReasoningGrid grid = HandGrid(-10, -20, 2, 16, 0, {});
    struct Case {
        float x, y;
        int32_t k;
        int32_t cell;
    };
    const Case cases[] = {
        {5.3f, -11.0f, -1, 71},  // column 7, row 4
        {-12.5f, -20.0f, -1, -1}, // column -1: no cell
        {-12.5f, -20.0f, 2, 0},   // its neighbour (dx +1) is cell 0
        {-12.5f, -20.0f, 0, -1},  // (0, -1): still column -1
        {-11.0f, -20.0f, -1, 0},  // less than one cell left of vMin truncates to column 0
        {5.3f, -11.0f, 0, 55},    // (0, -1)
        {5.3f, -11.0f, 7, 54},    // (-1, -1)
        {5.3f, -11.0f, 9, 71},    // k outside 0 to 7: the position's own cell
        {25.0f, -20.0f, -1, 17},  // column 17 runs into the next row
        {1e20f, 0.0f, -1, -1},    // too far out for a cell
        {NAN, 0.0f, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GridCellIndex(grid, float4(c.x, c.y, 0, 1), c.k), c.cell) << c.x << ", " << c.y << " k " << c.k;
    }
}

TEST(ReasoningGridCells, TheActiveGridAnswersAndNoGridHasNoCells) {
    EXPECT_EQ(GridCellIndex(float4(1, 1, 0, 1), -1), -1);
    ZGridManager manager;
    SReasoningGrid grid = HandGrid(-10, -20, 2, 16, 0, {});
    manager.SetActiveGrid(&grid);
    EXPECT_EQ(GridCellIndex(float4(5.3f, -11.0f, 0, 1), -1), 71);
    manager.SetActiveGrid(nullptr);
}

TEST(ReasoningGridCRC, ChecksTheLinkTopology) {
    EXPECT_EQ(ComputeGridCRC(HandGrid(0, 0, 1, 4, 0, {{0, 0, 0, {1}}, {1, 0, 0, {0, 2}}, {2, 0, 0, {1}}})), 0x8AE954E4u);
    EXPECT_EQ(ComputeGridCRC(HandGrid(0, 0, 1, 4, 0, {})), 0u);
    EXPECT_EQ(ComputeGridCRC(HandGrid(0, 0, 1, 4, 0, {{0, 0, 0, {}}})), 0x2CF772B0u);
    // Positions do not count, links do.
    EXPECT_EQ(ComputeGridCRC(HandGrid(0, 0, 1, 4, 0, {{5, 5, 5, {}}})), 0x2CF772B0u);
    EXPECT_NE(ComputeGridCRC(HandGrid(0, 0, 1, 4, 0, {{0, 0, 0, {0}}})), 0x2CF772B0u);
}

TEST(ReasoningGridCRC, TheManagerCachesItUntilTheActiveGridChanges) {
    ZGridManager manager;
    EXPECT_EQ(manager.GetGridCRC(), 0u); // before the first grid
    SReasoningGrid a = HandGrid(0, 0, 1, 4, 0, {{0, 0, 0, {1}}, {1, 0, 0, {0, 2}}, {2, 0, 0, {1}}});
    SReasoningGrid b = HandGrid(0, 0, 1, 4, 0, {{0, 0, 0, {}}});
    manager.SetActiveGrid(&a);
    EXPECT_EQ(manager.GetGridCRC(), 0x8AE954E4u);
    // The cache holds: the grid's links are not read again.
    a.m_WaypointList[0].nNeighbor1 = 2;
    EXPECT_EQ(manager.GetGridCRC(), 0x8AE954E4u);
    manager.SetActiveGrid(&b);
    EXPECT_EQ(manager.GetGridCRC(), 0x2CF772B0u);
    // Without an active grid the last value computed stays.
    manager.SetActiveGrid(nullptr);
    EXPECT_EQ(manager.GetGridCRC(), 0x2CF772B0u);
}

TEST(ReasoningGridEntities, ThePropertyIdOfTheGridIsTheCrcOfItsName) {
    EXPECT_EQ(kReasoningGridPropertyID, 0xDC5101A3u);
    EXPECT_EQ(Crc32Of("m_pGrid"), 0xDC5101A3u);
}

// ---- fields ----------------------------------------------------------------------------------------

class GridFields : public ActiveGridTest {
protected:
    void SetUp() override {
        std::vector<gridtest::SWaypoint> waypoints(10);
        for (uint32_t i = 0; i < 10; ++i) waypoints[i].x = float(i);
        Activate(HandGrid(0, 0, 1, 16, 0, waypoints));
    }
};

TEST_F(GridFields, FieldsHaveOneEntryPerWaypointAndCountReferences) {
    auto* field = NewObject<ZGridFloatField>(2.5f);
    EXPECT_EQ(field->Size(), 10u);
    EXPECT_EQ(field->m_field[9], 2.5f);
    EXPECT_EQ(field->GetRefCount(), 1);
    const ZGridFloatField copy(*field);
    EXPECT_EQ(copy.GetRefCount(), 1);
    EXPECT_EQ(copy.m_field[3], 2.5f);
    field->AddRef();
    field->Release();
    EXPECT_EQ(field->GetRefCount(), 1);
    field->Release(); // deletes it

    auto* bytes = NewObject<ZGridByteField>(0);
    EXPECT_EQ(bytes->Size(), 10u);
    bytes->Add(4, -1);
    EXPECT_EQ(bytes->Get(4), 255); // 8-bit arithmetic
    bytes->Add(4, 2);
    EXPECT_EQ(bytes->Get(4), 1);
    bytes->Release();
}

TEST_F(GridFields, CompressesSparseWhenFewerThanAThirdDiffer) {
    ZGridFloatField field(0.0f);
    field.m_field[2] = 0.5f;
    field.m_field[5] = 0.502f;
    SCompressedGridFloatField record;
    field.Compress(record);
    EXPECT_TRUE(record.m_bIsSparse);
    EXPECT_EQ(record.m_nFieldSize, 10u);
    EXPECT_EQ(record.m_nGridCRC, manager.GetGridCRC());
    ASSERT_EQ(record.m_aIndices.Size(), 2u);
    EXPECT_EQ(record.m_aIndices[0], 2);
    EXPECT_EQ(record.m_aIndices[1], 5);
    ASSERT_EQ(record.m_aValues.Size(), 2u);
    EXPECT_EQ(record.m_aValues[0], 127);
    EXPECT_EQ(record.m_aValues[1], 128);

    ZGridFloatField restored(0.25f);
    EXPECT_TRUE(restored.Decompress(record));
    EXPECT_EQ(restored.m_fInitialValue, 0.0f);
    EXPECT_EQ(restored.m_field[2], 127 * 0.003921569f);
    EXPECT_EQ(restored.m_field[2], 0.49803925f);
    EXPECT_EQ(restored.m_field[5], 128 * 0.003921569f);
    EXPECT_EQ(restored.m_field[0], 0.25f); // entries the record does not write keep their values

    // 0.499 quantises to 127 as 0.5 does; a field equal to its initial value stores nothing.
    ZGridFloatField plain(0.499f);
    plain.Compress(record);
    EXPECT_TRUE(record.m_bIsSparse);
    EXPECT_TRUE(record.m_aIndices.IsEmpty());

    // With 4 of 10 entries differing it goes dense.
    for (uint32_t i : {1u, 3u, 6u, 8u}) field.m_field[i] = 1.0f;
    field.m_field[2] = field.m_field[5] = 0.0f;
    field.Compress(record);
    EXPECT_FALSE(record.m_bIsSparse);
    EXPECT_TRUE(record.m_aIndices.IsEmpty());
    ASSERT_EQ(record.m_aValues.Size(), 10u);
    EXPECT_EQ(record.m_aValues[1], 255);
    EXPECT_EQ(record.m_aValues[0], 0);
    ZGridFloatField dense(0.7f);
    dense.Decompress(record);
    EXPECT_EQ(dense.m_field[3], 1.0f);
    EXPECT_EQ(dense.m_field[4], 0.0f);
}

TEST_F(GridFields, RecordsOfAnotherGridSetOnlyTheInitialValue) {
    ZGridFloatField field(0.0f);
    field.m_field[7] = 1.0f;
    SCompressedGridFloatField record;
    field.Compress(record);
    SExactCompressedGridFloatField exact;
    field.CompressExact(exact);

    ZGridFloatField target(0.5f);
    record.m_nGridCRC = manager.GetGridCRC() ^ 1u;
    exact.m_nGridCRC = record.m_nGridCRC;
    record.m_fInitialValue = 0.125f;
    EXPECT_FALSE(target.Decompress(record));
    EXPECT_EQ(target.m_fInitialValue, 0.125f);
    EXPECT_EQ(target.m_field[7], 0.5f);
    exact.m_fInitialValue = 0.375f;
    EXPECT_FALSE(target.DecompressExact(exact));
    EXPECT_EQ(target.m_fInitialValue, 0.375f);
    EXPECT_EQ(target.m_field[7], 0.5f);

    // A record without a CRC loads into any grid.
    record.m_nGridCRC = kNoGridCRC;
    EXPECT_TRUE(target.Decompress(record));
    EXPECT_EQ(target.m_field[7], 1.0f);
    exact.m_nGridCRC = kNoGridCRC;
    ZGridFloatField other(0.5f);
    EXPECT_TRUE(other.DecompressExact(exact));
    EXPECT_EQ(other.m_field[7], 1.0f);
}

TEST_F(GridFields, ExactFormStoresEveryDifferingEntryButNaN) {
    ZGridFloatField field(1.0f);
    field.m_field[0] = 0.3333f;
    field.m_field[4] = NAN;
    field.m_field[9] = 7.0f;
    SExactCompressedGridFloatField record;
    field.CompressExact(record);
    EXPECT_EQ(record.m_nFieldSize, 10u);
    ASSERT_EQ(record.m_aIndices.Size(), 2u);
    EXPECT_EQ(record.m_aIndices[0], 0);
    EXPECT_EQ(record.m_aIndices[1], 9);
    EXPECT_EQ(record.m_aValues[0], 0.3333f);
    ZGridFloatField restored(1.0f);
    EXPECT_TRUE(restored.DecompressExact(record));
    EXPECT_EQ(restored.m_field[0], 0.3333f);
    EXPECT_EQ(restored.m_field[9], 7.0f);
    EXPECT_EQ(restored.m_field[4], 1.0f);
}

TEST_F(GridFields, SavedRecordsCannotWriteOutsideTheField) {
    struct Case {
        bool sparse;
        uint32_t fieldSize;
        std::vector<uint16_t> indices;
        std::vector<uint8_t> values;
        uint32_t expectedSize;
    };
    const Case cases[] = {
        {true, 10, {3, 400, 65535}, {255, 255, 255}, 10}, // indices beyond the field
        {true, 10, {3, 4}, {255}, 10},                     // an index without a value
        {false, 4, {}, std::vector<uint8_t>(300, 255), 10}, // more bytes than entries
        {true, 0xFFFFFFFFu, {3}, {255}, 65535},            // the size is held to a grid's most waypoints
    };
    for (const Case& c : cases) {
        SCompressedGridFloatField record;
        record.m_bIsSparse = c.sparse;
        record.m_nFieldSize = c.fieldSize;
        record.m_nGridCRC = kNoGridCRC;
        for (uint16_t index : c.indices) record.m_aIndices.PushBack(index);
        for (uint8_t value : c.values) record.m_aValues.PushBack(value);
        ZGridFloatField field(0.0f);
        EXPECT_FALSE(field.Decompress(record)) << c.fieldSize;
        EXPECT_EQ(field.Size(), c.expectedSize);
        EXPECT_EQ(field.m_field[3], 1.0f);

        SExactCompressedGridFloatField exact;
        exact.m_nFieldSize = c.fieldSize;
        exact.m_nGridCRC = kNoGridCRC;
        for (uint16_t index : c.indices) exact.m_aIndices.PushBack(index);
        for (uint8_t value : c.values) exact.m_aValues.PushBack(float(value) / 255.0f);
        if (!c.sparse) continue;
        ZGridFloatField other(0.0f);
        EXPECT_FALSE(other.DecompressExact(exact));
        EXPECT_EQ(other.Size(), c.expectedSize);
        EXPECT_EQ(other.m_field[3], 1.0f);
    }
}
