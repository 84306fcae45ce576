// Debug draw entities and the other small entities: actuator, physics world and its bounds, primitive
// arrow, UI entity, jump point ambience, spatial condition and the entity getters.
#include <gtest/gtest.h>

#include <cmath>

#include "GameEntitiesTestSupport.h"
#include "runtime/audio_wwise/ZSoundAmbienceManager.h"
#include "runtime/core/config/ZConfigInt.h"
#include "runtime/entity/ZBoxVolumeEntity.h"
#include "runtime/entity/ZSphereVolumeEntity.h"
#include "runtime/gameentities/ZActuatorMoveEntity.h"
#include "runtime/gameentities/ZDebugEntities.h"
#include "runtime/gameentities/ZPhysicsWorldEntity.h"
#include "runtime/gameentities/ZPrimitiveArrowEntity.h"
#include "runtime/gameentities/ZRenderUIEntity.h"
#include "runtime/gameentities/ZSoundJumpPointAmbience.h"
#include "runtime/gameentities/ZSpatialConditionEntity.h"
#include "runtime/physics/ZPhysicsWorldSettings.h"
#include "runtime/ui/ZUIControlsManager.h"

using namespace game_entities_test;
using entity_test::TNativeClass;

namespace {

ZConfigInt s_DebugVariable("GameEntitiesTest_Variable", 3);

TEST_F(GameEntities, DebugShapesStartWithTheirDefaultsAndColourKeepsAlpha) {
    TNativeClass<ZDebugBoxEntity> boxes;
    TNativeClass<ZDebugSphereEntity> spheres;
    TNativeClass<ZDebugCircleEntity> circles;
    auto box = boxes.Make();
    auto sphere = spheres.Make();
    auto circle = circles.Make();
    EXPECT_EQ(box->m_vGlobalSize.x, 1.0f);
    EXPECT_EQ(box->m_vGlobalSize.z, 1.0f);
    EXPECT_FALSE(box->HasSpatialFlags(ZSpatialEntity::FLAG_IN_PARENT_BOUNDS));
    EXPECT_EQ(sphere->m_fRadius, 1.0f);
    EXPECT_EQ(sphere->m_nSegments, 20u);
    EXPECT_TRUE(sphere->m_bWireframe);
    EXPECT_EQ(circle->m_fRadius, 1.0f);
    EXPECT_TRUE(circle->m_bWireframe);
    box->m_Color = SColorRGBA{0.0f, 0.0f, 0.0f, 0.5f};
    Pin(*box, "Color", SColorRGB{0.25f, 0.5f, 0.75f});
    EXPECT_EQ(box->m_Color.g, 0.5f);
    EXPECT_EQ(box->m_Color.a, 0.5f);
    Pin(*box, "SizeY", 4.0f);
    Pin(*sphere, "Radius", 2.0f);
    EXPECT_EQ(box->m_vGlobalSize.y, 4.0f);
    EXPECT_EQ(sphere->m_fRadius, 2.0f);
}

TEST_F(GameEntities, ADebugTextKeepsThePropertyIdOfItsName) {
    TNativeClass<ZDebugTextEntity> texts;
    auto text = texts.Make();
    text->Init();
    EXPECT_EQ(text->GetPropertyId(), 0xFFFFFFFFu);
    ASSERT_TRUE(Set(*text, "m_sPropertyName", "m_fRadius"_zs));
    EXPECT_EQ(text->GetPropertyId(), Crc32Of("m_fRadius"));
}

TEST_F(GameEntities, TheDebugVariableSetsAConfigurationVariableByName) {
    TNativeClass<ZDebugVariableEntity> variables;
    auto variable = variables.Make();
    s_DebugVariable.m_nValue = 3;
    Pin(*variable, "SetValue", int32_t(9)); // no name: nothing
    EXPECT_EQ(s_DebugVariable.m_nValue, 3);
    variable->m_DebugVariableName = "gameentitiestest_variable"_zs;
    Pin(*variable, "SetValue", int32_t(9));
    EXPECT_EQ(s_DebugVariable.m_nValue, 9);
    Pin(*variable, "SetValue", "12"_zs);
    EXPECT_EQ(s_DebugVariable.m_nValue, 12);
    variable->m_DebugVariableName = "no_such_variable"_zs;
    Pin(*variable, "SetValue", int32_t(1));
    EXPECT_EQ(s_DebugVariable.m_nValue, 12);
}

TEST_F(GameEntities, TheActuatorPlacesItsEntityAlongTheLineKeepingItsRotation) {
    TNativeClass<ZActuatorMoveEntity> actuators;
    TNativeClass<ZSpatialEntity> spatials;
    auto actuator = actuators.Make();
    auto entity = spatials.Make();
    auto first = spatials.Make();
    auto second = spatials.Make();
    first->SetWorldPosition({1, 2, 3});
    second->SetWorldPosition({3, 2, 7});
    SMatrix turned = SMatrix::Identity();
    turned.XAxis = float4(0, 1, 0, 0);
    turned.YAxis = float4(-1, 0, 0, 0);
    entity->SetWorldMatrix(turned);
    Pin(*actuator, "Value", 0.5f); // references missing: nothing
    EXPECT_EQ(entity->GetWorldPosition().x, 0.0f);
    Set(*actuator, "m_Entity", entity->GetEntityRef());
    Set(*actuator, "m_Source1", first->GetEntityRef());
    Set(*actuator, "m_Source2", second->GetEntityRef());
    EXPECT_EQ(Crc32Of("m_Entity"), 0x431713A0u);
    struct SCase {
        float m_fValue;
        float m_aExpected[3];
    } const cases[] = {{0.0f, {1, 2, 3}}, {1.0f, {3, 2, 7}}, {0.5f, {2, 2, 5}}, {2.0f, {5, 2, 11}}};
    for (const SCase& c : cases) {
        Pin(*actuator, "Value", c.m_fValue);
        const float4 p = entity->GetWorldPosition();
        EXPECT_NEAR(p.x, c.m_aExpected[0], 1e-5f) << c.m_fValue;
        EXPECT_NEAR(p.y, c.m_aExpected[1], 1e-5f) << c.m_fValue;
        EXPECT_NEAR(p.z, c.m_aExpected[2], 1e-5f) << c.m_fValue;
    }
    EXPECT_NEAR(entity->GetWorldMatrix().XAxis.y, 1.0f, 1e-5f);
}

TEST_F(GameEntities, ThePhysicsWorldPushesItsSettingsAndTheFirstIsCurrent) {
    ZPhysicsWorldSettings& settings = GetPhysicsWorldSettings();
    settings.ResetRecord();
    ComputePhysicsWorldBounds(); // no world entity: the default size
    EXPECT_EQ(settings.m_vWorldMin.x, -125.0f);
    EXPECT_EQ(settings.m_vWorldMin.z, -50.0f);
    EXPECT_EQ(settings.m_vWorldMax.y, 125.0f);

    TNativeClass<ZPhysicsWorldEntity> worlds;
    auto world = worlds.Make();
    auto second = worlds.Make();
    EXPECT_EQ(GetCurrentPhysicsWorldEntity(), world.get());
    world->m_vGravity = {0, 0, -5};
    world->m_nIntegrationRate = 90;
    world->m_bTray = true;
    world->Init();
    EXPECT_EQ(settings.m_vGravity.z, -5.0f);
    EXPECT_EQ(settings.m_vGravity.w, 1.0f);
    EXPECT_EQ(settings.m_nIntegrationRate, 90u);
    EXPECT_EQ(settings.m_nSceneTrayCalls, 0u); // stopped: no tray yet
    Pin(*world, "SetGravity", SVector3{0, 0, -1});
    EXPECT_EQ(settings.m_vGravity.z, -1.0f);
    EXPECT_EQ(world->m_vGravity.z, -5.0f);
    m_Loop.Start(); // "StartSingletons" restores the property's gravity and builds the tray
    EXPECT_EQ(settings.m_vGravity.z, -5.0f);
    EXPECT_TRUE(settings.m_bSceneTray);
    ASSERT_TRUE(Set(*world, "m_nMaxNumSubSteps", uint32_t(7)));
    EXPECT_EQ(settings.m_nMaxNumSubSteps, 7u);

    // Its box volume's bounds; a bounds entity without box leaves the default.
    TNativeClass<ZBoxVolumeEntity> boxes;
    auto box = boxes.Make();
    box->m_vGlobalSize = {10, 20, 4};
    box->SetWorldPosition({100, 0, 1});
    world->m_WorldBounds = box->GetEntityRef();
    ComputePhysicsWorldBounds();
    EXPECT_EQ(settings.m_vWorldMin.x, 95.0f);
    EXPECT_EQ(settings.m_vWorldMax.y, 10.0f);
    EXPECT_EQ(settings.m_vWorldMax.z, 3.0f);
    world.reset();
    EXPECT_EQ(GetCurrentPhysicsWorldEntity(), nullptr); // the second never became current
    settings.ResetRecord();
}

TEST_F(GameEntities, ThePrimitiveArrowTurnsAndWidensItsBounds) {
    TNativeClass<ZPrimitiveArrowEntity> arrows;
    auto arrow = arrows.Make();
    const SMatrix world = arrow->GetWorldMatrix();
    EXPECT_NEAR(world.YAxis.z, -1.0f, 1e-5f);
    EXPECT_NEAR(world.ZAxis.y, 1.0f, 1e-5f);
    arrow->m_vSize = {2, 3, 4};
    float4 min(ZSpatialEntity::kEmptyBoundsMin, ZSpatialEntity::kEmptyBoundsMin, ZSpatialEntity::kEmptyBoundsMin, 0);
    float4 max(ZSpatialEntity::kEmptyBoundsMax, ZSpatialEntity::kEmptyBoundsMax, ZSpatialEntity::kEmptyBoundsMax, 0);
    arrow->GetChildrenBounds(min, max, 0, 0);
    EXPECT_EQ(min.y, -3.0f);
    EXPECT_EQ(max.z, 4.0f);
    EXPECT_EQ(max.w, 1.0f);
}

TEST_F(GameEntities, TheUiEntityShowsOneMovieAndClampsItsBackground) {
    platform::UiMovieDefinition* definition = new platform::UiMovieDefinition();
    platform::RegisterUiMovieDefinition("test:controls", definition);
    definition->Release();
    ZUIControlsManager controls("test:controls");
    TNativeClass<ZRenderUIEntity> uis;
    auto ui = uis.Make();
    ui->m_MovieBackgroundColor = SColorRGBA{1.0f, 0.5f, 0.0f, 1.0f};
    const SRenderDestinationRegion region;
    ui->SetDestination(640, 360, region, 7);
    ui->SetDestination(640, 360, region, 7); // the same handle: one movie
    EXPECT_EQ(controls.GetMovieCount(), 1u);
    ASSERT_NE(ui->GetMovieView(), nullptr);
    // Blue 0, green 127 (0.5 x 255 truncated), red 255, alpha 255.
    EXPECT_EQ(ui->GetMovieView()->GetBackgroundColor(), 0xFFFF7F00u);
    // Components outside [0, 1] are clamped before they become bytes.
    ASSERT_TRUE(Set(*ui, "m_MovieBackgroundColor", SColorRGBA{2.0f, -1.0f, 0.25f, 3.0f}));
    EXPECT_EQ(ui->GetMovieView()->GetBackgroundColor(), 0xFFFF003Fu);
    EXPECT_TRUE(ui->GetMovieRoot().IsObject());
    EXPECT_TRUE(ui->IsValid());
    ui->SetDestination(640, 360, region, 8); // another handle: released and made again
    EXPECT_EQ(controls.GetMovieCount(), 1u);
    EXPECT_EQ(ui->GetDestinationHandle(), 8);
    ui->Start();
    const uint32_t before = ui->GetRenderStateChangeCount();
    RunFrame(0.016f);
    EXPECT_EQ(ui->GetRenderStateChangeCount(), before + 1);
    ui->ClearDestination();
    EXPECT_EQ(controls.GetMovieCount(), 0u);
    EXPECT_EQ(ui->GetMovieView(), nullptr);
    ui->Stop();
    platform::RegisterUiMovieDefinition("test:controls", nullptr);
}

// An ambience element that records what it was told.
class ZTestAmbience : public ZEntityImpl, public ISoundAmbienceElement {
public:
    explicit ZTestAmbience(const ZEntityType* type) : ZEntityImpl(SEntityConstructionArgs::ForType(type)) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZTestAmbience>(), this); }
    void* QueryInterface(TypeID) override { return nullptr; }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void Activate(bool immediate) override {
        ++m_nActivations;
        m_bImmediate = immediate;
    }
    void Deactivate(bool) override { ++m_nDeactivations; }
    using ZEntityImpl::Activate;
    int m_nActivations = 0, m_nDeactivations = 0;
    bool m_bImmediate = false;
};

