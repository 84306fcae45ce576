#pragma once
// Cooking: turning raw triangles and points into the kit's meshes. Triangle meshes are checked
// and cleaned (degenerate triangles dropped); convex meshes are the hull of the points. The
// results go to an insertion callback (normally the Physics object's); tools/physics/ writes the
// same meshes in the cooked format.
#include <cstdint>

#include "platform/physics/PhysicsScene.h"

namespace platform {

class ConvexMesh;
class PhysicsFoundation;
class PhysicsInsertionCallback;
class TriangleMesh;

// count elements of stride bytes each at data.
struct BoundedData {
    uint32_t count = 0;
    uint32_t stride = 0;
    const void* data = nullptr;
};

namespace MeshFlag {
enum : uint16_t { e16_BIT_INDICES = 0x02 };
}

struct TriangleMeshDesc {
    BoundedData points;    // x, y, z float32 at the start of each element
    BoundedData triangles; // three indices per element (32-bit, or 16-bit with e16_BIT_INDICES)
    uint16_t flags = 0;
    bool isValid() const;
};

namespace ConvexFlag {
enum : uint16_t { eCOMPUTE_CONVEX = 0x01 };
}

struct ConvexMeshDesc {
    BoundedData points;
    uint16_t flags = ConvexFlag::eCOMPUTE_CONVEX;
    uint16_t vertexLimit = 255;
    bool isValid() const;
};

namespace ConvexMeshCookingType {
enum : uint8_t { eQUICKHULL = 0 };
}

struct CookingParams {
    TolerancesScale scale;
    float areaTestEpsilon = 0.06f;
    float planeTolerance = 0.0007f;
    uint8_t convexMeshCookingType = ConvexMeshCookingType::eQUICKHULL;
    float meshSizePerformanceTradeOff = 0.55f;
    uint32_t gaussMapLimit = 32;
    explicit CookingParams(const TolerancesScale& s = TolerancesScale()) : scale(s) {}
};

class PhysicsCooking {
public:
    // Null (reported) for a description that is not valid, indices beyond the points, or points
    // that are not finite.
    TriangleMesh* createTriangleMesh(const TriangleMeshDesc& desc, PhysicsInsertionCallback& insertion) const;
    // The hull of the points; null (reported) when they span no volume or the hull has more
    // corners than the vertex limit allows (at most the cooked format's limit).
    ConvexMesh* createConvexMesh(const ConvexMeshDesc& desc, PhysicsInsertionCallback& insertion) const;
    const CookingParams& getParams() const { return m_Params; }
    void setParams(const CookingParams& params) { m_Params = params; }
    void release();

private:
    friend PhysicsCooking* CreatePhysicsCooking(uint32_t, PhysicsFoundation&, const CookingParams&);
    explicit PhysicsCooking(const CookingParams& params) : m_Params(params) {}
    ~PhysicsCooking() = default;

    CookingParams m_Params;
};

PhysicsCooking* CreatePhysicsCooking(uint32_t version, PhysicsFoundation& foundation, const CookingParams& params);

} // namespace platform
