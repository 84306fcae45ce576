#pragma once
// ZCollisionManager: the one object through which game code asks collision questions of the
// physics scene and builds collision geometry. It owns the layer model (tables, filter words, the
// filter shader's tables), builds collision shapes, casts rays, and counts the participants of
// asynchronous-ray group 0 that the simulation step joins.
//
// Built so far: shapes, rays, layers, the participant count of the step, the settle after a
// cut-scene start or a load, and the post-step work. Asynchronous rays (their casters, kicks,
// waits and collection jobs), sweeps, overlaps, contact listeners and the scene tray are the
// asynchronous-ray, sweep, overlap, contact and tray parts; they add their members here.
#include <atomic>
#include <cstdint>

#include "platform/physics/PhysicsScene.h"
#include "runtime/physics_physx/ECollidableLayer.h"
#include "runtime/physics_physx/ICollisionManager.h"

class ZPhysicsObject;

class ZCollisionManager final : public ICollisionManager {
public:
    // Sets up the tables and, when the physics manager has a scene, initialises.
    ZCollisionManager();
    ~ZCollisionManager() override;
    ZCollisionManager(const ZCollisionManager&) = delete;
    ZCollisionManager& operator=(const ZCollisionManager&) = delete;

    // ---- IComponentInterface -------------------------------------------------------------------
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZCollisionManager>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;

    // ---- ICollisionManager ---------------------------------------------------------------------
    void Clear() override;
    ZCollisionShape* CreateSphereShape(float radius) override;
    ZCollisionShape* CreateCapsuleShape(const float4& a, const float4& b, float radius) override;
    ZCollisionShape* CreateBoxShape(const float4& halfExtents) override;
    ZCollisionShape* CreateCompoundShape(const SCollisionPrimitiveList& primitives) override;
    ZCollisionShape* CloneShape(ICollisionShape* shape) override;
    ZCollisionShape* CreateShapeFromPhysicsObject(IPhysicsObject* object) override;
    ZCollisionShape* MergeShapes(const TArray<ICollisionShape*>& shapes) override;
    void RemoveShapeEntries(ICollisionShape* shape, const TArray<int32_t>& indices) override;
    void SetEntityResolver(const CollisionEntityResolver& resolver) override { m_EntityResolver = resolver; }
    SResolvedEntity& ResolveEntity(SResolvedEntity& out, const ZEntityRef& entity) override;
    bool RayCast(const ZRayQueryInput& input, ZRayQueryOutput& output) override;
    uint32_t RayCastAll(const ZRayQueryInput& input, TArray<ZRayQueryOutput>& outputs, bool sort) override;
    bool AcceptRayHit(const ZRayQueryInput& input, ZRayQueryOutput& output, const ZEntityRef& hitEntity) override;
    int32_t RayCastObject(const ZRayQueryInput& input, ZRayQueryOutput& output, IPhysicsObject* object) override;
    void RayCastBlockedBits(const TArray<ZRayQueryInput>& inputs, uint8_t* bits, const char* fileName,
                            uint32_t line) override;
    uint16_t LayerFromValue(uint32_t value) const override { return uint16_t(value); }
    uint16_t LayerIndex(uint32_t value) const override { return value == 0xFFFFFFFFu ? 0 : uint16_t(value & 31); }
    bool ObjectsCollide(IPhysicsObject* a, IPhysicsObject* b) override;
    uint32_t GetLayerDebugColor(uint16_t layer) const override;
    void SetLayerDebugColor(uint16_t layer, uint32_t color) override;
    void EnableLayerPair(uint32_t a, uint32_t b) override;
    void DisableLayerPair(uint32_t a, uint32_t b) override;
    bool LayerPairCollides(uint32_t a, uint32_t b) const override;
    void AddQueryLayer(uint32_t queryLayer, uint32_t layer) override;
    void RemoveQueryLayer(uint32_t queryLayer, uint32_t layer) override;
    bool QueryHitsLayer(uint32_t queryLayer, uint32_t layer) const override;
    void SetSweepFilterMask(uint32_t layer, uint32_t mask) override;
    void SetDefaultLayer(uint8_t index, uint16_t layer) override;
    uint16_t GetDefaultLayer(uint8_t index) const override;
    uint8_t FindDefaultLayer(uint16_t layer) const override;
    uint8_t SwapKinematicIndex(uint8_t index) const override;
    bool IsKinematicIndex(uint8_t index) const override {
        return index == DEFAULT_LAYER_KINEMATIC || index == DEFAULT_LAYER_KINEMATIC_TRANSPARENT;
    }
    bool IsDynamicIndex(uint8_t index) const override {
        return index == DEFAULT_LAYER_DYNAMIC || index == DEFAULT_LAYER_DYNAMIC_TRANSPARENT;
    }
    void SetCharacterLayer(uint8_t index, uint16_t layer) override;
    uint16_t GetCharacterLayer(uint8_t index) const override;
    uint8_t FindCharacterLayer(uint16_t layer) const override;
    uint8_t SwapCharacterIndex(uint8_t index) const override;
    bool IsPrimaryCharacterIndex(uint8_t index) const override { return index < CHARACTER_LAYER_ALTERNATE; }
    bool IsCharacterLayer(uint16_t layer) const override { return FindCharacterLayer(layer) != CHARACTER_LAYER_NOT_FOUND; }
    void SetCrowdLayer(uint16_t layer) override { m_nCrowdLayer = layer; }
    uint16_t GetCrowdLayer() const override { return m_nCrowdLayer; }
    void SetActorLayer(uint16_t layer) override { m_nActorLayer = layer; }
    uint16_t GetActorLayer() const override { return m_nActorLayer; }
    uint32_t GetCollisionMaskExcluding(uint32_t layer) const override;
    uint32_t GetQueryMask(uint16_t layer) const override { return m_aLayerQueryMask[layer & 31]; }
    void SetWorldBounds(const float4& minimum, const float4& maximum) override;
    void GetContactGroupWord(SContactGroupWord& out, uint32_t index) const override;
    void SetHeroLayer(uint32_t layer) override { m_nHeroLayer = layer; }
    uint32_t GetHeroLayer() const override { return m_nHeroLayer; }
    void SetContactDebugReporting(bool touchPersists, bool level) override;
    ZString GetLayerName(uint32_t a, uint32_t b) const override;
    void SetLayerCallbacks(const SCollisionLayerCallbacks& callbacks) override { m_LayerCallbacks = callbacks; }
    uint8_t StaticIndexFor(uint8_t index) const override;
    void OnGameEvent() override;

