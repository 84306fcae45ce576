#pragma once
// ZSpatialEntity: the entity with a place in the world.
//
// It adds to ZEntityImpl a rigid local transform (rotation quaternion and position, no scale)
// relative to the parent it is linked under, a lazily recomputed world transform, a link into a
// tree of spatial entities (parent, first child, siblings; a new child goes to the head of its
// parent's list) and one flags word (EFlags) of visibility, inheritance and dirty state.
//
// Transforms are row-vector affine: a point p maps to p.x·X + p.y·Y + p.z·Z + T. The world
// transform is the local transform followed by the parent's, up to the root; it is computed from
// the local transforms up the chain (never from the ancestors' caches) when it is read while
// flag bit 19 (world transform dirty) is set, and written under one process-wide lock, so that
// concurrent readers write a transform at most once per invalidation. Links, flags and listeners
// are changed from one thread at a time.
//
// The reflected properties (ids: CRC-32 of the names) and input pins are described by the
// entity module's types (EntityModuleTypes.h); the property setters with notification run the
// reactions of this class. Every placed entity of the game derives from this class, so the order
// of its virtual operations, its members and its flag bits are part of its contract.
//
// Defined defaults where memory used to decide: a new entity starts visible (bit 0), visible in
// box reflections (bit 2), not private, not forced visible, with bits 30 and 31 clear. A parent
// that would make a cycle (the entity itself or one of its descendants) is refused: the entity
// stays unlinked. Children left by a destroyed parent recompute their world transform.
#include <cstdint>

#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/math/SVector.h"
#include "runtime/core/math/float4.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"

class ZBoundedEntity;

class ZSpatialEntity : public ZEntityImpl {
public:
    enum EFlags : uint32_t {
        FLAG_VISIBLE = 0x1,                         // m_bVisible
        FLAG_PRIVATE = 0x2,                         // m_bIsPrivate
        FLAG_VISIBLE_IN_BOX_REFLECTION = 0x4,       // m_bVisibleInBoxReflection
        FLAG_CHANGED = 0x20,                        // cleared by PostInit
        FLAG_SUBTREE = 0x80,
        FLAG_HIDDEN_BY_ANCESTOR = 0x100,            // some ancestor has bit 0 clear
        FLAG_IN_SCENE = 0x200,                      // the tree's root is a scene entity
        FLAG_USER = 0x400,
        FLAG_NOTIFY = 0x800,                        // call OnSpatialFlagsChanged when marked changed
        FLAG_OWN_MARKER = 0x1000,
        FLAG_INHERITED_MARKER = 0x2000,             // the parent's bit 14
        FLAG_EFFECTIVE_MARKER = 0x4000,             // bit 12, room behaviour 1, or bit 13
        FLAG_IN_PARENT_BOUNDS = 0x8000,             // counts in the parent's GetChildrenBounds
        FLAG_BOUNDS_DIRTY = 0x10000,
        FLAG_REFLECTION_HIDDEN_BY_ANCESTOR = 0x20000, // some ancestor has bit 2 clear
        FLAG_FORCE_VISIBLE = 0x40000,               // m_bForceVisible
        FLAG_WORLD_TRANSFORM_DIRTY = 0x80000,
        FLAG_ROOM_BEHAVIOUR_MASK = 0x300000,        // m_eRoomBehaviour
        FLAG_USER_COUNT_MASK = 0xC00000,
        FLAG_CONSTRUCTED = 0x20000000,
    };
    static constexpr uint32_t kRoomBehaviourShift = 20;
    static constexpr uint32_t kUserCountShift = 22;
    // The flags word of a new entity.
    static constexpr uint32_t kInitialFlags = 0x20088080u | FLAG_VISIBLE | FLAG_VISIBLE_IN_BOX_REFLECTION;

    // ZSpatialEntity.ERoomBehaviour: only the marker value has an effect here (it forces bit 14).
    enum ERoomBehaviour : int32_t {
        ROOM_BEHAVIOUR_DEFAULT = 0,
        ROOM_BEHAVIOUR_MARKER = 1,
        ROOM_BEHAVIOUR_IGNORED = 2,
    };

    // Options of GetChildrenBounds.
    static constexpr uint8_t kBoundsIncludeChildren = 0x1;
    // The empty accumulator values of GetChildrenBounds.
    static constexpr float kEmptyBoundsMin = 1e38f;
    static constexpr float kEmptyBoundsMax = -1e38f;

    using TransformListener = ZDelegate<void(const ZEntityRef&, const SMatrix43&)>;
    using TransformEvent = ZEvent<void(const ZEntityRef&, const SMatrix43&)>;

