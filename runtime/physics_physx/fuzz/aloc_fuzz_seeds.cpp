// Writes the seed resources of the "ALOC" reader's fuzz target into the folder given as the one
// argument: resources of each block kind, and one of them all, made by the authoring kit with
// meshes cooked by the physics kit.
#include <cstdio>
#include <vector>

#include "system/physics/ZPhysXUserStream.h"
#include "tools/physics/CookedMeshWriter.h"
#include "tools/physics/PhysicsKitHost.h"
#include "tools/physics/ZAlocWriter.h"

namespace {

int s_nWritten = 0;

bool WriteSeed(const char* folder, const ZAlocWriter& writer) {
    const std::vector<uint8_t> bytes = writer.Write();
    char path[1024];
    std::snprintf(path, sizeof path, "%s/seed_%02d.aloc", folder, s_nWritten++);
    return WriteFileBytes(path, bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: aloc_fuzz_seeds <folder>\n");
        return 2;
    }
    const char* folder = argv[1];
    std::vector<uint8_t> hull, triangles;
    {
        ZPhysicsKitHost kit("aloc_fuzz_seeds");
        if (!kit.IsValid()) return 1;
        ZPhysXUserStream hullOut;
        if (CookConvexMesh(kit.Cooking(), kit.Physics(), CubeHullDesc(), hullOut)) {
            hull.assign(hullOut.GetData(), hullOut.GetData() + hullOut.getLength());
        }
        ZPhysXUserStream triangleOut;
        if (CookTriangleMesh(kit.Cooking(), kit.Physics(), CubeTrianglesDesc(), triangleOut)) {
            triangles.assign(triangleOut.GetData(), triangleOut.GetData() + triangleOut.getLength());
        }
    }
    if (hull.empty() || triangles.empty()) {
        std::fprintf(stderr, "aloc_fuzz_seeds: the kit refused the seed meshes\n");
        return 1;
    }

    bool ok = true;
    SAlocPose turned;
    turned.m_aPosition[2] = 1.5f;
    turned.m_aRotation[0] = 0.7071068f;
    turned.m_aRotation[3] = 0.7071068f;
    {
        ZAlocWriter primitives;
        primitives.m_aPrimitives = {SAlocPrimitive::Sphere(0.5f, 1), SAlocPrimitive::Capsule(0.3f, 0.6f, 2, 1, turned),
                                    SAlocPrimitive::Box(1, 2, 0.5f, 3, 2)};
        ok &= WriteSeed(folder, primitives);
    }
    {
        ZAlocWriter convexes;
        convexes.m_aConvexes.push_back(SAlocConvex{4, 1, turned, hull});
        ok &= WriteSeed(folder, convexes);
    }
    {
        ZAlocWriter meshes;
        meshes.m_aTriangleMeshes.push_back(SAlocTriangleMesh{1, 0, triangles});
        meshes.m_nCollisionFlags = 1;
        ok &= WriteSeed(folder, meshes);
    }
    {
        ZAlocWriter bones;
        bones.m_aPrimitives.push_back(SAlocPrimitive::Sphere(0.2f));
        bones.m_aBodies = {
            SAlocBoneBody{1, 0, "Pelvis", 1, 0, 7, "", {2}, {SAlocPrimitive::Sphere(0.2f)}, {}},
            SAlocBoneBody{2, 1, "Spine", 0, 1, 0, "[assembly:/physics/spine.aloc].pc_coll", {1, 3}, {}, {}},
            SAlocBoneBody{3, 2, "Head", 0, 0, 0, "", {}, {SAlocPrimitive::Capsule(0.1f, 0.2f)},
                          {SAlocConvex{0, 0, SAlocPose(), hull}}},
        };
        bones.m_aKinematicParts.push_back(SAlocKinematicPart{0, 42, "Hand", {SAlocPrimitive::Box(0.1f, 0.1f, 0.1f)}});
        bones.m_nCollisionFlags = 0x33;
        ok &= WriteSeed(folder, bones);
    }
    {
        ZAlocWriter all;
        all.m_aConvexes.push_back(SAlocConvex{3, 1, SAlocPose(), hull});
        all.m_aTriangleMeshes.push_back(SAlocTriangleMesh{1, 0, triangles});
        all.m_aPrimitives.push_back(SAlocPrimitive::Capsule(0.3f, 0.5f, 5, 2));
        all.m_aBodies = {SAlocBoneBody{1, 0, "Root", 0, 0, 0, "", {}, {SAlocPrimitive::Sphere(0.3f)}, {}}};
        all.m_aKinematicParts.push_back(SAlocKinematicPart{0, 1, "Root", {}});
        ok &= WriteSeed(folder, all);
    }
    return ok ? 0 : 1;
}
