#pragma once
// The free camera controls: a camera entity flown freely through action maps the controls build and
// parse themselves.
//
// ZFreeCameraControlEntity (game style): pad sticks, triggers and bumpers, keyboard and mouse; speed,
// field-of-view and roll controls; fixed-angle steps ("FREECAM_INPUT_ROTATION_DEGREE", default 5). Its
// maps "FreeCamControl0" and "FreeCamControl1" (the second blocked) end with the statements of the
// application option "FREECAM_INPUT"; user text that does not parse is dropped (the maps are parsed
// again without it) and reported on the debug output, so a typo never stops the program.
//
// ZFreeCameraControlEditorStyleEntity: mouse-look with the right button, orbit with alt, pan with the
// middle button, wheel zoom, framing of the selection that ZSelectionForFreeCameraEditorStyleEntity
// entities give (map "FreeCamControlEditorStyle0").
//
// The application's free camera makes one control of each kind, gives both the same camera and
// switches them through IFreeCameraControl. Both update every frame (priority 82, always) from their
// construction to their destruction, doing nothing until they are active and have a camera; the game
// style sets the entity module's camera clip values back to (0.15, 3000) every frame. Cameras look
// along minus Z, world up is +Z. Main thread only.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/gameentities/GameEntityUpdates.h"
#include "runtime/render/ZCameraEntity.h"

class IFreeCameraControl : public IComponentInterface {
public:
    virtual bool IsActive() = 0;
    virtual void SetActive(bool active) = 0;
    virtual bool IsGameControlActive() = 0;
    virtual void SetCamera(const ZEntityRef& camera) = 0;
    static TypeID StaticTypeID() { return TypeOf<IFreeCameraControl>(); }
};

class ZFreeCameraControlEntity : public ZEntityImpl, public IFreeCameraControl {
public:
    static constexpr int32_t kFrameUpdatePriority = 82;

    explicit ZFreeCameraControlEntity(const SEntityConstructionArgs& args);
    ~ZFreeCameraControlEntity() override;
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZFreeCameraControlEntity>(), this); }
    void* QueryInterface(TypeID type) override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }

    void Start() override;

    bool IsActive() override { return m_bActive; }
    void SetActive(bool active) override;
    bool IsGameControlActive() override { return m_bIsGameControlActive; }
    void SetCamera(const ZEntityRef& camera) override;

    void FrameUpdate(const SGameUpdateEvent& event);
    // One frame of dt seconds (the frame update's work).
    void Step(float dt);
    // The change handlers: m_cameraEntity assigns the camera, m_bActive synchronises.
    void AssignCamera();
    void Synchronise();

    // The action-map text of the game-style map n (with the option's statements when given).
    static ZString BuildMapText(int32_t n, bool withUserInput);

    ZCameraEntity* GetCamera() const { return m_pCamera; }
    float GetTargetFieldOfView() const { return m_fTargetFov; }
    float GetReferenceFieldOfView() const { return m_fReferenceFov; }
    float GetFieldOfViewFactor() const { return m_fFovFactor; }
    float GetTranslationMultiplier() const { return m_fTranslationMultiplier; }
    float GetRotationMultiplier() const { return m_fRotationMultiplier; }
    float GetElevation() const { return m_fElevation; }
    float GetRoll() const { return m_fRoll; }
    int32_t GetFixedRotationStep() const { return m_nFixedStep; }

    static TypeID StaticTypeID() { return TypeOf<ZFreeCameraControlEntity>(); }

    TEntityRef<ZCameraEntity> m_cameraEntity;
    bool m_bActive = false;
    bool m_bIsGameControlActive = false;

