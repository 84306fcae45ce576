// Collision filtering of physics objects: collision switches, layers and their swaps, the filter
// words written into every shape of the actor, and the ignore sets.
#include "platform/os/RecursiveMutex.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsShape.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/physics/ZPhysicsObjectWeakRef.h"
#include "runtime/physics_physx/ZCollisionShape.h"
#include "runtime/physics_physx/IPhysicsManager.h"
#include "runtime/physics_physx/_internal/collisionfilters.h"
#include "runtime/physics_physx/_internal/collisionmanagerphysx.h"
#include "runtime/physics_physx/_internal/physicsobjectphysx.h"

using namespace platform;

// The weak references of one object's ignore set, keyed by the object they name.
struct SPhysicsIgnoreSet {
    THashMap<ZPhysicsObject*, ZPhysicsObjectWeakRef> m_Entries;
};

namespace {

// The one re-entrant lock of all ignore sets.
platform::RecursiveMutex& IgnoreSetLock() {
    static platform::RecursiveMutex lock;
    return lock;
}

struct SIgnoreLock {
    SIgnoreLock() { IgnoreSetLock().Lock(); }
    ~SIgnoreLock() { IgnoreSetLock().Unlock(); }
};

#define WRITE_LOCK ZScenePhysicsWriteLock writeLock(ZPhysicsObject::kSourceFile, __LINE__)

uint32_t LayerBit(uint32_t layer) { return 1u << (layer & 31); }

} // namespace

// ---- switches ----------------------------------------------------------------------------------------

void ZPhysicsObject::EnableCollision() {
    if (IsCollisionEnabled()) return;
    m_nFlagsB |= FLAGB_COLLISION_ENABLED;
    ApplyCollisionState();
}

void ZPhysicsObject::DisableCollision() {
    if (!IsCollisionEnabled()) return;
    m_nFlagsB &= ~FLAGB_COLLISION_ENABLED;
    ApplyCollisionState();
}

void ZPhysicsObject::SetCollisionFlags(bool simulation, bool query, bool raycast) {
    SetBit(m_nFlagsB, FLAGB_SIMULATION_COLLISION, simulation);
    SetBit(m_nFlagsA, FLAGA_QUERY_COLLISION, query);
    SetBit(m_nFlagsB, FLAGB_RAYCAST_COLLISION, raycast);
    if (IsCollisionEnabled()) SetShapeFlags(simulation, query, raycast);
}

bool ZPhysicsObject::HasCollision(bool forQueries) const {
    if (!IsCollisionEnabled()) return false;
    return forQueries ? (m_nFlagsA & FLAGA_QUERY_COLLISION) != 0 : (m_nFlagsB & FLAGB_SIMULATION_COLLISION) != 0;
}

void ZPhysicsObject::SetGravityEnabled(bool enabled) {
    SetBit(m_nFlagsB, FLAGB_GRAVITY, enabled);
    if (IsCollisionEnabled()) ApplyGravity(enabled);
}

void ZPhysicsObject::ApplyCollisionState() {
    if (IsCollisionEnabled()) {
        SetShapeFlags((m_nFlagsB & FLAGB_SIMULATION_COLLISION) != 0, (m_nFlagsA & FLAGA_QUERY_COLLISION) != 0,
                      (m_nFlagsB & FLAGB_RAYCAST_COLLISION) != 0);
        ApplyGravity((m_nFlagsB & FLAGB_GRAVITY) != 0);
    } else {
        SetShapeFlags(false, false, (m_nFlagsB & FLAGB_RAYCAST_COLLISION) != 0);
        ApplyGravity(false);
        PutToSleep();
    }
}

void ZPhysicsObject::ApplyGravity(bool enabled) {
    if (m_pActor == nullptr || IsStatic() || !m_pActor->isDynamic()) return;
    WRITE_LOCK;
    m_pActor->setActorFlag(ActorFlag::eDISABLE_GRAVITY, !enabled);
}

