#pragma once
// The byte influence and cover influence jobs of the combat service, 100 waypoints per call:
//  - ZGridAddByteInfluenceJob: a signed 8-bit amount added (wrapping) to a byte field at every
//    waypoint within a radius of a position that is reached from the waypoint nearest to it
//    through waypoints within it (a cylinder with a height tolerance, else a sphere, strict);
//  - ZGridCoverInfluenceJob: a float field that is 1 at every waypoint whose cover list holds a
//    plane shielding it from the threat, else 0 (a walk over all waypoints by index).
// SGridNodeCoverList is the per-waypoint cover table that the combat service builds (one entry per
// waypoint of the active grid); the tactical position job and the sniping-position score read it
// too.
#include <cstdint>

#include "game/ai/GridJobSupport.h"
#include "game/markup/ZCoverPlane.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/reasoninggrid/ZGridJob.h"

struct SGridNodeCoverList {
    static constexpr uint32_t kMaxCovers = 4;

    TEntityRef<ZCoverPlane> m_aCovers[kMaxCovers];
    uint32_t m_nCount = 0;

    // The planes in order (the count clamped to the array), null ones skipped; visit returns true
    // to stop, and the result tells whether it stopped.
    template <typename F>
    bool ForEachPlane(F&& visit) const {
        const uint32_t count = m_nCount < kMaxCovers ? m_nCount : kMaxCovers;
        for (uint32_t i = 0; i < count; ++i) {
            const ZCoverPlane* plane = m_aCovers[i].GetRawPointer();
            if (plane != nullptr && visit(*plane)) return true;
        }
        return false;
    }
};

// The cover list of a waypoint in a caller's table of count entries (null beyond it).
inline const SGridNodeCoverList* GridCoverListAt(const SGridNodeCoverList* table, uint32_t count, uint32_t index) {
    return table != nullptr && index < count ? &table[index] : nullptr;
}

struct SAddByteInfluenceInput {
    ZGridByteFieldRef m_pField; // may be null
    float4 m_vPosition = float4(0, 0, 0, 1);
    float m_fHeightTolerance = 0.0f;
    float m_fRadius = 0.0f;
    int32_t m_nAmount = 0; // an int8 amount
};

class ZGridAddByteInfluenceJob final : public ZGridJob {
public:
    explicit ZGridAddByteInfluenceJob(const SAddByteInfluenceInput& request)
        : m_Input(request), m_fRadiusSquared(request.m_fRadius * request.m_fRadius) {}

    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return GridFieldResult(m_Input.m_pField); }

    SAddByteInfluenceInput m_Input;
    ZGridNodeRef m_Start;
    float m_fRadiusSquared;
};

struct SCoverInfluenceInput {
    ZGridFloatFieldRef m_pReference; // held until the job goes, not read
    // One list per waypoint of the active grid, m_nCoverListCount of them (the caller's; it must
    // outlive the job). Waypoints beyond the table have no cover.
    const SGridNodeCoverList* m_pCoverLists = nullptr;
    uint32_t m_nCoverListCount = 0;
    float4 m_vThreat = float4(0, 0, 0, 1);
};

class ZGridCoverInfluenceJob final : public ZGridJob {
public:
    static constexpr uint32_t kWaypointsPerCall = 100;

    explicit ZGridCoverInfluenceJob(const SCoverInfluenceInput& request) : m_Input(request) {}

    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return GridFieldResult(m_pOutput); }

    SCoverInfluenceInput m_Input;
    uint16_t m_nCursor = 0;
    ZGridFloatFieldRef m_pOutput;
};

ZGridJobHandle StartGridAddByteInfluenceJob(const SAddByteInfluenceInput& request);
ZGridJobHandle StartGridCoverInfluenceJob(const SCoverInfluenceInput& request);
