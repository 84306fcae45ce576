#pragma once
// Path modifiers. ZPathModifierPushCorners pushes the corners of a path away from the inside of
// each turn, carries the push along straight stretches, optionally pulls points off nearby
// walls, and checks every pushed point and every new segment with straight-line walks, halving
// or dropping pushes that leave the walkable area. ZPathModifierPushCornersAlt only thins out
// close points. An owner keeps one modifier and lends it to path requests.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/float4.h"
#include "runtime/pathfinder/IPathModifier.h"
#include "runtime/pathfinder/SPFLocation.h"

class ZPFPath;

enum EPushCornerFlags : int32_t {
    PUSH_CORNER_CORNER = 1, // the path turns here
    PUSH_CORNER_STEEP = 2,  // a segment at this point rises more than the slope limit
    PUSH_CORNER_WALL = 4,   // pushed from a wall
};

struct SPushCornerRecord {
    int32_t m_nFlags = 0;
    float4 m_vPosition = float4::Zero();
    float4 m_vPushDirection = float4::Zero();
    SPFLocation m_Location;
    float4 m_vOutgoingDirection = float4::Zero();
    float4 m_vIncomingDirection = float4::Zero();
    float m_fOutgoingSlope = 0.0f;
    float m_fIncomingSlope = 0.0f;
    int32_t m_nRetryCount = 0;
    float4 m_vPushDistance = float4::Zero(); // the same value in all four lanes
    float4 m_vOutputPoint = float4::Zero();
    SPFLocation m_OutputLocation;

    float PushDistance() const { return m_vPushDistance.x; }
    void SetPushDistance(float d) { m_vPushDistance = float4::Splat(d); }
};

class ZPathModifierPushCorners : public IPathModifier {
public:
    ZPathModifierPushCorners() = default;
    virtual ~ZPathModifierPushCorners();

    void SetInputPath(ZPFPath* path) override;
    void Reset() override;
    bool Modify() override;
    bool HasResult() override { return m_bResult; }
    ZPFPath* GetResult() override { return m_pOutputPath; }

    const TArray<SPushCornerRecord>& GetRecords() const { return m_aRecords; }

    bool m_bUseBendDetection = false;
    bool m_bDropStraightPoints = true;
    bool m_bPullOffWalls = false;
    bool m_bValidatePushes = true;
    bool m_bOutputOnlyMarkedPoints = true;
    float m_fFlatCornerAngle = 1.5f;    // degrees
    float m_fFlatPushDistance = 0.9f;   // metres
    float m_fSlopeLimit = 0.1f;         // rise per metre
    float m_fSteepCornerAngle = 10.0f;  // degrees
    float m_fSteepPushDistance = 0.6f;  // metres
    float m_fFlatCornerCosine = 0.0f;   // computed by Modify
    float m_fSteepCornerCosine = 0.0f;  // computed by Modify

private:
    void BuildCorners();
    void ComputeCornerPushes();
    void ApplyCornerPushes();

    bool m_bResult = false;
    ZPFPath* m_pInputPath = nullptr;  // counted
    ZPFPath* m_pOutputPath = nullptr; // counted
    TArray<SPushCornerRecord> m_aRecords;
};

struct SPushCornerAltRecord {
    bool m_bKeep = true;
    float4 m_vPosition = float4::Zero();
    SPFLocation m_Location;
};

class ZPathModifierPushCornersAlt : public IPathModifier {
public:
    ZPathModifierPushCornersAlt() = default;
    ~ZPathModifierPushCornersAlt() { Reset(); }

    void SetInputPath(ZPFPath* path) override;
    void Reset() override;
    bool Modify() override;
    bool HasResult() override { return m_bResult; }
    ZPFPath* GetResult() override { return m_pOutputPath; }

private:
    bool m_bUnused = true;
    bool m_bResult = false;
    ZPFPath* m_pInputPath = nullptr;
    ZPFPath* m_pOutputPath = nullptr;
    TArray<SPushCornerAltRecord> m_aRecords;
};
