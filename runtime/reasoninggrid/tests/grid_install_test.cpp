// "AIRG" resources: the image reader with its checks, the installer, the grid manager's list and
// active grid, and the grid choice entity.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/os/DebugOutputCapture.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/entity/NativeEntityType.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/reasoninggrid/ReasoningGridTypes.h"
#include "runtime/reasoninggrid/ZReasoningGridConfigEntity.h"
#include "runtime/reasoninggrid/ZReasoningGridResourceInstaller.h"
#include "runtime/reasoninggrid/ZRuntimeReasoninggridModule.h"
#include "runtime/reasoninggrid/tests/GridTestSupport.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"

namespace {

aigrid::SRegularGrid SmallGrid() {
    aigrid::SRegularGrid d;
    d.columns = 5;
    d.rows = 4;
    d.spacing = 2.0f;
    d.originX = -3.0f;
    d.visibilityRange = 2;
    d.layer = [](int32_t c, int32_t) { return int16_t(c > 2 ? 1 : 0); };
    return d;
}

std::vector<uint8_t> SmallImage() { return aigrid::WriteGridImage(gridtest::Regular(SmallGrid())); }

} // namespace

TEST(ReasoningGridImage, AWrittenGridReadsBackWhole) {
    const SReasoningGrid written = gridtest::Regular(SmallGrid());
    const std::vector<uint8_t> image = aigrid::WriteGridImage(written);
    ASSERT_FALSE(image.empty());
    ZString error;
    SReasoningGrid* read = LoadReasoningGridImage(image.data(), image.size(), error);
    ASSERT_NE(read, nullptr) << error.CStr();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(read) % 16, 0u);
    EXPECT_EQ(read->m_nNodeCount, 20u);
    ASSERT_EQ(read->m_WaypointList.Size(), 20u);
    for (uint32_t i = 0; i < 20; ++i) EXPECT_TRUE(read->m_WaypointList[i] == written.m_WaypointList[i]) << i;
    EXPECT_EQ(read->m_pVisibilityData.Size(), written.m_pVisibilityData.Size());
    EXPECT_EQ(read->m_deadEndData, written.m_deadEndData);
    EXPECT_EQ(read->m_Properties.nGridWidth, 5);
    EXPECT_EQ(read->m_Properties.fGridSpacing, 2.0f);
    EXPECT_EQ(ComputeGridCRC(*read), ComputeGridCRC(written));
    // The arrays point into the block and own nothing.
    const auto* begin = reinterpret_cast<const uint8_t*>(read);
    const auto* data = reinterpret_cast<const uint8_t*>(read->m_WaypointList.Data());
    EXPECT_TRUE(data > begin && data < begin + image.size());
    EXPECT_FALSE(read->m_WaypointList.OwnsBuffer());
    MemFreeAny(read);
}

