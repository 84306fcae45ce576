#include "tools/physics/CookedMeshWriter.h"

#include "platform/physics/CookedMeshFormat.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsCooking.h"
#include "platform/physics/PhysicsMesh.h"
#include "platform/physics/PhysicsStreams.h"

using namespace platform;

namespace {

bool WriteRecord(uint32_t magic, const PhysicsMeshBase& mesh, IPhysicsOutputStream& out) {
    cooked::SHeader header;
    header.m_nMagic = magic;
    header.m_nVersion = cooked::kVersion;
    header.m_nLength = uint32_t(cooked::RecordLength(mesh.getNbVertices(), mesh.getNbTriangles()));
    header.m_nVertexCount = mesh.getNbVertices();
    header.m_nTriangleCount = mesh.getNbTriangles();
    header.m_nReserved = 0;
    const uint32_t vertexBytes = 12 * mesh.getNbVertices();
    const uint32_t triangleBytes = 12 * mesh.getNbTriangles();
    return out.write(&header, sizeof header) == sizeof header &&
           (vertexBytes == 0 || out.write(mesh.getVertices(), vertexBytes) == vertexBytes) &&
           (triangleBytes == 0 || out.write(mesh.getTriangles(), triangleBytes) == triangleBytes);
}

} // namespace

bool WriteCookedTriangleMesh(const TriangleMesh& mesh, IPhysicsOutputStream& out) {
    return WriteRecord(cooked::kTriangleMeshMagic, mesh, out);
}

bool WriteCookedConvexMesh(const ConvexMesh& mesh, IPhysicsOutputStream& out) {
    return WriteRecord(cooked::kConvexMeshMagic, mesh, out);
}

bool CookTriangleMesh(const PhysicsCooking& cooking, Physics& physics, const TriangleMeshDesc& desc, IPhysicsOutputStream& out) {
    TriangleMesh* mesh = cooking.createTriangleMesh(desc, physics.getPhysicsInsertionCallback());
    if (mesh == nullptr) return false;
    const bool written = WriteCookedTriangleMesh(*mesh, out);
    mesh->release();
    return written;
}

bool CookConvexMesh(const PhysicsCooking& cooking, Physics& physics, const ConvexMeshDesc& desc, IPhysicsOutputStream& out) {
    ConvexMesh* mesh = cooking.createConvexMesh(desc, physics.getPhysicsInsertionCallback());
    if (mesh == nullptr) return false;
    const bool written = WriteCookedConvexMesh(*mesh, out);
    mesh->release();
    return written;
}
