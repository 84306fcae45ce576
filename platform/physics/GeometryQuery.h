#pragma once
// Questions about one geometry at one pose, without a scene: ray casts, world bounds and mass
// properties. Pure functions of their arguments, callable from any thread.
#include <cstdint>

#include "platform/physics/PhysicsMath.h"
#include "platform/physics/PhysicsTypes.h"

namespace platform {

class PhysicsShape;
class RigidActor;
struct MassProperties;

// Which parts of a hit a query fills in (position, normal and distance are always computed).
namespace HitFlag {
enum : uint16_t {
    ePOSITION = 0x0001,
    eNORMAL = 0x0002,
    eDISTANCE = 0x0004,
    eUV = 0x0008,
    eMESH_MULTIPLE = 0x0020,
    eMESH_ANY = 0x0040,
    eMESH_BOTH_SIDES = 0x0080,
    eDEFAULT = ePOSITION | eNORMAL | eDISTANCE,
};
}

struct RaycastHit {
    RigidActor* actor = nullptr;
    PhysicsShape* shape = nullptr;
    // The triangle of a triangle mesh or the face of a convex mesh that was hit; 0xFFFFFFFF for
    // other geometry.
    uint32_t faceIndex = 0xFFFFFFFF;
    uint16_t flags = 0;
    Vec3 position;
    // The surface normal at the hit, facing the ray's origin side of the surface; for a ray that
    // starts inside a solid, the reverse of the ray direction (distance 0).
    Vec3 normal;
    float distance = 0.0f;
    float u = 0.0f, v = 0.0f;
};

namespace GeometryQuery {

// Casts a ray (unit direction) of at most maxDistance against the geometry at the pose. Triangle
// meshes are hit from both sides. Answers the number of hits written (0 or 1; maxHits 0 writes
// none).
uint32_t raycast(const Vec3& origin, const Vec3& unitDirection, const GeometryHolder& geometry, const Transform& pose,
                 float maxDistance, uint16_t hitFlags, uint32_t maxHits, RaycastHit* hits);

// The bounds of the geometry at the pose, each half extent scaled by the inflation.
Bounds3 getWorldBounds(const GeometryHolder& geometry, const Transform& pose, float inflation = 1.01f);

// Mass, centre of mass and inertia of the geometry at density 1, in the geometry's frame. False
// for geometry without volume (triangle meshes, planes, height fields) or an invalid one.
bool computeMassProperties(const GeometryHolder& geometry, MassProperties& out);

} // namespace GeometryQuery

} // namespace platform
