#include "runtime/gameentities/ZFreeCameraControlEntity.h"

#include <algorithm>
#include <cmath>

#include "application/services/ApplicationOptions.h"
#include "platform/os/DebugOutput.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/string/ZStringFormat.h"
#include "runtime/entity/EntityCameraClip.h"
#include "runtime/input/ActionMapLanguage.h"
#include "runtime/input/ZInputActionManager.h"
#include "runtime/localization/EntityClassDescription.h"
#include "runtime/render/CameraManipulation.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = kPi / 180.0f;
constexpr float kSmall = 1.0f / 4096.0f;

const char* const kGameStylePieces[] = {
    "FreeCamControl{0}={{",
    "TiltCamera=rel(ms,y);",
    "TurnCamera=rel(ms,x);",
    "MoveX=+ -hold(kb,right) hold(kb,left) -hold(kb,d) hold(kb,a);",
    "MoveY=+ -hold(kb,down) hold(kb,up) -hold(kb,s) hold(kb,w);",
    "MoveZ=+ -hold(kb,pgdn) hold(kb,pgup) -hold(kb,q) hold(kb,e);",
    "TiltTurnCameraFixedDegreeModifier= hold(kb, f);",
    "RollModifier=| hold(kb,lctrl) hold(kb, rctrl);",
    "FovModifier=| hold(kb,lctrl) hold(kb, rctrl);",
    "SpeedModifier=| hold(kb,lalt) hold(kb, ralt);",
    "MoveInWorldSpace= hold(kb,space);",
    "ResetRoll= hold(kb, x);",
    "ResetFov= hold(kb, z);",
    "ResetSpeed= hold(kb, z);",
    "AnalogCamXAxis{0}=ana(gc{0},rightx);",
    "AnalogCamYAxis{0}=ana(gc{0},righty);",
    "AnalogMoveXAxis{0}=ana(gc{0},leftx);",
    "AnalogMoveYAxis{0}=ana(gc{0},lefty);",
    "MoveInZDirection{0}=| hold(gc{0},right_bumper) hold(gc{0},right1);",
    "RollModifier{0}=| hold(gc{0},a) hold(gc{0},cross);",
    "RollAxis{0}=ana(gc{0},leftx);",
    "ResetRoll{0}=| hold(gc{0}, leftstick) hold(gc{0}, left_thumb);",
    "FovModifier{0}=| hold(gc{0},y) hold(gc{0},triangle);",
    "FovAxis{0}=ana(gc{0},lefty);",
    "ResetFov{0}=| hold(gc{0}, leftstick) hold(gc{0}, left_thumb);",
    "SpeedModifier{0}=| hold(gc{0},b) hold(gc{0},circle);",
    "SpeedTranslationAxis{0}=ana(gc{0},lefty);",
    "SpeedRotationAxis{0}=ana(gc{0},leftx);",
    "ResetSpeed{0}=| hold(gc{0}, leftstick) hold(gc{0}, left_thumb);",
    "MoveInWorldSpace{0}=+ ana(gc{0},left_analog_trigger) hold(gc{0},left2);",
    "MoveInWorldSpaceXAxis{0}=ana(gc{0},leftx);",
    "MoveInWorldSpaceYAxis{0}=ana(gc{0},lefty);",
    "MoveInWorldSpaceZAxis{0}=ana(gc{0},righty);",
    "ActivateGameControl{0}=| hold(gc{0},left_bumper) hold(gc{0},left1);",
    "TemporaryCamSpeedMultiplier{0}=+ ana(gc{0},right_analog_trigger) + ana(gc{0},right2_analog) + hold(kb,lshift) "
    "hold(kb,rshift);",
};

const char* const kEditorStylePieces[] = {
    "FreeCamControlEditorStyle{0}={{",
    "MousePosX=anaraw(ms,posx);",
    "MousePosY=anaraw(ms,posy);",
    "MoveX=+ -hold(kb,right) hold(kb,left) -hold(kb,d) hold(kb,a);",
    "MoveY=+ -hold(kb,down) hold(kb,up) -hold(kb,s) hold(kb,w);",
    "MoveZ=+ -hold(kb,pgdn) hold(kb,pgup) -hold(kb,q) hold(kb,e);",
    "MoveFast=| hold(kb,lshift) hold(kb, rshift);",
    "Zoom=rel(ms,wheel);",
    "ZoomPrecision=| hold(kb,lalt) hold(kb, ralt);",
    "ZoomToSelection= hold(kb,z);",
    "OrbitCamera=| hold(kb,lalt) hold(kb, ralt);",
    "ActivateRotate=hold(ms,mb2);",
    "ActivateObjectHook=hold(ms,mb3);",
};

