#pragma once
// The validity field job: for every waypoint of the active grid, 1 when it lies inside a volume
// of an applied disable area or does not project onto the navmesh within 2 m, else 0; 50
// waypoints per call.
//
// The job runs on a grid job worker while the main thread goes on moving, changing and deleting
// entities, so it tests copies of the volumes' shapes taken on the main thread when it is started
// (a box volume's oriented box, a sphere volume's sphere, another volume's local box under its
// world transform), never the volume entities themselves.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/Overlap.h"
#include "runtime/reasoninggrid/ZGridFloatField.h"
#include "runtime/reasoninggrid/ZGridJob.h"
#include "runtime/reasoninggrid/ZGridManager.h"
#include "game/ai/ZQK5GridManager.h"

// A volume's shape as the job tests it.
struct SGridValidityVolume {
    enum EShape : uint8_t { SHAPE_BOX, SHAPE_SPHERE };
    EShape m_eShape = SHAPE_BOX;
    SOrientedBox m_Box{};       // SHAPE_BOX: faces count as inside
    float4 m_vCentre{};         // SHAPE_SPHERE: strictly inside the radius
    float m_fRadiusSquared = 0;

    bool Contains(const float4& point) const;
};

struct SGridValidityFieldInput {
    ZGridByteField* m_pField = nullptr; // counted; may be null
    SGridDisableAreaEntry m_aAreas[ZQK5GridManager::kMaxDisableAreas];
    uint32_t m_nAreaCount = 0;
    // The shapes of the areas' volumes, in area and volume order.
    TArray<SGridValidityVolume> m_aVolumes;

    SGridValidityFieldInput() = default;
    SGridValidityFieldInput(const SGridValidityFieldInput& other);
    SGridValidityFieldInput& operator=(const SGridValidityFieldInput&) = delete;
    ~SGridValidityFieldInput();

    // Copies the applied areas of the table and the shapes of their present volumes.
    void TakeAreas(const ZQK5GridManager& manager);
};

class ZGridValidityFieldJob final : public ZGridJob {
public:
    static constexpr uint32_t kWaypointsPerCall = 50;

    explicit ZGridValidityFieldJob(const SGridValidityFieldInput& request) : m_Input(request) {}

    bool Execute(SGridSearchState& state, bool firstCall) override;
    // The address of the counted field reference (ZGridByteField**).
    void* GetResult() override { return &m_Input.m_pField; }

    SGridValidityFieldInput m_Input;
    uint16_t m_nCursor = 0;
};

// Submits a validity job for the request; an empty handle without an active grid.
ZGridJobHandle StartGridValidityFieldJob(const SGridValidityFieldInput& request);