    explicit ZSpatialEntity(const SEntityConstructionArgs& args);
    // Unlinks from the parent (not keeping the world transform), unlinks every child (they stay
    // alive and unparented and recompute their world transform), frees the listener event.
    ~ZSpatialEntity() override;

    ZVariantRef GetTypedSelf() override;
    void* QueryInterface(TypeID type) override; // ZSpatialEntity and IEntity, at the object

    // IEntity: Init marks the transform dirty, updates the inherited marker and links under
    // m_eidParent; PostInit clears the changed bit; DeferDeinit answers true while the changed bit
    // is clear; Reset re-links when m_eidParent names another parent than the linked one.
    void Init() override;
    void PostInit() override;
    bool DeferDeinit() override;
    void Reset() override;

    // ---- virtual operations, in this order ---------------------------------------------------

    virtual void SetVisible(bool visible);
    virtual const ZBoundedEntity* GetBoundedEntity() const;
    virtual ZBoundedEntity* GetBoundedEntity();
    virtual void SetPrivate(bool value);
    virtual bool IsPrivate() const;
    virtual void SetUserFlag(bool value);
    virtual void ChangeUserCount(bool increment);
    virtual void SetSubtreeFlag(bool value);
    virtual bool GetSubtreeFlag() const;
    // Stores the reference and re-links when it differs from m_eidParent; always clears the
    // argument's reference.
    virtual void SetParent(TEntityRef<ZSpatialEntity>& parent);
    virtual TEntityRef<ZSpatialEntity> GetParent() const;
    // Places the entity at a world matrix (rigid rows): the local transform becomes the matrix in
    // the parent's space.
    virtual void SetWorldMatrix(const SMatrix& world);
    // Adds the bounds of the children with bit 15 (in this entity's space) to the accumulators when
    // options bit 0 is set; derived classes add their own extent.
    virtual void GetChildrenBounds(float4& min, float4& max, uint8_t options, int32_t passThrough);
    virtual float4 GetLocalBoundsCentre();
    virtual float4 GetLocalBoundsHalfExtents();
    virtual void OnTransformChanged(const SMatrix& local);
    virtual void UpdateParentLink();
    virtual void OnVisibleChanged(const bool& previous);
    virtual void OnVisibleInBoxReflectionChanged(const bool& previous);
    virtual void OnSpatialFlagsChanged();
    virtual void OnDetachedFromParent(const ZEntityRef& previousParent);
    virtual bool IsProxyEntity() const;

    // ---- the tree ----------------------------------------------------------------------------

    // Links child under this entity (at the head of the child list) and pushes the inherited
    // visibility, marker and scene bits down to it.
    void AddChild(ZSpatialEntity* child);
    // Unlinks child; with keep its world transform becomes its local transform.
    void RemoveChild(ZSpatialEntity* child, bool keepWorldTransform);
    // Leaves the linked parent (keeping the world transform when asked) and clears m_eidParent;
    // OnDetachedFromParent is called in every case with the former m_eidParent.
    void DetachFromParent(bool keepWorldTransform);
    ZSpatialEntity* GetLinkedParent() const { return m_pLinkedParent; }
    ZSpatialEntity* GetFirstChild() const { return m_pFirstChild; }
    ZSpatialEntity* GetNextSibling() const { return m_pNextSibling; }
    ZSpatialEntity* GetPreviousSibling() const { return m_pPreviousSibling; }

    // ---- transforms ----------------------------------------------------------------------------

    void UpdateWorldTransform();
    // Marks this entity and its subtree dirty, raising the transform listeners of each.
    void InvalidateWorldTransform();
    void UpdateInheritedHiddenFlag();
    void AddChangeListener(const TransformListener& listener);
    void RemoveChangeListener(const TransformListener& listener);

    SMatrix GetWorldMatrix();
    SMatrix43 GetWorldTransform();
    float4 GetWorldPosition();
    float4 GetNegWorldYAxis();
    // The world rotation and position; on a dirty entity computed up the chain without touching
    // the cache or the dirty bit.
    void GetWorldRotationAndPosition(float4& rotation, SVector3& position);
    float4 TransformPointToWorld(const float4& point);
    float4 TransformDirectionToWorld(const float4& direction);
    float4 WorldToLocal(const float4& point);
    float4 TransformDirectionToLocal(const float4& direction);
    // A·inverse(World): a world-space matrix expressed in this entity's space.
    SMatrix MultiplyByInverseWorld(const SMatrix& a);
    // A·L(self)·L(parent)·…·L(root), from the local transforms (the cache is not used).
    SMatrix LocalToWorldMatrix(const SMatrix& a) const;
    SMatrix GetLocalMatrix() const;
    SMatrix43 GetLocalTransform() const;
    void SetLocalMatrix(const SMatrix& local);
    // As SetLocalMatrix, unless the new rotation and position compare equal to the stored ones
    // (an unordered comparison counts as equal).
    void SetLocalMatrixIfChanged(const SMatrix& local);
    void SetLocalTransform(const SVector3& position, const float4& rotation);
    void SetTransformProperty(const SMatrix43& local, bool notify);
    void SetWorldPosition(const SVector3& position);
    // The conversion of SetWorldMatrix, then only bit 19 is set: no OnTransformChanged, no
    // descendants touched.
    void SetWorldMatrixSilent(const SMatrix& world);