// Each piece through the string formatter with the map index as its one argument.
ZString Format(const char* piece, int32_t n) {
    GetTypeRegistry(); // the formatter reads its arguments through the type registry
    return ZString::FormatArgs(ZString::FromCString(piece), n);
}

ZString Join(const char* const* pieces, size_t count, int32_t n, const ZString& extra) {
    ZString text;
    for (size_t i = 0; i < count; ++i) text += Format(pieces[i], n);
    if (!extra.IsEmpty()) text += ZString::FormatArgs(extra, n);
    return text + "};";
}

void UnblockMap(const char* name) {
    ZInputActionManager* actions = GetInputActionManager();
    if (actions == nullptr) return;
    if (ZActionMapTree* node = ZInputActionManager::FindActionNode(actions->GetRoot(), name)) {
        ZInputActionManager::UnblockActionMap(node);
    }
}

void BlockMap(const char* name) {
    ZInputActionManager* actions = GetInputActionManager();
    if (actions == nullptr) return;
    if (ZActionMapTree* node = ZInputActionManager::FindActionNode(actions->GetRoot(), name)) {
        node->m_nFlags |= eActionFlag_Blocked;
    }
}

// The action handles, one per name; they resolve over the whole tree.
struct SHandles {
    SActionHandle ActivateGameControl{"ActivateGameControl0"}, TemporarySpeed{"TemporaryCamSpeedMultiplier0"},
        WorldSpacePad{"MoveInWorldSpace0"}, WorldSpaceKey{"MoveInWorldSpace"}, MoveX{"MoveX"}, MoveY{"MoveY"},
        MoveZ{"MoveZ"}, WorldX{"MoveInWorldSpaceXAxis0"}, WorldY{"MoveInWorldSpaceYAxis0"}, WorldZ{"MoveInWorldSpaceZAxis0"},
        AnalogMoveX{"AnalogMoveXAxis0"}, AnalogMoveY{"AnalogMoveYAxis0"}, CamX{"AnalogCamXAxis0"}, CamY{"AnalogCamYAxis0"},
        Tilt{"TiltCamera"}, Turn{"TurnCamera"}, ZDirection{"MoveInZDirection0"}, RollPad{"RollModifier0"},
        RollKey{"RollModifier"}, FovPad{"FovModifier0"}, FovKey{"FovModifier"}, SpeedPad{"SpeedModifier0"},
        SpeedKey{"SpeedModifier"}, Fixed{"TiltTurnCameraFixedDegreeModifier"}, ResetRollPad{"ResetRoll0"},
        ResetRollKey{"ResetRoll"}, RollAxis{"RollAxis0"}, ResetFovPad{"ResetFov0"}, ResetFovKey{"ResetFov"},
        FovAxis{"FovAxis0"}, ResetSpeedPad{"ResetSpeed0"}, ResetSpeedKey{"ResetSpeed"},
        SpeedTranslation{"SpeedTranslationAxis0"}, SpeedRotation{"SpeedRotationAxis0"};
    // Editor style.
    SActionHandle MousePosX{"MousePosX"}, MousePosY{"MousePosY"}, MoveFast{"MoveFast"}, Zoom{"Zoom"},
        ZoomPrecision{"ZoomPrecision"}, ZoomToSelection{"ZoomToSelection"}, Orbit{"OrbitCamera"},
        ActivateRotate{"ActivateRotate"}, ActivateHook{"ActivateObjectHook"};
};

SHandles& Handles() {
    static SHandles s_Handles;
    return s_Handles;
}

