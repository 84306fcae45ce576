// Fuzz target of the collision-geometry ("ALOC") reader. Each input is read as a resource's
// bytes. Data the reader accepts is then used as the engine uses it: the shape entries and the
// bone table are walked (children and linked bodies by index), each bone body is looked up by its
// id, a physics object is made over the model's shape, placed in the scene and hit by a ray, and a
// few frames run so that the released object goes.
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/physics_physx/ZPhysicsResourceData.h"
#include "runtime/physics_physx/_internal/collisionmanagerphysx.h"
#include "runtime/physics_physx/_internal/physicsmanagerphysx.h"
#include "runtime/physics_physx/_internal/physicsobjectphysx.h"

namespace {

volatile uint64_t g_nSink;

void IgnoreDebugOutput(const char*, void*) {}

// Bone names get ids from their bytes.
int32_t BoneIdOf(const char* name, uint32_t length) {
    uint32_t hash = 2166136261u;
    for (uint32_t i = 0; i < length; ++i) hash = (hash ^ uint8_t(name[i])) * 16777619u;
    return int32_t(hash & 0x7FFFFFFF);
}

struct SEngine {
    SEngine() {
        platform::SetDebugOutputSink(&IgnoreDebugOutput, nullptr);
        CreateEntitySlotTable();
        g_pPhysicsManager = new ZPhysicsManager();
        g_pCollisionManager = new ZCollisionManager();
        context.m_pPhysics = g_pPhysicsManager->GetPhysics();
        context.m_pCollisionManager = g_pCollisionManager;
        context.m_pBoneIdResolver = BoneIdOf;
    }
    SPhysicsResourceReadContext context;
    int64_t gameTime = 0;
};

SEngine& Engine() {
    static SEngine engine;
    return engine;
}

void Frame(SEngine& engine) {
    engine.gameTime += (int64_t(1) << 20) / 60 + 1;
    g_pPhysicsManager->ComputeSteps(engine.gameTime);
    g_pPhysicsManager->FinishStep();
    g_pPhysicsManager->SyncMovedObjects();
    g_pPhysicsManager->StartStep();
}

uint64_t Walk(const ZCollisionShape* shape) {
    if (shape == nullptr) return 0;
    uint64_t sum = 0;
    for (int32_t i = 0; i < shape->GetEntryCount(); ++i) {
        const SCollisionShapeEntry* entry = shape->GetEntry(uint32_t(i));
        sum += uint64_t(entry->geometry.getType()) + entry->nCollisionLayer + entry->nShapeClass;
    }
    return sum;
}

// Whether the shape's entries are small enough to put in a scene (the reader keeps any finite
// numbers; a scene is for sizes a level holds).
bool Placeable(const ZCollisionShape* shape) {
    for (int32_t i = 0; i < shape->GetEntryCount(); ++i) {
        const SCollisionShapeEntry* entry = shape->GetEntry(uint32_t(i));
        const float position[3] = {entry->vLocalPosition.x, entry->vLocalPosition.y, entry->vLocalPosition.z};
        for (float value : position) {
            if (!(std::fabs(value) < 1000.0f)) return false;
        }
    }
    return shape->GetEntryCount() > 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SEngine& engine = Engine();
    if (size > 0xFFFFFFFFu) return 0;
    struct SRelease {
        void operator()(ZPhysicsResourceData* resource) const { DeleteObject(resource); }
    };
    std::unique_ptr<ZPhysicsResourceData, SRelease> resource(ReadPhysicsResourceData(data, uint32_t(size), engine.context));
    if (resource == nullptr) return 0;
    uint64_t sum = resource->m_nCollisionFlags + resource->m_nContentFlags + Walk(resource->GetCollisionShape());
    if (const SBoneTable* table = resource->GetBoneTable()) {
        const uint32_t count = table->m_aBodies.Size();
        for (const SBoneCollisionBody& body : table->m_aBodies) {
            sum += Walk(body.m_pShape) + body.m_nParent + body.m_nValueC;
            if (body.m_nParent < count) sum += table->m_aBodies[body.m_nParent].m_nIndex;
            for (uint16_t child : body.m_aChildren) sum += child < count ? table->m_aBodies[child].m_nBoneId : 1;
            for (uint16_t linked : body.m_aLinked) sum += linked < count ? table->m_aBodies[linked].m_nBoneId : 1;
            if (const SBoneCollisionBody* found = resource->FindBoneBody(body.m_nBoneId)) sum += found->m_nIndex;
        }
    }
    if (const TArray<SKinematicBonePart>* parts = resource->GetKinematicBoneParts()) {
        for (const SKinematicBonePart& part : *parts) sum += part.m_nBoneId + part.m_nValue + Walk(part.m_pShape);
    }
    ZCollisionShape* shape = resource->GetCollisionShape();
    if (shape != nullptr && Placeable(shape)) {
        const SMatrix43 world{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
        ZEntityRef owner;
        auto* object = static_cast<ZPhysicsObject*>(g_pPhysicsManager->CreatePhysicsObject(shape, world, 1.0f, owner, 0));
        if (object != nullptr) {
            object->SetMotionKind(ZPhysicsObject::MOTION_STATIC, false);
            if (g_pPhysicsManager->AddObject(object, nullptr)) {
                ZRayQueryInput ray;
                ray.m_vStart = float4(0, 0, 50, 1);
                ray.m_vEnd = float4(0, 0, -50, 1);
                ZRayQueryOutput hit;
                sum += g_pCollisionManager->RayCastObject(ray, hit, object) + 1;
            }
            g_pPhysicsManager->ReleaseObject(object);
            for (int i = 0; i < 3; ++i) Frame(engine);
            g_pPhysicsManager->FinishStep();
        }
    }
    g_nSink = sum;
    return 0;
}
