#pragma once
// The camera triggers: small entities that test the viewer against a reference object every frame
// (priority 104, always) and signal their output pins when the answer changes; the cone and
// plane-aligned triggers are also bool conditions. ZActiveCameraSpatial keeps itself under the active
// camera.
//
// The viewer: the VR device's eyes when it renders in stereo (the midpoint of their positions, the mean
// of their negated Z axes), else the active render source (its position and negated Z axis), else the
// origin looking along +Z.
//
// A changed answer is stored and signalled only while the game loop plays or is paused, or, while it is
// stopped (the editor), with m_sendSignalsInEditMode; otherwise it is seen again next frame. The named
// game event 2 (a level starts) makes the cone and plane triggers signal their answers again and the
// plane-aligned trigger signal its answer at once.
#include <cstdint>

#include "runtime/entity/IBoolCondition.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/gameentities/GameEntityUpdates.h"

// Where the viewer is and where it looks.
struct SCameraViewer {
    float4 m_vPosition;
    float4 m_vDirection;
};
SCameraViewer GetCameraViewer();

enum ECameraConeAlignment : int32_t {};
enum ECameraPlaneAlignedAlignment : int32_t {};
enum ECameraPlaneAlignment : int32_t {};

class ZCameraTriggerBase : public ZEntityImpl {
public:
    explicit ZCameraTriggerBase(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZCameraTriggerBase() override;

    TEntityRef<ZSpatialEntity> m_referenceObject;
    bool m_isEnabled = true;
    bool m_sendSignalsInEditMode = false;

protected:
    // Whether a changed answer may be stored and signalled now.
    bool MaySignal() const;
    void ListenToNamedEvent(bool listen);

private:
    bool m_bListeningToEvent = false;
};

class ZCameraConeTriggerEntity : public ZCameraTriggerBase, public IBoolCondition {
public:
    enum EState : int32_t { STATE_INSIDE = 0, STATE_OUTSIDE = 1, STATE_UNKNOWN = 2 };

    explicit ZCameraConeTriggerEntity(const SEntityConstructionArgs& args) : ZCameraTriggerBase(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZCameraConeTriggerEntity>(), this); }
    void* QueryInterface(TypeID type) override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }

    void Start() override;
    void Stop() override;
    void OnNamedGameEvent(uint32_t event) override;
    void FrameUpdate(const SGameUpdateEvent& event);
    void OnEnable(bool enable) { m_isEnabled = enable; }

    bool GetValue() override { return m_eState == STATE_INSIDE; }
    void ReadValue(bool& value) override { value = GetValue(); }
    void WriteValue(const bool&) override {}

    // The aperture in degrees (kept as the cosine of half of it).
    void SetAperture(float degrees);
    float GetAperture() const;
    int32_t GetState() const { return m_eState; }

    static TypeID StaticTypeID() { return TypeOf<ZCameraConeTriggerEntity>(); }

    ECameraConeAlignment m_alignment{};

private:
    float m_fCosHalfAperture = 0.0f;
    int32_t m_eState = STATE_UNKNOWN;
    ZGameFrameUpdate m_Update{eFrameUpdatePriority_GameMode, eUpdateMode_Always};
};

class ZCameraPlaneAlignedTriggerEntity : public ZCameraTriggerBase, public IBoolCondition {
public:
    explicit ZCameraPlaneAlignedTriggerEntity(const SEntityConstructionArgs& args) : ZCameraTriggerBase(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZCameraPlaneAlignedTriggerEntity>(), this); }
    void* QueryInterface(TypeID type) override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }

    void Start() override;
    void Stop() override;
    void OnNamedGameEvent(uint32_t event) override;
    void FrameUpdate(const SGameUpdateEvent& event);
    void OnEnable(bool enable);
    // The change handler of m_isEnabled: the frame update follows it while started.
    void UpdateRegistration();

    bool GetValue() override { return m_bAligned; }
    void ReadValue(bool& value) override { value = m_bAligned; }
    void WriteValue(const bool&) override {}

    // The tolerance in degrees (kept as its cosine).
    void SetTolerance(float degrees);
    float GetTolerance() const;

    static TypeID StaticTypeID() { return TypeOf<ZCameraPlaneAlignedTriggerEntity>(); }

    ECameraPlaneAlignedAlignment m_alignment{};

private:
    void SignalAnswer();

    float m_fCosTolerance = 1.0f;
    bool m_bAligned = false;
    bool m_bStarted = false;
    ZGameFrameUpdate m_Update{eFrameUpdatePriority_GameMode, eUpdateMode_Always};
};

class ZCameraPlaneTriggerEntity : public ZCameraTriggerBase {
public:
    enum ESide : int32_t { SIDE_POSITIVE = 0, SIDE_WITHIN = 1, SIDE_NEGATIVE = 2, SIDE_UNKNOWN = 3 };

    explicit ZCameraPlaneTriggerEntity(const SEntityConstructionArgs& args) : ZCameraTriggerBase(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZCameraPlaneTriggerEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    void Start() override;
    void Stop() override;
    void OnNamedGameEvent(uint32_t event) override;
    void FrameUpdate(const SGameUpdateEvent& event);
    void OnEnable(bool enable) { m_isEnabled = enable; }
    int32_t GetSide() const { return m_eSide; }

    static TypeID StaticTypeID() { return TypeOf<ZCameraPlaneTriggerEntity>(); }

    ECameraPlaneAlignment m_plane{};
    float m_mThreshold = 0.0f;

private:
    int32_t m_eSide = SIDE_UNKNOWN;
    ZGameFrameUpdate m_Update{eFrameUpdatePriority_GameMode, eUpdateMode_Always};
};

// A spatial entity that keeps the active camera (the active render source) as its parent, every frame
// (priority 104, while playing) from its initialisation to its destruction.
class ZActiveCameraSpatial : public ZSpatialEntity {
public:
    explicit ZActiveCameraSpatial(const SEntityConstructionArgs& args) : ZSpatialEntity(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZActiveCameraSpatial>(), this); }
    void* QueryInterface(TypeID type) override;

    void Init() override;
    void FrameUpdate(const SGameUpdateEvent& event);

    static TypeID StaticTypeID() { return TypeOf<ZActiveCameraSpatial>(); }

private:
    ZGameFrameUpdate m_Update{eFrameUpdatePriority_GameMode, eUpdateMode_WhilePlaying};
};
