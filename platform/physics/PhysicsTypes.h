#pragma once
// Flags, filter words and geometry descriptions of the physics kit. Where the engine stores or
// tabulates a value (pair flags, filter flags, scene flags, query flags, shape flags, geometry
// types, combine modes), the numbers here are the ones it relies on.
#include <cstdint>

#include "platform/physics/PhysicsMath.h"

namespace platform {

class ConvexMesh;
class TriangleMesh;

// The kit's interface version (major 3, minor 4, bug-fix 1); creators take it and refuse others.
constexpr uint32_t kPhysicsVersion = 0x03040100;
// The foundation's own version word.
constexpr uint32_t kFoundationVersion = 0x01000000;

// Error codes of the error callback (bits; a report carries one).
namespace ErrorCode {
enum : uint32_t {
    eNO_ERROR = 0,
    eDEBUG_INFO = 0x01,
    eDEBUG_WARNING = 0x02,
    eINVALID_PARAMETER = 0x04,
    eINVALID_OPERATION = 0x08,
    eOUT_OF_MEMORY = 0x10,
    eINTERNAL_ERROR = 0x20,
    eABORT = 0x40,
    ePERF_WARNING = 0x80,
};
}

// Four 32-bit words a shape carries for simulation filtering and for scene queries.
struct FilterData {
    uint32_t word0 = 0, word1 = 0, word2 = 0, word3 = 0;
    constexpr FilterData() = default;
    constexpr FilterData(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) : word0(w0), word1(w1), word2(w2), word3(w3) {}
    bool operator==(const FilterData& o) const { return word0 == o.word0 && word1 == o.word1 && word2 == o.word2 && word3 == o.word3; }
    bool operator!=(const FilterData& o) const { return !(*this == o); }
};

// ---- Simulation filtering ----------------------------------------------------------------------

// What the filter shader and the pair callback answer for a shape pair.
namespace FilterFlag {
enum : uint16_t {
    eDEFAULT = 0,
    eKILL = 1,     // ignore the pair until the broad phase loses it
    eSUPPRESS = 2, // ignore the pair until the filter data of either shape changes
    eCALLBACK = 4, // ask the filter callback's pairFound
    eNOTIFY = 8,   // with eCALLBACK: call pairLost when the pair goes
};
}

// What a kept pair does.
namespace PairFlag {
enum : uint16_t {
    eSOLVE_CONTACT = 0x0001,
    eMODIFY_CONTACTS = 0x0002,
    eNOTIFY_TOUCH_FOUND = 0x0004,
    eNOTIFY_TOUCH_PERSISTS = 0x0008,
    eNOTIFY_TOUCH_LOST = 0x0010,
    eNOTIFY_TOUCH_CCD = 0x0020,
    eNOTIFY_CONTACT_POINTS = 0x0200,
    eDETECT_DISCRETE_CONTACT = 0x0400,
    eDETECT_CCD_CONTACT = 0x0800,
    eCONTACT_DEFAULT = eSOLVE_CONTACT | eDETECT_DISCRETE_CONTACT,
    eTRIGGER_DEFAULT = eNOTIFY_TOUCH_FOUND | eNOTIFY_TOUCH_LOST | eDETECT_DISCRETE_CONTACT,
};
}

// The attributes a filter shader sees of each object: bits 0-3 the object type, then flags.
namespace FilterObjectType {
enum : uint32_t { eRIGID_STATIC = 0, eRIGID_DYNAMIC = 1 };
}
namespace FilterObjectFlag {
enum : uint32_t { eKINEMATIC = 0x10, eTRIGGER = 0x20 };
}
inline uint32_t GetFilterObjectType(uint32_t attributes) { return attributes & 0xF; }
inline bool FilterObjectIsKinematic(uint32_t attributes) { return (attributes & FilterObjectFlag::eKINEMATIC) != 0; }
inline bool FilterObjectIsTrigger(uint32_t attributes) { return (attributes & FilterObjectFlag::eTRIGGER) != 0; }

// The scene's simulation filter shader: decides a shape pair from the two objects' attributes
// and simulation filter data; writes the pair flags and answers FilterFlag bits. Runs on the
// simulating thread; it must read nothing that changes during a step.
using SimulationFilterShader = uint16_t (*)(uint32_t attributes0, FilterData filterData0, uint32_t attributes1,
                                            FilterData filterData1, uint16_t& pairFlags,
                                            const void* constantBlock, uint32_t constantBlockSize);

// ---- Scene, actors, shapes ---------------------------------------------------------------------

namespace SceneFlag {
enum : uint32_t {
    eENABLE_ACTIVE_ACTORS = 0x0001,
    eENABLE_ACTIVETRANSFORMS = 0x0002,
    eENABLE_CCD = 0x0004,
    eDISABLE_CCD_RESWEEP = 0x0008,
    eADAPTIVE_FORCE = 0x0010,
    eENABLE_KINEMATIC_STATIC_PAIRS = 0x0020,
    eENABLE_KINEMATIC_PAIRS = 0x0040,
    eENABLE_PCM = 0x0200,
    eREQUIRE_RW_LOCK = 0x1000,
};
}

namespace BroadPhaseType {
enum : uint8_t { eSAP = 0, eMBP = 1, eGPU = 2, eHYBRID = 3 };
}

namespace PruningStructure {
enum : uint8_t { eNONE = 0, eDYNAMIC_AABB_TREE = 1, eSTATIC_AABB_TREE = 2 };
}

namespace ActorFlag {
enum : uint8_t { eVISUALIZATION = 0x01, eDISABLE_GRAVITY = 0x02, eSEND_SLEEP_NOTIFIES = 0x04, eDISABLE_SIMULATION = 0x08 };
}

namespace RigidBodyFlag {
enum : uint8_t {
    eKINEMATIC = 0x01,
    eUSE_KINEMATIC_TARGET_FOR_SCENE_QUERIES = 0x02,
    eENABLE_CCD = 0x04,
    eENABLE_CCD_FRICTION = 0x08,
    eENABLE_CCD_MAX_CONTACT_IMPULSE = 0x10,
};
}

namespace ShapeFlag {
enum : uint8_t { eSIMULATION_SHAPE = 0x01, eSCENE_QUERY_SHAPE = 0x02, eTRIGGER_SHAPE = 0x04, eVISUALIZATION = 0x08 };
}

// The kind of an object, as getConcreteType answers it.
namespace ConcreteType {
enum : uint16_t {
    eUNDEFINED = 0,
    eHEIGHTFIELD = 1,
    eCONVEX_MESH = 2,
    eTRIANGLE_MESH = 3,
    eMATERIAL = 4,
    eSHAPE = 5,
    eRIGID_DYNAMIC = 6,
    eRIGID_STATIC = 7,
    eAGGREGATE = 8,
};
}

// How two materials' values combine (the larger mode of the two wins).
namespace CombineMode {
enum : uint8_t { eAVERAGE = 0, eMIN = 1, eMULTIPLY = 2, eMAX = 3 };
}

namespace ForceMode {
enum : uint8_t { eFORCE = 0, eIMPULSE = 1, eVELOCITY_CHANGE = 2, eACCELERATION = 3 };
}

// ---- Geometry ------------------------------------------------------------------------------------

enum class GeometryType : int32_t {
    eSPHERE = 0,
    ePLANE = 1,
    eCAPSULE = 2,
    eBOX = 3,
    eCONVEXMESH = 4,
    eTRIANGLEMESH = 5,
    eHEIGHTFIELD = 6,
    eINVALID = -1,
};

// Non-uniform scale of a mesh along its own axes (the rotation must be the identity).
struct MeshScale {
    Vec3 scale = Vec3(1.0f, 1.0f, 1.0f);
    Quat rotation = Quat::Identity();
    bool isIdentity() const { return scale == Vec3(1.0f, 1.0f, 1.0f) && rotation == Quat::Identity(); }
};

struct SphereGeometry {
    GeometryType type = GeometryType::eSPHERE;
    float radius = 0.0f;
    SphereGeometry() = default;
    explicit SphereGeometry(float r) : radius(r) {}
};

// A capsule along the local X axis: a segment from (-halfHeight, 0, 0) to (halfHeight, 0, 0)
// swept by a sphere of the radius.
struct CapsuleGeometry {
    GeometryType type = GeometryType::eCAPSULE;
    float radius = 0.0f;
    float halfHeight = 0.0f;
    CapsuleGeometry() = default;
    CapsuleGeometry(float r, float hh) : radius(r), halfHeight(hh) {}
};

struct BoxGeometry {
    GeometryType type = GeometryType::eBOX;
    Vec3 halfExtents;
    BoxGeometry() = default;
    explicit BoxGeometry(const Vec3& he) : halfExtents(he) {}
    BoxGeometry(float hx, float hy, float hz) : halfExtents(hx, hy, hz) {}
};

struct ConvexMeshGeometry {
    GeometryType type = GeometryType::eCONVEXMESH;
    MeshScale scale;
    ConvexMesh* convexMesh = nullptr;
    ConvexMeshGeometry() = default;
    explicit ConvexMeshGeometry(ConvexMesh* mesh, const MeshScale& s = MeshScale()) : scale(s), convexMesh(mesh) {}
};

struct TriangleMeshGeometry {
    GeometryType type = GeometryType::eTRIANGLEMESH;
    MeshScale scale;
    uint8_t meshFlags = 0;
    TriangleMesh* triangleMesh = nullptr;
    TriangleMeshGeometry() = default;
    explicit TriangleMeshGeometry(TriangleMesh* mesh, const MeshScale& s = MeshScale()) : scale(s), triangleMesh(mesh) {}
};

// Any one geometry: its type first, then the type's fields. Holding a geometry takes no count on
// its mesh.
class GeometryHolder {
public:
    GeometryHolder() { m_Any.type = GeometryType::eINVALID; }
    GeometryHolder(const SphereGeometry& g) { storeAny(g); }
    GeometryHolder(const CapsuleGeometry& g) { storeAny(g); }
    GeometryHolder(const BoxGeometry& g) { storeAny(g); }
    GeometryHolder(const ConvexMeshGeometry& g) { storeAny(g); }
    GeometryHolder(const TriangleMeshGeometry& g) { storeAny(g); }