void ZPhysicsObject::SetShapeFlags(bool simulation, bool query, bool raycast) {
    if (m_pActor == nullptr) return;
    WRITE_LOCK;
    for (uint32_t i = 0; i < m_pActor->getNbShapes(); ++i) {
        PhysicsShape* shape = m_pActor->getShape(i);
        uint8_t flags = shape->getFlags();
        flags = simulation ? uint8_t(flags | ShapeFlag::eSIMULATION_SHAPE) : uint8_t(flags & ~ShapeFlag::eSIMULATION_SHAPE);
        flags = (query || raycast) ? uint8_t(flags | ShapeFlag::eSCENE_QUERY_SHAPE) : uint8_t(flags & ~ShapeFlag::eSCENE_QUERY_SHAPE);
        shape->setFlags(flags);
    }
    RefreshCollisionFilters();
}

// ---- layers and words --------------------------------------------------------------------------------

void ZPhysicsObject::SetCollisionLayer(uint32_t layer) {
    SetLayerBits(layer & 31);
    if (m_pActor == nullptr) return;
    WRITE_LOCK;
    SetShapesLayerWord(*m_pActor, layer);
    RefreshCollisionFilters();
}

void ZPhysicsObject::SetCollisionPairType(uint32_t type) {
    m_nFilterFlags = uint8_t((m_nFilterFlags & ~FILTER_PAIR_TYPE) | (type & 7));
    if (m_pActor == nullptr || (type & 7) >= 5) return;
    WRITE_LOCK;
    for (uint32_t i = 0; i < m_pActor->getNbShapes(); ++i) {
        PhysicsShape* shape = m_pActor->getShape(i);
        FilterData data = shape->getSimulationFilterData();
        data.word1 = (data.word1 & collision_flags::kContactCallbackBit) | (type & 7);
        shape->setSimulationFilterData(data);
    }
}

void ZPhysicsObject::SetShapeClassMode(uint32_t mode) {
    m_nFilterFlags = uint8_t((m_nFilterFlags & ~(3 << FILTER_SHAPE_CLASS_SHIFT)) | ((mode & 3) << FILTER_SHAPE_CLASS_SHIFT));
    RefreshCollisionFilters();
}

void ZPhysicsObject::SetKinematicContacts(bool value) {
    SetBit(m_nFilterFlags, FILTER_KINEMATIC_CONTACTS, value);
    RefreshCollisionFilters();
}

void ZPhysicsObject::SetStaticCountsAsMovable(bool value) {
    SetBit(m_nFlagsC, FLAGC_STATIC_COUNTS_AS_MOVABLE, value);
    RefreshCollisionFilters();
}

uint32_t ZPhysicsObject::ComputeShapeClassBits(uint32_t value) const {
    uint32_t bits = 0;
    if (value == 0 || value == 3) bits = 1;
    else if (value == 1) bits = 2;
    if (!IsStatic() || GetStaticCountsAsMovable()) bits |= 4;
    return bits;
}

void ZPhysicsObject::ApplyShapeFilterData(PhysicsShape& shape, const SCollisionShapeEntry* entry, uint16_t groupWord0,
                                          uint16_t groupWord1, uint32_t classBits) {
    const uint32_t layer = GetCollisionLayer();
    FilterData simulation = shape.getSimulationFilterData();
    simulation.word0 = layer;
    simulation.word2 = groupWord0 | ((entry != nullptr && entry->bSecondContactGroup) ? groupWord1 : 0);
    simulation.word3 = GetKinematicContacts() ? 1 : 0;
    shape.setSimulationFilterData(simulation);
    const bool queries = IsCollisionEnabled() && (m_nFlagsA & FLAGA_QUERY_COLLISION);
    shape.setQueryFilterData(FilterData((m_nFlagsB & FLAGB_RAYCAST_COLLISION) ? LayerBit(layer) : 0,
                                        queries ? LayerBit(layer) : 0, 0, classBits));
}

