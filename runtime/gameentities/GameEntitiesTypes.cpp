#include "runtime/gameentities/GameEntitiesTypes.h"

#include <mutex>

#include "game/main/levelflow/ISavableEntity.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityRefTypes.h"
#include "runtime/entity/ZSphereVolumeEntity.h"
#include "runtime/gameentities/GameEntityInterfaces.h"
#include "runtime/gameentities/ZActuatorMoveEntity.h"
#include "runtime/gameentities/ZCameraTriggerEntities.h"
#include "runtime/gameentities/ZDebugEntities.h"
#include "runtime/gameentities/ZFreeCameraControlEntity.h"
#include "runtime/gameentities/ZPhysicsWorldEntity.h"
#include "runtime/gameentities/ZPrimitiveArrowEntity.h"
#include "runtime/gameentities/ZRenderUIEntity.h"
#include "runtime/gameentities/ZRenderVideoPlayerEntity.h"
#include "runtime/gameentities/ZSoundJumpPointAmbience.h"
#include "runtime/gameentities/ZSpatialConditionEntity.h"
#include "runtime/gameentities/ZValueShapingEntities.h"
#include "runtime/localization/EntityClassDescription.h"
#include "runtime/localization/LocalizationTypes.h"
#include "runtime/render/ZCameraEntity.h"
#include "runtime/resource/ResourceTypes.h"
#include "system/shared/SharedTypes.h"

