// Spatial entities: flags, parent links and world transforms, visibility inheritance, the scene
// bit, pins and properties, listeners, and threads reading world transforms.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "EntityTestSupport.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/core/math/Quaternion.h"
#include "runtime/core/math/RotationMatrix.h"
#include "runtime/entity/ZSpatialEntity.h"

using namespace entity_test;

namespace {

constexpr float kTolerance = 2e-5f;
// Matrices made into local quaternions pass through QuaternionFromMatrix, whose square roots come
// from the processor's estimate: such round trips agree to about 1e-3.
constexpr float kRoundTrip = 1e-3f;

// A spatial entity that counts its reactions.
class ZCountingSpatial : public ZSpatialEntity {
public:
    using ZSpatialEntity::ZSpatialEntity;
    void OnSpatialFlagsChanged() override { ++m_nFlagsChanged; }
    void OnDetachedFromParent(const ZEntityRef& previous) override { m_aDetachedFrom.push_back(previous); }
    int m_nFlagsChanged = 0;
    std::vector<ZEntityRef> m_aDetachedFrom;
};

// The root of a scene.
class ZSceneRoot : public ZSpatialEntity, public ISceneEntity {
public:
    using ZSpatialEntity::ZSpatialEntity;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    ZVariantRef GetTypedSelf() override { return ZSpatialEntity::GetTypedSelf(); }
    void* QueryInterface(TypeID type) override {
        if (type == TypeOf<ISceneEntity>()) return static_cast<ISceneEntity*>(this);
        return ZSpatialEntity::QueryInterface(type);
    }
};

class Spatial : public SlotTableTest {
protected:
    TNativeClass<ZSpatialEntity> m_Class;

    std::unique_ptr<ZCountingSpatial> Make() { return m_Class.Make<ZCountingSpatial>(); }

    static void Link(ZSpatialEntity& child, ZSpatialEntity& parent) {
        TEntityRef<ZSpatialEntity> ref(parent.GetEntityRef());
        child.SetParent(ref);
    }
    static bool SetByName(ZEntityImpl& entity, const char* name, const ZVariantRef& value, bool notify = true) {
        return entity.GetEntityRef().SetProperty(Crc32Of(name), &value, notify);
    }
};

void ExpectNear(const float4& a, const float4& b, const char* what, float tolerance = kTolerance) {
    for (int lane = 0; lane < 4; ++lane) EXPECT_NEAR(a[lane], b[lane], tolerance) << what << " lane " << lane;
}
void ExpectNear(const SMatrix& a, const SMatrix& b, float tolerance = kTolerance) {
    for (int row = 0; row < 4; ++row) ExpectNear(a[row], b[row], "row", tolerance);
}

SMatrix Rigid(const SVector3& axis, float angle, const float4& translation) {
    SMatrix m;
    MatrixFromAxisAngle(m, axis, angle);
    m.Trans = translation;
    return m;
}

} // namespace

TEST_F(Spatial, AFreshEntityHasTheDefinedFlagWordAndNoLinks) {
    auto entity = Make();
    // Bits 7, 15, 19 and 29 as the constructor sets them, plus the defaults of the bits whose
    // value used to be left to the memory: visible and visible in box reflections.
    EXPECT_EQ(entity->GetSpatialFlags(), 0x20088085u);
    EXPECT_TRUE(entity->IsEffectivelyVisible());
    EXPECT_FALSE(entity->IsPrivate());
    EXPECT_EQ(entity->GetLinkedParent(), nullptr);
    EXPECT_EQ(entity->GetFirstChild(), nullptr);
    ExpectNear(entity->GetWorldMatrix(), SMatrix::Identity());
    EXPECT_FALSE(entity->IsWorldTransformDirty());
}

