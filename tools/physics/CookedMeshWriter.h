#pragma once
// Writes the physics kit's cooked mesh records (platform/physics/CookedMeshFormat.h): a triangle
// mesh or a convex hull, cooked by the kit from raw points and triangles, in the bytes the kit
// reads back.
#include <cstdint>

namespace platform {
class ConvexMesh;
class IPhysicsOutputStream;
class Physics;
class PhysicsCooking;
class TriangleMesh;
struct ConvexMeshDesc;
struct TriangleMeshDesc;
} // namespace platform

// The record of a mesh; false when the stream refuses bytes.
bool WriteCookedTriangleMesh(const platform::TriangleMesh& mesh, platform::IPhysicsOutputStream& out);
bool WriteCookedConvexMesh(const platform::ConvexMesh& mesh, platform::IPhysicsOutputStream& out);

// Cooks the description with the kit and writes its record; false (nothing written) when the kit
// refuses the description.
bool CookTriangleMesh(const platform::PhysicsCooking& cooking, platform::Physics& physics,
                      const platform::TriangleMeshDesc& desc, platform::IPhysicsOutputStream& out);
bool CookConvexMesh(const platform::PhysicsCooking& cooking, platform::Physics& physics,
                    const platform::ConvexMeshDesc& desc, platform::IPhysicsOutputStream& out);