    // ---- flags -------------------------------------------------------------------------------

    uint32_t GetSpatialFlags() const;
    bool HasSpatialFlags(uint32_t bits) const { return (GetSpatialFlags() & bits) != 0; }
    bool IsVisible() const { return HasSpatialFlags(FLAG_VISIBLE); }
    // Bit 0 set and bit 8 clear.
    bool IsEffectivelyVisible() const {
        return (GetSpatialFlags() & (FLAG_VISIBLE | FLAG_HIDDEN_BY_ANCESTOR)) == FLAG_VISIBLE;
    }
    bool IsEffectivelyVisibleInBoxReflection() const {
        return (GetSpatialFlags() & (FLAG_VISIBLE_IN_BOX_REFLECTION | FLAG_REFLECTION_HIDDEN_BY_ANCESTOR)) ==
               FLAG_VISIBLE_IN_BOX_REFLECTION;
    }
    bool IsWorldTransformDirty() const { return HasSpatialFlags(FLAG_WORLD_TRANSFORM_DIRTY); }
    ERoomBehaviour GetRoomBehaviour() const {
        return ERoomBehaviour((GetSpatialFlags() & FLAG_ROOM_BEHAVIOUR_MASK) >> kRoomBehaviourShift);
    }
    uint32_t GetUserCount() const { return (GetSpatialFlags() & FLAG_USER_COUNT_MASK) >> kUserCountShift; }
    // Sets or clears bits, for derived classes (render entities set FLAG_NOTIFY, cameras clear
    // FLAG_IN_PARENT_BOUNDS) and the reflected property accessors.
    void SetSpatialFlags(uint32_t bits, bool value);
    // Sets bit 5 and, when bit 11 is set, calls OnSpatialFlagsChanged.
    void MarkChanged();

    // ---- input pins (ids: EntityModuleTypes.h) -------------------------------------------------

    void OnShowPin();               // 0x26223557
    void OnHidePin();               // 0x5295798A
    void OnSetVisiblePin(bool visible); // 0xA7260007 "SetVisible"; a missing or non-bool argument does nothing
    void OnDetachPin();             // 0xD4285636

    static TypeID StaticTypeID() { return TypeOf<ZSpatialEntity>(); }

    // ---- members, in this order --------------------------------------------------------------

    TransformEvent* m_pTransformListeners = nullptr;
    SMatrix43 m_mWorldTransform;
    SVector4 m_vLocalRotation;  // quaternion (x, y, z, w)
    SVector3 m_vLocalPosition;
    uint32_t m_nSpatialFlags;
    TEntityRef<ZSpatialEntity> m_eidParent;
    ZSpatialEntity* m_pLinkedParent = nullptr;
    ZSpatialEntity* m_pFirstChild = nullptr;
    ZSpatialEntity* m_pNextSibling = nullptr;
    ZSpatialEntity* m_pPreviousSibling = nullptr;

private:
    // The children's inherited bits, recursively.
    static void SetInheritedHidden(ZSpatialEntity* entity, bool hidden);
    static void SetInheritedReflectionHidden(ZSpatialEntity* entity, bool hidden);
    static void SetInSceneFlag(ZSpatialEntity* entity, bool inScene);
    static void MarkSubtreeChanged(ZSpatialEntity* entity);
    // Local rotation and position from a matrix in the parent's space.
    void StoreLocalFromMatrix(const SMatrix& local);
    // The world matrix converted into the parent's space.
    SMatrix WorldToParentSpace(const SMatrix& world);
    // Rotation and position composed up the chain.
    void ComposeWorld(float4& rotation, float4& position) const;
};

// Walks the descendants of a root in pre-order; the root itself is never visited.
class ZSpatialEntityTreeWalker {
public:
    explicit ZSpatialEntityTreeWalker(ZSpatialEntity* root)
        : m_pFirst(root != nullptr ? root->GetFirstChild() : nullptr), m_pRoot(root) {}

    // Moves to the next descendant; false when there is none left.
    bool Next();
    ZSpatialEntity* GetCurrent() const { return m_pCurrent; }

private:
    ZSpatialEntity* m_pFirst;
    ZSpatialEntity* m_pRoot;
    ZSpatialEntity* m_pCurrent = nullptr;
};