TEST(ReasoningGridImage, DamagedGridsAreRefusedWithAReason) {
    const SReasoningGrid good = gridtest::Regular(SmallGrid());
    struct Case {
        const char* what;
        std::function<void(SReasoningGrid&)> damage;
    };
    const Case cases[] = {
        {"node count above the list", [](SReasoningGrid& g) { g.m_nNodeCount = 21; }},
        {"node count beyond 16 bits",
         [](SReasoningGrid& g) {
             g.m_WaypointList.Resize(65536);
             g.m_nNodeCount = 65536;
         }},
        {"link beyond the waypoints", [](SReasoningGrid& g) { g.m_WaypointList[3].nNeighbor5 = 20; }},
        {"zero spacing", [](SReasoningGrid& g) { g.m_Properties.fGridSpacing = 0.0f; }},
        {"negative spacing", [](SReasoningGrid& g) { g.m_Properties.fGridSpacing = -1.0f; }},
        {"NaN spacing", [](SReasoningGrid& g) { g.m_Properties.fGridSpacing = NAN; }},
        {"zero width", [](SReasoningGrid& g) { g.m_Properties.nGridWidth = 0; }},
        {"negative range", [](SReasoningGrid& g) { g.m_Properties.nVisibilityRange = -1; }},
        {"range beyond the blocks", [](SReasoningGrid& g) { g.m_Properties.nVisibilityRange = 3; }},
        {"block offset outside", [](SReasoningGrid& g) { g.m_WaypointList[7].nVisionDataOffset = 1u << 30; }},
        {"block offset at the end",
         [](SReasoningGrid& g) { g.m_WaypointList[19].nVisionDataOffset = g.m_pVisibilityData.Size() - 1; }},
        {"layer list running out",
         [](SReasoningGrid& g) {
             const uint32_t at = g.m_WaypointList[19].nVisionDataOffset;
             g.m_pVisibilityData[at] = 0xFF;
             g.m_pVisibilityData[at + 1] = 0xFF;
         }},
        {"dead-end bits beyond their bytes",
         [](SReasoningGrid& g) {
             ZBitArray bits;
             bits.Resize(8);
             g.m_deadEndData = bits;
             reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(&g.m_deadEndData) + 0x18)[0] = 9;
         }},
    };
    for (const Case& c : cases) {
        SReasoningGrid damaged = good;
        c.damage(damaged);
        ZString error;
        EXPECT_FALSE(CheckReasoningGrid(damaged, error)) << c.what;
        EXPECT_FALSE(error.IsEmpty()) << c.what;
        const std::vector<uint8_t> image = aigrid::WriteGridImage(damaged);
        ASSERT_FALSE(image.empty()) << c.what;
        EXPECT_EQ(LoadReasoningGridImage(image.data(), image.size(), error), nullptr) << c.what;
    }
    ZString error;
    EXPECT_TRUE(CheckReasoningGrid(good, error)) << error.CStr();
    // Images that are no grid at all.
    const std::vector<uint8_t> image = SmallImage();
    for (const size_t cut : {size_t(0), size_t(10), size_t(16), image.size() / 2, image.size() - 1}) {
        EXPECT_EQ(LoadReasoningGridImage(image.data(), cut, error), nullptr) << cut;
    }
    std::vector<uint8_t> wrongRoot = image;
    wrongRoot[8] = wrongRoot[9] = wrongRoot[10] = 0; // a data block far too small
    wrongRoot[11] = 8;
    EXPECT_EQ(LoadReasoningGridImage(wrongRoot.data(), wrongRoot.size(), error), nullptr);
}

// ---- installer, manager, entity ----------------------------------------------------------------------

namespace {

// Counts the grid manager's grid-changed events while it lives.
struct SChangeCounter {
    explicit SChangeCounter(ZGridManager& manager) : m_Manager(manager) {
        m_Manager.GetGridChangedEvent().AddListener(ZGridChangedEvent::Delegate(this, &SChangeCounter::OnChanged));
    }
    ~SChangeCounter() {
        m_Manager.GetGridChangedEvent().RemoveListener(ZGridChangedEvent::Delegate(this, &SChangeCounter::OnChanged));
    }
    void OnChanged() { ++m_nChanges; }
    ZGridManager& m_Manager;
    int m_nChanges = 0;
};

class GridResources : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateEntitySlotTable());
        RegisterReasoningGridModuleTypes();
        installer.Register(kReasoningGridResourceType);
        ASSERT_TRUE(BuildNativeEntityType(&GetReasoningGridConfigTypeInfo(), nullptr, configType));
    }
    void TearDown() override {
        manager.SetActiveGrid(nullptr);
        configType.Reset();
        DestroyEntitySlotTable();
    }
    TResourcePtr<SReasoningGrid> Install(const char* path, const std::vector<uint8_t>& bytes) {
        const ZRuntimeResourceID id = ZRuntimeResourceID::FromResourceID(ZString::FromCString(path));
        resources.Source().AddResource(id, kReasoningGridResourceType, bytes.data(), uint32_t(bytes.size()));
        TResourcePtr<SReasoningGrid> pointer = resources.Manager().GetResourcePtrFromRuntimeResourceID(id);
        EXPECT_TRUE(resources.UpdateUntilIdle());
        return pointer;
    }
    bool SetGridProperty(ZReasoningGridConfigEntity& entity, const TResourcePtr<SReasoningGrid>& value, bool notify) {
        const ZVariantRef argument(value);
        return entity.GetEntityRef().SetProperty(kReasoningGridPropertyID, &argument, notify);
    }

    ZScopedTestApplication application;
    ZGridManager manager;
    ZTestResourceSystem resources;
    ZReasoningGridResourceInstaller installer;
    SNativeEntityType configType;
};

} // namespace