namespace {

constexpr uint32_t kEntity = PROPERTY_ENTITY;            // 0x1
constexpr uint32_t kAlt = PROPERTY_ENTITY_ALT;           // 0x2
constexpr uint32_t kComputed = PROPERTY_ENTITY;          // 0x11 with the accessor flag the builder adds
constexpr uint32_t kResource = PROPERTY_ENTITY | PROPERTY_RESOURCE; // 0x5
constexpr uint32_t kResourceId = PROPERTY_ENTITY | 0x8;  // 0x9
constexpr uint32_t kPlain = 0;

// ---- accessors of the computed and checked properties ------------------------------------------------

template <typename C>
void SetCurve(void* object, const void* value, int64_t, bool) {
    static_cast<C*>(object)->m_Curve = *static_cast<const ZCurve*>(value);
}
template <typename C>
void GetCurve(const void* object, void* value) {
    *static_cast<ZCurve*>(value) = static_cast<const C*>(object)->m_Curve;
}

void SetAperture(void* object, const void* value, int64_t, bool) {
    static_cast<ZCameraConeTriggerEntity*>(object)->SetAperture(*static_cast<const float*>(value));
}
void GetAperture(const void* object, void* value) {
    *static_cast<float*>(value) = static_cast<const ZCameraConeTriggerEntity*>(object)->GetAperture();
}
void SetTolerance(void* object, const void* value, int64_t, bool) {
    static_cast<ZCameraPlaneAlignedTriggerEntity*>(object)->SetTolerance(*static_cast<const float*>(value));
}
void GetTolerance(const void* object, void* value) {
    *static_cast<float*>(value) = static_cast<const ZCameraPlaneAlignedTriggerEntity*>(object)->GetTolerance();
}

// m_bPlaying: stored as is while properties are set up; a notified write acts as SetPlaying (the play
// state is re-evaluated when the value changed).
void SetPlayingProperty(void* storage, const void* value, int64_t context, bool notify) {
    auto* player = reinterpret_cast<ZRenderVideoPlayerBase*>(static_cast<char*>(storage) - context);
    const bool playing = *static_cast<const bool*>(value);
    if (notify) {
        player->SetPlaying(playing);
    } else {
        player->m_bPlaying = playing;
    }
}

// A notified id write acts as SetVideoResourceID.
void SetVideoIdProperty(void* storage, const void* value, int64_t context, bool notify) {
    auto* player = reinterpret_cast<ZRenderVideoPlayerEntity*>(static_cast<char*>(storage) - context);
    const ZRuntimeResourceID& id = *static_cast<const ZRuntimeResourceID*>(value);
    if (notify) {
        player->SetVideoResourceID(id);
    } else {
        player->m_idVideo = id;
    }
}

// ---- names ----------------------------------------------------------------------------------------------

#define GAME_ENTITY_NAME(Class) constinit STypeNameBuffer s_##Class##Name(#Class); ZClassTypeInfo s_##Class##Type;
GAME_ENTITY_NAME(ZActiveCameraSpatial)
GAME_ENTITY_NAME(ZActuatorMoveEntity)
GAME_ENTITY_NAME(ZCameraConeTriggerEntity)
GAME_ENTITY_NAME(ZCameraPlaneAlignedTriggerEntity)
GAME_ENTITY_NAME(ZCameraPlaneTriggerEntity)
GAME_ENTITY_NAME(ZColorArrayEntity)
GAME_ENTITY_NAME(ZCurveEvaluator)
GAME_ENTITY_NAME(ZDebugBoxEntity)
GAME_ENTITY_NAME(ZDebugCircleEntity)
GAME_ENTITY_NAME(ZDebugCylinderEntity)
GAME_ENTITY_NAME(ZDebugGizmoEntity)
GAME_ENTITY_NAME(ZDebugLineEntity)
GAME_ENTITY_NAME(ZDebugPlaneEntity)
GAME_ENTITY_NAME(ZDebugSpatialEntity)
GAME_ENTITY_NAME(ZDebugSphereEntity)
GAME_ENTITY_NAME(ZDebugTextEntity)
GAME_ENTITY_NAME(ZDebugVariableEntity)
GAME_ENTITY_NAME(ZEnvelopeFollower)
GAME_ENTITY_NAME(ZFreeCameraControlEditorStyleEntity)
GAME_ENTITY_NAME(ZFreeCameraControlEntity)
GAME_ENTITY_NAME(ZGetEntity_ToSignal)
GAME_ENTITY_NAME(ZGetSpatialEntity_ToSignal)
GAME_ENTITY_NAME(IBoundedPlaneEntity)
GAME_ENTITY_NAME(IFreeCameraControl)
GAME_ENTITY_NAME(IGenericMassImpulseReceiver)
GAME_ENTITY_NAME(IJumpPointAction)
GAME_ENTITY_NAME(ITriggerListener)
GAME_ENTITY_NAME(ZLocalGridAspect)
GAME_ENTITY_NAME(ZPhysicsWorldEntity)
GAME_ENTITY_NAME(ZPrimitiveArrowEntity)
GAME_ENTITY_NAME(ZRenderUIEntity)
GAME_ENTITY_NAME(ZRenderVideoPlayerBase)
GAME_ENTITY_NAME(ZRenderVideoPlayerEntity)
GAME_ENTITY_NAME(ZRenderInMemoryVideoPlayerEntity)
GAME_ENTITY_NAME(ZSelectionForFreeCameraEditorStyleEntity)
GAME_ENTITY_NAME(ZSmoothOperator)
GAME_ENTITY_NAME(ZSoundJumpPointAmbience)
GAME_ENTITY_NAME(ZSpatialConditionEntity)
GAME_ENTITY_NAME(ZValueInterpolator)
GAME_ENTITY_NAME(ISoundAmbienceElement)
#undef GAME_ENTITY_NAME

// ---- enumerations ---------------------------------------------------------------------------------------

const SEnumEntry s_aAlignments[] = {{"ALIGN_POSITIVE_X", 0}, {"ALIGN_POSITIVE_Y", 1}, {"ALIGN_POSITIVE_Z", 2},
                                    {"ALIGN_NEGATIVE_X", 3}, {"ALIGN_NEGATIVE_Y", 4}, {"ALIGN_NEGATIVE_Z", 5}};
constinit STypeNameBuffer s_ConeAlignmentName("ZCameraConeTriggerEntity.EAlignment");
ZEnumTypeInfo s_ConeAlignmentType = MakeEnumTypeInfo<ECameraConeAlignment>(s_ConeAlignmentName, s_aAlignments);
constinit STypeNameBuffer s_AlignedAlignmentName("ZCameraPlaneAlignedTriggerEntity.EAlignment");
ZEnumTypeInfo s_AlignedAlignmentType = MakeEnumTypeInfo<ECameraPlaneAlignedAlignment>(s_AlignedAlignmentName, s_aAlignments);
const SEnumEntry s_aPlanes[] = {{"PLANE_XY", 0}, {"PLANE_XZ", 1}, {"PLANE_YZ", 2}};
constinit STypeNameBuffer s_PlaneAlignmentName("ZCameraPlaneTriggerEntity.EAlignment");
ZEnumTypeInfo s_PlaneAlignmentType = MakeEnumTypeInfo<ECameraPlaneAlignment>(s_PlaneAlignmentName, s_aPlanes);

const SEnumEntry s_aGizmoLayers[] = {
    {"DRAWLAYER_00", 0},  {"DRAWLAYER_01", 1},  {"DRAWLAYER_02", 2},  {"DRAWLAYER_03", 3},  {"DRAWLAYER_04", 4},
    {"DRAWLAYER_05", 5},  {"DRAWLAYER_06", 6},  {"DRAWLAYER_07", 7},  {"DRAWLAYER_08", 8},  {"DRAWLAYER_09", 9},
    {"DRAWLAYER_10", 10}, {"DRAWLAYER_11", 11}, {"DRAWLAYER_12", 12}, {"DRAWLAYER_13", 13}, {"DRAWLAYER_14", 14},
    {"DRAWLAYER_15", 15}, {"DRAWLAYER_16", 16}, {"DRAWLAYER_17", 17}, {"DRAWLAYER_18", 18}, {"DRAWLAYER_19", 19},
    {"DRAWLAYER_20", 20}};
const SEnumEntry s_aSpatialLayers[] = {
    {"DRAWLAYER_00", 0},  {"DRAWLAYER_01", 1},  {"DRAWLAYER_02", 2},  {"DRAWLAYER_03", 3},  {"DRAWLAYER_04", 4},
    {"DRAWLAYER_05", 5},  {"DRAWLAYER_06", 6},  {"DRAWLAYER_07", 7},  {"DRAWLAYER_08", 8},  {"DRAWLAYER_09", 9},
    {"DRAWLAYER_10", 10}, {"DRAWLAYER_11", 11}, {"DRAWLAYER_12", 12}, {"DRAWLAYER_13", 13}, {"DRAWLAYER_14", 14},
    {"DRAWLAYER_15", 15}, {"DRAWLAYER_16", 16}, {"DRAWLAYER_17", 17}, {"DRAWLAYER_18", 18}, {"DRAWLAYER_19", 19}};
constinit STypeNameBuffer s_GizmoLayerName("ZDebugGizmoEntity.EDrawLayer");
ZEnumTypeInfo s_GizmoLayerType = MakeEnumTypeInfo<EDebugGizmoDrawLayer>(s_GizmoLayerName, s_aGizmoLayers);
constinit STypeNameBuffer s_SpatialLayerName("ZDebugSpatialEntity.EDrawLayer");
ZEnumTypeInfo s_SpatialLayerType = MakeEnumTypeInfo<EDebugSpatialDrawLayer>(s_SpatialLayerName, s_aSpatialLayers);
const SEnumEntry s_aHorizontal[] = {{"HALIGN_CENTER", 1}, {"HALIGN_LEFT", 0}, {"HALIGN_RIGHT", 2}};
constinit STypeNameBuffer s_HorizontalName("ZDebugTextEntity.EHorizontalAlignment");
ZEnumTypeInfo s_HorizontalType = MakeEnumTypeInfo<EDebugTextHorizontalAlignment>(s_HorizontalName, s_aHorizontal);
const SEnumEntry s_aVertical[] = {{"VALIGN_CENTER", 16}, {"VALIGN_TOP", 0}, {"VALIGN_BOTTOM", 32}};
constinit STypeNameBuffer s_VerticalName("ZDebugTextEntity.EVerticalAlignment");
ZEnumTypeInfo s_VerticalType = MakeEnumTypeInfo<EDebugTextVerticalAlignment>(s_VerticalName, s_aVertical);
const SEnumEntry s_aSmoothing[] = {{"SMOOTHING_LINEAR", 0}, {"SMOOTHING_EXPONENTIAL", 1}, {"SMOOTHING_SINE_EASE_OUT", 2},
                                   {"SMOOTHING_COSINE_EASE_IN_OUT", 3}};
constinit STypeNameBuffer s_SmoothingName("ESmoothingMode");
ZEnumTypeInfo s_SmoothingType = MakeEnumTypeInfo<ESmoothingMode>(s_SmoothingName, s_aSmoothing);

// ---- records and template instances ----------------------------------------------------------------------

// The colours compare by their components.
bool ColorArraysEqual(const void* a, const void* b) {
    const auto& left = *static_cast<const TArray<SColorRGB>*>(a);
    const auto& right = *static_cast<const TArray<SColorRGB>*>(b);
    if (left.Size() != right.Size()) return false;
    for (uint32_t i = 0; i < left.Size(); ++i) {
        if (left[i].r != right[i].r || left[i].g != right[i].g || left[i].b != right[i].b) return false;
    }
    return true;
}
using ColorArrayOperations = TTypeOperations<TArray<SColorRGB>>;
constexpr STypeOperations kColorArrayOperations = {&ColorArrayOperations::Construct, &ColorArrayOperations::CopyConstruct,
                                                   &ColorArrayOperations::Destruct,  &ColorArrayOperations::Assign,
                                                   &ColorArraysEqual,                nullptr,
                                                   nullptr,                          nullptr,
                                                   nullptr,                          nullptr};
constinit TTemplateTypeNameBuffer<1> s_ColorArrayName("TArray", TypeOf<SColorRGB>());
ZArrayTypeInfo s_ColorArrayType = MakeArrayTypeInfo<SColorRGB>(s_ColorArrayName, &kColorArrayOperations);
constinit TTemplateTypeNameBuffer<1> s_EntityArrayName("TArray", TypeOf<ZEntityRef>());
ZArrayTypeInfo s_EntityArrayType = MakeArrayTypeInfo<ZEntityRef>(s_EntityArrayName);
constinit STypeNameBuffer s_SaveDataName("SRenderVideoPlayerSaveData");
constinit STypeMember s_aSaveDataMembers[] = {
    VANTOR_TYPE_MEMBER(SRenderVideoPlayerSaveData, m_bPlaying),     VANTOR_TYPE_MEMBER(SRenderVideoPlayerSaveData, m_bPaused),
    VANTOR_TYPE_MEMBER(SRenderVideoPlayerSaveData, m_bLooping),     VANTOR_TYPE_MEMBER(SRenderVideoPlayerSaveData, m_bUseAlpha),
    VANTOR_TYPE_MEMBER(SRenderVideoPlayerSaveData, m_bFirstFrame),  VANTOR_TYPE_MEMBER(SRenderVideoPlayerSaveData, m_bRunning),
    VANTOR_TYPE_MEMBER(SRenderVideoPlayerSaveData, m_bVideoError),  VANTOR_TYPE_MEMBER(SRenderVideoPlayerSaveData, m_bShouldBeStopped),
    VANTOR_TYPE_MEMBER(SRenderVideoPlayerSaveData, m_LastVisible),  VANTOR_TYPE_MEMBER(SRenderVideoPlayerSaveData, m_StartTime),
    VANTOR_TYPE_MEMBER(SRenderVideoPlayerSaveData, m_RunTime),
};
ZClassTypeInfo s_SaveDataType = MakeClassTypeInfo<SRenderVideoPlayerSaveData>(s_SaveDataName, s_aSaveDataMembers);

// ---- the classes ---------------------------------------------------------------------------------------------

void DescribeCameraTriggers() {
    TEntityClassBuilder<ZActiveCameraSpatial>(s_ZActiveCameraSpatialType, s_ZActiveCameraSpatialName)
        .Base<ZSpatialEntity>()
        .Interfaces<ZActiveCameraSpatial, ZSpatialEntity, IEntity>()
        .Finish();

    using Cone = ZCameraConeTriggerEntity;
    TEntityClassBuilder<Cone>(s_ZCameraConeTriggerEntityType, s_ZCameraConeTriggerEntityName)
        .Base<ZEntityImpl>()
        .Base<IBoolCondition>()
        .Interfaces<Cone, IEntity, IBoolCondition>()
        .Property<&Cone::m_referenceObject>("m_referenceObject")
        .Property<&Cone::m_isEnabled>("m_isEnabled")
        .Property<&Cone::m_alignment>("m_alignment")
        .Accessor("Aperture", TypeOf<float>(), kComputed, &SetAperture, &GetAperture)
        .Property<&Cone::m_sendSignalsInEditMode>("m_sendSignalsInEditMode")
        .Pin("Enable", MakePinHandler(&Cone::OnEnable))
        .Finish();

    using Aligned = ZCameraPlaneAlignedTriggerEntity;
    TEntityClassBuilder<Aligned>(s_ZCameraPlaneAlignedTriggerEntityType, s_ZCameraPlaneAlignedTriggerEntityName)
        .Base<ZEntityImpl>()
        .Base<IBoolCondition>()
        .Interfaces<Aligned, IEntity, IBoolCondition>()
        .Property<&Aligned::m_referenceObject>("m_referenceObject")
        .NotifyingProperty<&Aligned::m_isEnabled, &Aligned::UpdateRegistration>("m_isEnabled")
        .Property<&Aligned::m_alignment>("m_alignment")
        .Accessor("Tolerance", TypeOf<float>(), kComputed, &SetTolerance, &GetTolerance)
        .Property<&Aligned::m_sendSignalsInEditMode>("m_sendSignalsInEditMode")
        .Pin("Enable", MakePinHandler(&Aligned::OnEnable))
        .Finish();

    using Plane = ZCameraPlaneTriggerEntity;
    TEntityClassBuilder<Plane>(s_ZCameraPlaneTriggerEntityType, s_ZCameraPlaneTriggerEntityName)
        .Base<ZEntityImpl>()
        .Interfaces<Plane, IEntity>()
        .Property<&Plane::m_referenceObject>("m_referenceObject")
        .Property<&Plane::m_isEnabled>("m_isEnabled")
        .Property<&Plane::m_plane>("m_plane")
        .Property<&Plane::m_mThreshold>("m_mThreshold")
        .Property<&Plane::m_sendSignalsInEditMode>("m_sendSignalsInEditMode")
        .Pin("Enable", MakePinHandler(&Plane::OnEnable))
        .Finish();
}

void DescribeValueShaping() {
    using Colors = ZColorArrayEntity;
    TEntityClassBuilder<Colors>(s_ZColorArrayEntityType, s_ZColorArrayEntityName)
        .Base<ZEntityImpl>()
        .Interfaces<Colors, IEntity>()
        .Property<&Colors::m_ColorArray>("m_ColorArray")
        .Property<&Colors::m_bWrapIndex>("m_bWrapIndex")
        .Pin("Get", MakePinHandler(&Colors::OnGet))
        .Finish();

    using Curve = ZCurveEvaluator;
    TEntityClassBuilder<Curve>(s_ZCurveEvaluatorType, s_ZCurveEvaluatorName)
        .Base<ZEntityImpl>()
        .Interfaces<Curve, IEntity>()
        .Accessor("m_Curve", TypeOf<ZCurve>(), kComputed, &SetCurve<Curve>, &GetCurve<Curve>)
        .Property<&Curve::m_bSendValueOnInit>("m_bSendValueOnInit")
        .Property<&Curve::m_fInitInput>("m_fInitInput")
        .Pin("Input", MakePinHandler(&Curve::OnInput))
        .Finish();

    using Envelope = ZEnvelopeFollower;
    TEntityClassBuilder<Envelope>(s_ZEnvelopeFollowerType, s_ZEnvelopeFollowerName)
        .Base<ZEntityImpl>()
        .Base<IBoolConditionListener>()
        .Interfaces<Envelope, IEntity, IBoolConditionListener>()
        .Property<&Envelope::m_fAttackTime>("m_fAttackTime")
        .Property<&Envelope::m_fReleaseTime>("m_fReleaseTime")
        .Property<&Envelope::m_fSmoothness>("m_fSmoothness")
        .Property<&Envelope::m_rUpdateCondition>("m_rUpdateCondition", kAlt)
        .Pin("Input", MakePinHandler(&Envelope::OnInput))
        .Finish();

    using Smooth = ZSmoothOperator;
    TEntityClassBuilder<Smooth>(s_ZSmoothOperatorType, s_ZSmoothOperatorName)
        .Base<ZEntityImpl>()
        .Interfaces<Smooth, IEntity>()
        .NotifyingProperty<&Smooth::m_fTransitionTime, &Smooth::RestartTransition>("m_fTransitionTime")
        .NotifyingProperty<&Smooth::m_eSmoothingMode, &Smooth::RestartTransition>("m_eSmoothingMode")
        .Property<&Smooth::m_fCurrentValue>("m_fCurrentValue", kAlt)
        .Property<&Smooth::m_bHasInitialValue>("m_bHasInitialValue", kAlt)
        .Pin("Input", MakePinHandler(&Smooth::OnInput))
        .Pin("TransitionTime", MakePinHandler(&Smooth::OnTransitionTime))
        .Finish();

    using Interpolator = ZValueInterpolator;
    TEntityClassBuilder<Interpolator>(s_ZValueInterpolatorType, s_ZValueInterpolatorName)
        .Base<ZEntityImpl>()
        .Interfaces<Interpolator, IEntity>()
        .Property<&Interpolator::m_fEvaluationTime>("m_fEvaluationTime")
        .Accessor("m_Curve", TypeOf<ZCurve>(), kComputed, &SetCurve<Interpolator>, &GetCurve<Interpolator>)
        .Property<&Interpolator::m_fEndValue>("m_fEndValue")
        .Property<&Interpolator::m_bUseRealTime>("m_bUseRealTime")
        .Pin("StartFrom", MakePinHandler(&Interpolator::OnStartFrom))
        .Pin("SetEndValue", MakePinHandler(&Interpolator::OnSetEndValue))
        .Pin("SetTime", MakePinHandler(&Interpolator::OnSetTime))
        .Pin("Stop", MakePinHandler(&Interpolator::OnStop))
        .Finish();
}

// The properties and pins every debug shape shares.
template <typename C>
TEntityClassBuilder<C>& DebugShape(TEntityClassBuilder<C>&& builder) {
    return builder.template Base<ZDebugSpatialEntity>()
        .template Interfaces<C, ZDebugSpatialEntity, ZSpatialEntity, IEntity>()
        .template Property<&C::m_Color>("m_Color")
        .Pin("Color", MakePinHandler(&C::OnColor));
}

void DescribeDebugEntities() {
    using Spatial = ZDebugSpatialEntity;
    TEntityClassBuilder<Spatial>(s_ZDebugSpatialEntityType, s_ZDebugSpatialEntityName)
        .Base<ZSpatialEntity>()
        .Interfaces<Spatial, ZSpatialEntity, IEntity>()
        .Property<&Spatial::m_bSelectVisibleOnly>("m_bSelectVisibleOnly")
        .Property<&Spatial::m_bTransparencyDisablesZBuffer>("m_bTransparencyDisablesZBuffer")
        .Property<&Spatial::m_eDrawLayer>("m_eDrawLayer")
        .Finish();

    using Box = ZDebugBoxEntity;
    DebugShape(TEntityClassBuilder<Box>(s_ZDebugBoxEntityType, s_ZDebugBoxEntityName))
        .Property<&Box::m_vGlobalSize>("m_vGlobalSize")
        .Property<&Box::m_bWireframe>("m_bWireframe")
        .Property<&Box::m_rBoxVolume>("m_rBoxVolume")
        .Pin("SizeX", MakePinHandler(&Box::OnSizeX))
        .Pin("SizeY", MakePinHandler(&Box::OnSizeY))
        .Pin("SizeZ", MakePinHandler(&Box::OnSizeZ))
        .Finish();
    using Circle = ZDebugCircleEntity;
    DebugShape(TEntityClassBuilder<Circle>(s_ZDebugCircleEntityType, s_ZDebugCircleEntityName))
        .Property<&Circle::m_fRadius>("m_fRadius")
        .Property<&Circle::m_bWireframe>("m_bWireframe")
        .Property<&Circle::m_nSegments>("m_nSegments")
        .Pin("Radius", MakePinHandler(&Circle::OnRadius))
        .Finish();
    using Cylinder = ZDebugCylinderEntity;
    DebugShape(TEntityClassBuilder<Cylinder>(s_ZDebugCylinderEntityType, s_ZDebugCylinderEntityName))
        .Property<&Cylinder::m_nSegments>("m_nSegments")
        .Property<&Cylinder::m_fHeight>("m_fHeight")
        .Property<&Cylinder::m_fRadiusX>("m_fRadiusX")
        .Property<&Cylinder::m_fRadiusY>("m_fRadiusY")
        .Property<&Cylinder::m_bWireframe>("m_bWireframe")
        .Pin("Height", MakePinHandler(&Cylinder::OnHeight))
        .Pin("RadiusX", MakePinHandler(&Cylinder::OnRadiusX))
        .Pin("RadiusY", MakePinHandler(&Cylinder::OnRadiusY))
        .Finish();
    using Line = ZDebugLineEntity;
    DebugShape(TEntityClassBuilder<Line>(s_ZDebugLineEntityType, s_ZDebugLineEntityName))
        .Property<&Line::m_vEndPoint>("m_vEndPoint")
        .Property<&Line::m_fArrowSize>("m_fArrowSize")
        .Property<&Line::m_fLineThickness>("m_fLineThickness")
        .Property<&Line::m_bArrowEnd>("m_bArrowEnd")
        .Property<&Line::m_bArrowStart>("m_bArrowStart")
        .Finish();
    using Plane = ZDebugPlaneEntity;
    DebugShape(TEntityClassBuilder<Plane>(s_ZDebugPlaneEntityType, s_ZDebugPlaneEntityName))
        .Property<&Plane::m_vSize>("m_vSize")
        .Property<&Plane::m_bWireframe>("m_bWireframe")
        .Pin("Size", MakePinHandler(&Plane::OnSize))
        .Finish();
    using Sphere = ZDebugSphereEntity;
    DebugShape(TEntityClassBuilder<Sphere>(s_ZDebugSphereEntityType, s_ZDebugSphereEntityName))
        .Property<&Sphere::m_fRadius>("m_fRadius")
        .Property<&Sphere::m_bWireframe>("m_bWireframe")
        .Property<&Sphere::m_nSegments>("m_nSegments")
        .Property<&Sphere::m_rSphereVolume>("m_rSphereVolume")
        .Pin("Radius", MakePinHandler(&Sphere::OnRadius))
        .Finish();
    using Text = ZDebugTextEntity;
    DebugShape(TEntityClassBuilder<Text>(s_ZDebugTextEntityType, s_ZDebugTextEntityName))
        .Property<&Text::m_fFontHeight>("m_fFontHeight")
        .Property<&Text::m_Text>("m_Text")
        .Property<&Text::m_eHorizontalAlignment>("m_eHorizontalAlignment")
        .Property<&Text::m_eVerticalAlignment>("m_eVerticalAlignment")
        .Property<&Text::m_bScreenAlign>("m_bScreenAlign")
        .Property<&Text::m_rEntity>("m_rEntity")
        .NotifyingProperty<&Text::m_sPropertyName, &Text::UpdatePropertyId>("m_sPropertyName")
        .Finish();

    using Gizmo = ZDebugGizmoEntity;
    TEntityClassBuilder<Gizmo>(s_ZDebugGizmoEntityType, s_ZDebugGizmoEntityName)
        .Base<ZSpatialEntity>()
        .Interfaces<Gizmo, ZSpatialEntity, IEntity>()
        .Property<&Gizmo::m_bSelectVisibleOnly>("m_bSelectVisibleOnly")
        .Property<&Gizmo::m_eDrawLayer>("m_eDrawLayer")
        .Property<&Gizmo::m_GizmoGeomRID>("m_GizmoGeomRID", kResource)
        .Finish();

    using Variable = ZDebugVariableEntity;
    TEntityClassBuilder<Variable>(s_ZDebugVariableEntityType, s_ZDebugVariableEntityName)
        .Base<ZEntityImpl>()
        .Interfaces<Variable, IEntity>()
        .Property<&Variable::m_DebugVariableName>("m_DebugVariableName", kPlain)
        .Pin("SetValue", MakeStandardPinHandler(&Variable::OnSetValue, 0))
        .Finish();
}

void DescribeFreeCameras() {
    using Editor = ZFreeCameraControlEditorStyleEntity;
    TEntityClassBuilder<Editor>(s_ZFreeCameraControlEditorStyleEntityType, s_ZFreeCameraControlEditorStyleEntityName)
        .Base<ZEntityImpl>()
        .Base<IFreeCameraControl>()
        .Interfaces<Editor, IEntity, IFreeCameraControl>()
        .NotifyingProperty<&Editor::m_cameraEntity, &Editor::ResolveCamera>("m_cameraEntity")
        .Property<&Editor::m_bActive>("m_bActive")
        .Finish();
    using Game = ZFreeCameraControlEntity;
    TEntityClassBuilder<Game>(s_ZFreeCameraControlEntityType, s_ZFreeCameraControlEntityName)
        .Base<ZEntityImpl>()
        .Base<IFreeCameraControl>()
        .Interfaces<Game, IEntity, IFreeCameraControl>()
        .NotifyingProperty<&Game::m_cameraEntity, &Game::AssignCamera>("m_cameraEntity")
        .NotifyingProperty<&Game::m_bActive, &Game::Synchronise>("m_bActive")
        .Property<&Game::m_bIsGameControlActive>("m_bIsGameControlActive")
        .Finish();
    using Selection = ZSelectionForFreeCameraEditorStyleEntity;
    TEntityClassBuilder<Selection>(s_ZSelectionForFreeCameraEditorStyleEntityType, s_ZSelectionForFreeCameraEditorStyleEntityName)
        .Base<ZEntityImpl>()
        .Interfaces<Selection, IEntity>()
        .Property<&Selection::m_selection>("m_selection")
        .Finish();
}

void DescribeOtherEntities() {
    using Actuator = ZActuatorMoveEntity;
    TEntityClassBuilder<Actuator>(s_ZActuatorMoveEntityType, s_ZActuatorMoveEntityName)
        .Base<ZEntityImpl>()
        .Interfaces<Actuator, IEntity>()
        .Property<&Actuator::m_Entity>("m_Entity")
        .Property<&Actuator::m_Source1>("m_Source1")
        .Property<&Actuator::m_Source2>("m_Source2")
        .Pin("Value", MakePinHandler(&Actuator::OnValue))
        .Finish();

    using GetEntity = ZGetEntity_ToSignal;
    TEntityClassBuilder<GetEntity>(s_ZGetEntity_ToSignalType, s_ZGetEntity_ToSignalName)
        .Base<ZEntityImpl>()
        .Interfaces<GetEntity, IEntity>()
        .Property<&GetEntity::m_Entity>("m_Entity")
        .Pin("Get", MakePinHandler(&GetEntity::OnGet))
        .Finish();
    using GetSpatial = ZGetSpatialEntity_ToSignal;
    TEntityClassBuilder<GetSpatial>(s_ZGetSpatialEntity_ToSignalType, s_ZGetSpatialEntity_ToSignalName)
        .Base<ZEntityImpl>()
        .Interfaces<GetSpatial, IEntity>()
        .Property<&GetSpatial::m_Entity>("m_Entity")
        .Pin("Get", MakePinHandler(&GetSpatial::OnGet))
        .Finish();

    static const STypeBase s_aComponent[] = {{TypeOf<IComponentInterface>(), 0}};
    DescribeEntityInterface<IBoundedPlaneEntity>(s_IBoundedPlaneEntityType, s_IBoundedPlaneEntityName, s_aComponent, 1);
    DescribeEntityInterface<IFreeCameraControl>(s_IFreeCameraControlType, s_IFreeCameraControlName, s_aComponent, 1);
    DescribeEntityInterface<IGenericMassImpulseReceiver>(s_IGenericMassImpulseReceiverType, s_IGenericMassImpulseReceiverName,
                                                         s_aComponent, 1);
    DescribeEntityInterface<IJumpPointAction>(s_IJumpPointActionType, s_IJumpPointActionName, s_aComponent, 1);
    DescribeEntityInterface<ITriggerListener>(s_ITriggerListenerType, s_ITriggerListenerName, s_aComponent, 1);
    DescribeEntityInterface<ISoundAmbienceElement>(s_ISoundAmbienceElementType, s_ISoundAmbienceElementName, s_aComponent, 1);

    using Grid = ZLocalGridAspect;
    TEntityClassBuilder<Grid>(s_ZLocalGridAspectType, s_ZLocalGridAspectName)
        .Base<ZEntityImpl>()
        .Interfaces<Grid, IEntity>()
        .Property<&Grid::m_fGridSize>("m_fGridSize")
        .Finish();

    using World = ZPhysicsWorldEntity;
    TEntityClassBuilder<World>(s_ZPhysicsWorldEntityType, s_ZPhysicsWorldEntityName)
        .Base<ZEntityImpl>()
        .Interfaces<World, IEntity>()
        .NotifyingProperty<&World::m_vGravity, &World::ApplyGravity>("m_vGravity")
        .NotifyingProperty<&World::m_nIntegrationRate, &World::ApplyIntegrationRate>("m_nIntegrationRate")
        .NotifyingProperty<&World::m_nMaxNumSubSteps, &World::ApplyMaxNumSubSteps>("m_nMaxNumSubSteps")
        .Property<&World::m_bTray>("m_bTray", kAlt)
        .Property<&World::m_WorldBounds>("m_WorldBounds", kPlain)
        .Pin("SetGravity", MakePinHandler(&World::OnSetGravity))
        .Finish();

    using Arrow = ZPrimitiveArrowEntity;
    TEntityClassBuilder<Arrow>(s_ZPrimitiveArrowEntityType, s_ZPrimitiveArrowEntityName)
        .Base<ZSpatialEntity>()
        .Interfaces<Arrow, ZSpatialEntity, IEntity>()
        .Property<&Arrow::m_Color>("m_Color")
        .Property<&Arrow::m_vSize>("m_vSize")
        .Finish();

    using UI = ZRenderUIEntity;
    TEntityClassBuilder<UI>(s_ZRenderUIEntityType, s_ZRenderUIEntityName)
        .Base<ZRenderableEntity>()
        .Base<IRenderUIEntity>()
        .Base<IUIMovie>()
        .Interfaces<UI, ZRenderableEntity, ZBoundedEntity, ZSpatialEntity, IEntity, IRenderUIEntity, IRenderDestinationSource, IUIMovie>()
        .NotifyingProperty<&UI::m_MovieBackgroundColor, &UI::ApplyMovieBackgroundColor>("m_MovieBackgroundColor")
        .Finish();

    using Jump = ZSoundJumpPointAmbience;
    TEntityClassBuilder<Jump>(s_ZSoundJumpPointAmbienceType, s_ZSoundJumpPointAmbienceName)
        .Base<ZEntityImpl>()
        .Base<IJumpPointAction>()
        .Interfaces<Jump, IEntity, IJumpPointAction>()
        .Property<&Jump::m_JumpPointAmbience>("m_JumpPointAmbience", kAlt)
        .Finish();

    using Condition = ZSpatialConditionEntity;
    TEntityClassBuilder<Condition>(s_ZSpatialConditionEntityType, s_ZSpatialConditionEntityName)
        .Base<ZEntityImpl>()
        .Interfaces<Condition, IEntity>()
        .Property<&Condition::m_rVolume>("m_rVolume", kPlain)
        .Property<&Condition::m_fShotPenetrationDepth>("m_fShotPenetrationDepth", kPlain)
        .Pin("CheckPointInside", MakePinHandler(&Condition::OnCheckPointInside))
        .Pin("CheckShotInside", MakePinHandler(&Condition::OnCheckShotInside))
        .Pin("CheckShotVolumeIntersection", MakePinHandler(&Condition::OnCheckShotVolumeIntersection))
        .Finish();
}

void DescribeVideoPlayers() {
    using Base = ZRenderVideoPlayerBase;
    TEntityClassBuilder<Base>(s_ZRenderVideoPlayerBaseType, s_ZRenderVideoPlayerBaseName)
        .Abstract()
        .Base<ZRenderableEntity>()
        .Base<IRenderVideoPlayerEntity>()
        .Base<ISubtitledPlayer>()
        .Base<ISavableEntity>()
        .Interfaces<Base, ZRenderableEntity, ZBoundedEntity, ZSpatialEntity, IEntity, IRenderVideoPlayerEntity,
                    IRenderDestinationSource, ISubtitledPlayer, ISavableEntity>()
        .NotifyingProperty<&Base::m_pSubtitlesTextList, &Base::OnSubtitlesTextListChanged>("m_pSubtitlesTextList", kResource)
        .Property<&Base::m_bPlaying>("m_bPlaying", kEntity, &SetPlayingProperty)
        .NotifyingProperty<&Base::m_bPaused, &Base::OnLoopChanged>("m_bPaused")
        .NotifyingProperty<&Base::m_bLooping, &Base::OnLoopChanged>("m_bLooping")
        .Property<&Base::m_bUseAlpha>("m_bUseAlpha", kAlt)
        .Property<&Base::m_bClearOnStop>("m_bClearOnStop", kAlt)
        .Property<&Base::m_bSynchFrameTimeWhenHidden>("m_bSynchFrameTimeWhenHidden", kAlt)
        .Pin("Play", MakePinHandler(&Base::OnPlayPin))
        .Pin("Pause", MakePinHandler(&Base::OnPausePin))
        .Pin("Stop", MakePinHandler(&Base::OnStopPin))
        .Finish();

    using Player = ZRenderVideoPlayerEntity;
    TEntityClassBuilder<Player>(s_ZRenderVideoPlayerEntityType, s_ZRenderVideoPlayerEntityName)
        .Base<ZRenderVideoPlayerBase>()
        .Interfaces<Player, ZRenderVideoPlayerBase, ZRenderableEntity, ZBoundedEntity, ZSpatialEntity, IEntity,
                    IRenderVideoPlayerEntity, IRenderDestinationSource, ISubtitledPlayer, ISavableEntity>()
        .Property<&Player::m_idVideo>("m_idVideo", kResourceId, &SetVideoIdProperty)
        .Finish();

    using InMemory = ZRenderInMemoryVideoPlayerEntity;
    TEntityClassBuilder<InMemory>(s_ZRenderInMemoryVideoPlayerEntityType, s_ZRenderInMemoryVideoPlayerEntityName)
        .Base<ZRenderVideoPlayerBase>()
        .Interfaces<InMemory, ZRenderVideoPlayerBase, ZRenderableEntity, ZBoundedEntity, ZSpatialEntity, IEntity,
                    IRenderVideoPlayerEntity, IRenderDestinationSource, ISubtitledPlayer, ISavableEntity>()
        .NotifyingProperty<&InMemory::m_pVideo, &InMemory::OnVideoChanged>("m_pVideo", kResource)
        .Finish();
}

void Describe() {
    DescribeCameraTriggers();
    DescribeValueShaping();
    DescribeDebugEntities();
    DescribeFreeCameras();
    DescribeOtherEntities();
    DescribeVideoPlayers();
}

} // namespace

