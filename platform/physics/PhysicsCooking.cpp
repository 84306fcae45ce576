#include "platform/physics/PhysicsCooking.h"

#include <cstring>

#include "LinearMath/btConvexHullComputer.h"
#include "platform/physics/CookedMeshFormat.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBullet.h"
#include "platform/physics/PhysicsFoundation.h"
#include "platform/physics/PhysicsMesh.h"

namespace platform {

using namespace physics_detail;

namespace {

Vec3 PointAt(const BoundedData& points, uint32_t i) {
    float xyz[3];
    std::memcpy(xyz, static_cast<const char*>(points.data) + size_t(i) * points.stride, sizeof xyz);
    return Vec3(xyz[0], xyz[1], xyz[2]);
}

uint32_t IndexAt(const TriangleMeshDesc& desc, uint32_t triangle, uint32_t corner) {
    const char* element = static_cast<const char*>(desc.triangles.data) + size_t(triangle) * desc.triangles.stride;
    if (desc.flags & MeshFlag::e16_BIT_INDICES) {
        uint16_t index;
        std::memcpy(&index, element + 2 * corner, 2);
        return index;
    }
    uint32_t index;
    std::memcpy(&index, element + 4 * corner, 4);
    return index;
}

} // namespace

bool TriangleMeshDesc::isValid() const {
    const uint32_t indexSize = (flags & MeshFlag::e16_BIT_INDICES) ? 6 : 12;
    return points.count != 0 && points.data != nullptr && points.stride >= 12 && triangles.count != 0 &&
           triangles.data != nullptr && triangles.stride >= indexSize;
}

bool ConvexMeshDesc::isValid() const {
    return points.count >= 4 && points.data != nullptr && points.stride >= 12 && vertexLimit >= 4;
}

PhysicsCooking* CreatePhysicsCooking(uint32_t version, PhysicsFoundation&, const CookingParams& params) {
    if (version != kPhysicsVersion) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "createCooking: version %08X is not %08X", version, kPhysicsVersion);
        return nullptr;
    }
    void* block = Allocate(sizeof(PhysicsCooking), "PhysicsCooking", __FILE__, __LINE__);
    return block != nullptr ? new (block) PhysicsCooking(params) : nullptr;
}

void PhysicsCooking::release() {
    this->~PhysicsCooking();
    Deallocate(this);
}

TriangleMesh* PhysicsCooking::createTriangleMesh(const TriangleMeshDesc& desc, PhysicsInsertionCallback& insertion) const {
    if (!desc.isValid() || desc.points.count > cooked::kMaxTriangleMeshVertices ||
        desc.triangles.count > cooked::kMaxTriangleMeshTriangles) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "cookTriangleMesh: the description is not valid or too large");
        return nullptr;
    }
    const uint32_t nv = desc.points.count;
    auto* vertices = static_cast<Vec3*>(Allocate(sizeof(Vec3) * nv, "mesh vertices", __FILE__, __LINE__));
    auto* triangles = static_cast<uint32_t*>(Allocate(sizeof(uint32_t) * 3 * desc.triangles.count, "mesh triangles", __FILE__, __LINE__));
    auto fail = [&](const char* why) -> TriangleMesh* {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "cookTriangleMesh: %s", why);
        Deallocate(vertices);
        Deallocate(triangles);
        return nullptr;
    };
    if (vertices == nullptr || triangles == nullptr) return fail("out of memory");
    for (uint32_t i = 0; i < nv; ++i) {
        vertices[i] = PointAt(desc.points, i);
        if (!vertices[i].isFinite()) return fail("a point is not finite");
    }
    uint32_t kept = 0;
    for (uint32_t t = 0; t < desc.triangles.count; ++t) {
        uint32_t index[3];
        for (uint32_t c = 0; c < 3; ++c) {
            index[c] = IndexAt(desc, t, c);
            if (index[c] >= nv) return fail("a triangle names a point beyond the point count");
        }
        // Triangles without area take part in nothing.
        const Vec3 n = (vertices[index[1]] - vertices[index[0]]).cross(vertices[index[2]] - vertices[index[0]]);
        if (!(n.magnitudeSquared() > 0.0f)) continue;
        for (uint32_t c = 0; c < 3; ++c) triangles[3 * kept + c] = index[c];
        ++kept;
    }
    if (kept == 0) return fail("no triangle has an area");
    return insertion.insertTriangleMesh(vertices, nv, triangles, kept);
}