float Value(SActionHandle& handle) {
    ZInputActionManager* actions = GetInputActionManager();
    return actions != nullptr ? actions->GetActionValue(handle, -1) : 0.0f;
}
bool Active(SActionHandle& handle) {
    ZInputActionManager* actions = GetInputActionManager();
    return actions != nullptr && actions->IsActionActive(handle, -1);
}
// A pad action counts as held past 0.6 too.
bool PadHeld(SActionHandle& handle) { return Active(handle) || Value(handle) > 0.6f; }
float Clamp1(float v) { return std::clamp(v, -1.0f, 1.0f); }

float Dot3(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float4 Cross3(const float4& a, const float4& b) {
    return float4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}
float4 Normalised(const float4& v) {
    const float length = std::sqrt(Dot3(v, v));
    return length > 0.0f ? float4(v.x / length, v.y / length, v.z / length, 0.0f) : float4(0.0f, 0.0f, 0.0f, 0.0f);
}
float4 Scaled(const float4& v, float s) { return float4(v.x * s, v.y * s, v.z * s, 0.0f); }
float4 Sum(const float4& a, const float4& b) { return float4(a.x + b.x, a.y + b.y, a.z + b.z, a.w); }
const float4 kUp(0.0f, 0.0f, 1.0f, 0.0f);

// The angle between the view (minus Z) and the horizontal plane, degrees, positive above it.
float ElevationOf(const SMatrix& world) {
    const float4 view = Normalised(Scaled(world.ZAxis, -1.0f));
    return std::asin(std::clamp(view.z, -1.0f, 1.0f)) / kDegrees;
}

TArray<ZEntityRef>& SelectionList() {
    static TArray<ZEntityRef> s_List;
    return s_List;
}

// Parses the map text; when it does not parse with the user's statements, the map is parsed again
// without them and the fault is reported.
void ParseWithUserInput(const ZString& withUser, const ZString& without) {
    ZInputActionManager* actions = GetInputActionManager();
    if (actions == nullptr) return;
    if (withUser == without) {
        ParseActionMapText(*actions, without.CStr());
        return;
    }
    if (TryParseActionMapText(*actions, withUser.CStr())) return;
    platform::DebugOutput("Free camera: the statements of FREECAM_INPUT do not parse; the camera's maps use none of them\n");
    ParseActionMapText(*actions, without.CStr());
}

} // namespace

// ---- game style -----------------------------------------------------------------------------------------------

ZString ZFreeCameraControlEntity::BuildMapText(int32_t n, bool withUserInput) {
    const ZString extra = withUserInput ? GetApplicationOption("FREECAM_INPUT"_zs) : ZString();
    return Join(kGameStylePieces, sizeof kGameStylePieces / sizeof kGameStylePieces[0], n, extra);
}

ZFreeCameraControlEntity::ZFreeCameraControlEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {
    m_Update.Register(this, &ZFreeCameraControlEntity::FrameUpdate);
    for (int32_t n = 0; n < 2; ++n) ParseWithUserInput(BuildMapText(n, true), BuildMapText(n, false));
    BlockMap("FreeCamControl0");
    BlockMap("FreeCamControl1");
    UnblockMap("FreeCamControl0");
    m_nFixedStep = GetApplicationOptionInt("FREECAM_INPUT_ROTATION_DEGREE"_zs, 5);
}

ZFreeCameraControlEntity::~ZFreeCameraControlEntity() = default;

void* ZFreeCameraControlEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZFreeCameraControlEntity::Start() { AssignCamera(); }

void ZFreeCameraControlEntity::SetActive(bool active) {
    m_bActive = active;
    Synchronise();
}

void ZFreeCameraControlEntity::SetCamera(const ZEntityRef& camera) {
    m_cameraEntity = camera;
    AssignCamera();
}

void ZFreeCameraControlEntity::AssignCamera() {
    if (m_pCamera != nullptr) {
        m_pCamera->SetPerspective(m_fTargetFov * kDegrees, m_pCamera->GetAspectRatio(), m_fSavedNear, m_fSavedFar);
    }
    m_pCamera = nullptr;
    if (m_cameraEntity.GetEntityRef().IsEmpty()) return;
    m_pCamera = m_cameraEntity.GetEntityRef().QueryInterface<ZCameraEntity>();
    if (m_pCamera == nullptr) return;
    m_fSavedNear = m_pCamera->GetNearPlane();
    m_fSavedFar = m_pCamera->GetFarPlane();
    Synchronise();
}