TEST_F(Spatial, AParentsRotationAndTranslationMoveItsChildsWorldTransform) {
    auto grandparent = Make();
    auto parent = Make();
    auto child = Make();
    const SMatrix parentLocal = Rigid({0.0f, 0.6f, 0.8f}, 0.7f, float4(1.5f, 2.5f, -3.5f, 1.0f));
    const SMatrix grandLocal = Rigid({1.0f, 0.0f, 0.0f}, -1.1f, float4(-4.0f, 0.25f, 9.0f, 1.0f));
    const SMatrix childLocal = Rigid({0.0f, 0.0f, 1.0f}, 0.3f, float4(0.5f, -1.0f, 2.0f, 1.0f));
    parent->SetLocalMatrix(parentLocal);
    child->SetLocalMatrix(childLocal);
    Link(*child, *parent);
    ExpectNear(parent->GetLocalMatrix(), parentLocal, kRoundTrip);
    // The composition is checked against the local transforms as stored.
    const SMatrix parentStored = parent->GetLocalMatrix();
    const SMatrix childStored = child->GetLocalMatrix();

    // (0.5, -1, 2)·R(parent) + (1.5, 2.5, -3.5)
    const float4 expected = TransformPoint(parentStored, float4(0.5f, -1.0f, 2.0f, 1.0f));
    ExpectNear(child->GetWorldPosition(), float4(expected.x, expected.y, expected.z, 1.0f), "translation");
    SMatrix world;
    MatrixMultiplyAffine(world, parentStored, childStored);
    ExpectNear(child->GetWorldMatrix(), world);

    // A grandparent's transform applies last.
    grandparent->SetLocalMatrix(grandLocal);
    Link(*parent, *grandparent);
    EXPECT_TRUE(child->IsWorldTransformDirty());
    SMatrix withGrand;
    MatrixMultiplyAffine(withGrand, grandparent->GetLocalMatrix(), world);
    ExpectNear(child->GetWorldMatrix(), withGrand);
    ExpectNear(child->LocalToWorldMatrix(SMatrix::Identity()), withGrand);

    // Moving the parent moves the child.
    parent->SetLocalMatrix(Rigid({0.0f, 1.0f, 0.0f}, 2.0f, float4(0, 0, 0, 1)));
    EXPECT_TRUE(child->IsWorldTransformDirty());
    SMatrix moved;
    MatrixMultiplyAffine(moved, grandparent->GetLocalMatrix(), parent->GetLocalMatrix());
    MatrixMultiplyAffine(moved, moved, childStored);
    ExpectNear(child->GetWorldMatrix(), moved);

    // World-space queries agree with the matrix.
    const float4 local(0.25f, -2.0f, 1.0f, 1.0f);
    const float4 inWorld = child->TransformPointToWorld(local);
    ExpectNear(child->WorldToLocal(inWorld), local, "round trip");
    ExpectNear(child->TransformDirectionToLocal(child->TransformDirectionToWorld(float4(1, 2, 3, 0))),
               float4(1, 2, 3, 0), "direction round trip");
}

TEST_F(Spatial, SetWorldMatrixPlacesTheEntityWhateverItsParent) {
    auto parent = Make();
    auto child = Make();
    parent->SetLocalMatrix(Rigid({0.0f, 0.6f, 0.8f}, 1.3f, float4(3.0f, -2.0f, 1.0f, 1.0f)));
    Link(*child, *parent);
    const SMatrix target = Rigid({0.6f, 0.0f, 0.8f}, -0.4f, float4(7.0f, 8.0f, 9.0f, 1.0f));
    child->SetWorldMatrix(target);
    ExpectNear(child->GetWorldMatrix(), target, kRoundTrip);

    // GetWorldRotationAndPosition of a dirty entity answers without cleaning it.
    parent->SetLocalMatrix(Rigid({0.0f, 0.0f, 1.0f}, 0.5f, float4(0, 0, 0, 1)));
    float4 rotation;
    SVector3 position;
    child->GetWorldRotationAndPosition(rotation, position);
    EXPECT_TRUE(child->IsWorldTransformDirty());
    const SMatrix world = child->GetWorldMatrix();
    EXPECT_NEAR(position.x, world.Trans.x, kTolerance);
    EXPECT_NEAR(position.y, world.Trans.y, kTolerance);
    float4 fromMatrix;
    QuaternionFromMatrix(fromMatrix, world);
    const float dot = vmath::Lane0(vmath::Dot4(rotation, fromMatrix));
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f);
}