    // ---- members outside the interface ----------------------------------------------------------
    // Takes the physics manager's scene, rebuilds the layer-pair table from the masks.
    void Initialise();
    // Forgets the scene (a second call changes nothing).
    void Shutdown();
    // After each step's results are in: contact dispatch (with the contact part) and the settle
    // countdown, which sets the scene's tree rebuild hint back to 100.
    void PostStepWork();
    // One participant of an asynchronous-ray group finished (the step counts for group 0).
    void AddAsyncRayParticipant(uint32_t group);
    void AsyncRayParticipantDone(uint32_t group);
    int32_t GetAsyncRayParticipants(uint32_t group) const { return m_nAsyncRayParticipants[group & 1].load(); }
    // The contact reports of a step (called on the thread that fetches the step's results). The
    // contact part turns them into contact records for its listeners; until then they are not
    // kept.
    void OnContactReport(const platform::ContactPairHeader& header, const platform::ContactPair* pairs, uint32_t count);
    // The lowest height objects may have; below it they leave the scene. No bottom (minus
    // infinity) while the world bounds are unset.
    float GetWorldBottom() const;
    // All 32 bits for -1, else the layer's collision mask without default layer 5.
    uint32_t CollisionMaskForLayer(uint32_t value) const;
    // The second-contact-group predicate of the game for a layer (1 without one).
    uint8_t LayerUsesSecondContactGroup(uint32_t layer) const;
    int32_t GetSettleFrames() const { return m_nSettleFrames; }
    platform::PhysicsScene* GetScene() const { return m_pScene; }

    // The parts of a ray query shared by the synchronous and asynchronous rays.
    struct SRay {
        platform::Vec3 origin;
        platform::Vec3 direction;
        float length;
        uint16_t hitFlags;
        platform::QueryFilterData filter;
    };
    // Converts the input; false for a ray shorter than 2^-6 (squared length below 2^-12).
    bool ConvertRay(const ZRayQueryInput& input, SRay& ray) const;
    // Fills the output from a hit: hit byte, entity, object, layer, resolved entity, position,
    // normal, fraction = distance / length.
    void FillRayHit(const platform::RaycastHit& hit, ZRayQueryOutput& output, float length) const;
    // The touching hits of the ray (up to 100) followed by its blocking hit, into candidates (room
    // for 101); answers their number. Under the scene read lock.
    uint32_t GatherRayHits(const SRay& ray, platform::RaycastHit* candidates) const;
    // The nearest hit that AcceptRayHit accepts, each entity's nearest hit only.
    void ChooseClosestAccepted(platform::RaycastHit* hits, uint32_t count, const ZRayQueryInput& input,
                               ZRayQueryOutput& output, float length);

    // The layer tables (public for the game's configuration and the physics objects).
    uint32_t m_aLayerCollisionMask[kCollisionLayerTableSize];
    uint32_t m_aLayerQueryMask[kCollisionLayerTableSize];
    uint32_t m_aLayerSweepFilterMask[kCollisionLayerTableSize];
    uint16_t m_aDefaultLayers[DEFAULT_LAYER_NOT_FOUND];
    uint16_t m_aCharacterLayers[CHARACTER_LAYER_NOT_FOUND];
    uint16_t m_nCrowdLayer = 0;
    uint16_t m_nActorLayer = 0;
    uint32_t m_aLayerDebugColor[kCollisionLayerTableSize];
    SContactGroupWord m_nContactGroupWord[2];
    SCollisionLayerCallbacks m_LayerCallbacks;
    uint32_t m_nHeroLayer = 0;

private:
    static void OnShowCollisionData(bool on, bool withEvents, int32_t value);

    CollisionEntityResolver m_EntityResolver;
    platform::PhysicsScene* m_pScene = nullptr;
    std::atomic<int32_t> m_bAsyncRaysArmed[2];
    std::atomic<int32_t> m_nAsyncRayParticipants[2];
    float4 m_vWorldMin = float4::Zero();
    float4 m_vWorldMax = float4::Zero();
    bool m_bWorldBoundsSet = false;
    int32_t m_nSettleFrames = 0;
};
