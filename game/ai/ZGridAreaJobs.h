#pragma once
// Connected area, search area and fill jobs: they spread from a start over the waypoint links and
// record per waypoint where the AI may look, search or fill. 100 units of work per call (one per
// waypoint; the connected-area job also charges each seed and neighbour it examines, checked
// before each waypoint).
//  - ZGridCalculateConnectedAreaJob: up to 512 waypoints seen and walked from a start waypoint or
//    from the waypoints within a radius of a position, each with how it connects to the start.
//  - ZGridCalculateClosestAreaNode: of such an area, the waypoint closest by path to a second start.
//  - ZGridCalculateSearchAreaJob: a search priority: 0 near the start, farther out high behind and
//    low along a direction, a quarter where the start sees.
//  - ZGridFillZoneFieldJob: a value flooded through the waypoints inside a zone, from one waypoint.
//  - ZGridMapJob: a caller's delegate of (waypoint, path cost, start) at every waypoint within a
//    distance.
//  - ZGridFloodfillJob: an amount spread over the waypoints around a position (or an inner and an
//    outer value written around it), keeping the list of waypoints it touched.
#include <cstdint>

#include "game/ai/GridJobSupport.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/entity/ZEntityRef.h"
#include "runtime/reasoninggrid/ZGridJob.h"

// The result of the connected-area job: shared and counted (plain counts, main thread).
struct SGridAreaNode {
    static constexpr uint32_t kSeed = 1, kSeen = 2, kConnected = 4;

    ZGridNodeRef m_Node;
    uint32_t m_nFlags = 0;
    float m_fCost = 0.0f;
};

struct SGridConnectedArea {
    static constexpr uint32_t kMaxNodes = 512;

    int32_t m_nRefCount = 1;
    float4 m_vOrigin = float4(0, 0, 0, 1);
    SGridAreaNode m_aNodes[kMaxNodes];
    uint32_t m_nCount = 0;

    void AddRef() { ++m_nRefCount; }
    // The release that drops the count to zero frees the area.
    void Release() {
        if (--m_nRefCount == 0) DeleteObject(this);
    }
    // The area's node of the waypoint (by pointer), or null.
    const SGridAreaNode* Find(const SGWaypoint* waypoint) const;
};
using ZGridConnectedAreaRef = TRefCountPtr<SGridConnectedArea>;

struct SCalculateConnectedAreaInput {
    ZGridNodeRef m_Start; // may be empty: then the position and radius seed the area
    float4 m_vStartPosition = float4(0, 0, 0, 1);
    float m_fStartRadius = 0.0f;
    float m_fMaxDistance = 0.0f;
};

class ZGridCalculateConnectedAreaJob final : public ZGridJob {
public:
    explicit ZGridCalculateConnectedAreaJob(const SCalculateConnectedAreaInput& request) : m_Input(request) {}
    bool Execute(SGridSearchState& state, bool firstCall) override;
    // The counted area (ZGridConnectedAreaRef).
    void* GetResult() override { return &m_pResult; }

    SCalculateConnectedAreaInput m_Input;
    int32_t m_nLastSeedIndex = 0;
    ZGridConnectedAreaRef m_pResult;
};

struct SCalculateClosestAreaNodeInput {
    ZGridNodeRef m_Start;
    ZGridConnectedAreaRef m_pArea;
    uint32_t m_nFlagMask = 0; // 0: every node of the area
    float m_fMaxDistance = 0.0f;
};

class ZGridCalculateClosestAreaNode final : public ZGridJob {
public:
    explicit ZGridCalculateClosestAreaNode(const SCalculateClosestAreaNodeInput& request) : m_Input(request) {}
    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return &m_Result; }

    SCalculateClosestAreaNodeInput m_Input;
    float m_fBestCost = 1e38f;
    ZGridNodeRef m_Result;
};

