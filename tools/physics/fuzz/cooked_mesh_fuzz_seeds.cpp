// Writes the seed records of the cooked mesh reader's fuzz target into the folder given as the one
// argument: triangle meshes and convex hulls cooked by the kit and written by the authoring kit.
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/physics/PhysicsCooking.h"
#include "system/physics/ZPhysXUserStream.h"
#include "tools/physics/CookedMeshWriter.h"
#include "tools/physics/PhysicsKitHost.h"

using namespace platform;

namespace {

int s_nWritten = 0;

bool WriteSeed(const char* folder, const ZPhysXUserStream& stream) {
    char path[1024];
    std::snprintf(path, sizeof path, "%s/seed_%02d.cooked", folder, s_nWritten++);
    return WriteFileBytes(path, stream.GetData(), stream.getLength());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cooked_mesh_fuzz_seeds <folder>\n");
        return 2;
    }
    const char* folder = argv[1];
    ZPhysicsKitHost kit("cooked_mesh_fuzz_seeds");
    if (!kit.IsValid()) return 1;
    bool ok = true;
    auto triangles = [&](const TriangleMeshDesc& desc) {
        ZPhysXUserStream out;
        ok &= CookTriangleMesh(kit.Cooking(), kit.Physics(), desc, out) && WriteSeed(folder, out);
    };
    auto hull = [&](const ConvexMeshDesc& desc) {
        ZPhysXUserStream out;
        ok &= CookConvexMesh(kit.Cooking(), kit.Physics(), desc, out) && WriteSeed(folder, out);
    };

    // A cube as triangles and as a hull.
    triangles(CubeTrianglesDesc());
    hull(CubeHullDesc());
    // A ground of 3 x 3 squares, and its first triangle alone.
    const SGridFloor ground = MakeGridFloor(3, 2.0f);
    TriangleMeshDesc groundDesc = ground.Desc();
    triangles(groundDesc);
    groundDesc.triangles.count = 1;
    triangles(groundDesc);
    // A hull of scattered points (the cooking keeps the outer ones) and a wedge.
    std::vector<float> scattered;
    for (int i = 0; i < 24; ++i) {
        const float a = float(i) * 0.7f;
        scattered.insert(scattered.end(), {std::cos(a) * (1.0f + 0.1f * float(i % 3)), std::sin(a), float(i % 5) * 0.3f - 0.6f});
    }
    ConvexMeshDesc scatteredHull;
    scatteredHull.points = {uint32_t(scattered.size() / 3), 12, scattered.data()};
    hull(scatteredHull);
    const float wedge[6][3] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 1}, {0, 1, 1}};
    ConvexMeshDesc wedgeHull;
    wedgeHull.points = {6, 12, wedge};
    hull(wedgeHull);
    return ok ? 0 : 1;
}
