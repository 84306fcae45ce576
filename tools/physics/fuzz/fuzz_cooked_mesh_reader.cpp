// Fuzz target of the physics kit's cooked mesh reader. Each input is read through the engine's
// memory stream as a triangle mesh and as a convex hull. A mesh the kit accepts is then used as a
// scene uses it: rays through its bounds, its world bounds, and one step of a scene in which a box
// falls onto it (a hull also carries a body of its own).
#include <cmath>
#include <cstdint>

#include "platform/physics/GeometryQuery.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/PhysicsMesh.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/PhysicsShape.h"
#include "system/physics/ZPhysXUserStream.h"
#include "tools/physics/PhysicsKitHost.h"

using namespace platform;

namespace {

volatile float g_fSink;

uint16_t EverythingCollides(uint32_t, FilterData, uint32_t, FilterData, uint16_t& pairFlags, const void*, uint32_t) {
    pairFlags = PairFlag::eCONTACT_DEFAULT;
    return FilterFlag::eDEFAULT;
}

struct SKit {
    SKit() {
        if (!host.IsValid()) return;
        material = host.Physics().createMaterial(0.5f, 0.5f, 0.1f);
        SceneDesc desc;
        desc.gravity = Vec3(0, 0, -10);
        desc.filterShader = EverythingCollides;
        desc.cpuDispatcher = &host.Dispatcher();
        scene = host.Physics().createScene(desc);
    }
    ZPhysicsKitHost host;
    PhysicsMaterial* material = nullptr;
    PhysicsScene* scene = nullptr;
};

SKit& Kit() {
    static SKit kit;
    return kit;
}

bool Finite(const Bounds3& bounds) {
    return std::isfinite(bounds.minimum.x) && std::isfinite(bounds.minimum.y) && std::isfinite(bounds.minimum.z) &&
           std::isfinite(bounds.maximum.x) && std::isfinite(bounds.maximum.y) && std::isfinite(bounds.maximum.z);
}

// Rays through the mesh's bounds, its world bounds, and a step with a box dropped onto it.
void Use(const GeometryHolder& geometry, const Bounds3& local, ConvexMesh* hull) {
    SKit& kit = Kit();
    const Bounds3 world = GeometryQuery::getWorldBounds(geometry, Transform::Identity());
    g_fSink = world.minimum.x + world.maximum.z;
    if (!Finite(local)) return;
    const Vec3 centre = (local.minimum + local.maximum) * 0.5f;
    const Vec3 extent = local.maximum - local.minimum;
    const float reach = extent.magnitude() + 1.0f;
    if (!std::isfinite(reach)) return;
    const Vec3 directions[3] = {Vec3(0, 0, -1), Vec3(1, 0, 0), Vec3(0.577f, 0.577f, 0.577f)};
    for (const Vec3& direction : directions) {
        RaycastHit hit;
        if (GeometryQuery::raycast(centre - direction * reach, direction, geometry, Transform::Identity(), 2.0f * reach,
                                   HitFlag::eDEFAULT, 1, &hit) != 0) {
            g_fSink = hit.distance + hit.normal.x;
        }
    }
    // Scenes are kept to sizes the library handles.
    if (extent.maxElement() > 1000.0f) return;
    PhysicsShape* shape = kit.host.Physics().createShape(geometry, *kit.material, true);
    if (shape == nullptr) return;
    RigidActor* holder;
    if (hull != nullptr) {
        RigidDynamic* body = kit.host.Physics().createRigidDynamic(Transform::Identity());
        body->attachShape(*shape);
        RigidBodyExt::updateMassAndInertia(*body, 1.0f);
        holder = body;
    } else {
        RigidStatic* ground = kit.host.Physics().createRigidStatic(Transform::Identity());
        ground->attachShape(*shape);
        holder = ground;
    }
    shape->release();
    RigidDynamic* box = kit.host.Physics().createRigidDynamic(Transform(centre + Vec3(0, 0, extent.z * 0.5f + 0.4f)));
    PhysicsShape* boxShape = kit.host.Physics().createShape(BoxGeometry(0.5f, 0.5f, 0.5f), *kit.material, true);
    box->attachShape(*boxShape);
    boxShape->release();
    RigidBodyExt::updateMassAndInertia(*box, 1.0f);
    kit.scene->lockWrite();
    kit.scene->addActor(*holder);
    kit.scene->addActor(*box);
    for (int i = 0; i < 2; ++i) {
        if (kit.scene->simulate(1.0f / 60.0f)) kit.scene->fetchResults(true);
    }
    g_fSink = box->getGlobalPose().p.z;
    kit.scene->removeActor(*box);
    kit.scene->removeActor(*holder);
    kit.scene->unlockWrite();
    kit.host.Dispatcher().RunHeld();
    box->release();
    holder->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SKit& kit = Kit();
    if (kit.scene == nullptr) return 0;
    {
        ZPhysXUserStream stream(data, size);
        if (TriangleMesh* mesh = kit.host.Physics().createTriangleMesh(stream)) {
            g_fSink = float(mesh->getNbTriangles() + mesh->getNbVertices());
            Use(TriangleMeshGeometry(mesh), mesh->getLocalBounds(), nullptr);
            mesh->release();
        }
    }
    {
        ZPhysXUserStream stream(data, size);
        if (ConvexMesh* hull = kit.host.Physics().createConvexMesh(stream)) {
            g_fSink = hull->getMassInformation().mass + float(hull->getNbPlanes());
            Use(ConvexMeshGeometry(hull), hull->getLocalBounds(), hull);
            hull->release();
        }
    }
    return 0;
}
