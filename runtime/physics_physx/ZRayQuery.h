#pragma once
// The description of a ray query (ZRayQueryInput) and its answer (ZRayQueryOutput).
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/math/float4.h"
#include "runtime/entity/ZEntityRef.h"
#include "runtime/physics/ZPhysicsObjectWeakRef.h"
#include "runtime/resource/ZResourcePtr.h"

class ZRayQueryOutput;

// What the collision manager's entity resolver makes of a hit entity: the game entity it belongs
// to, and the game's flag byte of that entity (bit 0 clear: rays do not hit it), or null.
struct SResolvedEntity {
    ZEntityRef m_Entity;
    const uint8_t* m_pFlags = nullptr;
};
static_assert(sizeof(SResolvedEntity) == 16);

// An optional test of each hit: (hit entity, resolved game entity, output); false rejects it.
using RayHitFilter = ZDelegate<bool(const ZEntityRef&, const SResolvedEntity&, ZRayQueryOutput&)>;

class ZRayQueryInput {
public:
    float4 m_vStart = float4::Zero();
    float4 m_vEnd = float4::Zero();
    // The query's collision layer (-1: layer 0).
    uint32_t m_nLayer = 0;
    // 1 static shapes only, 2 dynamic shapes only, anything else both.
    int32_t m_nCollidablesType = 0;
    // 0 the kit's hit only; 1 adds the entity refinements; 2 adds the geometry refinement.
    int8_t m_nDetailLevel = 0;
    // Non-zero: the geometry refinement runs for every hit at detail level 2.
    uint8_t m_bForceGeometryRefinement = 0;
    RayHitFilter m_HitFilter;

    // A query asks for all hits when it has a hit filter or a detail level above 0.
    bool WantsAllHits() const { return !m_HitFilter.IsEmpty() || m_nDetailLevel > 0; }
};

class ZRayQueryOutput {
public:
    ZRayQueryOutput() = default;
    ZRayQueryOutput(const ZRayQueryOutput& other) { *this = other; }
    ZRayQueryOutput& operator=(const ZRayQueryOutput& other);
    ~ZRayQueryOutput() = default;

    // Releases the references, zeroes position, normal, hit byte and pointers, sets the fraction
    // to 1 and empties the further hits (keeping their buffer).
    void Reset();

    float4 m_vPosition = float4::Zero();
    float4 m_vNormal = float4::Zero();
    // Hit distance / ray length; 1 when nothing is hit.
    float m_fFraction = 1.0f;
    ZResourcePtr m_pResource;
    uint16_t m_nReserved = 0;
    uint8_t m_bHit = 0;
    ZEntityRef m_HitEntity;
    ZPhysicsObjectWeakRef m_HitObject;
    SResolvedEntity m_ResolvedEntity;
    ZResourcePtr m_pSecondResource;
    // Word 0 of the hit shape's simulation filter data (its collision layer).
    uint32_t m_nHitLayer = 0;
    // Further hits the refinements record.
    TArray<float4> m_aFurtherHits;
};
