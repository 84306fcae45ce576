#pragma once
// ZCollisionShape: the collision geometry of one physics object, a reference-counted list of shape
// entries. Each entry becomes one shape of the kit when the object's actor is built: a geometry, a
// pose in the object's frame, and the entry's own collision settings.
#include <atomic>
#include <cstdint>

#include "platform/physics/PhysicsTypes.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/math/SVector.h"
#include "runtime/core/module/IComponentInterface.h"

struct SCollisionShapeEntry {
    // Sphere (0: radius), capsule (2: radius, half height along local X), box (3: half extents),
    // convex mesh (4), triangle mesh (5); holding a mesh takes no count on it.
    platform::GeometryHolder geometry;
    SVector4 qLocalRotation = {0.0f, 0.0f, 0.0f, 1.0f};
    SVector3 vLocalPosition = {0.0f, 0.0f, 0.0f};
    // The entry's own layer (0..31) in the low 16 bits; the high 16 bits stay 0.
    uint32_t nCollisionLayer = 0;
    // The entry's shape class value for per-shape mode (0: the object's).
    uint8_t nShapeClass = 0;
    // 1: the simulation filter also carries the collision manager's second contact group word.
    uint8_t bSecondContactGroup = 1;
};

class ICollisionShape : public IComponentInterface {
public:
    // Every entry's rotation becomes q x rotation and its position q(position) + t, with q and t
    // the matrix's rotation and translation.
    virtual void Transform(const SMatrix& matrix) = 0;
    // Every entry takes the matrix's rotation and translation.
    virtual void SetLocalPose(const SMatrix& matrix) = 0;
    // The first entry's pose as a matrix (the identity without entries).
    virtual void GetLocalPose(SMatrix& out) const = 0;
    // The pose of entry index as a matrix; an index beyond the entries gives the identity.
    virtual void GetLocalPoseAt(SMatrix& out, uint32_t index) const = 0;
    virtual void Reserved0() {}
    virtual void Reserved1() {}
    virtual bool HasCapsule() const = 0;
    virtual bool IsValid() const = 0;
    // False when any entry is a triangle mesh.
    virtual bool CanBeDynamic() const = 0;
    virtual int32_t GetEntryCount() const = 0;
    // The low 16 bits of the first entry's layer (0 without entries).
    virtual uint16_t GetCollisionLayer() const = 0;
    virtual void SetCollisionLayer(uint16_t layer) = 0;

    static TypeID StaticTypeID() { return TypeOf<ICollisionShape>(); }
};

class ZCollisionShape final : public ICollisionShape {
public:
    // A shape that owns a new entry list holding the one entry; count 1.
    explicit ZCollisionShape(const SCollisionShapeEntry& entry);
    // A shape over an entry list (owned or not); count 1. A null list gives an empty owned one.
    ZCollisionShape(TArray<SCollisionShapeEntry>* entries, bool ownsEntries);
    ~ZCollisionShape() override;
    ZCollisionShape(const ZCollisionShape&) = delete;
    ZCollisionShape& operator=(const ZCollisionShape&) = delete;

    // ---- IComponentInterface -------------------------------------------------------------------
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZCollisionShape>(), this); }
    int32_t AddRef() override { return m_nRefCount.fetch_add(1, std::memory_order_acq_rel) + 1; }
    // At zero the shape is deleted (DeleteObject) and 0 returned.
    int32_t Release() override;
    void* QueryInterface(TypeID type) override;

    // ---- ICollisionShape -----------------------------------------------------------------------
    void Transform(const SMatrix& matrix) override;
    void SetLocalPose(const SMatrix& matrix) override;
    void GetLocalPose(SMatrix& out) const override;
    void GetLocalPoseAt(SMatrix& out, uint32_t index) const override;
    bool HasCapsule() const override;
    bool IsValid() const override { return true; }
    bool CanBeDynamic() const override;
    int32_t GetEntryCount() const override { return m_pEntries != nullptr ? int32_t(m_pEntries->Size()) : 0; }
    uint16_t GetCollisionLayer() const override;
    void SetCollisionLayer(uint16_t layer) override;

    TArray<SCollisionShapeEntry>* GetEntries() const { return m_pEntries; }
    SCollisionShapeEntry* GetEntry(uint32_t index) const {
        return m_pEntries != nullptr && index < m_pEntries->Size() ? &(*m_pEntries)[index] : nullptr;
    }
    bool OwnsEntries() const { return m_bOwnsEntries != 0; }
    // The shape holds the creation reference of the meshes cooked for it (a compound of cooked
    // triangles) and releases them with itself.
    void TakeMeshReferences() { m_bOwnsMeshes = true; }
    int32_t GetRefCount() const { return m_nRefCount.load(std::memory_order_acquire); }

    static TypeID StaticTypeID() { return TypeOf<ZCollisionShape>(); }

    // The ZCollisionShape face of any collision shape interface (null when it has none).
    static ZCollisionShape* FromInterface(ICollisionShape* shape);

private:
    std::atomic<int32_t> m_nRefCount{1};
    int32_t m_bOwnsEntries;
    TArray<SCollisionShapeEntry>* m_pEntries;
    bool m_bOwnsMeshes = false;
};

// The matrix of an entry's pose, and an entry's pose from a matrix (orthonormalised first).
SMatrix EntryPoseToMatrix(const SCollisionShapeEntry& entry);
void EntryPoseFromMatrix(SCollisionShapeEntry& entry, const SMatrix& matrix);