void ZFreeCameraControlEntity::Synchronise() {
    if (m_pCamera == nullptr) return;
    m_fReferenceFov = m_pCamera->GetFieldOfView();
    m_fTargetFov = m_fReferenceFov;
    m_fRoll = 0.0f;
    m_pCamera->UpdateWorldTransform();
    m_fElevation = ElevationOf(m_pCamera->GetWorldMatrix());
}

void ZFreeCameraControlEntity::FrameUpdate(const SGameUpdateEvent& event) { Step(TicksToSeconds(event.m_nRealTimeDelta)); }

void ZFreeCameraControlEntity::Step(float dt) {
    if (m_bActive && m_pCamera != nullptr) {
        UnblockMap("FreeCamControl0");
        m_bIsGameControlActive = false;
        ReadInputs();
        Apply(dt);
    }
    SEntityCameraClipPair& clip = GetEntityCameraClipPair();
    if (clip.m_fNear != SEntityCameraClipPair::kDefaultNear || clip.m_fFar != SEntityCameraClipPair::kDefaultFar) {
        clip = SEntityCameraClipPair();
    }
}

void ZFreeCameraControlEntity::ReadInputs() {
    SHandles& h = Handles();
    m_fTemporaryTranslationMultiplier = 0.0f;
    m_fTranslationSpeedInput = 0.0f;
    m_fTemporaryRotationMultiplier = 0.0f;
    m_fRotationSpeedInput = 0.0f;
    m_fMoveX = m_fMoveY = m_fMoveZ = 0.0f;
    m_bWorldSpace = false;
    m_bRollReset = false;
    m_fTiltRate = m_fTiltStep = 0.0f;
    m_fRollInput = 0.0f;
    m_fTurnRate = m_fTurnStep = 0.0f;
    m_fFovInput = 0.0f;

    if (PadHeld(h.ActivateGameControl)) {
        m_bIsGameControlActive = true;
        return;
    }
    const float t = Value(h.TemporarySpeed);
    m_fTemporaryTranslationMultiplier = 1.0f + 9.0f * t;
    m_fTemporaryRotationMultiplier = 1.0f + t;
    if (PadHeld(h.WorldSpacePad) || Active(h.WorldSpaceKey)) {
        m_bWorldSpace = true;
        m_fMoveX = Clamp1(Value(h.MoveX) + Value(h.WorldX));
        m_fMoveY = Clamp1(Value(h.WorldY) - Value(h.MoveY));
        m_fMoveZ = Clamp1(Value(h.WorldZ) - Value(h.MoveZ));
        return;
    }
    const float sx = Clamp1(Value(h.MoveX) + Value(h.AnalogMoveX));
    const float sy = Clamp1(Value(h.AnalogMoveY) - Value(h.MoveY));
    m_fTiltRate = Value(h.CamY);
    m_fTurnRate = Value(h.CamX);
    m_fTiltStep = Value(h.Tilt) * (-1.0f / 7.0f);
    m_fTurnStep = Value(h.Turn) * (1.0f / 7.0f);
    if (PadHeld(h.ZDirection)) {
        m_fMoveX = sx;
        m_fMoveZ = sy;
        return;
    }
    const bool roll = PadHeld(h.RollPad) || Active(h.RollKey);
    const bool fov = PadHeld(h.FovPad) || Active(h.FovKey);
    const bool speed = PadHeld(h.SpeedPad) || Active(h.SpeedKey);
    const bool fixed = Active(h.Fixed);
    if (!roll && !fov && !speed && !fixed) {
        m_fMoveX = sx;
        m_fMoveY = sy;
        return;
    }
    if (roll) {
        if (PadHeld(h.ResetRollPad) || Active(h.ResetRollKey)) {
            m_fRoll = 0.0f;
            m_bRollReset = true;
        } else {
            m_fRollInput = Clamp1(Value(h.MoveX) + Value(h.RollAxis));
        }
    }
    if (fov) {
        if (PadHeld(h.ResetFovPad) || Active(h.ResetFovKey)) {
            m_fTargetFov = m_fReferenceFov;
            m_fFovInput = 0.0f;
        } else {
            m_fFovInput = Clamp1(Value(h.FovAxis) - Value(h.MoveY));
        }
    }
    if (speed) {
        if (PadHeld(h.ResetSpeedPad) || Active(h.ResetSpeedKey)) {
            m_fTranslationMultiplier = 1.0f;
            m_fRotationMultiplier = 1.0f;
        } else {
            const float a = Clamp1(Value(h.SpeedTranslation) - Value(h.MoveY));
            if (std::fabs(a) > 0.5f) m_fTranslationSpeedInput = a;
            const float b = Clamp1(Value(h.MoveX) + Value(h.SpeedRotation));
            if (std::fabs(b) > 0.5f) m_fRotationSpeedInput = b;
        }
    }
    if (std::fabs(sx) <= 0.6f && std::fabs(sy) <= 0.6f) m_bFixedStepLatch = false;
    if (fixed && !m_bFixedStepLatch) {
        if (std::fabs(sy) > 0.6f) {
            m_bFixedStepLatch = true;
            m_fTiltStep = sy > 0.0f ? float(m_nFixedStep) : -float(m_nFixedStep);
        }
        if (std::fabs(sx) > 0.6f) {
            m_bFixedStepLatch = true;
            m_fTurnStep = sx > 0.0f ? float(m_nFixedStep) : -float(m_nFixedStep);
        }
    }
}

