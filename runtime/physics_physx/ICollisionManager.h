#pragma once
// ICollisionManager: the collision questions of the game and the construction of collision
// geometry (ZCollisionManager implements it; reached through g_pCollisionManager).
//
// Operations after those of IComponentInterface, in slot order, as far as they are built: shapes,
// the entity resolver, rays, the layer model and its tables. Asynchronous rays, sweeps, overlaps,
// per-object tests, contact listeners and the scene tray come with their own parts.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/math/float4.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/string/ZString.h"
#include "runtime/physics_physx/ZRayQuery.h"

class IPhysicsObject;
class ICollisionShape;
class ZCollisionShape;

// A primitive of a compound: kind 0 capsule from a segment, 2 sphere, 5 triangle mesh; its data
// begins at element m_nDataIndex + 2 of the data array.
struct SCollisionPrimitive {
    int32_t m_nKind;
    int32_t m_nDataIndex;
    int32_t m_nLayer;
    int32_t m_nCount;
};
static_assert(sizeof(SCollisionPrimitive) == 16);

struct SCollisionPrimitiveList {
    TArray<SCollisionPrimitive> m_aPrimitives;
    TArray<float4> m_aData;
};

// Functions the game installs: the first is never called; the second decides whether a layer's
// shapes carry the second contact group; the third names a layer.
struct SCollisionLayerCallbacks {
    void (*pfnUnused)() = nullptr;
    bool (*pfnLayerUsesSecondContactGroup)(uint32_t layer) = nullptr;
    ZString (*pfnGetLayerName)(uint32_t a, uint32_t b) = nullptr;
};

// Four 16-bit group values.
struct SContactGroupWord {
    uint16_t m_aValues[4] = {0, 0, 0, 0};
};
static_assert(sizeof(SContactGroupWord) == 8);

using CollisionEntityResolver = ZDelegate<SResolvedEntity(const ZEntityRef&)>;

class ICollisionManager : public IComponentInterface {
public:
    virtual void Clear() = 0;
    // ---- shapes (each new shape has count 1, held by the caller) ----------------------------------
    virtual ZCollisionShape* CreateSphereShape(float radius) = 0;
    virtual ZCollisionShape* CreateCapsuleShape(const float4& a, const float4& b, float radius) = 0;
    virtual ZCollisionShape* CreateBoxShape(const float4& halfExtents) = 0;
    virtual ZCollisionShape* CreateCompoundShape(const SCollisionPrimitiveList& primitives) = 0;
    virtual ZCollisionShape* CloneShape(ICollisionShape* shape) = 0;
    virtual ZCollisionShape* CreateShapeFromPhysicsObject(IPhysicsObject* object) = 0;
    virtual ZCollisionShape* MergeShapes(const TArray<ICollisionShape*>& shapes) = 0;
    virtual void RemoveShapeEntries(ICollisionShape* shape, const TArray<int32_t>& indices) = 0;
    // ---- rays -------------------------------------------------------------------------------------
    virtual void SetEntityResolver(const CollisionEntityResolver& resolver) = 0;
    virtual SResolvedEntity& ResolveEntity(SResolvedEntity& out, const ZEntityRef& entity) = 0;
    virtual bool RayCast(const ZRayQueryInput& input, ZRayQueryOutput& output) = 0;
    virtual uint32_t RayCastAll(const ZRayQueryInput& input, TArray<ZRayQueryOutput>& outputs, bool sort) = 0;
    virtual bool AcceptRayHit(const ZRayQueryInput& input, ZRayQueryOutput& output, const ZEntityRef& hitEntity) = 0;
    virtual int32_t RayCastObject(const ZRayQueryInput& input, ZRayQueryOutput& output, IPhysicsObject* object) = 0;
    virtual void RayCastBlockedBits(const TArray<ZRayQueryInput>& inputs, uint8_t* bits, const char* fileName,
                                    uint32_t line) = 0;
    // ---- layers -----------------------------------------------------------------------------------
    virtual uint16_t LayerFromValue(uint32_t value) const = 0;
    virtual uint16_t LayerIndex(uint32_t value) const = 0;
    virtual bool ObjectsCollide(IPhysicsObject* a, IPhysicsObject* b) = 0;
    virtual uint32_t GetLayerDebugColor(uint16_t layer) const = 0;
    virtual void SetLayerDebugColor(uint16_t layer, uint32_t color) = 0;
    virtual void EnableLayerPair(uint32_t a, uint32_t b) = 0;
    virtual void DisableLayerPair(uint32_t a, uint32_t b) = 0;
    virtual bool LayerPairCollides(uint32_t a, uint32_t b) const = 0;
    virtual void AddQueryLayer(uint32_t queryLayer, uint32_t layer) = 0;
    virtual void RemoveQueryLayer(uint32_t queryLayer, uint32_t layer) = 0;
    virtual bool QueryHitsLayer(uint32_t queryLayer, uint32_t layer) const = 0;
    virtual void SetSweepFilterMask(uint32_t layer, uint32_t mask) = 0;
    virtual void SetDefaultLayer(uint8_t index, uint16_t layer) = 0;
    virtual uint16_t GetDefaultLayer(uint8_t index) const = 0;
    virtual uint8_t FindDefaultLayer(uint16_t layer) const = 0;
    virtual uint8_t SwapKinematicIndex(uint8_t index) const = 0;
    virtual bool IsKinematicIndex(uint8_t index) const = 0;
    virtual bool IsDynamicIndex(uint8_t index) const = 0;
    virtual void SetCharacterLayer(uint8_t index, uint16_t layer) = 0;
    virtual uint16_t GetCharacterLayer(uint8_t index) const = 0;
    virtual uint8_t FindCharacterLayer(uint16_t layer) const = 0;
    virtual uint8_t SwapCharacterIndex(uint8_t index) const = 0;
    virtual bool IsPrimaryCharacterIndex(uint8_t index) const = 0;
    virtual bool IsCharacterLayer(uint16_t layer) const = 0;
    virtual void SetCrowdLayer(uint16_t layer) = 0;
    virtual uint16_t GetCrowdLayer() const = 0;
    virtual void SetActorLayer(uint16_t layer) = 0;
    virtual uint16_t GetActorLayer() const = 0;
    virtual uint32_t GetCollisionMaskExcluding(uint32_t layer) const = 0;
    virtual uint32_t GetQueryMask(uint16_t layer) const = 0;
    // Records the world bounds (zero bounds mark them unset).
    virtual void SetWorldBounds(const float4& minimum, const float4& maximum) = 0;
    virtual void GetContactGroupWord(SContactGroupWord& out, uint32_t index) const = 0;
    virtual void SetHeroLayer(uint32_t layer) = 0;
    virtual uint32_t GetHeroLayer() const = 0;
    virtual void SetContactDebugReporting(bool touchPersists, bool level) = 0;
    virtual ZString GetLayerName(uint32_t a, uint32_t b) const = 0;
    virtual void SetLayerCallbacks(const SCollisionLayerCallbacks& callbacks) = 0;
    virtual uint8_t StaticIndexFor(uint8_t index) const = 0;
    // The settle after a cut-scene start or a load.
    virtual void OnGameEvent() = 0;

    static TypeID StaticTypeID() { return TypeOf<ICollisionManager>(); }
};