void ZPhysicsObject::RefreshCollisionFilters() {
    if (m_pActor == nullptr) return;
    WRITE_LOCK;
    uint16_t group0 = 0, group1 = 0;
    if (g_pCollisionManager != nullptr) {
        group0 = g_pCollisionManager->m_nContactGroupWord[0].m_aValues[0];
        group1 = g_pCollisionManager->m_nContactGroupWord[1].m_aValues[0];
    }
    const uint32_t mode = GetShapeClassMode();
    const uint32_t objectBits = ComputeShapeClassBits(mode);
    const uint32_t entryCount = m_pCollisionShape != nullptr ? uint32_t(m_pCollisionShape->GetEntryCount()) : 0;
    for (uint32_t i = 0; i < m_pActor->getNbShapes(); ++i) {
        const SCollisionShapeEntry* entry = nullptr;
        if (entryCount != 0) entry = m_pCollisionShape->GetEntry(i < entryCount ? i : entryCount - 1);
        uint32_t bits = objectBits;
        if (mode == 3 && entry != nullptr && entry->nShapeClass != 0) bits = ComputeShapeClassBits(entry->nShapeClass);
        ApplyShapeFilterData(*m_pActor->getShape(i), entry, group0, group1, bits);
    }
}

void ZPhysicsObject::ApplyShapeLayers() {
    if (m_pActor == nullptr || m_pCollisionShape == nullptr ||
        uint32_t(m_pCollisionShape->GetEntryCount()) < m_pActor->getNbShapes()) {
        return;
    }
    WRITE_LOCK;
    const uint32_t mode = GetShapeClassMode();
    const bool queries = IsCollisionEnabled() && (m_nFlagsA & FLAGA_QUERY_COLLISION);
    for (uint32_t i = 0; i < m_pActor->getNbShapes(); ++i) {
        const SCollisionShapeEntry* entry = m_pCollisionShape->GetEntry(i);
        PhysicsShape& shape = *m_pActor->getShape(i);
        uint32_t bits = ComputeShapeClassBits(mode);
        if (mode == 3 && entry->nShapeClass != 0) bits = ComputeShapeClassBits(entry->nShapeClass);
        const uint32_t layer = entry->nCollisionLayer;
        FilterData simulation = shape.getSimulationFilterData();
        simulation.word0 = layer;
        shape.setSimulationFilterData(simulation);
        shape.setQueryFilterData(FilterData((m_nFlagsB & FLAGB_RAYCAST_COLLISION) ? LayerBit(layer) : 0,
                                            queries ? LayerBit(layer) : 0, 0, bits));
    }
}

void ZPhysicsObject::SetAlternateLayerSet(bool alternate) {
    if (!IsDynamic() || g_pCollisionManager == nullptr) return;
    const uint8_t index = g_pCollisionManager->FindCharacterLayer(uint16_t(GetCollisionLayer()));
    if (index == CHARACTER_LAYER_NOT_FOUND) return;
    SetBit(m_nFlagsB, FLAGB_ALTERNATE_LAYER_SET, alternate);
    const bool onAlternate = index >= CHARACTER_LAYER_ALTERNATE;
    if (onAlternate == alternate) return;
    SetCollisionLayer(g_pCollisionManager->GetCharacterLayer(g_pCollisionManager->SwapCharacterIndex(index)));
}

// ---- actor word writers ---------------------------------------------------------------------------------

void ZPhysicsObject::SetShapesLayerWord(RigidActor& actor, uint32_t layer) {
    if (layer > 31) return;
    for (uint32_t i = 0; i < actor.getNbShapes(); ++i) {
        PhysicsShape* shape = actor.getShape(i);
        FilterData data = shape->getSimulationFilterData();
        data.word0 = layer;
        shape->setSimulationFilterData(data);
    }
}

