#pragma once
// Helpers of the grid job tests: a grid manager with a grid active, jobs run through its
// scheduler (passes until done) or stepped directly on a search state of their own, and small
// grids made by hand.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "game/ai/GridJobSupport.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/reasoninggrid/tests/GridTestSupport.h"

namespace gridjobtest {

using gridtest::HandGrid;
using gridtest::SWaypoint;

// A row of n waypoints 1 m apart along x, each linked to the next and the previous.
inline std::vector<SWaypoint> Chain(uint16_t n, float spacing = 1.0f) {
    std::vector<SWaypoint> waypoints(n);
    for (uint16_t i = 0; i < n; ++i) {
        waypoints[i].x = float(i) * spacing;
        if (i > 0) waypoints[i].links.push_back(uint16_t(i - 1));
        if (i + 1 < n) waypoints[i].links.push_back(uint16_t(i + 1));
    }
    return waypoints;
}

// A square of side x side waypoints 1 m apart, 4-linked (right, up, left, down), index row x side
// + column; the visibility range is 0 (nothing sees anything) unless a grid of the grid writer is
// used instead.
inline std::vector<SWaypoint> Square(uint16_t side) {
    std::vector<SWaypoint> waypoints(size_t(side) * side);
    for (uint16_t r = 0; r < side; ++r) {
        for (uint16_t c = 0; c < side; ++c) {
            SWaypoint& w = waypoints[size_t(r) * side + c];
            w.x = float(c) + 0.5f;
            w.y = float(r) + 0.5f;
            if (c + 1 < side) w.links.push_back(uint16_t(r * side + c + 1));
            if (r + 1 < side) w.links.push_back(uint16_t((r + 1) * side + c));
            if (c > 0) w.links.push_back(uint16_t(r * side + c - 1));
            if (r > 0) w.links.push_back(uint16_t((r - 1) * side + c));
        }
    }
    return waypoints;
}

class GridJobTest : public gridtest::ActiveGridTest {
protected:
    void TearDown() override {
        gridtest::ActiveGridTest::TearDown();
        JqShutdown();
    }

    // Scheduler passes until the job is finished; false when it takes more than maxPasses.
    bool RunToEnd(const ZGridJobHandle& handle, int32_t maxPasses = 100000) {
        if (handle.IsEmpty()) return false;
        for (int32_t i = 0; i < maxPasses && !handle.IsFinished(); ++i) {
            manager.GetScheduler()->Update();
            manager.GetScheduler()->Stop();
        }
        return handle.IsFinished();
    }

    // Steps the job directly on a search state of its own until it finishes; the number of calls
    // (0 when it did not finish within maxCalls).
    int32_t ExecuteToEnd(ZGridJob& job, int32_t maxCalls = 100000) {
        SGridSearchState state(&grid);
        for (int32_t call = 1; call <= maxCalls; ++call) {
            if (job.Execute(state, call == 1)) return call;
        }
        return 0;
    }

    // A field of the active grid with the values given first and the initial value elsewhere.
    static ZGridFloatFieldRef Field(std::initializer_list<float> values, float initial = 0.0f) {
        ZGridFloatFieldRef field;
        MakeGridField(field, initial);
        uint32_t i = 0;
        for (const float v : values) field->m_field[i++] = v;
        return field;
    }

    template <typename TResult>
    static TResult& Result(const ZGridJobHandle& handle) {
        return *static_cast<TResult*>(handle.GetResult());
    }
    static ZGridFloatField* FieldResult(const ZGridJobHandle& handle) {
        return static_cast<ZGridFloatFieldRef*>(handle.GetResult())->Get();
    }
};

} // namespace gridjobtest