void ZFreeCameraControlEntity::UpdateFieldOfViewFactor() {
    const float r = m_fReferenceFov;
    const float t = m_fTargetFov;
    if (r <= t) {
        const float lo = std::min(r, 170.0f);
        const float hi = std::max(r, 170.0f);
        // At a reference of 170 the range is empty: the factor stays the reference's, 1.
        m_fFovFactor = hi > lo ? 1.0f + (std::clamp(t, lo, hi) - lo) / (hi - lo) : 1.0f;
    } else {
        const float lo = std::min(r, 5.0f);
        const float hi = std::max(r, 5.0f);
        m_fFovFactor = hi > lo ? 0.1f + 0.9f * (std::clamp(t, lo, hi) - lo) / (hi - lo) : 1.0f;
    }
}

void ZFreeCameraControlEntity::Apply(float dt) {
    m_fTargetFov = std::clamp(m_fBaseTranslationSpeed * m_fTemporaryTranslationMultiplier * m_fTranslationMultiplier *
                                      m_fFovFactor * m_fFovInput * dt +
                                  m_fTargetFov,
                              5.0f, 170.0f);
    m_pCamera->SetFieldOfView(m_fTargetFov);
    UpdateFieldOfViewFactor();

    m_fTranslationMultiplier = std::clamp(
        m_fTranslationMultiplier + dt * m_fTranslationSpeedInput * (m_fTranslationMultiplier >= 1.0f ? 3.6f : 0.36f), 0.1f, 10.0f);
    m_fRotationMultiplier = std::clamp(
        m_fRotationMultiplier + dt * m_fRotationSpeedInput * (m_fRotationMultiplier >= 1.0f ? 0.2f : 0.1f), 0.5f, 2.0f);

    const float rate = m_fTemporaryRotationMultiplier * m_fBaseRotationSpeed * m_fRotationMultiplier * m_fFovFactor;
    const float roll = rate * m_fRollInput * dt;
    const float tilt = rate * m_fTiltRate * dt + m_fTiltStep;
    const float turn = rate * m_fTurnRate * dt + m_fTurnStep;
    const float translation = m_fBaseTranslationSpeed * m_fTemporaryTranslationMultiplier * m_fTranslationMultiplier * m_fFovFactor;
    const float dx = translation * m_fMoveX * dt;
    const float dy = translation * m_fMoveY * dt;
    const float dz = translation * m_fMoveZ * dt;

    m_pCamera->UpdateWorldTransform();
    SMatrix world = m_pCamera->GetWorldMatrix();
    bool changed = false;
    if (std::fabs(roll) > kSmall || std::fabs(tilt) > kSmall || std::fabs(turn) > kSmall || m_bRollReset) {
        if (m_bRollReset) {
            const float4 x = Normalised(Cross3(kUp, world.ZAxis));
            world.XAxis = x;
            world.YAxis = Normalised(Cross3(world.ZAxis, x));
        }
        const float4 pitchAxis = std::fabs(Dot3(world.ZAxis, kUp)) < 0.99f ? Normalised(Cross3(kUp, world.ZAxis))
                                                                            : float4(0.0f, 1.0f, 0.0f, 0.0f);
        const float appliedRoll = std::clamp(m_fRoll + roll, -80.0f, 80.0f) - m_fRoll;
        m_fRoll += appliedRoll;
        const float appliedTilt = std::clamp(m_fElevation + tilt, -80.0f, 80.0f) - m_fElevation;
        m_fElevation += appliedTilt;
        // Roll clockwise as the viewer sees it, tilt raising the view, turn to the right.
        world = RotateOrientation(world, Normalised(world.ZAxis), -appliedRoll * kDegrees);
        world = RotateOrientation(world, pitchAxis, appliedTilt * kDegrees);
        world = RotateOrientation(world, kUp, -turn * kDegrees);
        changed = true;
    }
    if (std::fabs(dx) > kSmall || std::fabs(dy) > kSmall || std::fabs(dz) > kSmall) {
        float4 move;
        if (m_bWorldSpace) {
            const float4 flatX = Normalised(float4(world.XAxis.x, world.XAxis.y, 0.0f, 0.0f));
            const float4 flatZ = Normalised(float4(world.ZAxis.x, world.ZAxis.y, 0.0f, 0.0f));
            move = Sum(Sum(Scaled(flatX, dx), Scaled(flatZ, -dy)), Scaled(kUp, dz));
        } else {
            move = Sum(Sum(Scaled(world.XAxis, dx), Scaled(world.ZAxis, -dy)), Scaled(world.YAxis, dz));
        }
        world.Trans = float4(world.Trans.x + move.x, world.Trans.y + move.y, world.Trans.z + move.z, 1.0f);
        changed = true;
    }
    if (changed) m_pCamera->SetWorldMatrix(world);
}