TEST_F(GameEntities, AJumpPointStopsEveryAmbienceAndMakesItsOwnActive) {
    ZEntityType* record = entity_test::MakeRecordWithInterfaces(
        {{TypeOf<ISoundAmbienceElement>(), BaseOffset<ZTestAmbience, ISoundAmbienceElement>() - 8}});
    {
        ZSoundAmbienceManager ambiences;
        ZTestAmbience first(record), second(record);
        ambiences.RegisterAmbience(first.GetEntityRef());
        ambiences.RegisterAmbience(second.GetEntityRef());
        ambiences.Update();
        ambiences.SetActiveAmbience(first.GetEntityRef(), false);
        LastPassedSoundGate() = first.GetEntityRef();
        TNativeClass<ZSoundJumpPointAmbience> jumps;
        auto jump = jumps.Make();
        jump->Execute(); // no ambience: nothing
        EXPECT_EQ(first.m_nDeactivations, 0);
        jump->m_JumpPointAmbience = second.GetEntityRef();
        IJumpPointAction* action = jump->GetEntityRef().QueryInterface<IJumpPointAction>();
        ASSERT_NE(action, nullptr);
        action->Execute();
        EXPECT_EQ(first.m_nDeactivations, 1);
        EXPECT_EQ(second.m_nDeactivations, 1);
        EXPECT_EQ(second.m_nActivations, 1);
        EXPECT_TRUE(second.m_bImmediate);
        EXPECT_TRUE(LastPassedSoundGate().IsEmpty());
        EXPECT_EQ(ambiences.GetActiveAmbience().GetEntityRef(), second.GetEntityRef());
    }
    ZEntityType::Delete(record);
}