struct SCalculateSearchAreaInput {
    ZGridFloatFieldRef m_pOutput; // may be null
    ZGridNodeRef m_Start;
    float m_fMaxDistance = 0.0f;
    float m_fInnerRadius = 0.0f;
    float4 m_vDirection = float4(0, 0, 0, 0);
};

class ZGridCalculateSearchAreaJob final : public ZGridJob {
public:
    explicit ZGridCalculateSearchAreaJob(const SCalculateSearchAreaInput& request) : m_Input(request) {}
    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return GridFieldResult(m_Input.m_pOutput); }

    SCalculateSearchAreaInput m_Input;
};

// The zone of a fill: whether a position lies inside it. Asked on the grid job worker, so it
// answers from data that nothing changes while the job runs.
class IGridZone {
public:
    virtual ~IGridZone() = default;
    virtual bool ContainsPoint(const float4& position) const = 0;
};

struct SFillZoneFieldInput {
    ZEntityRef m_ZoneEntity;
    const IGridZone* m_pZone = nullptr;
    ZGridNodeRef m_Start;
    ZGridFloatFieldRef m_pOutput; // may be null
    float m_fValue = 0.0f;
    uint16_t m_nProcessed = 0; // waypoints handled
    bool m_bAdditive = false;
};

class ZGridFillZoneFieldJob final : public ZGridJob {
public:
    explicit ZGridFillZoneFieldJob(const SFillZoneFieldInput& request) : m_Input(request) {}
    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return GridFieldResult(m_Input.m_pOutput); }

    SFillZoneFieldInput m_Input;
};

// (waypoint, path cost, start) -> value.
using ZGridMapDelegate = ZDelegate<float(const ZGridNodeRef&, float, const ZGridNodeRef&)>;

struct SMapJobInput {
    ZGridFloatFieldRef m_pOutput; // may be null
    ZGridNodeRef m_Start;
    float m_fMaxDistance = 0.0f;
    ZGridMapDelegate m_Value;
};

class ZGridMapJob final : public ZGridJob {
public:
    explicit ZGridMapJob(const SMapJobInput& request) : m_Input(request) {}
    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return GridFieldResult(m_Input.m_pOutput); }

    SMapJobInput m_Input;
};

struct SGridFloodfillNode {
    ZGridNodeRef m_Node;
    float m_fValue = 0.0f;
};

struct SFloodfillInput {
    float4 m_vPosition = float4(0, 0, 0, 1);
    float m_fAmount = 0.0f;
    float m_fAmountPerWaypoint = 1.0f;
    bool m_bAmountMode = false;
    float m_fOuterValue = 0.0f;
    float m_fInnerValue = 0.0f;
    float m_fInnerRadius = 0.0f;
    float m_fMaxDistance = 0.0f;
    ZGridFloatFieldRef m_pOutput; // may be null
};

class ZGridFloodfillJob final : public ZGridJob {
public:
    static constexpr uint32_t kDistanceModeEntries = 200;

    // The touched list has room for amount x 4 waypoints in amount mode, else 200.
    explicit ZGridFloodfillJob(const SFloodfillInput& request);
    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return GridFieldResult(m_Input.m_pOutput); }

    SFloodfillInput m_Input;
    float m_fRemainingAmount;
    TArray<SGridFloodfillNode> m_aTouched;
    uint32_t m_nTouchedCount = 0;
    const char* m_pLabel = "ZGridFieldGenerator job";
};

ZGridJobHandle StartGridConnectedAreaJob(const SCalculateConnectedAreaInput& request);
ZGridJobHandle StartGridClosestAreaNodeJob(const SCalculateClosestAreaNodeInput& request);
ZGridJobHandle StartGridSearchAreaJob(const SCalculateSearchAreaInput& request);
ZGridJobHandle StartGridFillZoneFieldJob(const SFillZoneFieldInput& request);
ZGridJobHandle StartGridMapJob(const SMapJobInput& request);
ZGridJobHandle StartGridFloodfillJob(const SFloodfillInput& request);
