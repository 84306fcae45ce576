// Collision shape construction: primitives, compounds with cooked triangle meshes, copies,
// shapes read back from an actor, merges and entry removal.
#include <cmath>

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsCooking.h"
#include "platform/physics/PhysicsMesh.h"
#include "platform/physics/PhysicsShape.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/DebugPrintf.h"
#include "runtime/physics_physx/ZCollisionShape.h"
#include "runtime/physics_physx/_internal/collisionmanagerphysx.h"
#include "runtime/physics_physx/_internal/physicsmanagerphysx.h"
#include "runtime/physics_physx/_internal/physicsobjectphysx.h"

using namespace platform;

namespace {

ZCollisionShape* MakeShape(const SCollisionShapeEntry& entry) { return NewObject<ZCollisionShape>(entry); }

ZCollisionShape* MakeShape(TArray<SCollisionShapeEntry>* entries) {
    ZCollisionShape* shape = NewObject<ZCollisionShape>(entries, true);
    if (shape == nullptr) DeleteObject(entries);
    return shape;
}

// An entry over a capsule from a to b: half height |b - a| / 2 and the rotation taking X onto
// b - a (the identity for a segment without length).
SCollisionShapeEntry CapsuleEntry(const Vec3& a, const Vec3& b, float radius) {
    const Vec3 d = b - a;
    const float length = d.magnitude();
    SCollisionShapeEntry entry;
    entry.geometry = CapsuleGeometry(radius, 0.5f * length);
    if (length > 0.0f) {
        const Quat q = ShortestRotation(Vec3(1, 0, 0), d * (1.0f / length));
        entry.qLocalRotation = SVector4{q.x, q.y, q.z, q.w};
    }
    return entry;
}

void ReleaseCookedMeshes(TArray<SCollisionShapeEntry>& entries) {
    for (SCollisionShapeEntry& entry : entries) {
        if (entry.geometry.getType() == GeometryType::eTRIANGLEMESH) entry.geometry.triangleMesh().triangleMesh->release();
    }
}

} // namespace

ZCollisionShape* ZCollisionManager::CreateSphereShape(float radius) {
    SCollisionShapeEntry entry;
    entry.geometry = SphereGeometry(radius);
    return MakeShape(entry);
}

ZCollisionShape* ZCollisionManager::CreateCapsuleShape(const float4& a, const float4& b, float radius) {
    return MakeShape(CapsuleEntry(Vec3(a.x, a.y, a.z), Vec3(b.x, b.y, b.z), radius));
}

ZCollisionShape* ZCollisionManager::CreateBoxShape(const float4& halfExtents) {
    SCollisionShapeEntry entry;
    entry.geometry = BoxGeometry(halfExtents.x, halfExtents.y, halfExtents.z);
    return MakeShape(entry);
}

ZCollisionShape* ZCollisionManager::CreateCompoundShape(const SCollisionPrimitiveList& list) {
    if (list.m_aPrimitives.IsEmpty()) return nullptr;
    auto* entries = NewObject<TArray<SCollisionShapeEntry>>();
    if (entries == nullptr) return nullptr;
    PhysicsCooking* cooking = nullptr;
    bool failed = false;
    bool cookedMeshes = false;
    const uint32_t dataCount = list.m_aData.Size();
    for (const SCollisionPrimitive& primitive : list.m_aPrimitives) {
        // A primitive's data begins two elements after its data index; data beyond the array is
        // refused.
        const int64_t first = int64_t(primitive.m_nDataIndex) + 2;
        auto available = [&](int64_t count) { return first >= 0 && count >= 0 && first + count <= int64_t(dataCount); };
        auto at = [&](int64_t k) { const float4& v = list.m_aData[uint32_t(first + k)]; return Vec3(v.x, v.y, v.z); };
        SCollisionShapeEntry entry;
        entry.nCollisionLayer = uint16_t(primitive.m_nLayer);
        if (primitive.m_nKind == 0) {
            if (!available(3)) {
                DebugPrintf("CreateCompoundShape: a capsule's data lies beyond the data array\n");
                continue;
            }
            const Vec3 a = at(0), b = at(1);
            entry.geometry = CapsuleEntry(a, b, list.m_aData[uint32_t(first + 2)].x).geometry;
            entry.qLocalRotation = CapsuleEntry(a, b, 0.0f).qLocalRotation;
            const Vec3 middle = a + (b - a) * 0.5f;
            entry.vLocalPosition = SVector3{middle.x, middle.y, middle.z};
        } else if (primitive.m_nKind == 2) {
            if (!available(2)) {
                DebugPrintf("CreateCompoundShape: a sphere's data lies beyond the data array\n");
                continue;
            }
            const Vec3 centre = at(0);
            entry.geometry = SphereGeometry(list.m_aData[uint32_t(first + 1)].x);
            entry.vLocalPosition = SVector3{centre.x, centre.y, centre.z};
        } else if (primitive.m_nKind == 5) {
            const int64_t vertexCount = 3 * int64_t(primitive.m_nCount);
            if (primitive.m_nCount <= 0 || !available(vertexCount)) {
                DebugPrintf("CreateCompoundShape: a mesh's triangles lie beyond the data array\n");
                continue;
            }
            if (cooking == nullptr) {
                const ZPhysicsManager* manager = g_pPhysicsManager;
                if (manager != nullptr && manager->GetFoundation() != nullptr) {
                    cooking = CreatePhysicsCooking(kPhysicsVersion, *manager->GetFoundation(), CookingParams(TolerancesScale()));
                }
                if (cooking == nullptr) {
                    failed = true;
                    break;
                }
            }
            TArray<Vec3> vertices;
            vertices.Reserve(uint32_t(vertexCount), true);
            TArray<uint32_t> indices;
            indices.Reserve(uint32_t(vertexCount), true);
            for (int64_t k = 0; k < vertexCount; ++k) {
                vertices.PushBack(at(k));
                indices.PushBack(uint32_t(k));
            }
            TriangleMeshDesc desc;
            desc.points = {uint32_t(vertexCount), sizeof(Vec3), vertices.Data()};
            desc.triangles = {uint32_t(primitive.m_nCount), 3 * sizeof(uint32_t), indices.Data()};
            TriangleMesh* mesh = cooking->createTriangleMesh(desc, g_pPhysicsManager->GetPhysics()->getPhysicsInsertionCallback());
            if (mesh == nullptr) {
                // A mesh the kit cannot cook takes no part.
                DebugPrintf("CreateCompoundShape: a triangle mesh could not be cooked\n");
                continue;
            }
            entry.geometry = TriangleMeshGeometry(mesh);
            cookedMeshes = true;
        } else {
            continue;
        }
        entries->PushBack(entry);
    }
    if (cooking != nullptr) cooking->release();
    if (failed) {
        // The entries already built go with the answer null.
        ReleaseCookedMeshes(*entries);
        DeleteObject(entries);
        return nullptr;
    }
    ZCollisionShape* shape = MakeShape(entries);
    if (shape != nullptr && cookedMeshes) shape->TakeMeshReferences();
    return shape;
}

