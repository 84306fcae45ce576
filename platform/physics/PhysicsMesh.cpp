#include "platform/physics/PhysicsMesh.h"

#include <cmath>
#include <cstring>

#include "BulletCollision/CollisionDispatch/btInternalEdgeUtility.h"
#include "platform/physics/CookedMeshFormat.h"
#include "platform/physics/PhysicsBullet.h"
#include "platform/physics/PhysicsFoundation.h"
#include "platform/physics/PhysicsStreams.h"

namespace platform {

using namespace physics_detail;

// ---- PhysicsMeshBase ------------------------------------------------------------------------------

void PhysicsMeshBase::release() {
    if (m_nReferences.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    this->~PhysicsMeshBase();
    Deallocate(this);
}

PhysicsMeshBase::~PhysicsMeshBase() {
    Deallocate(m_pVertices);
    Deallocate(m_pTriangles);
}

void PhysicsMeshBase::TakeArrays(Vec3* vertices, uint32_t vertexCount, uint32_t* triangles, uint32_t triangleCount) {
    m_pVertices = vertices;
    m_nVertexCount = vertexCount;
    m_pTriangles = triangles;
    m_nTriangleCount = triangleCount;
    m_LocalBounds = Bounds3::Empty();
    for (uint32_t i = 0; i < vertexCount; ++i) m_LocalBounds.include(vertices[i]);
}

// ---- TriangleMesh -------------------------------------------------------------------------------

TriangleMesh* TriangleMesh::Create(Vec3* vertices, uint32_t vertexCount, uint32_t* triangles, uint32_t triangleCount) {
    void* block = Allocate(sizeof(TriangleMesh), "TriangleMesh", __FILE__, __LINE__);
    if (block == nullptr) {
        Deallocate(vertices);
        Deallocate(triangles);
        return nullptr;
    }
    auto* mesh = new (block) TriangleMesh();
    mesh->TakeArrays(vertices, vertexCount, triangles, triangleCount);
    if (triangleCount == 0 || vertexCount == 0) return mesh;
    mesh->m_pMeshInterface = new btTriangleIndexVertexArray(int(triangleCount), reinterpret_cast<int*>(triangles),
                                                            int(3 * sizeof(uint32_t)), int(vertexCount),
                                                            reinterpret_cast<btScalar*>(vertices), int(sizeof(Vec3)));
    mesh->m_pMeshInterface->setPremadeAabb(ToBt(mesh->m_LocalBounds.minimum), ToBt(mesh->m_LocalBounds.maximum));
    mesh->m_pHierarchy = new btBvhTriangleMeshShape(mesh->m_pMeshInterface, true, true);
    mesh->m_pEdgeInfo = new btTriangleInfoMap();
    btGenerateInternalEdgeInfo(mesh->m_pHierarchy, mesh->m_pEdgeInfo);
    return mesh;
}

TriangleMesh::~TriangleMesh() {
    delete m_pEdgeInfo;
    delete m_pHierarchy;
    delete m_pMeshInterface;
}

// ---- ConvexMesh ---------------------------------------------------------------------------------

ConvexMesh* ConvexMesh::Create(Vec3* vertices, uint32_t vertexCount, uint32_t* triangles, uint32_t triangleCount) {
    auto fail = [&](const char* why) -> ConvexMesh* {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "convex mesh refused: %s", why);
        Deallocate(vertices);
        Deallocate(triangles);
        return nullptr;
    };
    if (vertexCount < 4 || triangleCount < 4) return fail("fewer than four corners or faces");
    // A closed surface's face areas (as vectors) sum to zero; a convex one has every corner on
    // the inner side of every face plane.
    Bounds3 bounds = Bounds3::Empty();
    for (uint32_t i = 0; i < vertexCount; ++i) bounds.include(vertices[i]);
    const float size = (bounds.maximum - bounds.minimum).maxElement();
    const float tolerance = 1e-3f * (size > 1.0f ? size : 1.0f);
    auto* planes = static_cast<float*>(Allocate(sizeof(float) * 4 * triangleCount, "convex planes", __FILE__, __LINE__));
    if (planes == nullptr) return fail("out of memory");
    for (uint32_t t = 0; t < triangleCount; ++t) {
        const Vec3& a = vertices[triangles[3 * t]];
        const Vec3& b = vertices[triangles[3 * t + 1]];
        const Vec3& c = vertices[triangles[3 * t + 2]];
        Vec3 n = (b - a).cross(c - a);
        const float length = n.magnitude();
        if (!(length > 1e-12f)) {
            Deallocate(planes);
            return fail("a degenerate face");
        }
        n *= 1.0f / length;
        const float d = -n.dot(a);
        for (uint32_t v = 0; v < vertexCount; ++v) {
            if (n.dot(vertices[v]) + d > tolerance) {
                Deallocate(planes);
                return fail("not convex, or a face wound inwards");
            }
        }
        planes[4 * t] = n.x;
        planes[4 * t + 1] = n.y;
        planes[4 * t + 2] = n.z;
        planes[4 * t + 3] = d;
    }
    Vec3 areaSum;
    float areaTotal = 0.0f;
    for (uint32_t t = 0; t < triangleCount; ++t) {
        const Vec3& a = vertices[triangles[3 * t]];
        const Vec3 n = (vertices[triangles[3 * t + 1]] - a).cross(vertices[triangles[3 * t + 2]] - a);
        areaSum += n;
        areaTotal += n.magnitude();
    }
    if (areaSum.magnitude() > 1e-3f * areaTotal) {
        Deallocate(planes);
        return fail("the faces do not close the hull");
    }
    const MassProperties mass = ComputeSolidMassProperties(vertices, triangles, triangleCount);
    if (!(mass.mass > 0.0f) || !std::isfinite(mass.mass)) {
        Deallocate(planes);
        return fail("no volume");
    }
    void* block = Allocate(sizeof(ConvexMesh), "ConvexMesh", __FILE__, __LINE__);
    if (block == nullptr) {
        Deallocate(planes);
        return fail("out of memory");
    }
    auto* mesh = new (block) ConvexMesh();
    mesh->TakeArrays(vertices, vertexCount, triangles, triangleCount);
    mesh->m_pPlanes = planes;
    mesh->m_MassProperties = mass;
    return mesh;
}

ConvexMesh::~ConvexMesh() { Deallocate(m_pPlanes); }

namespace physics_detail {

MassProperties ComputeSolidMassProperties(const Vec3* vertices, const uint32_t* triangles, uint32_t triangleCount) {
    // Sum of signed tetrahedra (origin, a, b, c): volume, first moment and second moment
    // (covariance) of each, the covariance of a tetrahedron with a corner at the origin being
    // v / 20 (a a^T + b b^T + c c^T + s s^T) with s = a + b + c.
    double volume = 0.0;
    double first[3] = {0.0, 0.0, 0.0};
    double covariance[3][3] = {};
    for (uint32_t t = 0; t < triangleCount; ++t) {
        const Vec3& a = vertices[triangles[3 * t]];
        const Vec3& b = vertices[triangles[3 * t + 1]];
        const Vec3& c = vertices[triangles[3 * t + 2]];
        const double v = double(a.dot(b.cross(c))) / 6.0;
        volume += v;
        const double s[3] = {double(a.x) + b.x + c.x, double(a.y) + b.y + c.y, double(a.z) + b.z + c.z};
        for (int i = 0; i < 3; ++i) first[i] += v * s[i] / 4.0;
        const Vec3* corners[3] = {&a, &b, &c};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                double sum = s[i] * s[j];
                for (const Vec3* p : corners) sum += double((*p)[i]) * double((*p)[j]);
                covariance[i][j] += v / 20.0 * sum;
            }
        }
    }
    MassProperties result;
    if (!(volume > 0.0)) return result;
    const double com[3] = {first[0] / volume, first[1] / volume, first[2] / volume};
    // Covariance about the centre of mass, then the inertia tensor trace(C) I - C.
    double c[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c[i][j] = covariance[i][j] - volume * com[i] * com[j];
    const double trace = c[0][0] + c[1][1] + c[2][2];
    result.mass = float(volume);
    result.centerOfMass = Vec3(float(com[0]), float(com[1]), float(com[2]));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) result.inertiaTensor(i, j) = float((i == j ? trace : 0.0) - c[i][j]);
    return result;
}

