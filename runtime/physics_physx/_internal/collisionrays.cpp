// Ray queries of the collision manager: the closest-hit and all-hits paths, hit acceptance with
// the entity refinements, rays against one object, and blocked bits of ray batches.
#include <algorithm>
#include <cmath>

#include "platform/physics/GeometryQuery.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/PhysicsShape.h"
#include "runtime/physics/RayHitRefinement.h"
#include "runtime/physics_physx/_internal/collisionmanagerphysx.h"
#include "runtime/physics_physx/_internal/physicsobjectphysx.h"

using namespace platform;

namespace {

constexpr uint32_t kTouchBufferSize = 100;
constexpr const char* kSourceFile = "runtime/physics_physx/_internal/collisionmanagerphysx";

IPhysicsUserDataAccessor* AccessorOf(const RigidActor* actor) {
    return actor != nullptr ? static_cast<IPhysicsUserDataAccessor*>(actor->userData) : nullptr;
}

ZEntityRef EntityOf(const RigidActor* actor) {
    ZEntityRef entity;
    if (IPhysicsUserDataAccessor* accessor = AccessorOf(actor)) accessor->GetEntityRef(entity);
    return entity;
}

class ZSceneReadLock {
public:
    ZSceneReadLock(PhysicsScene* scene, uint32_t line) : m_pScene(scene) {
        if (m_pScene != nullptr) m_pScene->lockRead(kSourceFile, line);
    }
    ~ZSceneReadLock() {
        if (m_pScene != nullptr) m_pScene->unlockRead();
    }

private:
    PhysicsScene* m_pScene;
};

} // namespace

SResolvedEntity& ZCollisionManager::ResolveEntity(SResolvedEntity& out, const ZEntityRef& entity) {
    out = !m_EntityResolver.IsEmpty() ? m_EntityResolver(entity) : SResolvedEntity();
    return out;
}

bool ZCollisionManager::ConvertRay(const ZRayQueryInput& input, SRay& ray) const {
    const Vec3 start(input.m_vStart.x, input.m_vStart.y, input.m_vStart.z);
    const Vec3 d = Vec3(input.m_vEnd.x, input.m_vEnd.y, input.m_vEnd.z) - start;
    const float squared = d.magnitudeSquared();
    if (!(squared >= 0.000244140625f)) return false;
    ray.filter.data = FilterData(0, m_aLayerQueryMask[LayerIndex(input.m_nLayer)], 0, 0);
    const uint16_t kinds = input.m_nCollidablesType == 1   ? uint16_t(QueryFlag::eSTATIC)
                           : input.m_nCollidablesType == 2 ? uint16_t(QueryFlag::eDYNAMIC)
                                                           : uint16_t(QueryFlag::eSTATIC | QueryFlag::eDYNAMIC);
    ray.filter.flags = kinds | QueryFlag::ePREFILTER;
    ray.hitFlags = HitFlag::ePOSITION | HitFlag::eNORMAL | HitFlag::eDISTANCE;
    ray.origin = start;
    ray.length = std::sqrt(squared);
    ray.direction = ray.length > 0.0f ? d * (1.0f / ray.length) : d;
    return std::isfinite(ray.length);
}

void ZCollisionManager::FillRayHit(const RaycastHit& hit, ZRayQueryOutput& output, float length) const {
    output.m_bHit = 1;
    output.m_HitEntity = EntityOf(hit.actor);
    IPhysicsUserDataAccessor* accessor = AccessorOf(hit.actor);
    ZPhysicsObjectWeakRef::Assign(output.m_HitObject, accessor != nullptr ? accessor->GetPhysicsObject() : nullptr);
    output.m_nHitLayer = hit.shape != nullptr ? hit.shape->getSimulationFilterData().word0 : 0;
    if (!m_EntityResolver.IsEmpty()) output.m_ResolvedEntity = m_EntityResolver(output.m_HitEntity);
    output.m_vPosition = FromKitVec(hit.position);
    output.m_vNormal = FromKitVec(hit.normal);
    output.m_fFraction = length > 0.0f ? hit.distance / length : 0.0f;
}

