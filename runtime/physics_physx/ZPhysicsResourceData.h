#pragma once
// ZPhysicsResourceData: a collision-geometry resource ("ALOC") as installed: the collision shape
// of the whole model (cooked convex meshes, cooked triangle meshes and primitives), an optional
// table of per-bone collision bodies and an optional list of kinematic bone parts.
//
// The resource's bytes are outside input: every string, count, id and cooked length is read
// within the data. Data that ends inside a field (an overrun) fails the whole install; a block
// whose content the kit refuses (a damaged cooked mesh, an unknown primitive kind, a block tag
// that does not match) leaves that part absent, as the format says.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/physics_physx/ZCollisionShape.h"
#include "runtime/resource/ZResourcePtr.h"

namespace platform {
class Physics;
}
class ZCollisionManager;

struct SBoneCollisionBody {
    ZCollisionShape* m_pShape = nullptr; // over the body's entries in the bone map (not owning)
    bool m_bNoShape = false;             // neither primitives nor convex meshes
    bool m_bFlagA = false;               // word A is not 0; always true for the first body
    bool m_bFlagB = false;               // word B is not 0
    uint32_t m_nValueC = 0;              // word C
    uint32_t m_nBoneId = 0;              // global bone id of the body's bone name
    uint16_t m_nIndex = 0;               // the body's index in the table
    uint16_t m_nParent = 0;              // the parent body's index, 0 when not found
    TArray<uint16_t> m_aChildren;        // bodies naming this one as parent and coming after it
    TArray<uint16_t> m_aLinked;          // indices of the linked bodies
    ZResourcePtr m_Resource;             // the resource the body's path names, or none
};

struct SBoneMapEntry {
    uint16_t m_nIndex = 0;
    TArray<SCollisionShapeEntry>* m_pEntries = nullptr; // the body's shape entries
};

struct SBoneTable {
    TArray<SBoneCollisionBody> m_aBodies;
    THashMap<uint32_t, SBoneMapEntry> m_BoneMap; // global bone id -> body
};

struct SKinematicBonePart {
    uint32_t m_nBoneId = 0xFFFFFFFFu;
    uint32_t m_nValue = 0;
    ZCollisionShape* m_pShape = nullptr;                 // over m_pEntries, or null
    TArray<SCollisionShapeEntry>* m_pEntries = nullptr;  // owned by the resource data
};

class IPhysicsResourceData {
public:
    virtual ~IPhysicsResourceData() = default;
    virtual ZCollisionShape* GetCollisionShape() const = 0;
    virtual const SBoneTable* GetBoneTable() const = 0;
    virtual const SBoneCollisionBody* FindBoneBody(uint32_t boneId) const = 0;
    virtual const TArray<SKinematicBonePart>* GetKinematicBoneParts() const = 0;
};

class ZPhysicsResourceData final : public IPhysicsResourceData {
public:
    ZPhysicsResourceData() = default;
    // Releases the meshes the resource made, its shapes and its tables.
    ~ZPhysicsResourceData() override;
    ZPhysicsResourceData(const ZPhysicsResourceData&) = delete;
    ZPhysicsResourceData& operator=(const ZPhysicsResourceData&) = delete;

    ZCollisionShape* GetCollisionShape() const override { return m_pCollisionShape; }
    const SBoneTable* GetBoneTable() const override { return m_pBoneTable; }
    const SBoneCollisionBody* FindBoneBody(uint32_t boneId) const override;
    const TArray<SKinematicBonePart>* GetKinematicBoneParts() const override { return m_pKinematicBoneParts; }

    uint32_t m_nCollisionFlags = 0;
    uint32_t m_nContentFlags = 0;
    SBoneTable* m_pBoneTable = nullptr;
    ZCollisionShape* m_pCollisionShape = nullptr;
    TArray<SKinematicBonePart>* m_pKinematicBoneParts = nullptr;
};

// Turns a bone name into its global bone id (the animation runtime's bone registry installs it).
using PhysicsBoneIdResolver = int32_t (*)(const char* name, uint32_t length);

struct SPhysicsResourceReadContext {
    // Makes the cooked meshes.
    platform::Physics* m_pPhysics = nullptr;
    // Decides the entries' second contact group (1 without one).
    const ZCollisionManager* m_pCollisionManager = nullptr;
    // Without it the bone bodies and kinematic parts are checked but not kept.
    PhysicsBoneIdResolver m_pBoneIdResolver = nullptr;
};

// Reads one "ALOC" resource. Null when the header is wrong, the content flags are 0 or the data
// overruns (the install then fails); otherwise the data, with the parts whose blocks were sound,
// made by the engine's heap (release it with DeleteObject).
ZPhysicsResourceData* ReadPhysicsResourceData(const uint8_t* data, uint32_t size, const SPhysicsResourceReadContext& context);

// The resource type "ALOC".
constexpr uint32_t kPhysicsResourceType = 0x414C4F43;