TEST_F(GridResources, GridsInstallIntoTheManagersListAndDamagedOnesFail) {
    TResourcePtr<SReasoningGrid> good = Install("assembly:/grids/small.airg", SmallImage());
    ASSERT_EQ(good.GetState(), RESOURCE_STATE_VALID);
    ASSERT_NE(good.GetRawPointer(), nullptr);
    EXPECT_EQ(good->m_nNodeCount, 20u);
    ASSERT_EQ(manager.GetGrids().Size(), 1u);
    EXPECT_EQ(manager.GetGrids()[0], good.GetRawPointer());

    std::vector<uint8_t> damaged = SmallImage();
    SReasoningGrid grid = gridtest::Regular(SmallGrid());
    grid.m_WaypointList[0].nNeighbor0 = 999;
    const std::vector<uint8_t> badLinks = aigrid::WriteGridImage(grid);
    platform::DebugOutputCapture capture;
    EXPECT_EQ(Install("assembly:/grids/badlinks.airg", badLinks).GetState(), RESOURCE_STATE_FAILED);
    damaged.resize(damaged.size() / 3);
    EXPECT_EQ(Install("assembly:/grids/cut.airg", damaged).GetState(), RESOURCE_STATE_FAILED);
    EXPECT_EQ(Install("assembly:/grids/empty.airg", {}).GetState(), RESOURCE_STATE_FAILED);
    EXPECT_NE(capture.Text().find("refused"), std::string::npos);
    EXPECT_EQ(manager.GetGrids().Size(), 1u);
}

TEST_F(GridResources, TheConfigEntityActivatesItsGridWhileItRuns) {
    TResourcePtr<SReasoningGrid> first = Install("assembly:/grids/a.airg", SmallImage());
    aigrid::SRegularGrid other = SmallGrid();
    other.columns = 3;
    TResourcePtr<SReasoningGrid> second = Install("assembly:/grids/b.airg", aigrid::WriteGridImage(gridtest::Regular(other)));
    SChangeCounter counter(manager);
    int& changes = counter.m_nChanges;

    ZReasoningGridConfigEntity config{SEntityConstructionArgs::ForType(configType.m_pType)};
    ASSERT_TRUE(SetGridProperty(config, first, false));
    EXPECT_EQ(GetActiveReasoningGrid(), nullptr);
    config.Start();
    EXPECT_EQ(GetActiveReasoningGrid(), first.GetRawPointer());
    EXPECT_NE(manager.GetScheduler(), nullptr);
    EXPECT_NE(manager.GetSearchState(), nullptr);
    EXPECT_EQ(changes, 1);
    // The cell map: waypoint (column 1, row 2) is in cell 1 + 2 x 5.
    const TArray<uint16_t>* cell = manager.FindCell(11);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->Size(), 1u);
    EXPECT_EQ((*cell)[0], 11);

    // Assigning the other grid to the running choice switches; the edge costs go with the old grid.
    manager.GetEdgeCosts().Insert(1, 2.0f);
    ASSERT_TRUE(SetGridProperty(config, second, true));
    EXPECT_EQ(GetActiveReasoningGrid(), second.GetRawPointer());
    EXPECT_TRUE(manager.GetEdgeCosts().IsEmpty());
    EXPECT_EQ(changes, 2);
    config.Stop();
    EXPECT_EQ(GetActiveReasoningGrid(), nullptr);
    EXPECT_EQ(manager.GetScheduler(), nullptr);
    EXPECT_EQ(changes, 3);

    // Assigning the stopped choice another grid changes nothing: its old grid is not the active one.
    ASSERT_TRUE(SetGridProperty(config, first, true));
    EXPECT_EQ(GetActiveReasoningGrid(), nullptr);
    // A choice without a grid, assigned one while no grid is active, activates it.
    ZReasoningGridConfigEntity fresh{SEntityConstructionArgs::ForType(configType.m_pType)};
    ASSERT_TRUE(SetGridProperty(fresh, second, true));
    EXPECT_EQ(GetActiveReasoningGrid(), second.GetRawPointer());
}

TEST_F(GridResources, AChoiceOfAFailedGridActivatesNone) {
    TResourcePtr<SReasoningGrid> failed = Install("assembly:/grids/none.airg", {});
    ZReasoningGridConfigEntity config{SEntityConstructionArgs::ForType(configType.m_pType)};
    ASSERT_TRUE(SetGridProperty(config, failed, false));
    config.Start();
    EXPECT_EQ(GetActiveReasoningGrid(), nullptr);
    EXPECT_EQ(manager.GetScheduler(), nullptr);
}

