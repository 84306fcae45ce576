#pragma once
// Scenes for the AI grid tests: game clock and loop, a pathfinder, a grid manager and the AI grid
// manager, with a regular grid of 1 m cells (one waypoint at each cell's centre) over a navmesh of
// the same squares. Entities are built from their reflected types and placed by hand.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include "game/ai/GameAITypes.h"
#include "game/ai/ZQK5GridManager.h"
#include "platform/nav/testing/NavTestMeshes.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/FrameUpdateRegistry.h"
#include "runtime/entity/NativeEntityType.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameModeManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/pathfinder/ZPathfinder.h"
#include "runtime/reasoninggrid/ZGridManager.h"
#include "tools/aigrid/AIGridBuilder.h"

namespace aitest {

// One frame of the process's game loop frame updates (while playing), the process's game clock
// advanced by 1/32 s first.
inline void RunGameFrame() {
    ZGameTimeManager* clock = ZGameTimeManager::GetInstance();
    SGameUpdateEvent update;
    update.m_nGameTimeDelta = 1 << 15;
    clock->m_nGameTime += update.m_nGameTimeDelta;
    update.m_nGameTime = clock->m_nGameTime;
    ZGameLoopManager::GetInstance()->GetFrameUpdateRegistry()->RunUpdates(update, ePlayMode_Playing);
}

// Frames until the AI grid manager's validity job in flight (if any) is installed and no change
// waits; false when that takes more frames than given.
inline bool SettleValidity(ZQK5GridManager& ai, int maxFrames = 2000) {
    for (int i = 0; i < maxFrames; ++i) {
        RunGameFrame();
        if (!ai.IsValidityJobInFlight() && ai.GetValidityComputedTime() >= ai.GetValidityChangeTime()) return true;
    }
    return false;
}

// The game clock and loop, a grid manager, a pathfinder and the AI grid manager, and the frames
// that drive them.
class AIGridFrames : public ::testing::Test {
protected:
    // Deletes the AI grid manager and the pathfinder, deactivates the grid, frees the entity types.
    void TearDownScene() {
        delete ai;
        ai = nullptr;
        grids.SetActiveGrid(nullptr);
        delete pathfinder;
        pathfinder = nullptr;
        SetPathfinder(nullptr);
        for (SNativeEntityType& type : types) type.Reset();
    }

    void Frame() { RunGameFrame(); }
    bool SettleValidity(int maxFrames = 2000) { return aitest::SettleValidity(*ai, maxFrames); }

    // The native type of a registered entity class.
    const ZEntityType* TypeOf(const ZTypeInfo* info) {
        types.emplace_back();
        EXPECT_TRUE(BuildNativeEntityType(info, nullptr, types.back()));
        return types.back().m_pType;
    }
    const ZEntityType* TypeOf(const char* name) { return TypeOf(GetTypeRegistry()->FindType(name)); }

    ZScopedTestApplication application;
    ZGameTimeManager clock;
    ZGameModeManager modes;
    ZGameLoopManager loop;
    ZGridManager grids;
    ZPathfinder* pathfinder = nullptr;
    ZQK5GridManager* ai = nullptr;
    std::deque<SNativeEntityType> types;
};

// A pathfinder with a navmesh of 1 m squares and a regular grid of the same cells made active
// directly, with the AI grid manager.
class AIGridScene : public AIGridFrames {
protected:
    // A grid and navmesh of columns x rows 1 m cells; navmesh cells for which keepNavmesh is false
    // are left out. Each waypoint sees every cell within the visibility range.
    void Build(int32_t columns, int32_t rows, const std::function<bool(int, int)>& keepNavmesh = nullptr,
               int32_t visibilityRange = 4) {
        ASSERT_TRUE(CreateEntitySlotTable());
        RegisterGameAIModuleTypes();
        pathfinder = new ZPathfinder();
        SetPathfinder(pathfinder);
        platform::NavMeshDescription mesh;
        mesh.graphs.push_back(platform::navtest::GridGraph(columns, rows, 1.0f, 0.0f, 0.0f, keepNavmesh));
        navmesh = platform::WriteNavMeshData(mesh);
        pathfinder->AddNavmesh(&navmesh, navmesh.data(), navmesh.size());
        aigrid::SRegularGrid d;
        d.columns = columns;
        d.rows = rows;
        d.visibilityRange = visibilityRange;
        std::string error;
        ASSERT_TRUE(aigrid::BuildRegularGrid(d, grid, error)) << error;
        grids.SetActiveGrid(&grid);
        ai = new ZQK5GridManager();
    }
    void TearDown() override {
        TearDownScene();
        DestroyEntitySlotTable();
    }

    uint16_t WaypointAt(int32_t column, int32_t row) const { return uint16_t(row * grid.m_Properties.nGridWidth + column); }
    uint8_t Validity(uint16_t waypoint) const { return grids.GetValidityField()->Get(waypoint); }

    SReasoningGrid grid;
    std::vector<uint8_t> navmesh;
};

} // namespace aitest