private:
    void ReadInputs();
    void Apply(float dt);
    void UpdateFieldOfViewFactor();

    ZCameraEntity* m_pCamera = nullptr;
    float m_fBaseTranslationSpeed = 4.0f;
    float m_fBaseRotationSpeed = 60.0f;
    float m_fFovFactor = 1.0f;
    float m_fTemporaryTranslationMultiplier = 0.0f;
    float m_fTranslationMultiplier = 1.0f;
    float m_fTranslationSpeedInput = 0.0f;
    float m_fTemporaryRotationMultiplier = 0.0f;
    float m_fRotationMultiplier = 1.0f;
    float m_fRotationSpeedInput = 0.0f;
    float m_fMoveX = 0.0f, m_fMoveY = 0.0f, m_fMoveZ = 0.0f;
    bool m_bWorldSpace = false;
    bool m_bRollReset = false;
    float m_fElevation = 0.0f;
    float m_fTiltRate = 0.0f, m_fTiltStep = 0.0f;
    float m_fRoll = 0.0f;
    float m_fRollInput = 0.0f;
    float m_fTurnRate = 0.0f, m_fTurnStep = 0.0f;
    float m_fReferenceFov = 0.0f;
    float m_fTargetFov = 0.0f;
    float m_fFovInput = 0.0f;
    float m_fSavedNear = 0.15f, m_fSavedFar = 3000.0f;
    bool m_bFixedStepLatch = false;
    int32_t m_nFixedStep = 5;
    ZGameFrameUpdate m_Update{kFrameUpdatePriority, eUpdateMode_Always};
};

class ZFreeCameraControlEditorStyleEntity : public ZEntityImpl, public IFreeCameraControl {
public:
    explicit ZFreeCameraControlEditorStyleEntity(const SEntityConstructionArgs& args);
    ~ZFreeCameraControlEditorStyleEntity() override;
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZFreeCameraControlEditorStyleEntity>(), this); }
    void* QueryInterface(TypeID type) override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }

    void Start() override { ResolveCamera(); }

    bool IsActive() override { return m_bActive; }
    void SetActive(bool active) override { m_bActive = active; }
    bool IsGameControlActive() override { return false; }
    void SetCamera(const ZEntityRef& camera) override;

    void FrameUpdate(const SGameUpdateEvent& event);
    void Step(float dt);
    // The change handler of m_cameraEntity.
    void ResolveCamera();
    // Frames the selection (see the file comment of the selection entity).
    void FrameSelection();

    static ZString BuildMapText();

    const float4& GetPivot() const { return m_vPivot; }
    float GetSpeedFactor() const { return m_fSpeedFactor; }
    bool IsFramed() const { return m_bFramed; }

    static TypeID StaticTypeID() { return TypeOf<ZFreeCameraControlEditorStyleEntity>(); }

    TEntityRef<ZSpatialEntity> m_cameraEntity;
    bool m_bActive = false;

private:
    // The selection's entities (in list order) and their box; false when empty.
    bool GatherSelection(TArray<ZSpatialEntity*>& entities, float4& minimum, float4& maximum) const;
    void Write(const SMatrix& transform);
    SMatrix Transform() const;

    ZSpatialEntity* m_pCameraSpatial = nullptr;
    ZCameraEntity* m_pCamera = nullptr;
    bool m_bRotateLastFrame = false;
    bool m_bHookLastFrame = false;
    float m_aMouse[2] = {0.0f, 0.0f};
    float m_aPreviousMouse[2] = {0.0f, 0.0f};
    float4 m_vPivot = float4(0.0f, 0.0f, 0.0f, 1.0f);
    bool m_bDragging = false;
    float m_fSpeedFactor = 1.0f;
    bool m_bFramed = false;
    float m_fFramingDistance = 1.0f;
    bool m_bZoomLatch = false;
    ZGameFrameUpdate m_Update{ZFreeCameraControlEntity::kFrameUpdatePriority, eUpdateMode_Always};
};

// While started, its reference stands in the process-wide selection list that the editor-style camera
// frames (the entities of its m_selection).
class ZSelectionForFreeCameraEditorStyleEntity : public ZEntityImpl {
public:
    explicit ZSelectionForFreeCameraEditorStyleEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZSelectionForFreeCameraEditorStyleEntity() override;
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZSelectionForFreeCameraEditorStyleEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    void Start() override;
    void Stop() override;

    static TypeID StaticTypeID() { return TypeOf<ZSelectionForFreeCameraEditorStyleEntity>(); }

    TArray<ZEntityRef> m_selection;
};

// The started selection entities.
const TArray<ZEntityRef>& GetFreeCameraSelectionList();
