// Writes the seed resources of the "ALOC" reader's fuzz target into the folder given as the one
// argument: resources of each block kind, and one of them all, made by the authoring kit with
// meshes cooked by the physics kit.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsCooking.h"
#include "platform/physics/PhysicsFoundation.h"
#include "system/physics/ZPhysXUserStream.h"
#include "tools/physics/CookedMeshWriter.h"
#include "tools/physics/ZAlocWriter.h"

using namespace platform;

namespace {

class ZHeapAllocator final : public PhysicsAllocatorCallback {
public:
    void* allocate(size_t size, const char*, const char*, int) override {
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* block) override { std::free(block); }
};

class ZPrintedErrors final : public PhysicsErrorCallback {
public:
    void reportError(uint32_t, const char* message, const char*, int) override {
        std::fprintf(stderr, "aloc_fuzz_seeds: %s\n", message);
    }
};

int s_nWritten = 0;

bool WriteSeed(const char* folder, const ZAlocWriter& writer) {
    const std::vector<uint8_t> bytes = writer.Write();
    char path[1024];
    std::snprintf(path, sizeof path, "%s/seed_%02d.aloc", folder, s_nWritten++);
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "aloc_fuzz_seeds: cannot write %s\n", path);
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return (std::fclose(file) == 0) && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: aloc_fuzz_seeds <folder>\n");
        return 2;
    }
    const char* folder = argv[1];
    ZHeapAllocator allocator;
    ZPrintedErrors errors;
    PhysicsFoundation* foundation = CreatePhysicsFoundation(kFoundationVersion, allocator, errors);
    Physics* physics = CreatePhysics(kPhysicsVersion, *foundation, TolerancesScale());
    PhysicsCooking* cooking = CreatePhysicsCooking(kPhysicsVersion, *foundation, CookingParams());

    const float cube[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                              {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    const uint32_t faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                   {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::vector<uint8_t> hull, triangles;
    {
        ConvexMeshDesc desc;
        desc.points = {8, 12, cube};
        ZPhysXUserStream out;
        if (CookConvexMesh(*cooking, *physics, desc, out)) hull.assign(out.GetData(), out.GetData() + out.getLength());
    }
    {
        TriangleMeshDesc desc;
        desc.points = {8, 12, cube};
        desc.triangles = {12, 12, faces};
        ZPhysXUserStream out;
        if (CookTriangleMesh(*cooking, *physics, desc, out)) {
            triangles.assign(out.GetData(), out.GetData() + out.getLength());
        }
    }
    cooking->release();
    physics->release();
    foundation->release();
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
