// Bounded entities and the box and sphere trigger volumes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EntityTestSupport.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/core/math/RotationMatrix.h"
#include "runtime/entity/ZBoxVolumeEntity.h"
#include "runtime/entity/ZSphereVolumeEntity.h"

using namespace entity_test;

namespace {

class ZNotifyingBounded : public ZBoundedEntity {
public:
    explicit ZNotifyingBounded(const SEntityConstructionArgs& args) : ZBoundedEntity(args) {}
    void OnSpatialFlagsChanged() override { ++m_nNotified; }
    void GetChildrenBounds(float4& min, float4& max, uint8_t options, int32_t passThrough) override {
        ZSpatialEntity::GetChildrenBounds(min, max, options, passThrough);
        min = _mm_min_ps(min, -m_vExtent);
        max = _mm_max_ps(max, m_vExtent);
    }
    float4 m_vExtent = float4(1, 1, 1, 0);
    int m_nNotified = 0;
};

SMatrix RotatedAbout(const SVector3& axis, float angle, const float4& translation) {
    SMatrix m;
    MatrixFromAxisAngle(m, axis, angle);
    m.Trans = translation;
    return m;
}

class Volumes : public SlotTableTest {
protected:
    TNativeClass<ZBoxVolumeEntity> m_Box;
    TNativeClass<ZSphereVolumeEntity> m_Sphere;
    TNativeClass<ZBoundedEntity> m_Bounded;

    std::unique_ptr<ZBoxVolumeEntity> MakeBox(const SVector3& size) {
        auto box = m_Box.Make();
        const ZVariantRef value(size);
        EXPECT_TRUE(box->GetEntityRef().SetProperty(Crc32Of("m_vGlobalSize"), &value, false));
        box->Init();
        return box;
    }
};

} // namespace

TEST_F(Volumes, ABoxContainsPointsWithinItsRotatedFaces) {
    auto box = MakeBox({2, 4, 6});
    const SMatrix placement = RotatedAbout({0, 0, 1}, 0.7853982f, float4(10, 0, 0, 1));
    box->SetWorldMatrix(placement);
    const SMatrix world = box->GetWorldMatrix(); // as stored: the queries below use the same
    const struct {
        float4 m_vLocal;
        bool m_bInside;
    } cases[] = {{float4(0.9f, 1.9f, 2.9f, 1), true},
                 {float4(0, 0, -3, 1), true}, // on a face
                 {float4(1.01f, 0, 0, 1), false},
                 {float4(0, 2.01f, 0, 1), false}};
    for (const auto& c : cases) {
        EXPECT_EQ(box->ContainsPoint(TransformPoint(world, c.m_vLocal)), c.m_bInside) << c.m_vLocal.x << "," << c.m_vLocal.y;
    }
    // Through the interface table as well.
    auto* volume = box->GetEntityRef().QueryInterface<ITriggerVolume>();
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(static_cast<ITriggerVolume*>(box.get()), volume);
    EXPECT_TRUE(volume->ContainsPoint(world.Trans));
    EXPECT_EQ(box->GetEntityRef().QueryInterface<IBoxVolumeEntity>()->GetGlobalSize().z, 6.0f);
}

TEST_F(Volumes, BoundsOfTheBoxTheSphereAndAPlainBoundedEntity) {
    auto box = MakeBox({2, 4, 6});
    const SEntityBounds* bounds = box->GetBounds();
    EXPECT_EQ(bounds->m_vCentre.x, 0.0f);
    EXPECT_EQ(bounds->m_vHalfExtents.x, 1.0f);
    EXPECT_EQ(bounds->m_vHalfExtents.y, 2.0f);
    EXPECT_EQ(bounds->m_vHalfExtents.z, 3.0f);
    EXPECT_FALSE(box->HasSpatialFlags(ZSpatialEntity::FLAG_IN_PARENT_BOUNDS));
    float4 min, max;
    box->GetLocalBox(min, max);
    EXPECT_EQ(max.y, 2.0f);
    EXPECT_EQ(min.z, -3.0f);

    auto sphere = m_Sphere.Make();
    sphere->m_fRadius = 2.0f;
    sphere->Init();
    EXPECT_NEAR(sphere->GetLocalBoundsHalfExtents().x, 2.0f, 1e-6f);
    sphere->SetWorldMatrix(RotatedAbout({0, 0, 1}, 0.7853982f, float4(0, 0, 0, 1)));
    sphere->UpdateBounds();
    const float4 half = sphere->GetLocalBoundsHalfExtents();
    EXPECT_NEAR(half.x, 2.83f, 0.01f);
    EXPECT_NEAR(half.y, 2.83f, 0.01f);
    EXPECT_NEAR(half.z, 2.0f, 0.01f);
    EXPECT_EQ(half.w, 1.0f);

    auto plain = m_Bounded.Make();
    plain->UpdateBounds();
    EXPECT_EQ(plain->GetLocalBoundsCentre().x, 0.0f);
    EXPECT_EQ(plain->GetLocalBoundsHalfExtents().z, 0.0f);
}