// ---- editor style --------------------------------------------------------------------------------------------------

ZString ZFreeCameraControlEditorStyleEntity::BuildMapText() {
    return Join(kEditorStylePieces, sizeof kEditorStylePieces / sizeof kEditorStylePieces[0], 0, ZString());
}

ZFreeCameraControlEditorStyleEntity::ZFreeCameraControlEditorStyleEntity(const SEntityConstructionArgs& args)
    : ZEntityImpl(args) {
    m_Update.Register(this, &ZFreeCameraControlEditorStyleEntity::FrameUpdate);
    if (ZInputActionManager* actions = GetInputActionManager()) ParseActionMapText(*actions, BuildMapText().CStr());
    UnblockMap("FreeCamControlEditorStyle0");
}

ZFreeCameraControlEditorStyleEntity::~ZFreeCameraControlEditorStyleEntity() = default;

void* ZFreeCameraControlEditorStyleEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZFreeCameraControlEditorStyleEntity::SetCamera(const ZEntityRef& camera) {
    m_cameraEntity = camera;
    ResolveCamera();
}

void ZFreeCameraControlEditorStyleEntity::ResolveCamera() {
    m_pCameraSpatial = m_cameraEntity.GetRawPointer();
    m_pCamera = m_pCameraSpatial != nullptr ? m_cameraEntity.GetEntityRef().QueryInterface<ZCameraEntity>() : nullptr;
}

SMatrix ZFreeCameraControlEditorStyleEntity::Transform() const {
    m_pCameraSpatial->UpdateWorldTransform();
    return m_pCameraSpatial->GetWorldMatrix();
}

void ZFreeCameraControlEditorStyleEntity::Write(const SMatrix& transform) { m_pCameraSpatial->SetWorldMatrix(transform); }

bool ZFreeCameraControlEditorStyleEntity::GatherSelection(TArray<ZSpatialEntity*>& entities, float4& minimum,
                                                           float4& maximum) const {
    for (const ZEntityRef& listed : SelectionList()) {
        const auto* selection = listed.QueryInterface<ZSelectionForFreeCameraEditorStyleEntity>();
        if (selection == nullptr) continue;
        for (const ZEntityRef& entity : selection->m_selection) {
            if (ZSpatialEntity* spatial = entity.QueryInterface<ZSpatialEntity>()) entities.PushBack(spatial);
        }
    }
    ComputeEntitiesBoundingBox(entities, minimum, maximum);
    return minimum.x <= maximum.x;
}

