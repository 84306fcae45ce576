// Ray queries of the collision manager: the closest-hit and all-hits paths, hit acceptance by
// the game's flag byte, hit filters and bone colliders, rays against one object and blocked bits.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/physics/IGameRayHitTarget.h"
#include "game/physics/ZGameCollisionManager.h"
#include "runtime/physics/RayHitRefinement.h"
#include "runtime/physics_physx/tests/PhysicsBackendTestKit.h"

namespace physics_backend_test {
namespace {

// An entity with bone colliders that vetoes (or accepts) every ray hit.
class ZBoneEntity final : public ZEntityImpl, public IBoneCollidable {
public:
    explicit ZBoneEntity(ZEntityType* type) : ZEntityImpl(SEntityConstructionArgs::ForType(type)) {}
    ZVariantRef GetTypedSelf() override { return ZEntityImpl::GetTypedSelf(); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override { return ZEntityImpl::QueryInterface(type); }
    bool RayHitTest(const ZRayQueryInput&, ZRayQueryOutput&) override {
        ++m_nAsked;
        return m_bAccept;
    }
    bool m_bAccept = false;
    int m_nAsked = 0;
};

// A game entity whose flag byte decides whether rays hit it.
class ZTargetEntity final : public ZEntityImpl, public IGameRayHitTarget {
public:
    explicit ZTargetEntity(ZEntityType* type) : ZEntityImpl(SEntityConstructionArgs::ForType(type)) {}
    ZVariantRef GetTypedSelf() override { return ZEntityImpl::GetTypedSelf(); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override { return ZEntityImpl::QueryInterface(type); }
    const uint8_t* GetRayHitFlags() const override { return &m_nFlags; }
    uint8_t m_nFlags = 1;
};

// Entities of one class whose record names the one interface I.
template <typename TEntity, typename I>
class ZEntitiesWith {
public:
    ZEntitiesWith() : m_pType(ZEntityType::New()) {}
    ~ZEntitiesWith() {
        m_aEntities.clear();
        ZEntityType::Delete(m_pType);
    }
    TEntity* Make() {
        auto entity = std::make_unique<TEntity>(m_pType);
        if (m_pType->m_pInterfaces == nullptr || m_pType->m_pInterfaces->IsEmpty()) {
            m_pType->EnsureOwnTables(ZEntityType::SHARED_INTERFACES);
            const char* slot = static_cast<const char*>(entity->GetEntityRef().GetSlot());
            m_pType->m_pInterfaces->PushBack(SEntityInterfaceEntry{
                TypeOf<I>(), reinterpret_cast<const char*>(static_cast<I*>(entity.get())) - slot});
        }
        m_aEntities.push_back(std::move(entity));
        return m_aEntities.back().get();
    }

private:
    ZEntityType* m_pType;
    std::vector<std::unique_ptr<TEntity>> m_aEntities;
};

class RayQueryTest : public PhysicsBackendTest {
protected:
    // A static box of half size 0.5 at x on the line y = z = 0, owned by the entity.
    ZPhysicsObject* BoxAt(float x, ZEntityRef owner) {
        return AddBox(float4(x, 0, 0, 1), ZPhysicsObject::MOTION_STATIC, 0.5f, owner);
    }
    // A ray along +x from x = 0 to x = length.
    static ZRayQueryInput Along(float length, int8_t detail = 0) {
        ZRayQueryInput input;
        input.m_vStart = float4(0, 0, 0, 1);
        input.m_vEnd = float4(length, 0, 0, 1);
        input.m_nDetailLevel = detail;
        return input;
    }
};

TEST_F(RayQueryTest, ClosestHitNamesEntityObjectLayerAndFraction) {
    ZRecordingPhysicsEntity* near = m_pEntities->Make();
    ZRecordingPhysicsEntity* far = m_pEntities->Make();
    ZPhysicsObject* nearBox = BoxAt(3, near->GetEntityRef());
    BoxAt(6, far->GetEntityRef());
    ZRayQueryOutput output;
    ASSERT_TRUE(Collision().RayCast(Along(10), output));
    EXPECT_EQ(output.m_bHit, 1);
    EXPECT_NEAR(output.m_fFraction, 0.25f, 1e-4f);
    EXPECT_NEAR(output.m_vPosition.x, 2.5f, 1e-4f);
    EXPECT_NEAR(output.m_vNormal.x, -1.0f, 1e-4f);
    EXPECT_EQ(output.m_vPosition.w, 0.0f);
    EXPECT_TRUE(output.m_HitEntity == near->GetEntityRef());
    EXPECT_EQ(output.m_HitObject.Get(), nearBox);
    EXPECT_EQ(output.m_nHitLayer, nearBox->GetActor()->getShape(0)->getSimulationFilterData().word0);
    // No resolver installed: the resolved pair stays null.
    EXPECT_TRUE(output.m_ResolvedEntity.m_Entity.IsEmpty());
    EXPECT_EQ(output.m_ResolvedEntity.m_pFlags, nullptr);
    // Static-only and dynamic-only queries.
    ZRayQueryInput input = Along(10);
    input.m_nCollidablesType = 2;
    EXPECT_FALSE(Collision().RayCast(input, output));
    EXPECT_EQ(output.m_fFraction, 1.0f);
    input.m_nCollidablesType = 1;
    EXPECT_TRUE(Collision().RayCast(input, output));
}

TEST_F(RayQueryTest, ShortRaysAreRefusedAndHitsAtTheEndDoNotCount) {
    ZRecordingPhysicsEntity* owner = m_pEntities->Make();
    BoxAt(0.5f, owner->GetEntityRef());
    ZRayQueryOutput output;
    // Length 0.01 from inside the box: refused before any query.
    ZRayQueryInput shortRay = Along(0.01f);
    shortRay.m_vStart = float4(-0.005f, 0, 0, 1);
    shortRay.m_vEnd = float4(0.005f, 0, 0, 1);
    EXPECT_FALSE(Collision().RayCast(shortRay, output));
    TArray<ZRayQueryOutput> records;
    records.Resize(2);
    EXPECT_EQ(Collision().RayCastAll(shortRay, records, true), 0u);
    EXPECT_EQ(Collision().RayCastObject(shortRay, output, nullptr), -1);
    // A ray that ends exactly on the box face (x = 0 from the left).
    ZRayQueryInput toFace;
    toFace.m_vStart = float4(-2, 0, 0, 1);
    toFace.m_vEnd = float4(0, 0, 0, 1);
    EXPECT_FALSE(Collision().RayCast(toFace, output));
    EXPECT_EQ(output.m_bHit, 0);
    EXPECT_EQ(output.m_fFraction, 1.0f);
}

TEST_F(RayQueryTest, HitsOnActorsWithoutAnOwnerCountAsNothing) {
    BoxAt(3, ZEntityRef());
    ZRayQueryOutput output;
    EXPECT_FALSE(Collision().RayCast(Along(10), output));
    EXPECT_FALSE(Collision().RayCast(Along(10, 1), output));
}

TEST_F(RayQueryTest, BoneCollidersVetoAndTheNextEntityAnswers) {
    ZEntitiesWith<ZBoneEntity, IBoneCollidable> characters;
    ZBoneEntity* character = characters.Make();
    ZRecordingPhysicsEntity* wall = m_pEntities->Make();
    BoxAt(3, character->GetEntityRef());
    BoxAt(6, wall->GetEntityRef());
    ZRayQueryOutput output;
    // Detail 0: the closest-hit path, no refinements.
    ASSERT_TRUE(Collision().RayCast(Along(10), output));
    EXPECT_TRUE(output.m_HitEntity == character->GetEntityRef());
    EXPECT_EQ(character->m_nAsked, 0);
    // Detail 1: the character's bones reject the hit; the wall answers.
    ASSERT_TRUE(Collision().RayCast(Along(10, 1), output));
    EXPECT_TRUE(output.m_HitEntity == wall->GetEntityRef());
    EXPECT_NEAR(output.m_fFraction, 0.55f, 1e-4f);
    EXPECT_EQ(character->m_nAsked, 1);
    character->m_bAccept = true;
    ASSERT_TRUE(Collision().RayCast(Along(10, 1), output));
    EXPECT_TRUE(output.m_HitEntity == character->GetEntityRef());
}

TEST_F(RayQueryTest, OnlyTheNearestHitOfEachEntityIsOffered) {
    ZRecordingPhysicsEntity* owner = m_pEntities->Make();
    BoxAt(3, owner->GetEntityRef());
    BoxAt(6, owner->GetEntityRef());
    struct SCounter {
        bool Filter(const ZEntityRef&, const SResolvedEntity&, ZRayQueryOutput& output) {
            fractions.push_back(output.m_fFraction);
            return true;
        }
        std::vector<float> fractions;
    } counter;
    ZRayQueryInput input = Along(10);
    input.m_HitFilter = RayHitFilter(&counter, &SCounter::Filter);
    ZRayQueryOutput output;
    ASSERT_TRUE(Collision().RayCast(input, output));
    ASSERT_EQ(counter.fractions.size(), 1u);
    EXPECT_NEAR(counter.fractions[0], 0.25f, 1e-4f);
}

TEST_F(RayQueryTest, HitFiltersRejectAndTheGameFlagByteLetsRaysPass) {
    ZEntitiesWith<ZTargetEntity, IGameRayHitTarget> targets;
    ZTargetEntity* glass = targets.Make();
    ZRecordingPhysicsEntity* wall = m_pEntities->Make();
    BoxAt(3, glass->GetEntityRef());
    BoxAt(6, wall->GetEntityRef());
    ZGameCollisionManager game;
    ZRayQueryOutput output;
    ASSERT_TRUE(Collision().RayCast(Along(10), output));
    EXPECT_TRUE(output.m_ResolvedEntity.m_Entity == glass->GetEntityRef());
    EXPECT_EQ(output.m_ResolvedEntity.m_pFlags, &glass->m_nFlags);
    // Flag bit 0 clear: rays pass through it on the all-hits path.
    glass->m_nFlags = 0;
    ASSERT_TRUE(Collision().RayCast(Along(10, 1), output));
    EXPECT_TRUE(output.m_HitEntity == wall->GetEntityRef());
    EXPECT_TRUE(output.m_ResolvedEntity.m_Entity == wall->GetEntityRef());
    EXPECT_EQ(output.m_ResolvedEntity.m_pFlags, nullptr);
    glass->m_nFlags = 1;
    // A filter that refuses the glass.
    struct SRefuse {
        ZEntityRef refused;
        bool Filter(const ZEntityRef& hit, const SResolvedEntity&, ZRayQueryOutput&) { return !(hit == refused); }
    } refuse{glass->GetEntityRef()};
    ZRayQueryInput input = Along(10);
    input.m_HitFilter = RayHitFilter(&refuse, &SRefuse::Filter);
    ASSERT_TRUE(Collision().RayCast(input, output));
    EXPECT_TRUE(output.m_HitEntity == wall->GetEntityRef());
    refuse.refused = wall->GetEntityRef();
    ASSERT_TRUE(Collision().RayCast(input, output));
    EXPECT_TRUE(output.m_HitEntity == glass->GetEntityRef());
}

TEST_F(RayQueryTest, RayCastAllConsidersAsManyHitsAsThereAreRecords) {
    std::vector<ZRecordingPhysicsEntity*> owners;
    for (int i = 0; i < 5; ++i) {
        owners.push_back(m_pEntities->Make());
        BoxAt(2.0f + 2.0f * float(i), owners.back()->GetEntityRef());
    }
    struct SRefuse {
        ZEntityRef refused;
        bool Filter(const ZEntityRef& hit, const SResolvedEntity&, ZRayQueryOutput&) { return !(hit == refused); }
    } refuse{owners[0]->GetEntityRef()};
    ZRayQueryInput input = Along(20);
    input.m_HitFilter = RayHitFilter(&refuse, &SRefuse::Filter);
    TArray<ZRayQueryOutput> records;
    records.Resize(2);
    // Two records, five hits: the first two (sorted) are considered; the first is refused.
    ASSERT_EQ(Collision().RayCastAll(input, records, true), 1u);
    EXPECT_TRUE(records[0].m_HitEntity == owners[1]->GetEntityRef());
    EXPECT_NEAR(records[0].m_fFraction, 3.5f / 20.0f, 1e-4f);
    EXPECT_EQ(records[0].m_nHitLayer, 0u);
    EXPECT_EQ(records[1].m_bHit, 0);
    // Without the filter and with enough records, every hit in distance order.
    TArray<ZRayQueryOutput> all;
    all.Resize(8);
    ASSERT_EQ(Collision().RayCastAll(Along(20), all, true), 5u);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_TRUE(all[i].m_HitEntity == owners[i]->GetEntityRef());
    EXPECT_EQ(all[5].m_bHit, 0);
}

TEST_F(RayQueryTest, RaysAgainstOneObjectAnswerTheHitShape) {
    ZRecordingPhysicsEntity* owner = m_pEntities->Make();
    ZRecordingPhysicsEntity* other = m_pEntities->Make();
    SCollisionPrimitiveList list;
    // Two spheres of radius 0.5 along x, at 2 and 5; the ray meets the second only when the first
    // is out of the way.
    list.m_aData = Array<float4>({float4(), float4(), float4(2, 0, 0, 0), float4(0.5f, 0, 0, 0),
                                  float4(), float4(), float4(5, 0, 0, 0), float4(0.5f, 0, 0, 0)});
    list.m_aPrimitives = Array<SCollisionPrimitive>({{2, 0, 0, 0}, {2, 4, 0, 0}});
    ZCollisionShape* shape = Collision().CreateCompoundShape(list);
    ASSERT_NE(shape, nullptr);
    SMatrix43 world{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    ZEntityRef ownerRef = owner->GetEntityRef();
    auto* object = Track(static_cast<ZPhysicsObject*>(Manager().CreatePhysicsObject(shape, world, 1.0f, ownerRef, 0)));
    shape->Release();
    object->SetMotionKind(ZPhysicsObject::MOTION_STATIC, false);
    ASSERT_TRUE(Manager().AddObject(object, nullptr));
    // Another object nearer along the ray does not take part.
    BoxAt(1, other->GetEntityRef());
    ZRayQueryOutput output;
    EXPECT_EQ(Collision().RayCastObject(Along(10), output, object), 0);
    EXPECT_NEAR(output.m_fFraction, 0.15f, 1e-4f);
    EXPECT_TRUE(output.m_HitEntity == owner->GetEntityRef());
    EXPECT_EQ(output.m_HitObject.Get(), object);
    ZRayQueryInput fromMiddle;
    fromMiddle.m_vStart = float4(3.5f, 0, 0, 1);
    fromMiddle.m_vEnd = float4(10, 0, 0, 1);
    EXPECT_EQ(Collision().RayCastObject(fromMiddle, output, object), 1);
    EXPECT_NEAR(output.m_vPosition.x, 4.5f, 1e-4f);
    ZRayQueryInput miss;
    miss.m_vStart = float4(0, 3, 0, 1);
    miss.m_vEnd = float4(10, 3, 0, 1);
    EXPECT_EQ(Collision().RayCastObject(miss, output, object), -1);
    EXPECT_EQ(output.m_bHit, 0);
}

TEST_F(RayQueryTest, BlockedBitsGoLeastSignificantFirst) {
    ZRecordingPhysicsEntity* owner = m_pEntities->Make();
    BoxAt(3, owner->GetEntityRef());
    TArray<ZRayQueryInput> rays;
    for (int i = 0; i < 9; ++i) {
        // Even rays reach the box; odd rays stop short of it; the ninth (index 8) reaches it.
        rays.PushBack(Along((i % 2) == 0 ? 10.0f : 2.0f));
    }
    uint8_t bits[2] = {0xFF, 0xFE};
    Collision().RayCastBlockedBits(rays, bits, __FILE__, __LINE__);
    EXPECT_EQ(bits[0], 0x55);
    EXPECT_EQ(bits[1], 0xFF);
    // A refused ray clears its bit.
    rays[0].m_vEnd = rays[0].m_vStart;
    Collision().RayCastBlockedBits(rays, bits, __FILE__, __LINE__);
    EXPECT_EQ(bits[0], 0x54);
}

} // namespace
} // namespace physics_backend_test