void ZPhysicsObject::SetShapesGroupWords(RigidActor& actor, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    for (uint32_t i = 0; i < actor.getNbShapes(); ++i) {
        PhysicsShape* shape = actor.getShape(i);
        FilterData data = shape->getSimulationFilterData();
        data.word1 = 0;
        data.word2 = (uint32_t(b) << 16) | a;
        data.word3 = (uint32_t(d) << 16) | c;
        shape->setSimulationFilterData(data);
    }
}

void ZPhysicsObject::SetShapesContactCallbackBit(RigidActor& actor, bool set) {
    for (uint32_t i = 0; i < actor.getNbShapes(); ++i) {
        PhysicsShape* shape = actor.getShape(i);
        FilterData data = shape->getSimulationFilterData();
        data.word1 = set ? (data.word1 | collision_flags::kContactCallbackBit) : (data.word1 & ~collision_flags::kContactCallbackBit);
        shape->setSimulationFilterData(data);
    }
}

// ---- ignore sets ---------------------------------------------------------------------------------------------

void ZPhysicsObject::SetIgnoreSameOwner(bool ignore) {
    if (((m_nFlagsB & FLAGB_IGNORE_SAME_OWNER) != 0) == ignore) return;
    SetBit(m_nFlagsB, FLAGB_IGNORE_SAME_OWNER, ignore);
    RefreshContactCallbackFlag();
}

void ZPhysicsObject::RefreshContactCallbackFlag() {
    if (m_pActor == nullptr) return;
    WRITE_LOCK;
    SetShapesContactCallbackBit(*m_pActor, GetIgnoreCount() > 0 || (m_nFlagsB & FLAGB_IGNORE_SAME_OWNER) != 0);
}

void ZPhysicsObject::AddIgnoredObject(ZPhysicsObject* other) {
    if (other == nullptr) return;
    {
        SIgnoreLock lock;
        if (m_pIgnoreSet == nullptr) m_pIgnoreSet = NewObject<SPhysicsIgnoreSet>();
        if (m_pIgnoreSet != nullptr && !m_pIgnoreSet->m_Entries.Contains(other)) {
            m_pIgnoreSet->m_Entries.Insert(other, ZPhysicsObjectWeakRef(other));
            m_nIgnoreCount.fetch_add(1, std::memory_order_acq_rel);
        }
    }
    RefreshContactCallbackFlag();
}

void ZPhysicsObject::RemoveIgnoredObject(ZPhysicsObject* other) {
    {
        SIgnoreLock lock;
        if (m_pIgnoreSet != nullptr && m_pIgnoreSet->m_Entries.Erase(other)) {
            if (m_nIgnoreCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                DeleteObject(m_pIgnoreSet);
                m_pIgnoreSet = nullptr;
            }
        }
    }
    RefreshContactCallbackFlag();
}

bool ZPhysicsObject::IsIgnoring(ZPhysicsObject* other) {
    if (other == nullptr) return false;
    if ((m_nFlagsB & FLAGB_IGNORE_SAME_OWNER) && !m_rOwner.IsEmpty() && m_rOwner == other->m_rOwner) return true;
    if (GetIgnoreCount() == 0) return false;
    SIgnoreLock lock;
    return m_pIgnoreSet != nullptr && m_pIgnoreSet->m_Entries.Contains(other);
}

void ZPhysicsObject::CollectIgnoredObjects(TArray<ZPhysicsObject*>& out) {
    SIgnoreLock lock;
    if (m_pIgnoreSet == nullptr) return;
    for (auto& entry : m_pIgnoreSet->m_Entries) {
        if (entry.m_value.Get() != nullptr) out.PushBack(entry.m_key);
    }
}

void ZPhysicsObject::DropIgnoreSet() {
    SPhysicsIgnoreSet* set;
    {
        SIgnoreLock lock;
        set = m_pIgnoreSet;
        m_pIgnoreSet = nullptr;
        m_nIgnoreCount.store(0, std::memory_order_release);
    }
    DeleteObject(set);
}