TEST_F(Spatial, RemovingAChildWithOrWithoutKeepingItsWorldTransform) {
    auto parent = Make();
    auto child = Make();
    const SMatrix parentLocal = Rigid({0.0f, 0.0f, 1.0f}, 0.9f, float4(5.0f, 0.0f, 0.0f, 1.0f));
    parent->SetLocalMatrix(parentLocal);
    child->SetLocalMatrix(Rigid({1.0f, 0.0f, 0.0f}, 0.2f, float4(1.0f, 2.0f, 3.0f, 1.0f)));
    Link(*child, *parent);
    const SMatrix world = child->GetWorldMatrix();

    parent->RemoveChild(child.get(), true);
    EXPECT_EQ(child->GetLinkedParent(), nullptr);
    ExpectNear(child->GetWorldMatrix(), world, kRoundTrip);
    ExpectNear(child->GetLocalMatrix(), world, kRoundTrip);

    parent->AddChild(child.get());
    const SMatrix local = child->GetLocalMatrix();
    (void)child->GetWorldMatrix();
    parent->RemoveChild(child.get(), false);
    ExpectNear(child->GetLocalMatrix(), local);
    EXPECT_FALSE(child->IsWorldTransformDirty()); // the cache stays until the next invalidation
}

TEST_F(Spatial, AParentThatWouldMakeACycleIsRefused) {
    auto a = Make();
    auto b = Make();
    auto c = Make();
    Link(*b, *a);
    Link(*c, *b);
    Link(*a, *c); // a under its own grandchild
    EXPECT_EQ(a->GetLinkedParent(), nullptr);
    EXPECT_EQ(c->GetLinkedParent(), b.get());
    Link(*a, *a); // itself
    EXPECT_EQ(a->GetLinkedParent(), nullptr);
    ExpectNear(c->GetWorldMatrix(), SMatrix::Identity()); // no endless walk up the chain
}

TEST_F(Spatial, ChildrenOfADestroyedParentRecomputeTheirWorldTransform) {
    auto parent = Make();
    auto child = Make();
    auto grandchild = Make();
    parent->SetLocalMatrix(Rigid({0.0f, 0.0f, 1.0f}, 1.0f, float4(10.0f, 0.0f, 0.0f, 1.0f)));
    const SMatrix childLocal = Rigid({0.0f, 1.0f, 0.0f}, 0.5f, float4(0.0f, 1.0f, 0.0f, 1.0f));
    child->SetLocalMatrix(childLocal);
    Link(*child, *parent);
    Link(*grandchild, *child);
    (void)grandchild->GetWorldMatrix();
    parent.reset();
    EXPECT_EQ(child->GetLinkedParent(), nullptr);
    ExpectNear(child->GetWorldMatrix(), child->GetLocalMatrix());
    ExpectNear(grandchild->GetWorldMatrix(), child->GetLocalMatrix());
    ExpectNear(child->GetLocalMatrix(), childLocal, kRoundTrip);
}

TEST_F(Spatial, VisibilityIsInheritedDownTheTree) {
    auto a = Make();
    auto b = Make();
    auto c = Make();
    auto d = Make();
    Link(*b, *a);
    Link(*c, *b);
    Link(*d, *c);
    c->SetVisible(false);
    a->SetVisible(false);
    for (ZSpatialEntity* e : {b.get(), c.get(), d.get()}) EXPECT_TRUE(e->HasSpatialFlags(ZSpatialEntity::FLAG_HIDDEN_BY_ANCESTOR));
    a->SetVisible(true);
    EXPECT_FALSE(b->HasSpatialFlags(ZSpatialEntity::FLAG_HIDDEN_BY_ANCESTOR));
    EXPECT_FALSE(c->HasSpatialFlags(ZSpatialEntity::FLAG_HIDDEN_BY_ANCESTOR));
    EXPECT_TRUE(d->HasSpatialFlags(ZSpatialEntity::FLAG_HIDDEN_BY_ANCESTOR)); // still below invisible c
    EXPECT_FALSE(c->IsEffectivelyVisible());
    EXPECT_TRUE(b->IsEffectivelyVisible());
}

TEST_F(Spatial, ASceneRootMarksTheTreeBelowItInScene) {
    auto root = m_Class.Make<ZSceneRoot>();
    auto child = Make();
    auto grandchild = Make();
    Link(*grandchild, *child);
    Link(*child, *root);
    EXPECT_TRUE(child->HasSpatialFlags(ZSpatialEntity::FLAG_IN_SCENE));
    EXPECT_TRUE(grandchild->HasSpatialFlags(ZSpatialEntity::FLAG_IN_SCENE));
    root->RemoveChild(child.get(), false);
    EXPECT_FALSE(child->HasSpatialFlags(ZSpatialEntity::FLAG_IN_SCENE));
    EXPECT_FALSE(grandchild->HasSpatialFlags(ZSpatialEntity::FLAG_IN_SCENE));
}