ZCollisionShape* ZCollisionManager::CloneShape(ICollisionShape* source) {
    ZCollisionShape* shape = ZCollisionShape::FromInterface(source);
    if (shape == nullptr) return nullptr;
    auto* entries = NewObject<TArray<SCollisionShapeEntry>>();
    if (entries == nullptr) return nullptr;
    const int32_t n = shape->GetEntryCount();
    entries->Reserve(uint32_t(n), true);
    for (int32_t i = 0; i < n; ++i) entries->PushBack(*shape->GetEntry(uint32_t(i)));
    return MakeShape(entries);
}

ZCollisionShape* ZCollisionManager::CreateShapeFromPhysicsObject(IPhysicsObject* object) {
    auto* physicsObject = static_cast<ZPhysicsObject*>(object);
    if (physicsObject == nullptr || physicsObject->GetActor() == nullptr) return nullptr;
    auto* entries = NewObject<TArray<SCollisionShapeEntry>>();
    if (entries == nullptr) return nullptr;
    {
        ZScenePhysicsReadLock lock(ZPhysicsObject::kSourceFile, __LINE__);
        RigidActor* actor = physicsObject->GetActor();
        const uint32_t layer = physicsObject->GetCollisionLayer();
        for (uint32_t i = 0; i < actor->getNbShapes(); ++i) {
            const PhysicsShape* kitShape = actor->getShape(i);
            SCollisionShapeEntry entry;
            entry.geometry = kitShape->getGeometry();
            const Transform pose = kitShape->getLocalPose();
            entry.qLocalRotation = SVector4{pose.q.x, pose.q.y, pose.q.z, pose.q.w};
            entry.vLocalPosition = SVector3{pose.p.x, pose.p.y, pose.p.z};
            entry.nCollisionLayer = layer;
            entry.bSecondContactGroup = LayerUsesSecondContactGroup(layer);
            entries->PushBack(entry);
        }
    }
    return MakeShape(entries);
}

ZCollisionShape* ZCollisionManager::MergeShapes(const TArray<ICollisionShape*>& shapes) {
    auto* entries = NewObject<TArray<SCollisionShapeEntry>>();
    if (entries == nullptr) return nullptr;
    for (ICollisionShape* element : shapes) {
        ZCollisionShape* shape = ZCollisionShape::FromInterface(element);
        if (shape == nullptr) {
            DeleteObject(entries);
            return nullptr;
        }
        for (int32_t i = 0; i < shape->GetEntryCount(); ++i) entries->PushBack(*shape->GetEntry(uint32_t(i)));
    }
    return MakeShape(entries);
}

void ZCollisionManager::RemoveShapeEntries(ICollisionShape* target, const TArray<int32_t>& indices) {
    ZCollisionShape* shape = ZCollisionShape::FromInterface(target);
    if (shape == nullptr || shape->GetEntries() == nullptr) return;
    TArray<SCollisionShapeEntry>& entries = *shape->GetEntries();
    // Ascending indices of the original list; each is reduced by the entries already erased. An
    // index out of order or beyond the entries is refused.
    int32_t removed = 0;
    int64_t previous = -1;
    for (int32_t index : indices) {
        const int64_t adjusted = int64_t(index) - removed;
        if (int64_t(index) <= previous || adjusted < 0 || adjusted >= int64_t(entries.Size())) {
            DebugPrintf("RemoveShapeEntries: index %d refused (out of order or beyond the %u entries)\n", index,
                        entries.Size() + uint32_t(removed));
            continue;
        }
        entries.EraseAt(entries.Data() + adjusted);
        ++removed;
        previous = index;
    }
}
