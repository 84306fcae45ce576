#include "runtime/physics_physx/ZCollisionShape.h"

#include "platform/physics/PhysicsMesh.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/physics_physx/_internal/physicsmath.h"

using platform::GeometryType;
using platform::Quat;
using platform::Vec3;

namespace {

Quat EntryRotation(const SCollisionShapeEntry& entry) {
    return Quat(entry.qLocalRotation.x, entry.qLocalRotation.y, entry.qLocalRotation.z, entry.qLocalRotation.w);
}
Vec3 EntryPosition(const SCollisionShapeEntry& entry) {
    return Vec3(entry.vLocalPosition.x, entry.vLocalPosition.y, entry.vLocalPosition.z);
}
void SetEntryPose(SCollisionShapeEntry& entry, const Quat& q, const Vec3& p) {
    entry.qLocalRotation = SVector4{q.x, q.y, q.z, q.w};
    entry.vLocalPosition = SVector3{p.x, p.y, p.z};
}

const SInterfaceTableEntry kInterfaces[] = {
    {TypeOf<ZCollisionShape>(), 0},
    {TypeOf<ICollisionShape>(), 0},
    {nullptr, 0},
};

} // namespace

SMatrix EntryPoseToMatrix(const SCollisionShapeEntry& entry) { return PoseToMatrix(EntryRotation(entry), EntryPosition(entry)); }

void EntryPoseFromMatrix(SCollisionShapeEntry& entry, const SMatrix& matrix) {
    Quat q;
    Vec3 p;
    MatrixToPose(matrix, q, p);
    SetEntryPose(entry, q, p);
}

ZCollisionShape::ZCollisionShape(const SCollisionShapeEntry& entry)
    : m_bOwnsEntries(1), m_pEntries(NewObject<TArray<SCollisionShapeEntry>>()) {
    if (m_pEntries != nullptr) m_pEntries->PushBack(entry);
}

ZCollisionShape::ZCollisionShape(TArray<SCollisionShapeEntry>* entries, bool ownsEntries)
    : m_bOwnsEntries(ownsEntries ? 1 : 0), m_pEntries(entries) {
    if (m_pEntries == nullptr) {
        m_pEntries = NewObject<TArray<SCollisionShapeEntry>>();
        m_bOwnsEntries = 1;
    }
}

ZCollisionShape::~ZCollisionShape() {
    if (m_bOwnsMeshes && m_pEntries != nullptr) {
        for (SCollisionShapeEntry& entry : *m_pEntries) {
            if (entry.geometry.getType() == GeometryType::eTRIANGLEMESH && entry.geometry.triangleMesh().triangleMesh != nullptr) {
                entry.geometry.triangleMesh().triangleMesh->release();
            } else if (entry.geometry.getType() == GeometryType::eCONVEXMESH && entry.geometry.convexMesh().convexMesh != nullptr) {
                entry.geometry.convexMesh().convexMesh->release();
            }
        }
    }
    if (m_bOwnsEntries) DeleteObject(m_pEntries);
}

int32_t ZCollisionShape::Release() {
    const int32_t remaining = m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0) DeleteObject(this);
    return remaining;
}

void* ZCollisionShape::QueryInterface(TypeID type) { return QueryInterfaceTable(this, kInterfaces, type); }

ZCollisionShape* ZCollisionShape::FromInterface(ICollisionShape* shape) {
    return shape != nullptr ? static_cast<ZCollisionShape*>(shape->QueryInterface(TypeOf<ZCollisionShape>())) : nullptr;
}

void ZCollisionShape::Transform(const SMatrix& matrix) {
    if (m_pEntries == nullptr) return;
    Quat q;
    Vec3 t;
    MatrixToPose(matrix, q, t);
    for (SCollisionShapeEntry& entry : *m_pEntries) {
        SetEntryPose(entry, (q * EntryRotation(entry)).getNormalized(), q.rotate(EntryPosition(entry)) + t);
    }
}

void ZCollisionShape::SetLocalPose(const SMatrix& matrix) {
    if (m_pEntries == nullptr) return;
    for (SCollisionShapeEntry& entry : *m_pEntries) EntryPoseFromMatrix(entry, matrix);
}

void ZCollisionShape::GetLocalPose(SMatrix& out) const { GetLocalPoseAt(out, 0); }

void ZCollisionShape::GetLocalPoseAt(SMatrix& out, uint32_t index) const {
    const SCollisionShapeEntry* entry = GetEntry(index);
    out = entry != nullptr ? EntryPoseToMatrix(*entry) : SMatrix::Identity();
}

bool ZCollisionShape::HasCapsule() const {
    if (m_pEntries == nullptr) return false;
    for (const SCollisionShapeEntry& entry : *m_pEntries) {
        if (entry.geometry.getType() == GeometryType::eCAPSULE) return true;
    }
    return false;
}

bool ZCollisionShape::CanBeDynamic() const {
    if (m_pEntries == nullptr) return true;
    for (const SCollisionShapeEntry& entry : *m_pEntries) {
        if (entry.geometry.getType() == GeometryType::eTRIANGLEMESH) return false;
    }
    return true;
}

uint16_t ZCollisionShape::GetCollisionLayer() const {
    const SCollisionShapeEntry* entry = GetEntry(0);
    return entry != nullptr ? uint16_t(entry->nCollisionLayer) : 0;
}

void ZCollisionShape::SetCollisionLayer(uint16_t layer) {
    if (m_pEntries == nullptr) return;
    for (SCollisionShapeEntry& entry : *m_pEntries) entry.nCollisionLayer = (entry.nCollisionLayer & 0xFFFF0000u) | layer;
}