TEST_F(Spatial, PropertiesByIdWriteTheFlagsAndTheParent) {
    auto parent = Make();
    auto entity = Make();
    const bool no = false;
    EXPECT_TRUE(SetByName(*entity, "m_bVisible", no, false));
    EXPECT_FALSE(entity->IsVisible());
    EXPECT_EQ(entity->m_nFlagsChanged, 0);

    const uint8_t viewport = 3;
    EXPECT_TRUE(SetByName(*entity, "m_nViewportVisibility", viewport));
    const SEntityPropertyEntry* entry = m_Class.GetType()->FindProperty(Crc32Of("m_nViewportVisibility"));
    ASSERT_NE(entry, nullptr);
    uint8_t read = 0;
    entry->m_pProperty->m_pGetter(entity->GetEntityRef().At(entry->m_nOffset), &read);
    EXPECT_EQ(read, 255);

    const ZSpatialEntity::ERoomBehaviour marker = ZSpatialEntity::ROOM_BEHAVIOUR_MARKER;
    EXPECT_TRUE(SetByName(*entity, "m_eRoomBehaviour", marker));
    EXPECT_EQ(entity->GetRoomBehaviour(), ZSpatialEntity::ROOM_BEHAVIOUR_MARKER);
    EXPECT_TRUE(entity->HasSpatialFlags(ZSpatialEntity::FLAG_EFFECTIVE_MARKER));

    const SMatrix43 local = SMatrix43::FromSMatrix(Rigid({0, 0, 1}, 0.25f, float4(4, 5, 6, 1)));
    EXPECT_TRUE(SetByName(*entity, "m_mTransform", local));
    ExpectNear(entity->GetWorldMatrix(), local.ToSMatrix(), kRoundTrip);

    // A plain entity reference is converted into the typed parent reference and links at once.
    const ZEntityRef parentRef = parent->GetEntityRef();
    EXPECT_TRUE(SetByName(*entity, "m_eidParent", parentRef));
    EXPECT_EQ(entity->m_eidParent.m_pInterfaceRef, parent.get());
    EXPECT_EQ(entity->GetLinkedParent(), parent.get());
}

TEST_F(Spatial, VisibilityPinsAndTheDetachPin) {
    auto parent = Make();
    auto entity = Make();
    const ZEntityRef ref = entity->GetEntityRef();
    const bool off = false, on = true;
    const int32_t notABool = 0;
    const ZVariantRef offArgument(off), onArgument(on), wrong(notABool), empty(TypeOf<void>(), nullptr);

    // "SetVisible" with a missing or non-bool argument does nothing (no null value is read).
    EXPECT_TRUE(ref.SignalInputPin(Crc32Of("SetVisible"), nullptr));
    EXPECT_TRUE(ref.SignalInputPin(Crc32Of("SetVisible"), &empty));
    EXPECT_TRUE(ref.SignalInputPin(Crc32Of("SetVisible"), &wrong));
    EXPECT_TRUE(entity->IsVisible());
    EXPECT_EQ(entity->m_nFlagsChanged, 0);
    EXPECT_TRUE(ref.SignalInputPin(0xA7260007u, &offArgument));
    EXPECT_FALSE(entity->IsVisible());
    EXPECT_TRUE(ref.SignalInputPin(0x26223557u, nullptr));
    EXPECT_TRUE(entity->IsVisible());
    entity->SetSpatialFlags(ZSpatialEntity::FLAG_NOTIFY, true);
    EXPECT_TRUE(ref.SignalInputPin(0x26223557u, nullptr)); // already visible: nothing
    EXPECT_TRUE(ref.SignalInputPin(0xA7260007u, &onArgument));
    EXPECT_EQ(entity->m_nFlagsChanged, 0);
    EXPECT_TRUE(ref.SignalInputPin(0x5295798Au, nullptr));
    EXPECT_FALSE(entity->IsVisible());

    // Detaching an unlinked entity keeps m_eidParent and still tells the entity.
    TEntityRef<ZSpatialEntity> named(parent->GetEntityRef());
    entity->m_eidParent = named;
    EXPECT_TRUE(ref.SignalInputPin(0xD4285636u, nullptr));
    EXPECT_EQ(entity->m_eidParent.m_ref, parent->GetEntityRef());
    ASSERT_EQ(entity->m_aDetachedFrom.size(), 1u);

    // Detaching a linked entity keeps its world transform and clears m_eidParent.
    parent->SetLocalMatrix(Rigid({1, 0, 0}, 0.8f, float4(1, 2, 3, 1)));
    entity->UpdateParentLink();
    const SMatrix world = entity->GetWorldMatrix();
    EXPECT_TRUE(ref.SignalInputPin(0xD4285636u, nullptr));
    EXPECT_EQ(entity->GetLinkedParent(), nullptr);
    EXPECT_TRUE(entity->m_eidParent.m_ref.IsEmpty());
    EXPECT_EQ(entity->m_aDetachedFrom.back(), parent->GetEntityRef());
    ExpectNear(entity->GetWorldMatrix(), world, kRoundTrip);
}