TEST_F(GridResources, ReleasingTheActiveGridsResourceClearsTheActiveGridAtOnce) {
    TResourcePtr<SReasoningGrid> grid = Install("assembly:/grids/gone.airg", SmallImage());
    manager.SetActiveGrid(grid.GetRawPointer());
    EXPECT_NE(manager.GetGridCRC(), 0u);
    SChangeCounter counter(manager);
    int& changes = counter.m_nChanges;
    grid.Release();
    ASSERT_TRUE(resources.UpdateUntilIdle());
    EXPECT_EQ(GetActiveReasoningGrid(), nullptr);
    EXPECT_TRUE(manager.GetGrids().IsEmpty());
    EXPECT_TRUE(GridFindNearestWaypoint(float4(0, 0, 0, 1)).IsEmpty());
    EXPECT_EQ(changes, 0);
    // The scheduler stays until the next activation, which still tears it down and tells.
    EXPECT_NE(manager.GetScheduler(), nullptr);
    manager.SetActiveGrid(nullptr);
    EXPECT_EQ(manager.GetScheduler(), nullptr);
    EXPECT_EQ(changes, 1);
}

TEST_F(GridResources, GridsWithWaypointsOutsideTheCellsActivateWithoutThem) {
    SReasoningGrid grid = gridtest::HandGrid(0, 0, 1, 4, 0, {{-0.5f, 1, 0, {}}, {1.5f, -3, 0, {}}, {1.5f, 1.5f, 0, {}}});
    const TResourcePtr<SReasoningGrid> installed = Install("assembly:/grids/outside.airg", aigrid::WriteGridImage(grid));
    ASSERT_EQ(installed.GetState(), RESOURCE_STATE_VALID);
    manager.SetActiveGrid(installed.GetRawPointer());
    // -0.5 truncates to column 0: waypoint 0 has a cell; waypoint 1 (row -3) has none.
    uint32_t listed = 0;
    for (const auto& entry : manager.GetCellMap()) listed += entry.m_value.Size();
    EXPECT_EQ(listed, 2u);
    EXPECT_NE(GridFindNearestWaypoint(float4(1.5f, -3, 0, 1)).m_nIndex, 1);
}

TEST(ReasoninggridModule, RegistersTheManagerTheInstallerAndTheTypes) {
    ZScopedTestApplication application;
    ZTestResourceSystem resources;
    {
        ZRuntimeReasoninggridModule module;
        ASSERT_TRUE(module.Initialize());
        EXPECT_EQ(module.GetName(), "Runtime.Reasoninggrid"_zs);
        ZGridManager* manager = ZGridManager::GetInstance();
        ASSERT_NE(manager, nullptr);
        for (const char* name : {"ZReasoningGridConfigEntity", "ZGridGuideEntity", "ZGridFloatField",
                                 "SCompressedGridFloatField", "SExactCompressedGridFloatField", "ZGridManager",
                                 "TResourcePtr<SReasoningGrid>"}) {
            EXPECT_NE(GetTypeRegistry()->FindType(name), nullptr) << name;
        }
        const ZTypeInfo* field = GetTypeRegistry()->FindType("ZGridFloatField");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->m_nSize, sizeof(ZGridFloatField));
        // The installer takes "AIRG" resources.
        const std::vector<uint8_t> image = SmallImage();
        const ZRuntimeResourceID id = ZRuntimeResourceID::FromResourceID("assembly:/grids/module.airg"_zs);
        resources.Source().AddResource(id, kReasoningGridResourceType, image.data(), uint32_t(image.size()));
        TResourcePtr<SReasoningGrid> grid = resources.Manager().GetResourcePtrFromRuntimeResourceID(id);
        ASSERT_TRUE(resources.UpdateUntilIdle());
        EXPECT_EQ(grid.GetState(), RESOURCE_STATE_VALID);
        EXPECT_EQ(manager->GetGrids().Size(), 1u);
        grid.Release();
        ASSERT_TRUE(resources.UpdateUntilIdle());
        module.Shutdown();
        EXPECT_EQ(ZGridManager::GetInstance(), nullptr);
    }
}