void RegisterGameEntitiesTypes() {
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        Describe();
        RegisterEntityModuleTypes();
        RegisterResourceTypes();
        RegisterSharedTypes();
        RegisterSavableEntityTypes();
        RegisterCameraEntityTypes();
        RegisterLocalizationTypes();
        RegisterHitInfoType();
        // The classes, in the order of the table.
        RegisterTypesOnce({&s_ZActiveCameraSpatialType, &s_ZActuatorMoveEntityType, &s_ZCameraConeTriggerEntityType,
                           &s_ZCameraPlaneAlignedTriggerEntityType, &s_ZCameraPlaneTriggerEntityType, &s_ZColorArrayEntityType,
                           &s_ZCurveEvaluatorType, &s_ZDebugBoxEntityType, &s_ZDebugCircleEntityType,
                           &s_ZDebugCylinderEntityType, &s_ZDebugGizmoEntityType, &s_ZDebugLineEntityType,
                           &s_ZDebugPlaneEntityType, &s_ZDebugSpatialEntityType, &s_ZDebugSphereEntityType,
                           &s_ZDebugTextEntityType, &s_ZDebugVariableEntityType, &s_ZEnvelopeFollowerType,
                           &s_ZFreeCameraControlEditorStyleEntityType, &s_ZFreeCameraControlEntityType,
                           &s_ZGetEntity_ToSignalType, &s_ZGetSpatialEntity_ToSignalType, &s_IBoundedPlaneEntityType,
                           &s_IFreeCameraControlType, &s_IGenericMassImpulseReceiverType, &s_IJumpPointActionType,
                           &s_ITriggerListenerType, &s_ZLocalGridAspectType, &s_ZPhysicsWorldEntityType,
                           &s_ZPrimitiveArrowEntityType, &s_ZRenderUIEntityType, &s_ZRenderVideoPlayerBaseType,
                           &s_ZRenderVideoPlayerEntityType, &s_ZRenderInMemoryVideoPlayerEntityType,
                           &s_ZSelectionForFreeCameraEditorStyleEntityType, &s_ZSmoothOperatorType,
                           &s_ZSoundJumpPointAmbienceType, &s_ZSpatialConditionEntityType, &s_ZValueInterpolatorType});
        // The template instances, records and enumerations.
        RegisterEntityRefType<ZSpatialEntity>();
        RegisterTypesOnce({&s_ConeAlignmentType, &s_AlignedAlignmentType, &s_PlaneAlignmentType, &s_ColorArrayType});
        RegisterEntityRefType<IBoxVolumeEntity>();
        RegisterTypesOnce({&s_GizmoLayerType, &s_SpatialLayerType});
        RegisterEntityRefType<ZSphereVolumeEntity>();
        RegisterTypesOnce({&s_HorizontalType, &s_VerticalType});
        RegisterEntityRefType<IBoolCondition>();
        RegisterEntityRefType<ZCameraEntity>();
        RegisterResourcePtrType<ZTextList>();
        RegisterTypesOnce({&s_SaveDataType, &s_EntityArrayType, &s_SmoothingType, &s_ISoundAmbienceElementType});
        RegisterEntityRefType<ISoundAmbienceElement>();
        RegisterEntityRefType<ITriggerVolume>();
    });
}