TEST_F(Spatial, ListenersSeeTheNewWorldTransformAndUnchangedMatricesAreNotNotified) {
    auto parent = Make();
    auto child = Make();
    Link(*child, *parent);
    std::vector<SMatrix43> seen;
    struct SListener {
        std::vector<SMatrix43>* m_pSeen;
        void OnChanged(const ZEntityRef&, const SMatrix43& world) { m_pSeen->push_back(world); }
    } listener{&seen};
    const ZSpatialEntity::TransformListener delegate(&listener, &SListener::OnChanged);
    child->AddChangeListener(delegate);
    parent->SetLocalMatrix(Rigid({0, 0, 1}, 0.0f, float4(3, 0, 0, 1)));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0].Trans.x, 3.0f);
    child->SetLocalMatrixIfChanged(child->GetLocalMatrix());
    EXPECT_EQ(seen.size(), 1u);
    child->RemoveChangeListener(delegate);
    EXPECT_EQ(child->m_pTransformListeners, nullptr);
}

TEST_F(Spatial, UserCountWrapsAndTheWalkerVisitsDescendantsInPreOrder) {
    auto entity = Make();
    for (int i = 0; i < 3; ++i) entity->ChangeUserCount(true);
    EXPECT_EQ(entity->GetUserCount(), 3u);
    entity->ChangeUserCount(true);
    EXPECT_EQ(entity->GetUserCount(), 0u);
    entity->ChangeUserCount(false);
    EXPECT_EQ(entity->GetUserCount(), 3u);

    auto a = Make();
    auto b = Make();
    auto c = Make();
    auto d = Make();
    Link(*b, *entity);
    Link(*a, *entity); // head of the list: a, then b
    Link(*c, *a);
    Link(*d, *b);
    std::vector<ZSpatialEntity*> order;
    ZSpatialEntityTreeWalker walker(entity.get());
    while (walker.Next()) order.push_back(walker.GetCurrent());
    EXPECT_EQ(order, (std::vector<ZSpatialEntity*>{a.get(), c.get(), b.get(), d.get()}));
    EXPECT_FALSE(walker.Next());
}

TEST_F(Spatial, ThreadsReadingDirtyWorldTransformsAgree) {
    auto parent = Make();
    std::vector<std::unique_ptr<ZCountingSpatial>> children;
    for (int i = 0; i < 32; ++i) {
        children.push_back(Make());
        children.back()->SetLocalMatrix(Rigid({0, 0, 1}, 0.1f * float(i), float4(float(i), 0, 0, 1)));
        Link(*children.back(), *parent);
    }
    for (int round = 0; round < 20; ++round) {
        parent->SetLocalMatrix(Rigid({0, 1, 0}, 0.05f * float(round), float4(0, float(round), 0, 1)));
        std::vector<SMatrix> results[4];
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                for (auto& child : children) results[t].push_back(child->GetWorldMatrix());
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (int t = 1; t < 4; ++t) {
            for (size_t i = 0; i < children.size(); ++i) ExpectNear(results[t][i], results[0][i]);
        }
    }
}