bool ZCollisionManager::RayCast(const ZRayQueryInput& input, ZRayQueryOutput& output) {
    output.Reset();
    SRay ray;
    if (m_pScene == nullptr || !ConvertRay(input, ray)) return false;
    if (!input.WantsAllHits()) {
        ZSceneReadLock lock(m_pScene, __LINE__);
        RaycastBuffer hits;
        m_pScene->raycast(ray.origin, ray.direction, ray.length, hits, ray.hitFlags, ray.filter, nullptr);
        if (hits.hasBlock && !EntityOf(hits.block.actor).IsEmpty()) {
            const float f = (hits.block.position - ray.origin).magnitude() / ray.length;
            if (f >= 0.0f && f < 1.0f) FillRayHit(hits.block, output, ray.length);
        }
        return output.m_bHit != 0;
    }
    ZSceneReadLock lock(m_pScene, __LINE__);
    RaycastHit candidates[kTouchBufferSize + 1];
    const uint32_t count = GatherRayHits(ray, candidates);
    if (count != 0) ChooseClosestAccepted(candidates, count, input, output, ray.length);
    return output.m_bHit != 0;
}

uint32_t ZCollisionManager::GatherRayHits(const SRay& ray, RaycastHit* candidates) const {
    RaycastBuffer hits(candidates, kTouchBufferSize);
    m_pScene->raycast(ray.origin, ray.direction, ray.length, hits, ray.hitFlags, ray.filter, nullptr);
    uint32_t count = hits.nbTouches;
    if (hits.hasBlock) candidates[count++] = hits.block;
    return count;
}

