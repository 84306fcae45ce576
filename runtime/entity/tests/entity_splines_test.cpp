// Splines built from authored resources: control points, the curve through them, spline attachers
// placing their entities, the debug colour, and what a spline leaves behind when it goes first.
#include <gtest/gtest.h>

#include <cmath>

#include "AuthoredSceneTestSupport.h"
#include "runtime/core/math/Quaternion.h"
#include "runtime/entity/ZSplineAttacherAspect.h"
#include "runtime/entity/ZSplineControlPointEntity.h"
#include "runtime/entity/ZSplineEntity.h"

using namespace entity_test;

namespace {

void ExpectNear(const float4& v, float x, float y, float z, float tolerance = 1e-4f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// Equal rotations (q and -q alike), to the precision of the short sine the rotations are made with.
void ExpectSameRotation(const float4& a, const float4& b) {
    const float dot = std::fabs(vmath::Lane0(vmath::Dot4(vmath::Normalize4(a), vmath::Normalize4(b))));
    EXPECT_NEAR(dot, 1.0f, 1e-3f) << a.x << " " << a.y << " " << a.z << " " << a.w << " / " << b.x << " " << b.y << " "
                                  << b.z << " " << b.w;
}

SMatrix Placed(float x, float y, float z, const float4& rotation = float4(0, 0, 0, 1)) {
    SMatrix m = SMatrix::Identity();
    __m128 rx, ry, rz;
    vmath::QuaternionToRows(rotation, rx, ry, rz);
    m.XAxis = vmath::ClearW(rx);
    m.YAxis = vmath::ClearW(ry);
    m.ZAxis = vmath::ClearW(rz);
    m.Trans = float4(x, y, z, 1);
    return m;
}

float4 AboutZ(float angle) {
    float4 q;
    return QuaternionFromAxisAngle(q, float4(0, 0, 1, 0), angle);
}

class Splines : public AuthoredSceneTest {
protected:
    void SetUp() override {
        m_Point = m_Kit.AddNativeEntity("test/point"_zs, TypeOf<ZSplineControlPointEntity>());
        m_Spline = m_Kit.AddNativeEntity("test/spline"_zs, TypeOf<ZSplineEntity>());
        m_Spatial = m_Kit.AddNativeEntity("test/spatial"_zs, TypeOf<ZSpatialEntity>());
        m_AttacherAspect = m_Kit.AddNativeEntity("test/attacher"_zs, TypeOf<ZSplineAttacherAspect>());
        m_Attached = m_Kit.AddAspectEntity("test/attached"_zs, {m_Spatial, m_AttacherAspect});
        m_World.Install(m_Kit);
    }
    void TearDown() override {
        for (uint32_t i = m_aEntities.Size(); i > 0; --i) m_World.Delete(m_aEntities[i - 1]);
    }

    ZEntityRef Make(const SAuthoredEntityType& type) {
        m_aEntities.PushBack(m_World.Spawn(type.m_Type));
        return m_aEntities[m_aEntities.Size() - 1];
    }
    ZSplineControlPointEntity* MakePoint(float x, float y, float z) {
        auto* point = Make(m_Point).QueryInterface<ZSplineControlPointEntity>();
        point->SetWorldMatrix(Placed(x, y, z));
        return point;
    }
    // A spline through points at the given places, set with notification.
    ZSplineEntity* MakeSpline(std::initializer_list<SVector3> places) {
        const ZEntityRef entity = Make(m_Spline);
        TArray<TEntityRef<ZSplineControlPointEntity>> points;
        for (const SVector3& p : places) points.PushBack(MakePoint(p.x, p.y, p.z)->GetEntityRefDirect());
        Set(entity, "m_aControlPointEntities", points);
        return entity.QueryInterface<ZSplineEntity>();
    }
    template <typename T>
    static void Set(const ZEntityRef& entity, const char* name, const T& value) {
        const ZVariantRef reference(value);
        ASSERT_TRUE(entity.SetProperty(Crc32Of(name), &reference, true)) << name;
    }
    // An entity with a spatial part and an attacher aspect, put on the spline.
    ZEntityRef MakeAttached(ZSplineEntity* spline, float time) {
        const ZEntityRef entity = Make(m_Attached);
        Set(entity, "m_fTime", time);
        Set(entity, "m_rSplineEntity", TEntityRef<ZSplineEntity>(spline != nullptr ? spline->GetEntityRefDirect() : ZEntityRef()));
        return entity;
    }

    SAuthoredEntityType m_Point, m_Spline, m_Spatial, m_AttacherAspect, m_Attached;
    TArray<ZEntityRef> m_aEntities;
};

TEST_F(Splines, WithoutControlPointTimeEachSegmentSpansOneUnit) {
    ZSplineEntity* spline = MakeSpline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    ASSERT_NE(spline, nullptr);
    ASSERT_EQ(spline->GetCurve().Segments.Size(), 2u);
    // The default tangents point along +Y: the second segment runs straight up, halfway at 1.5.
    ExpectNear(spline->GetPositionAt(1.5f), 10, 5, 0);
    ExpectNear(spline->GetPositionAt(0.0f), 0, 0, 0);
    ExpectNear(spline->GetPositionAt(7.0f), 10, 10, 0); // past the end: the end
    EXPECT_FLOAT_EQ(spline->GetPositionAt(0.5f).w, 1.0f);
    EXPECT_GT(spline->GetSplineLength(), 20.0f);
    // The velocity of the straight second segment points up.
    EXPECT_GT(spline->GetVelocityAt(1.5f).y, 0.0f);
    EXPECT_NEAR(spline->GetVelocityAt(1.5f).x, 0.0f, 1e-4f);

    // Moving a point rebuilds the curve.
    spline->m_aControlPointEntities[2].GetRawPointer()->SetWorldMatrix(Placed(10, 20, 0));
    ExpectNear(spline->GetPositionAt(2.0f), 10, 20, 0);
    // So does changing a tangent of a point.
    Set(spline->m_aControlPointEntities[1].GetEntityRef(), "m_vVelocityOut", SVector3{30, 0, 0});
    EXPECT_GT(spline->GetPositionAt(1.25f).x, 10.0f);
}

TEST_F(Splines, LoopingHasNoEffectWhileControlPointTimeIsUsed) {
    ZSplineEntity* spline = MakeSpline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    Set(spline->GetEntityRefDirect(), "m_bLoopControlPoints", true);
    EXPECT_EQ(spline->GetCurve().Segments.Size(), 3u);
    Set(spline->GetEntityRefDirect(), "m_bUseControlPointTime", true);
    EXPECT_EQ(spline->GetCurve().Segments.Size(), 2u);
    // The points' times (all 0) are kept 0.01 apart.
    EXPECT_NEAR(spline->GetCurve().Duration, 0.02f, 1e-6f);
}

TEST_F(Splines, ASplineWithoutPointsAnswersItsOwnPlaceAndAZeroAngularAxisGivesTheWorldYAxis) {
    const ZEntityRef entity = Make(m_Spline);
    auto* spline = entity.QueryInterface<ZSplineEntity>();
    spline->SetWorldMatrix(Placed(1, 2, 3, AboutZ(0.5f)));
    ExpectNear(spline->GetPositionAt(0.7f), 1, 2, 3);
    EXPECT_FLOAT_EQ(spline->GetPositionAt(0.7f).w, 1.0f);
    ExpectNear(spline->GetVelocityAt(0.7f), 0, 0, 0);
    ExpectSameRotation(spline->GetRotationAt(0.7f), AboutZ(0.5f));

    ZSplineControlPointEntity* point = MakePoint(0, 0, 0);
    point->SetWorldMatrix(Placed(0, 0, 0, AboutZ(1.5707964f)));
    point->m_vAngularVelocityInAxis = SVector3{0.0001f, 0, -0.0002f};
    const float4 in = point->GetAngularVelocityIn();
    ExpectNear(in, 1, 0, 0, 2e-3f); // the Y row of a quarter turn about Z
    EXPECT_EQ(in.w, 0.0f);
    point->m_vAngularVelocityOutAxis = SVector3{1, 0, 0};
    point->m_fAngularVelocityOutAngle = 2.0f;
    const float4 out = point->GetAngularVelocityOut();
    ExpectNear(out, 0, -1, 0, 2e-3f); // X turned with the point
    EXPECT_EQ(out.w, 2.0f);
}

TEST_F(Splines, TheDebugColourPacksItsChannelsAndAFadedAlpha) {
    const ZEntityRef entity = Make(m_Spline);
    Set(entity, "m_SplineDebugColor", SColorRGBA{1.0f, 0.5f, 0.0f, 1.0f});
    auto* spline = entity.QueryInterface<ZSplineEntity>();
    EXPECT_EQ(spline->GetPackedDebugColor(), 0xFF0080FFu);
    EXPECT_EQ(spline->GetPackedFadedDebugColor() >> 24, 76u);
    EXPECT_EQ(spline->GetPackedFadedDebugColor() & 0xFFFFFFu, 0x0080FFu);
}

TEST_F(Splines, AnAttacherPlacesItsEntityAndPositionOnlyKeepsTheEntitysRotation) {
    ZSplineEntity* spline = MakeSpline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    const ZEntityRef entity = MakeAttached(spline, 1.5f);
    auto* spatial = entity.QueryInterface<ZSpatialEntity>();
    auto* attacher = entity.QueryInterface<ZSplineAttacherAspect>();
    ASSERT_NE(spatial, nullptr);
    ASSERT_NE(attacher, nullptr);
    ASSERT_EQ(spline->GetAttachers().Size(), 1u);
    ExpectNear(spatial->GetWorldPosition(), 10, 5, 0);
    float4 placed;
    QuaternionFromMatrix(placed, spatial->GetWorldMatrix());
    ExpectSameRotation(vmath::Normalize4(placed), spline->GetRotationAt(1.5f));

    // A new time moves it along; position only keeps the rotation it was given.
    Set(entity, "m_bPositionOnly", true);
    spatial->SetWorldMatrix(Placed(3, 3, 3, AboutZ(0.75f)));
    Set(entity, "m_fTime", 1.0f);
    EXPECT_EQ(attacher->m_fTimeCopy, 1.0f);
    ExpectNear(spatial->GetWorldPosition(), 10, 0, 0);
    float4 rotation;
    QuaternionFromMatrix(rotation, spatial->GetWorldMatrix());
    ExpectSameRotation(rotation, AboutZ(0.75f));
    // Moving a point of the spline moves the attached entity with it.
    spline->m_aControlPointEntities[1].GetRawPointer()->SetWorldMatrix(Placed(12, 0, 0));
    ExpectNear(spatial->GetWorldPosition(), 12, 0, 0);
}

TEST_F(Splines, WithRelativeRotationAnEntityTurnedByHandKeepsItsTurnWhenPlacedAgain) {
    // Every point unrotated: the spline's rotation is the identity all along.
    ZSplineEntity* spline = MakeSpline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    const ZEntityRef entity = MakeAttached(spline, 0.5f);
    Set(entity, "m_bRelativeRotation", true);
    auto* spatial = entity.QueryInterface<ZSpatialEntity>();
    spatial->SetWorldMatrix(Placed(0, 0, 0, AboutZ(0.6f)));
    Set(entity, "m_fTime", 0.5f);
    float4 rotation;
    QuaternionFromMatrix(rotation, spatial->GetWorldMatrix());
    ExpectSameRotation(rotation, AboutZ(0.6f));
    ExpectNear(spatial->GetWorldPosition(), spline->GetPositionAt(0.5f).x, spline->GetPositionAt(0.5f).y, 0);
}

TEST_F(Splines, ASplineDestroyedFirstLeavesItsPointsAndAttachersPointingAtNothing) {
    ZSplineEntity* spline = MakeSpline({{0, 0, 0}, {10, 0, 0}});
    const ZEntityRef splineEntity = spline->GetEntityRefDirect();
    ZSplineControlPointEntity* first = spline->m_aControlPointEntities[0].GetRawPointer();
    const ZEntityRef attached = MakeAttached(spline, 0.5f);
    auto* attacher = attached.QueryInterface<ZSplineAttacherAspect>();
    EXPECT_EQ(first->GetChangedListenerCount(), 1u);
    EXPECT_NE(first->m_pTransformListeners, nullptr);

    // Deleted alone (no pass clears its references first): its destruction lets go of everything.
    ZEntityRef doomed = splineEntity;
    for (ZEntityRef& held : m_aEntities) {
        if (held == splineEntity) held = ZEntityRef();
    }
    m_World.Delete(doomed);
    EXPECT_EQ(first->GetChangedListenerCount(), 0u);
    EXPECT_EQ(first->m_pTransformListeners, nullptr);
    EXPECT_EQ(attacher->m_rSplineEntity.GetRawPointer(), nullptr);
    // Moving them now reaches nothing that is gone.
    first->SetWorldMatrix(Placed(1, 1, 1));
    attacher->UpdateAttachment();
    Set(attached, "m_fTime", 0.25f);
}

TEST_F(Splines, AControlPointDeletedFirstLeavesTheSplinesList) {
    ZSplineEntity* spline = MakeSpline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    ASSERT_EQ(spline->GetCurve().Segments.Size(), 2u);
    ZEntityRef middle = spline->m_aControlPointEntities[1].GetEntityRef();
    for (ZEntityRef& held : m_aEntities) {
        if (held == middle) held = ZEntityRef();
    }
    m_World.Delete(middle);
    ASSERT_EQ(spline->m_aControlPointEntities.Size(), 2u);
    EXPECT_EQ(spline->GetCurve().Segments.Size(), 1u);
    ExpectNear(spline->GetPositionAt(1.0f), 10, 10, 0);
}

TEST_F(Splines, ATemplateWiresItsSplineToItsControlPointsAndAnAttacher) {
    ZTemplateAuthoring description;
    const int32_t root = description.AddSubEntity(m_Spatial, "Root"_zs);
    const int32_t a = description.AddSubEntity(m_Point, "A"_zs, root);
    const int32_t b = description.AddSubEntity(m_Point, "B"_zs, root);
    description.SetValue(b, "m_mTransform", Translation(0, 8, 0));
    const int32_t spline = description.AddSubEntity(m_Spline, "Spline"_zs, root);
    description.SetReferences(spline, "m_aControlPointEntities",
                              {ZTemplateAuthoring::Own(a), ZTemplateAuthoring::Own(b)});
    const int32_t attached = description.AddSubEntity(m_Attached, "Attached"_zs, root);
    description.SetValue(attached, "m_fTime", 0.5f);
    description.SetReference(attached, "m_rSplineEntity", ZTemplateAuthoring::Own(spline), true);
    const SAuthoredEntityType built = m_Kit.AddTemplate("test/splinescene"_zs, description);
    m_World.Install(m_Kit);
    ZEntityRef entity = m_World.Spawn(built.m_Type);
    ASSERT_FALSE(entity.IsEmpty());
    IEntityBlueprintFactory* blueprint = GetEntityBlueprintFactory(entity);
    auto* splineEntity = blueprint->GetSubEntity(entity, spline).QueryInterface<ZSplineEntity>();
    ASSERT_NE(splineEntity, nullptr);
    ASSERT_EQ(splineEntity->m_aControlPointEntities.Size(), 2u);
    EXPECT_EQ(splineEntity->GetCurve().Segments.Size(), 1u);
    ExpectNear(splineEntity->GetPositionAt(1.0f), 0, 8, 0);
    auto* spatial = blueprint->GetSubEntity(entity, attached).QueryInterface<ZSpatialEntity>();
    ASSERT_NE(spatial, nullptr);
    ExpectNear(spatial->GetWorldPosition(), 0, 4, 0);
    m_World.Delete(entity);
}

} // namespace