class SpatialCondition : public GameEntities {
protected:
    SHitInfo Shot(float4 position, float4 direction) {
        SHitInfo hit;
        hit.m_vHitPos = position;
        hit.m_Projectile.m_nFlags = 1;
        hit.m_Projectile.m_vDirection = direction;
        return hit;
    }
};

TEST_F(SpatialCondition, PointsAndShotsAgainstABoxVolume) {
    TNativeClass<ZSpatialConditionEntity> conditions;
    TNativeClass<ZBoxVolumeEntity> boxes;
    auto condition = conditions.Make();
    auto box = boxes.Make();
    box->m_vGlobalSize = {2, 2, 2};
    box->SetWorldPosition({10, 0, 0});
    ZPinRecorder recorder;
    const uint32_t inside = Crc32Of("OnPointInsideVolume");
    const uint32_t shot = Crc32Of("OnShotVolumeIntersection");
    recorder.Listen(*condition, inside);
    recorder.Listen(*condition, shot);

    Pin(*condition, "CheckPointInside", SVector3{10, 0, 0}); // no volume: nothing
    Pin(*condition, "CheckShotVolumeIntersection", Shot(float4(0, 0, 0, 1), float4(1, 0, 0, 0))); // no volume: signals
    EXPECT_EQ(recorder.Count(shot), 1u);
    EXPECT_EQ(recorder.Count(inside), 0u);
    condition->m_rVolume = box->GetEntityRef();
    Pin(*condition, "CheckPointInside", SVector3{10.5f, 0, 0});
    EXPECT_EQ(recorder.Signals().back().m_Value.GetTypeID(), TypeOf<SVector3>());
    Pin(*condition, "CheckShotInside", Shot(float4(10.2f, 0.1f, 0, 1), float4(1, 0, 0, 0)));
    EXPECT_EQ(recorder.Signals().back().m_Value.GetTypeID(), TypeOf<float4>());
    EXPECT_EQ(recorder.Count(inside), 2u);

    // A shot outside the box that enters it within the penetration depth; not with depth 0, and not
    // without a projectile path.
    const SHitInfo entering = Shot(float4(8.5f, 0, 0, 1), float4(1, 0, 0, 0));
    Pin(*condition, "CheckShotVolumeIntersection", entering);
    EXPECT_EQ(recorder.Count(shot), 1u);
    condition->m_fShotPenetrationDepth = 1.0f;
    Pin(*condition, "CheckShotVolumeIntersection", entering);
    EXPECT_EQ(recorder.Count(shot), 2u);
    SHitInfo noPath = entering;
    noPath.m_Projectile.m_nFlags = 0;
    Pin(*condition, "CheckShotVolumeIntersection", noPath);
    EXPECT_EQ(recorder.Count(shot), 2u);
}