    GeometryType getType() const { return m_Any.type; }
    void storeAny(const SphereGeometry& g) { m_Sphere = g; }
    void storeAny(const CapsuleGeometry& g) { m_Capsule = g; }
    void storeAny(const BoxGeometry& g) { m_Box = g; }
    void storeAny(const ConvexMeshGeometry& g) { m_Convex = g; }
    void storeAny(const TriangleMeshGeometry& g) { m_TriangleMesh = g; }

    SphereGeometry& sphere() { return m_Sphere; }
    const SphereGeometry& sphere() const { return m_Sphere; }
    CapsuleGeometry& capsule() { return m_Capsule; }
    const CapsuleGeometry& capsule() const { return m_Capsule; }
    BoxGeometry& box() { return m_Box; }
    const BoxGeometry& box() const { return m_Box; }
    ConvexMeshGeometry& convexMesh() { return m_Convex; }
    const ConvexMeshGeometry& convexMesh() const { return m_Convex; }
    TriangleMeshGeometry& triangleMesh() { return m_TriangleMesh; }
    const TriangleMeshGeometry& triangleMesh() const { return m_TriangleMesh; }

    // Whether the sizes are usable: finite and positive (a capsule's half height may be 0), a
    // mesh present with a finite, non-zero scale and an identity scale rotation.
    bool isValid() const;

private:
    struct SAny {
        GeometryType type;
    };
    union {
        SAny m_Any;
        SphereGeometry m_Sphere;
        CapsuleGeometry m_Capsule;
        BoxGeometry m_Box;
        ConvexMeshGeometry m_Convex;
        TriangleMeshGeometry m_TriangleMesh;
    };
};

} // namespace platform
