// Writes the seed records of the cooked mesh reader's fuzz target into the folder given as the one
// argument: triangle meshes and convex hulls cooked by the kit and written by the authoring kit.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsCooking.h"
#include "platform/physics/PhysicsFoundation.h"
#include "system/physics/ZPhysXUserStream.h"
#include "tools/physics/CookedMeshWriter.h"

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
        std::fprintf(stderr, "cooked_mesh_fuzz_seeds: %s\n", message);
    }
};

int s_nWritten = 0;

bool WriteSeed(const char* folder, const ZPhysXUserStream& stream) {
    char path[1024];
    std::snprintf(path, sizeof path, "%s/seed_%02d.cooked", folder, s_nWritten++);
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "cooked_mesh_fuzz_seeds: cannot write %s\n", path);
        return false;
    }
    const bool ok = std::fwrite(stream.GetData(), 1, stream.getLength(), file) == stream.getLength();
    return (std::fclose(file) == 0) && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cooked_mesh_fuzz_seeds <folder>\n");
        return 2;
    }
    const char* folder = argv[1];
    ZHeapAllocator allocator;
    ZPrintedErrors errors;
    PhysicsFoundation* foundation = CreatePhysicsFoundation(kFoundationVersion, allocator, errors);
    Physics* physics = CreatePhysics(kPhysicsVersion, *foundation, TolerancesScale());
    PhysicsCooking* cooking = CreatePhysicsCooking(kPhysicsVersion, *foundation, CookingParams());
    bool ok = true;

    // A cube as triangles and as a hull.
    const float cube[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                              {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    const uint32_t faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                   {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    {
        TriangleMeshDesc desc;
        desc.points = {8, 12, cube};
        desc.triangles = {12, 12, faces};
        ZPhysXUserStream out;
        ok &= CookTriangleMesh(*cooking, *physics, desc, out) && WriteSeed(folder, out);
    }
    {
        ConvexMeshDesc desc;
        desc.points = {8, 12, cube};
        ZPhysXUserStream out;
        ok &= CookConvexMesh(*cooking, *physics, desc, out) && WriteSeed(folder, out);
    }
    // A ground of 3 x 3 squares, and a single triangle.
    {
        std::vector<float> points;
        std::vector<uint32_t> triangles;
        for (int j = 0; j <= 3; ++j) {
            for (int i = 0; i <= 3; ++i) points.insert(points.end(), {float(i * 2 - 3), float(j * 2 - 3), float((i + j) % 2) * 0.1f});
        }
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i) {
                const uint32_t a = uint32_t(j * 4 + i), b = a + 1, c = a + 4, d = c + 1;
                triangles.insert(triangles.end(), {a, b, d, a, d, c});
            }
        }
        TriangleMeshDesc desc;
        desc.points = {uint32_t(points.size() / 3), 12, points.data()};
        desc.triangles = {uint32_t(triangles.size() / 3), 12, triangles.data()};
        ZPhysXUserStream out;
        ok &= CookTriangleMesh(*cooking, *physics, desc, out) && WriteSeed(folder, out);
        desc.triangles = {1, 12, triangles.data()};
        ZPhysXUserStream single;
        ok &= CookTriangleMesh(*cooking, *physics, desc, single) && WriteSeed(folder, single);
    }
    // A hull of scattered points (the cooking keeps the outer ones) and a flat-topped wedge.
    {
        std::vector<float> points;
        for (int i = 0; i < 24; ++i) {
            const float a = float(i) * 0.7f;
            points.insert(points.end(), {std::cos(a) * (1.0f + 0.1f * float(i % 3)), std::sin(a), float(i % 5) * 0.3f - 0.6f});
        }
        ConvexMeshDesc desc;
        desc.points = {uint32_t(points.size() / 3), 12, points.data()};
        ZPhysXUserStream out;
        ok &= CookConvexMesh(*cooking, *physics, desc, out) && WriteSeed(folder, out);
        const float wedge[6][3] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 1}, {0, 1, 1}};
        desc.points = {6, 12, wedge};
        ZPhysXUserStream wedgeOut;
        ok &= CookConvexMesh(*cooking, *physics, desc, wedgeOut) && WriteSeed(folder, wedgeOut);
    }

    cooking->release();
    physics->release();
    foundation->release();
    return ok ? 0 : 1;
}
