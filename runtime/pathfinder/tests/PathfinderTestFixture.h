#pragma once
// A pathfinder with the two-room test navmesh (rooms x 0-10 and 11-21, y 0-10, door at x 10-11,
// y 4-6), and a frame driver.
#include <gtest/gtest.h>

#include <vector>

#include "platform/nav/testing/NavTestMeshes.h"
#include "runtime/pathfinder/PathfinderLocations.h"
#include "runtime/pathfinder/PathfinderPaths.h"
#include "runtime/pathfinder/ZPathfinder.h"

class PathfinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        pathfinder = new ZPathfinder();
        SetPathfinder(pathfinder);
        rooms = platform::navtest::TwoRoomsData();
    }
    void TearDown() override { delete pathfinder; }

    void AddRooms() { pathfinder->AddNavmesh(&rooms, rooms.data(), rooms.size()); }
    // One frame: the start update, the job, the end update.
    void Frame() {
        SGameUpdateEvent update;
        update.m_nGameTimeDelta = 1 << 15;
        update.m_nGameTime = (frames += 1) << 15;
        pathfinder->OnFrameUpdateStart(update);
        pathfinder->OnFrameUpdateEnd(update);
    }
    static SPFLocation At(float x, float y, float z = 0.0f) {
        SPFLocation l;
        PathfinderProjectLocation(SVector3{x, y, z}, l, 2.0f);
        return l;
    }

    ZPathfinder* pathfinder = nullptr;
    std::vector<uint8_t> rooms;
    int64_t frames = 0;
};
