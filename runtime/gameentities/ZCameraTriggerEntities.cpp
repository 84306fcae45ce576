#include "runtime/gameentities/ZCameraTriggerEntities.h"

#include <cmath>

#include "runtime/core/config/Crc32.h"
#include "runtime/entity/ZBoolConditionManager.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZNamedGameEventManager.h"
#include "runtime/localization/EntityClassDescription.h"
#include "runtime/render/RenderSources.h"
#include "runtime/render/ZRenderVRDeviceBase.h"

namespace {

constexpr float kPi = 3.14159265358979f;

float Dot3(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float4 Negated(const float4& v) { return float4(-v.x, -v.y, -v.z, 0.0f); }
float4 Row(const SMatrix& m, int32_t row, bool negate) {
    const float4& r = m[row];
    return negate ? Negated(r) : float4(r.x, r.y, r.z, 0.0f);
}

// The axis of an alignment value (0 +X, 1 +Y, 2 +Z, 3 -X, 4 -Y, 5 -Z of the reference), else the
// fallback.
float4 AlignedAxis(const SMatrix& reference, int32_t alignment, const float4& fallback) {
    if (alignment >= 0 && alignment <= 5) return Row(reference, alignment % 3, alignment >= 3);
    return fallback;
}

void NotifyCondition(ZEntityImpl& entity, bool value) {
    if (ZBoolConditionManager* conditions = ZBoolConditionManager::GetInstance()) {
        conditions->NotifyListeners(TEntityRef<IBoolCondition>(entity.GetEntityRef()), value);
    }
}

} // namespace

SCameraViewer GetCameraViewer() {
    SCameraViewer viewer{float4(0.0f, 0.0f, 0.0f, 1.0f), float4(0.0f, 0.0f, 1.0f, 0.0f)};
    const ZRenderVRDeviceBase* vr = GetRenderVRDevice();
    if (vr != nullptr && vr->IsActive() && vr->GetMode() == 1) {
        ZSpatialEntity* left = vr->GetEyeEntity(0);
        ZSpatialEntity* right = vr->GetEyeEntity(1);
        if (left != nullptr && right != nullptr) {
            const SMatrix a = left->GetWorldMatrix();
            const SMatrix b = right->GetWorldMatrix();
            viewer.m_vPosition = float4((a.Trans.x + b.Trans.x) * 0.5f, (a.Trans.y + b.Trans.y) * 0.5f,
                                        (a.Trans.z + b.Trans.z) * 0.5f, 1.0f);
            viewer.m_vDirection = float4(-(a.ZAxis.x + b.ZAxis.x) * 0.5f, -(a.ZAxis.y + b.ZAxis.y) * 0.5f,
                                         -(a.ZAxis.z + b.ZAxis.z) * 0.5f, 0.0f);
            return viewer;
        }
    }
    const ZEntityRef source = FindActiveRenderSourceEntity();
    if (ZSpatialEntity* camera = source.QueryInterface<ZSpatialEntity>()) {
        const SMatrix world = camera->GetWorldMatrix();
        viewer.m_vPosition = float4(world.Trans.x, world.Trans.y, world.Trans.z, 1.0f);
        viewer.m_vDirection = Negated(world.ZAxis);
    }
    return viewer;
}

// ---- the shared part ------------------------------------------------------------------------------

ZCameraTriggerBase::~ZCameraTriggerBase() { ListenToNamedEvent(false); }

bool ZCameraTriggerBase::MaySignal() const {
    const ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    const EPlayMode state = loop != nullptr ? loop->GetPlayState() : ePlayMode_Stopped;
    if (state == ePlayMode_Playing || state == ePlayMode_Paused) return true;
    return state == ePlayMode_Stopped && m_sendSignalsInEditMode;
}

void ZCameraTriggerBase::ListenToNamedEvent(bool listen) {
    ZNamedGameEventManager* events = ZNamedGameEventManager::GetInstance();
    if (events == nullptr || listen == m_bListeningToEvent) return;
    if (listen) {
        events->AddListener(eNamedGameEvent_SceneStarting, this);
    } else {
        events->RemoveListener(eNamedGameEvent_SceneStarting, this);
    }
    m_bListeningToEvent = listen;
}

// ---- cone ---------------------------------------------------------------------------------------------

void* ZCameraConeTriggerEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

// In double precision: an aperture of 180 degrees keeps a cosine that is not below 0, so the
// boundary plane stays outside.
void ZCameraConeTriggerEntity::SetAperture(float degrees) { m_fCosHalfAperture = float(std::cos(double(degrees) * M_PI / 360.0)); }

float ZCameraConeTriggerEntity::GetAperture() const { return std::acos(m_fCosHalfAperture) * 360.0f / kPi; }

void ZCameraConeTriggerEntity::Start() {
    m_Update.Register(this, &ZCameraConeTriggerEntity::FrameUpdate);
    ListenToNamedEvent(true);
}

void ZCameraConeTriggerEntity::Stop() {
    m_Update.Unregister();
    ListenToNamedEvent(false);
}

void ZCameraConeTriggerEntity::OnNamedGameEvent(uint32_t event) {
    if (event == eNamedGameEvent_SceneStarting) m_eState = STATE_UNKNOWN;
}

void ZCameraConeTriggerEntity::FrameUpdate(const SGameUpdateEvent&) {
    ZSpatialEntity* reference = m_referenceObject.GetRawPointer();
    if (!m_isEnabled || reference == nullptr) return;
    const float4 p = GetCameraViewer().m_vPosition;
    const SMatrix world = reference->GetWorldMatrix();
    const float4 a = AlignedAxis(world, m_alignment, float4(0.0f, 0.0f, -1.0f, 0.0f));
    const float4 d(p.x - world.Trans.x, p.y - world.Trans.y, p.z - world.Trans.z, 0.0f);
    const float length = std::sqrt(Dot3(d, d));
    int32_t answer = STATE_OUTSIDE;
    if (length > 0.001f && Dot3(a, d) / length > m_fCosHalfAperture) answer = STATE_INSIDE;
    if (answer == m_eState || !MaySignal()) return;
    m_eState = answer;
    NotifyCondition(*this, answer == STATE_INSIDE);
    SignalOutputPin(Crc32Of(answer == STATE_INSIDE ? "InsideCone" : "OutsideCone"));
}

// ---- plane aligned --------------------------------------------------------------------------------------

void* ZCameraPlaneAlignedTriggerEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZCameraPlaneAlignedTriggerEntity::SetTolerance(float degrees) { m_fCosTolerance = float(std::cos(double(degrees) * M_PI / 180.0)); }

float ZCameraPlaneAlignedTriggerEntity::GetTolerance() const { return std::acos(m_fCosTolerance) * 180.0f / kPi; }

void ZCameraPlaneAlignedTriggerEntity::Start() {
    m_bStarted = true;
    UpdateRegistration();
    ListenToNamedEvent(true);
}

void ZCameraPlaneAlignedTriggerEntity::Stop() {
    m_bStarted = false;
    m_Update.Unregister();
    ListenToNamedEvent(false);
}

void ZCameraPlaneAlignedTriggerEntity::UpdateRegistration() {
    if (m_bStarted && m_isEnabled) {
        m_Update.Register(this, &ZCameraPlaneAlignedTriggerEntity::FrameUpdate);
    } else {
        m_Update.Unregister();
    }
}

void ZCameraPlaneAlignedTriggerEntity::OnEnable(bool enable) {
    m_isEnabled = enable;
    UpdateRegistration();
}

void ZCameraPlaneAlignedTriggerEntity::OnNamedGameEvent(uint32_t event) {
    if (event == eNamedGameEvent_SceneStarting) SignalAnswer();
}

void ZCameraPlaneAlignedTriggerEntity::SignalAnswer() {
    const bool aligned = m_bAligned;
    const ZVariantRef argument(aligned);
    SignalOutputPin(Crc32Of("WithinTolerance"), &argument);
    SignalOutputPin(Crc32Of(aligned ? "EnteredTolerance" : "ExitedTolerance"));
}

void ZCameraPlaneAlignedTriggerEntity::FrameUpdate(const SGameUpdateEvent&) {
    ZSpatialEntity* reference = m_referenceObject.GetRawPointer();
    if (reference == nullptr) return;
    const float4 v = GetCameraViewer().m_vDirection;
    const float4 a = AlignedAxis(reference->GetWorldMatrix(), m_alignment, float4(0.0f, 0.0f, 1.0f, 0.0f));
    const bool aligned = Dot3(v, a) >= m_fCosTolerance;
    if (aligned == m_bAligned || !MaySignal()) return;
    m_bAligned = aligned;
    NotifyCondition(*this, aligned);
    SignalAnswer();
}

// ---- plane --------------------------------------------------------------------------------------------------

void* ZCameraPlaneTriggerEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZCameraPlaneTriggerEntity::Start() {
    m_Update.Register(this, &ZCameraPlaneTriggerEntity::FrameUpdate);
    ListenToNamedEvent(true);
}

void ZCameraPlaneTriggerEntity::Stop() {
    m_Update.Unregister();
    ListenToNamedEvent(false);
}

void ZCameraPlaneTriggerEntity::OnNamedGameEvent(uint32_t event) {
    if (event == eNamedGameEvent_SceneStarting) m_eSide = SIDE_UNKNOWN;
}

void ZCameraPlaneTriggerEntity::FrameUpdate(const SGameUpdateEvent&) {
    ZSpatialEntity* reference = m_referenceObject.GetRawPointer();
    if (!m_isEnabled || reference == nullptr) return;
    const float4 p = GetCameraViewer().m_vPosition;
    const SMatrix world = reference->GetWorldMatrix();
    float4 n(0.0f, 0.0f, -1.0f, 0.0f);
    if (m_plane == 0) n = Row(world, 2, false);
    if (m_plane == 1) n = Row(world, 1, false);
    if (m_plane == 2) n = Row(world, 0, false);
    const float s = Dot3(n, float4(p.x - world.Trans.x, p.y - world.Trans.y, p.z - world.Trans.z, 0.0f));
    int32_t side;
    if (m_mThreshold == 0.0f) {
        side = s > 0.0f ? SIDE_POSITIVE : SIDE_NEGATIVE;
    } else {
        side = s > m_mThreshold ? SIDE_POSITIVE : (s > -m_mThreshold ? SIDE_WITHIN : SIDE_NEGATIVE);
    }
    if (side == m_eSide || !MaySignal()) return;
    m_eSide = side;
    static constexpr const char* kPins[] = {"OnPositiveSide", "WithinThreshold", "OnNegativeSide"};
    SignalOutputPin(Crc32Of(kPins[side]));
}

// ---- active camera spatial -----------------------------------------------------------------------------------

void* ZActiveCameraSpatial::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZActiveCameraSpatial::Init() {
    ZSpatialEntity::Init();
    InvalidateWorldTransform();
    UpdateWorldTransform();
    m_Update.Register(this, &ZActiveCameraSpatial::FrameUpdate);
}

void ZActiveCameraSpatial::FrameUpdate(const SGameUpdateEvent&) {
    TEntityRef<ZSpatialEntity> camera(FindActiveRenderSourceEntity());
    if (camera.GetRawPointer() == nullptr) camera = TEntityRef<ZSpatialEntity>();
    if (GetLinkedParent() == camera.GetRawPointer()) return;
    SetParent(camera);
}
