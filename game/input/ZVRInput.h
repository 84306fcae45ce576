#pragma once
// ZVRInput: the receiver of the VR runtime's tracked poses (the head and two hand controllers).
// It keeps each pose as received and in world space, through a VR-to-world transform the game's
// VR code sets, and answers the pose queries of the hero, camera, HUD and item code. One
// process-wide instance, owned by the game input module. Main thread only.
#include <cstdint>

#include "runtime/core/math/SMatrix.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/render/IVRTrackingClient.h"

class ZVRInput : public IVRTrackingClient, public IComponentInterface {
public:
    // Which tracked device a query is about: the head for 0 and any value other than 1 and 2.
    enum ETracked : int32_t { eTracked_Head = 0, eTracked_FirstHand = 1, eTracked_SecondHand = 2 };

    ZVRInput();
    ~ZVRInput() override;

    // IVRTrackingClient: kind 16 the head, 19 the first controller, 20 the second; other kinds
    // are ignored.
    void OnTrackedPose(const SVRPose& pose, int32_t kind) override;
    void OnTrackedExtra(const SVRTrackedExtra& data, int32_t kind) override;

    // IComponentInterface: not reference counted.
    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;

    // The pose transformed by the VR-to-world transform.
    SVRPose TransformPoseToWorld(const SVRPose& pose) const;
    // The world point in VR space (the inverse transform).
    float4 WorldPointToVR(const float4& point) const;
    // The tracked world pose expressed in the local space of `transform`.
    SVRPose GetTrackedPoseInSpace(int32_t which, const SMatrix& transform) const;
    // The X axis, the Y axis and the negated Z axis of the tracked world rotation.
    float4 GetTrackedAxisX(int32_t which) const;
    float4 GetTrackedAxisY(int32_t which) const;
    float4 GetTrackedBack(int32_t which) const;
    // 1.25 units along the second controller's aim (its rotation followed by `offset`).
    float4 GetAimPoint(const float4& offset) const;
    // The horizontal direction from `origin` to the middle of the hands, when that is at least
    // 0.15 long and not behind `reference`; else the head's back axis.
    float4 GetHandsDirection(const float4& origin, const float4& reference) const;

    const SVRPose& GetRawPose(int32_t which) const;
    const SVRPose& GetWorldPose(int32_t which) const;
    const SVRTrackedExtra& GetExtra(int32_t hand) const { return hand == eTracked_SecondHand ? m_Hand2Extra : m_Hand1Extra; }
    const SMatrix& GetVRToWorld() const { return m_mVRToWorld; }
    void SetVRToWorld(const SMatrix& transform) { m_mVRToWorld = transform; }
    bool IsTracking() const { return m_bTracking; }
    void SetTracking(bool tracking) { m_bTracking = tracking; }

    static TypeID StaticTypeID() { return TypeOf<ZVRInput>(); }

private:
    SVRPose* RawFor(int32_t kind, SVRPose*& world);

    bool m_bTracking = false;
    int32_t m_nReserved = 0;
    SVRPose m_HeadRaw;
    SVRPose m_HeadWorld;
    SVRPose m_Hand1Raw;
    SVRPose m_Hand1World;
    SVRTrackedExtra m_Hand1Extra;
    SVRPose m_Hand2Raw;
    SVRPose m_Hand2World;
    SVRTrackedExtra m_Hand2Extra;
    int64_t m_nUnusedA = 0;  // further state no code reads
    int32_t m_nUnusedB = 0;
    SMatrix m_mVRToWorld;
    float4 m_vUnusedC;
    int32_t m_nUnusedD = 0;
    int32_t m_nUnusedE = 2;
};

// The process's VR input (constructed by the game input module); null before.
ZVRInput* GetVRInput();