bool ReadCookedMesh(IPhysicsInputStream& stream, uint32_t expectedMagic, Vec3*& vertices, uint32_t& vertexCount,
                    uint32_t*& triangles, uint32_t& triangleCount) {
    vertices = nullptr;
    triangles = nullptr;
    vertexCount = triangleCount = 0;
    const char* kind = expectedMagic == cooked::kConvexMeshMagic ? "convex" : "triangle";
    cooked::SHeader header;
    if (stream.read(&header, sizeof header) != sizeof header) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "cooked %s mesh: the data ends inside the header", kind);
        return false;
    }
    if (header.m_nMagic != expectedMagic || header.m_nVersion != cooked::kVersion || header.m_nReserved != 0) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "cooked %s mesh: not a version %u record of this kind",
                             kind, cooked::kVersion);
        return false;
    }
    const bool convex = expectedMagic == cooked::kConvexMeshMagic;
    const uint32_t maxVertices = convex ? cooked::kMaxConvexVertices : cooked::kMaxTriangleMeshVertices;
    const uint32_t maxTriangles = convex ? cooked::kMaxConvexTriangles : cooked::kMaxTriangleMeshTriangles;
    if (header.m_nVertexCount > maxVertices || header.m_nTriangleCount > maxTriangles ||
        uint64_t(header.m_nLength) != cooked::RecordLength(header.m_nVertexCount, header.m_nTriangleCount)) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER,
                             "cooked %s mesh: counts %u, %u and length %u do not agree or exceed the limits", kind,
                             header.m_nVertexCount, header.m_nTriangleCount, header.m_nLength);
        return false;
    }
    // A stream that knows its length must still hold the whole record.
    if (auto* data = dynamic_cast<IPhysicsInputData*>(&stream)) {
        const uint32_t left = data->getLength() > data->tell() ? data->getLength() - data->tell() : 0;
        if (uint64_t(header.m_nLength) - cooked::kHeaderSize > left) {
            VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER,
                                 "cooked %s mesh: the record of %u bytes is longer than the data left", kind,
                                 header.m_nLength);
            return false;
        }
    }
    const uint32_t nv = header.m_nVertexCount;
    const uint32_t nt = header.m_nTriangleCount;
    auto* v = static_cast<Vec3*>(Allocate(sizeof(Vec3) * (nv ? nv : 1), "mesh vertices", __FILE__, __LINE__));
    auto* t = static_cast<uint32_t*>(Allocate(sizeof(uint32_t) * 3 * (nt ? nt : 1), "mesh triangles", __FILE__, __LINE__));
    auto fail = [&](const char* why) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "cooked %s mesh: %s", kind, why);
        Deallocate(v);
        Deallocate(t);
        return false;
    };
    if (v == nullptr || t == nullptr) return fail("out of memory");
    static_assert(sizeof(Vec3) == 12);
    if (stream.read(v, 12 * nv) != 12 * nv) return fail("the data ends inside the vertices");
    if (stream.read(t, 12 * nt) != 12 * nt) return fail("the data ends inside the triangles");
    for (uint32_t i = 0; i < nv; ++i) {
        if (!v[i].isFinite()) return fail("a vertex is not a finite point");
    }
    for (uint32_t i = 0; i < 3 * nt; ++i) {
        if (t[i] >= nv) return fail("a triangle names a vertex beyond the vertex count");
    }
    vertices = v;
    triangles = t;
    vertexCount = nv;
    triangleCount = nt;
    return true;
}

} // namespace physics_detail

} // namespace platform