void ZCollisionManager::ChooseClosestAccepted(RaycastHit* hits, uint32_t count, const ZRayQueryInput& input,
                                              ZRayQueryOutput& output, float length) {
    ZSceneReadLock lock(m_pScene, __LINE__);
    std::sort(hits, hits + count, [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    float best = 1e38f;
    ZEntityRef seen[kTouchBufferSize + 1];
    uint32_t seenCount = 0;
    ZRayQueryOutput kept;
    bool haveKept = false;
    for (uint32_t i = 0; i < count; ++i) {
        float f = length > 0.0f ? hits[i].distance / length : 0.0f;
        f = std::min(1.0f, std::max(0.0f, f));
        if (f > best) break;
        const ZEntityRef entity = EntityOf(hits[i].actor);
        if (entity.IsEmpty() || std::find(seen, seen + seenCount, entity) != seen + seenCount) continue;
        if (seenCount < kTouchBufferSize + 1) seen[seenCount++] = entity;
        output.Reset();
        output.m_bHit = 1;
        output.m_HitEntity = entity;
        IPhysicsUserDataAccessor* accessor = AccessorOf(hits[i].actor);
        ZPhysicsObjectWeakRef::Assign(output.m_HitObject, accessor != nullptr ? accessor->GetPhysicsObject() : nullptr);
        output.m_nHitLayer = hits[i].shape != nullptr ? hits[i].shape->getSimulationFilterData().word0 : 0;
        output.m_vPosition = FromKitVec(hits[i].position);
        output.m_vNormal = FromKitVec(hits[i].normal);
        output.m_fFraction = f;
        if (AcceptRayHit(input, output, entity) && output.m_fFraction < best) {
            kept = output;
            haveKept = true;
            best = output.m_fFraction;
        }
    }
    if (haveKept) output = kept;
    else output.Reset();
}

bool ZCollisionManager::AcceptRayHit(const ZRayQueryInput& input, ZRayQueryOutput& output, const ZEntityRef& hitEntity) {
    output.m_HitEntity = hitEntity;
    if (!m_EntityResolver.IsEmpty()) output.m_ResolvedEntity = m_EntityResolver(hitEntity);
    const SResolvedEntity resolved = output.m_ResolvedEntity;
    auto reject = [&output] {
        output.Reset();
        return false;
    };
    // The game's flag byte of the resolved entity: bit 0 clear, rays pass through it.
    if (resolved.m_pFlags != nullptr && (*resolved.m_pFlags & 1) == 0) return reject();
    if (!input.m_HitFilter.IsEmpty() && !input.m_HitFilter(hitEntity, resolved, output)) return reject();
    if (input.m_nDetailLevel >= 1) {
        if (auto* bones = hitEntity.QueryInterface<IBoneCollidable>()) {
            if (!bones->RayHitTest(input, output)) return reject();
        } else if (RefineLinkedEntityRayHit(hitEntity, input, output) == ERayHitRefinement::Reject) {
            return reject();
        }
    }
    if (input.m_nDetailLevel >= 2) {
        if (RefineGeomEntityRayHit(input, output, resolved.m_Entity, input.m_bForceGeometryRefinement != 0) ==
            ERayHitRefinement::Reject) {
            return reject();
        }
        if (!input.m_HitFilter.IsEmpty() && !input.m_HitFilter(hitEntity, resolved, output)) return reject();
    }
    return output.m_bHit != 0;
}

uint32_t ZCollisionManager::RayCastAll(const ZRayQueryInput& input, TArray<ZRayQueryOutput>& outputs, bool sort) {
    SRay ray;
    if (m_pScene == nullptr || !ConvertRay(input, ray)) return 0;
    ZSceneReadLock lock(m_pScene, __LINE__);
    RaycastHit candidates[kTouchBufferSize + 1];
    uint32_t count = GatherRayHits(ray, candidates);
    if (count == 0) return 0;
    if (sort) std::sort(candidates, candidates + count, [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    count = std::min(count, outputs.Size());
    uint32_t k = 0;
    for (uint32_t i = 0; i < count; ++i) {
        ZRayQueryOutput& record = outputs[k];
        record.Reset();
        const ZEntityRef entity = EntityOf(candidates[i].actor);
        if (entity.IsEmpty()) continue;
        record.m_bHit = 1;
        record.m_HitEntity = entity;
        if (!m_EntityResolver.IsEmpty()) record.m_ResolvedEntity = m_EntityResolver(entity);
        record.m_vPosition = FromKitVec(candidates[i].position);
        record.m_vNormal = FromKitVec(candidates[i].normal);
        record.m_fFraction = candidates[i].distance / ray.length;
        IPhysicsUserDataAccessor* accessor = AccessorOf(candidates[i].actor);
        ZPhysicsObjectWeakRef::Assign(record.m_HitObject, accessor != nullptr ? accessor->GetPhysicsObject() : nullptr);
        if (AcceptRayHit(input, record, entity) && ++k == outputs.Size()) break;
    }
    return k;
}

int32_t ZCollisionManager::RayCastObject(const ZRayQueryInput& input, ZRayQueryOutput& output, IPhysicsObject* object) {
    auto* physicsObject = static_cast<ZPhysicsObject*>(object);
    ZSceneReadLock lock(m_pScene, __LINE__);
    output.Reset();
    SRay ray;
    if (!ConvertRay(input, ray) || physicsObject == nullptr || physicsObject->GetActor() == nullptr) return -1;
    RigidActor* actor = physicsObject->GetActor();
    const Transform pose = actor->getGlobalPose();
    RaycastHit best;
    int32_t bestIndex = -1;
    for (uint32_t i = 0; i < actor->getNbShapes(); ++i) {
        PhysicsShape* shape = actor->getShape(i);
        RaycastHit hit;
        if (GeometryQuery::raycast(ray.origin, ray.direction, shape->getGeometry(), pose * shape->getLocalPose(), ray.length,
                                   ray.hitFlags, 1, &hit) == 0) {
            continue;
        }
        if (bestIndex < 0 || hit.distance < best.distance) {
            best = hit;
            best.shape = shape;
            bestIndex = int32_t(i);
        }
    }
    if (bestIndex < 0) return -1;
    const float f = (best.position - ray.origin).magnitude() / ray.length;
    if (!(f >= 0.0f && f < 1.0f)) return -1;
    output.m_bHit = 1;
    output.m_HitEntity = EntityOf(actor);
    ZPhysicsObjectWeakRef::Assign(output.m_HitObject, physicsObject);
    output.m_nHitLayer = best.shape->getSimulationFilterData().word0;
    if (!m_EntityResolver.IsEmpty()) output.m_ResolvedEntity = m_EntityResolver(output.m_HitEntity);
    output.m_fFraction = f;
    output.m_vNormal = FromKitVec(best.normal);
    output.m_vPosition = FromKitVec(best.position);
    return bestIndex;
}

void ZCollisionManager::RayCastBlockedBits(const TArray<ZRayQueryInput>& inputs, uint8_t* bits, const char* fileName,
                                           uint32_t line) {
    if (m_pScene != nullptr) m_pScene->lockRead(fileName, line);
    for (uint32_t i = 0; i < inputs.Size(); ++i) {
        bool blocked = false;
        SRay ray;
        if (m_pScene != nullptr && ConvertRay(inputs[i], ray)) {
            ray.filter.flags |= QueryFlag::eANY_HIT;
            RaycastBuffer hits;
            m_pScene->raycast(ray.origin, ray.direction, ray.length, hits, HitFlag::ePOSITION, ray.filter, nullptr);
            blocked = hits.hasBlock && (hits.block.position - ray.origin).magnitudeSquared() < ray.length * ray.length;
        }
        const uint8_t bit = uint8_t(1u << (i % 8));
        bits[i / 8] = blocked ? uint8_t(bits[i / 8] | bit) : uint8_t(bits[i / 8] & ~bit);
    }
    if (m_pScene != nullptr) m_pScene->unlockRead();
}