void ZFreeCameraControlEditorStyleEntity::FrameSelection() {
    TArray<ZSpatialEntity*> entities;
    float4 minimum, maximum;
    if (!GatherSelection(entities, minimum, maximum)) return;
    const SMatrix current = Transform();
    const bool orthographic = m_pCamera != nullptr && m_pCamera->IsOrthographic();
    const SMatrix framing =
        orthographic ? FrameCameraOnBoxOrthographic(current, minimum, maximum, m_pCamera->GetNearPlane())
                     : FrameCameraOnBox(current, minimum, maximum, m_pCamera != nullptr ? m_pCamera->GetFieldOfView() : 60.0f,
                                        m_pCamera != nullptr ? m_pCamera->GetAspectRatio() : 1.0f);
    bool same = true;
    for (int row = 0; row < 4 && same; ++row) {
        for (int column = 0; column < 4; ++column) {
            if (std::fabs(current[row][column] - framing[row][column]) > 0.001f) {
                same = false;
                break;
            }
        }
    }
    if (m_bFramed && same) {
        entities[0]->UpdateWorldTransform();
        const float4 first = entities[0]->GetWorldPosition();
        Write(FrameCameraOnFirstEntity(current, first, m_fFramingDistance));
        m_bFramed = false;
        return;
    }
    Write(framing);
    m_bFramed = true;
}

void ZFreeCameraControlEditorStyleEntity::FrameUpdate(const SGameUpdateEvent& event) { Step(TicksToSeconds(event.m_nRealTimeDelta)); }