ConvexMesh* PhysicsCooking::createConvexMesh(const ConvexMeshDesc& desc, PhysicsInsertionCallback& insertion) const {
    if (!desc.isValid() || desc.points.count > 1u << 20) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "cookConvexMesh: the description is not valid");
        return nullptr;
    }
    btAlignedObjectArray<btVector3> points;
    points.resize(int(desc.points.count));
    for (uint32_t i = 0; i < desc.points.count; ++i) {
        const Vec3 p = PointAt(desc.points, i);
        if (!p.isFinite()) {
            VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "cookConvexMesh: a point is not finite");
            return nullptr;
        }
        points[int(i)] = ToBt(p);
    }
    btConvexHullComputer hull;
    hull.compute(&points[0].x(), int(sizeof(btVector3)), points.size(), 0.0f, 0.0f);
    const uint32_t limit = desc.vertexLimit < cooked::kMaxConvexVertices ? desc.vertexLimit : cooked::kMaxConvexVertices;
    if (hull.vertices.size() < 4 || uint32_t(hull.vertices.size()) > limit) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER,
                             "cookConvexMesh: the hull has %d corners (4 to %u allowed)", hull.vertices.size(), limit);
        return nullptr;
    }
    const uint32_t nv = uint32_t(hull.vertices.size());
    // Faces are polygons; each becomes a fan of triangles.
    uint32_t triangleCount = 0;
    for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        uint32_t corners = 0;
        const btConvexHullComputer::Edge* e = first;
        do {
            ++corners;
            e = e->getNextEdgeOfFace();
        } while (e != first && corners < nv + 1);
        triangleCount += corners >= 3 ? corners - 2 : 0;
    }
    auto* vertices = static_cast<Vec3*>(Allocate(sizeof(Vec3) * nv, "hull vertices", __FILE__, __LINE__));
    auto* triangles = static_cast<uint32_t*>(Allocate(sizeof(uint32_t) * 3 * (triangleCount ? triangleCount : 1), "hull triangles", __FILE__, __LINE__));
    if (vertices == nullptr || triangles == nullptr) {
        Deallocate(vertices);
        Deallocate(triangles);
        return nullptr;
    }
    Vec3 centroid;
    for (uint32_t i = 0; i < nv; ++i) {
        vertices[i] = FromBt(hull.vertices[int(i)]);
        centroid += vertices[i];
    }
    centroid *= 1.0f / float(nv);
    uint32_t t = 0;
    for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const uint32_t a = uint32_t(first->getSourceVertex());
        const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace();
        uint32_t guard = 0;
        while (e->getNextEdgeOfFace() != first && guard++ < nv && t < triangleCount) {
            triangles[3 * t] = a;
            triangles[3 * t + 1] = uint32_t(e->getSourceVertex());
            triangles[3 * t + 2] = uint32_t(e->getTargetVertex());
            ++t;
            e = e->getNextEdgeOfFace();
        }
    }
    // Faces wind counter-clockwise seen from outside: the centroid lies behind every face.
    for (uint32_t i = 0; i < t; ++i) {
        const Vec3& p0 = vertices[triangles[3 * i]];
        const Vec3 n = (vertices[triangles[3 * i + 1]] - p0).cross(vertices[triangles[3 * i + 2]] - p0);
        if (n.dot(centroid - p0) > 0.0f) std::swap(triangles[3 * i + 1], triangles[3 * i + 2]);
    }
    return insertion.insertConvexMesh(vertices, nv, triangles, t);
}

} // namespace platform