TEST_F(Volumes, ASphereContainsPointsStrictlyInsideItsRadius) {
    auto sphere = m_Sphere.Make();
    sphere->m_fRadius = 2.0f;
    sphere->Init();
    sphere->SetWorldPosition({1, 2, 3});
    EXPECT_TRUE(sphere->ContainsPoint(float4(2.99f, 2, 3, 1)));
    EXPECT_FALSE(sphere->ContainsPoint(float4(3, 2, 3, 1)));
    sphere->m_fRadius = 0.0f;
    EXPECT_FALSE(sphere->ContainsPoint(float4(1, 2, 3, 1)));
    auto flat = MakeBox({-1, 1, 1});
    EXPECT_FALSE(flat->ContainsPoint(float4(0, 0, 0, 1))); // a negative size contains nothing
}

TEST_F(Volumes, UpdateBoundsNotifiesOnlyNewBoundsAndOnlyWithTheNotifyBit) {
    auto entity = m_Bounded.Make<ZNotifyingBounded>();
    entity->UpdateBounds();
    EXPECT_EQ(entity->m_nNotified, 0); // bit 11 clear
    entity->SetSpatialFlags(ZSpatialEntity::FLAG_NOTIFY, true);
    entity->m_vExtent = float4(2, 2, 2, 0);
    entity->UpdateBounds();
    EXPECT_EQ(entity->m_nNotified, 1);
    entity->UpdateBounds();
    EXPECT_EQ(entity->m_nNotified, 1); // the same values
    EXPECT_EQ(entity->GetBounds()->m_vHalfExtents.y, 2.0f);
}

TEST_F(Volumes, ChildrenBoundsCountOnlyChildrenThatContributeAndOnlyWithTheOption) {
    auto parent = m_Bounded.Make<ZNotifyingBounded>();
    auto child = m_Bounded.Make<ZNotifyingBounded>();
    auto box = MakeBox({10, 10, 10});
    child->SetWorldPosition({5, 0, 0});
    TEntityRef<ZSpatialEntity> ref(parent->GetEntityRef());
    child->SetParent(ref);
    TEntityRef<ZSpatialEntity> again(parent->GetEntityRef());
    box->SetParent(again);

    float4 min = float4::Splat(ZSpatialEntity::kEmptyBoundsMin), max = float4::Splat(ZSpatialEntity::kEmptyBoundsMax);
    parent->ZSpatialEntity::GetChildrenBounds(min, max, 0, 0);
    EXPECT_EQ(min.x, ZSpatialEntity::kEmptyBoundsMin);
    parent->ZSpatialEntity::GetChildrenBounds(min, max, ZSpatialEntity::kBoundsIncludeChildren, 0);
    EXPECT_NEAR(min.x, 4.0f, 1e-5f); // the child's extent at x = 5; the box never counts
    EXPECT_NEAR(max.x, 6.0f, 1e-5f);
    EXPECT_NEAR(max.y, 1.0f, 1e-5f);
}

TEST_F(Volumes, SizeChangesTellListenersBeforeTheBoundsAndListenersMayRemoveThemselves) {
    auto box = MakeBox({2, 2, 2});
    struct SListener {
        ZBoxVolumeEntity* m_pBox = nullptr;
        std::vector<float> m_aSeenHalfX;
        int m_nCalls = 0;
        void OnChanged(const ZEntityRef&) {
            ++m_nCalls;
            m_aSeenHalfX.push_back(m_pBox->m_Bounds.m_vHalfExtents.x);
            m_pBox->RemoveVolumeListener(VolumeListener(this, &SListener::OnChanged));
        }
    } first, second;
    first.m_pBox = box.get();
    struct SStay {
        int m_nCalls = 0;
        void OnChanged(const ZEntityRef&) { ++m_nCalls; }
    } stay;
    box->AddVolumeListener(VolumeListener(&first, &SListener::OnChanged));
    box->AddVolumeListener(VolumeListener(&stay, &SStay::OnChanged));
    box->RemoveVolumeListener(VolumeListener(&second, &SListener::OnChanged)); // never added: ignored

    const SVector3 bigger{8, 8, 8};
    const ZVariantRef value(bigger);
    EXPECT_TRUE(box->GetEntityRef().SetProperty(Crc32Of("m_vGlobalSize"), &value, true));
    EXPECT_EQ(first.m_aSeenHalfX, std::vector<float>{1.0f}); // the previous box
    EXPECT_EQ(box->m_Bounds.m_vHalfExtents.x, 4.0f);
    EXPECT_TRUE(box->HasSpatialFlags(ZSpatialEntity::FLAG_BOUNDS_DIRTY)); // set again by OnTransformChanged
    EXPECT_TRUE(box->GetEntityRef().SetProperty(Crc32Of("m_vGlobalSize"), &value, true));
    EXPECT_EQ(first.m_nCalls, 1);
    EXPECT_EQ(stay.m_nCalls, 2);
    EXPECT_EQ(box->m_Listeners.GetCount(), 1);
}