TEST_F(SpatialCondition, ShotsAgainstASphereVolumeCountTheWholeForwardRay) {
    TNativeClass<ZSpatialConditionEntity> conditions;
    TNativeClass<ZSphereVolumeEntity> spheres;
    auto condition = conditions.Make();
    auto sphere = spheres.Make();
    sphere->m_fRadius = 1.0f;
    sphere->SetWorldPosition({0, 50, 0});
    condition->m_rVolume = sphere->GetEntityRef();
    ZPinRecorder recorder;
    const uint32_t shot = Crc32Of("OnShotVolumeIntersection");
    recorder.Listen(*condition, shot);
    Pin(*condition, "CheckShotVolumeIntersection", SHitInfo{}); // at the origin, no path: nothing
    EXPECT_EQ(recorder.Count(shot), 0u);
    SHitInfo away;
    away.m_Projectile.m_nFlags = 1;
    away.m_Projectile.m_vDirection = float4(0, -1, 0, 0);
    Pin(*condition, "CheckShotVolumeIntersection", away);
    EXPECT_EQ(recorder.Count(shot), 0u);
    SHitInfo at = away;
    at.m_Projectile.m_vDirection = float4(0, 1, 0, 0);
    Pin(*condition, "CheckShotVolumeIntersection", at);
    EXPECT_EQ(recorder.Count(shot), 1u);
}

TEST_F(GameEntities, GettersSignalTheirReferences) {
    TNativeClass<ZGetEntity_ToSignal> entities;
    TNativeClass<ZGetSpatialEntity_ToSignal> spatials;
    TNativeClass<ZSpatialEntity> plain;
    auto getEntity = entities.Make();
    auto getSpatial = spatials.Make();
    auto target = plain.Make();
    getEntity->m_Entity = target->GetEntityRef();
    getSpatial->m_Entity = target->GetEntityRef();
    ZPinRecorder recorder;
    recorder.Listen(*getEntity, Crc32Of("Out"));
    Pin(*getEntity, "Get");
    EXPECT_EQ(recorder.Last<ZEntityRef>(Crc32Of("Out")), target->GetEntityRef());
    ZPinRecorder spatialRecorder;
    spatialRecorder.Listen(*getSpatial, Crc32Of("Out"));
    Pin(*getSpatial, "Get");
    EXPECT_EQ(spatialRecorder.Last<TEntityRef<ZSpatialEntity>>(Crc32Of("Out")).GetRawPointer(), target.get());
}

} // namespace