void ZFreeCameraControlEditorStyleEntity::Step(float dt) {
    if (!m_bActive || m_pCameraSpatial == nullptr) return;
    SHandles& h = Handles();
    m_aMouse[0] = Value(h.MousePosX);
    m_aMouse[1] = Value(h.MousePosY);

    // Zoom to the selection, on the frame the key goes down.
    if (Active(h.ZoomToSelection)) {
        if (!m_bZoomLatch) {
            m_bZoomLatch = true;
            FrameSelection();
            TArray<ZSpatialEntity*> entities;
            float4 minimum, maximum;
            m_vPivot = GatherSelection(entities, minimum, maximum)
                           ? float4((minimum.x + maximum.x) * 0.5f, (minimum.y + maximum.y) * 0.5f, (minimum.z + maximum.z) * 0.5f, 1.0f)
                           : float4(0.0f, 0.0f, 0.0f, 0.0f);
        }
    } else {
        m_bZoomLatch = false;
    }

    const bool rotate = Active(h.ActivateRotate);
    const bool hook = Active(h.ActivateHook);
    const bool orbit = Active(h.Orbit);
    if ((rotate && !m_bRotateLastFrame) || (hook && !m_bHookLastFrame)) {
        const SMatrix world = Transform();
        m_vPivot = float4(world.Trans.x - 2.5f * world.ZAxis.x, world.Trans.y - 2.5f * world.ZAxis.y,
                          world.Trans.z - 2.5f * world.ZAxis.z, 1.0f);
    }
    if (rotate || hook) {
        if (!m_bDragging) {
            m_aPreviousMouse[0] = m_aMouse[0];
            m_aPreviousMouse[1] = m_aMouse[1];
            m_bDragging = true;
        }
        const float hx = m_aMouse[0] - m_aPreviousMouse[0];
        const float hy = m_aMouse[1] - m_aPreviousMouse[1];
        m_aPreviousMouse[0] = m_aMouse[0];
        m_aPreviousMouse[1] = m_aMouse[1];
        const SMatrix world = Transform();
        if (orbit) {
            Write(OrbitCameraAboutPoint(world, m_vPivot, 0.003f * hx, 0.003f * hy));
        } else if (hook) {
            const bool orthographic = m_pCamera != nullptr && m_pCamera->IsOrthographic();
            Write(orthographic ? PanCameraToFollowPointOrthographic(world, hx, hy, 10.0f)
                               : PanCameraToFollowPoint(world, m_vPivot, hx, hy, m_pCamera != nullptr ? m_pCamera->GetFieldOfView() : 60.0f));
        } else {
            Write(RotateCameraInPlace(world, 0.16f * hx, 0.16f * hy, m_vPivot));
        }
    } else {
        m_bDragging = false;
    }
    m_bRotateLastFrame = rotate;
    m_bHookLastFrame = hook;

    const float z = Clamp1(Value(h.Zoom));
    if (z != 0.0f) {
        if (rotate) {
            m_fSpeedFactor = std::clamp(m_fSpeedFactor * (z > 0.0f ? 1.8f : 0.5555556f), 0.1f, 100.0f);
        } else {
            float x = 2.0f * z;
            TArray<ZSpatialEntity*> entities;
            float4 minimum, maximum;
            const bool orthographic = m_pCamera != nullptr && m_pCamera->IsOrthographic();
            if (GatherSelection(entities, minimum, maximum) && !orthographic) {
                const SMatrix world = Transform();
                const float4 centre((minimum.x + maximum.x) * 0.5f, (minimum.y + maximum.y) * 0.5f, (minimum.z + maximum.z) * 0.5f, 0.0f);
                const float4 offset(world.Trans.x - centre.x, world.Trans.y - centre.y, world.Trans.z - centre.z, 0.0f);
                const float d = std::sqrt(Dot3(offset, offset));
                x = x > 0.0f ? (x / 3.0f) * d * 0.13043477f : (x / 3.0f) * d * 0.14999998f;
            }
            Write(MoveCameraAlongView(Transform(), x, Active(h.ZoomPrecision)));
        }
    }

    const float f = Clamp1(-Value(h.MoveY));
    const float s = Clamp1(Value(h.MoveX));
    const float v = Clamp1(-Value(h.MoveZ));
    if (f == 0.0f && s == 0.0f && v == 0.0f) return;
    const bool fast = Active(h.MoveFast);
    const float k = m_fSpeedFactor * (fast ? 5.0f : 1.0f);
    const float orbitStep = (fast ? 6.0f : 3.0f) * dt;
    auto moveAlong = [&](const float4& axis, float amount, bool carryPivot) {
        SMatrix world = Transform();
        world.Trans = float4(world.Trans.x + axis.x * amount, world.Trans.y + axis.y * amount, world.Trans.z + axis.z * amount, 1.0f);
        Write(world);
        if (carryPivot) m_vPivot = float4(m_vPivot.x + axis.x * amount, m_vPivot.y + axis.y * amount, m_vPivot.z + axis.z * amount, m_vPivot.w);
    };
    if (f != 0.0f) {
        const SMatrix world = Transform();
        moveAlong(Scaled(world.ZAxis, -1.0f), f > 0.0f ? k * dt : -k * dt, !orbit);
    }
    if (s != 0.0f) {
        if (orbit) {
            Write(OrbitCameraAboutPoint(Transform(), m_vPivot, s > 0.0f ? -orbitStep : orbitStep, 0.0f));
        } else {
            moveAlong(Transform().XAxis, s > 0.0f ? k * dt : -k * dt, true);
        }
    }
    if (v != 0.0f) {
        if (orbit) {
            Write(OrbitCameraAboutPoint(Transform(), m_vPivot, 0.0f, v > 0.0f ? orbitStep : -orbitStep));
        } else {
            moveAlong(Transform().YAxis, v > 0.0f ? k * dt : -k * dt, true);
        }
    }
}

// ---- the selection ---------------------------------------------------------------------------------------------

const TArray<ZEntityRef>& GetFreeCameraSelectionList() { return SelectionList(); }

ZSelectionForFreeCameraEditorStyleEntity::~ZSelectionForFreeCameraEditorStyleEntity() { Stop(); }

void* ZSelectionForFreeCameraEditorStyleEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZSelectionForFreeCameraEditorStyleEntity::Start() {
    TArray<ZEntityRef>& list = SelectionList();
    if (!list.Contains(GetEntityRef())) list.PushBack(GetEntityRef());
}

void ZSelectionForFreeCameraEditorStyleEntity::Stop() { SelectionList().Remove(GetEntityRef()); }
