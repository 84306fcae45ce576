#include "tools/physics/PhysicsKitHost.h"

#include <cstdio>
#include <cstdlib>

#include "platform/physics/Physics.h"

void* ZKitHeapAllocator::allocate(size_t size, const char*, const char*, int) {
    return std::aligned_alloc(16, (size + 15) & ~size_t(15));
}

void ZKitHeapAllocator::deallocate(void* block) { std::free(block); }

void ZKitErrorPrinter::reportError(uint32_t, const char* message, const char*, int) {
    if (m_pPrefix != nullptr) std::fprintf(stderr, "%s: %s\n", m_pPrefix, message);
}

void ZKitCallerDispatcher::RunHeld() {
    while (!m_Tasks.empty()) {
        platform::PhysicsBaseTask* task = m_Tasks.front();
        m_Tasks.pop_front();
        task->run();
        task->release();
    }
}

ZPhysicsKitHost::ZPhysicsKitHost(const char* errorPrefix) : m_Errors(errorPrefix) {
    m_pFoundation = platform::CreatePhysicsFoundation(platform::kFoundationVersion, m_Allocator, m_Errors);
    if (m_pFoundation == nullptr) return;
    m_pPhysics = platform::CreatePhysics(platform::kPhysicsVersion, *m_pFoundation, platform::TolerancesScale());
    if (m_pPhysics == nullptr) return;
    m_pCooking = platform::CreatePhysicsCooking(platform::kPhysicsVersion, *m_pFoundation, platform::CookingParams());
}

ZPhysicsKitHost::~ZPhysicsKitHost() {
    m_Dispatcher.RunHeld();
    if (m_pCooking != nullptr) m_pCooking->release();
    if (m_pPhysics != nullptr) m_pPhysics->release();
    if (m_pFoundation != nullptr) m_pFoundation->release();
}

platform::TriangleMeshDesc SGridFloor::Desc() const {
    platform::TriangleMeshDesc desc;
    desc.points = {uint32_t(m_aPoints.size() / 3), 12, m_aPoints.data()};
    desc.triangles = {uint32_t(m_aTriangles.size() / 3), 12, m_aTriangles.data()};
    return desc;
}

SGridFloor MakeGridFloor(int cells, float side, float z) {
    SGridFloor floor;
    const float half = 0.5f * side * float(cells);
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) floor.m_aPoints.insert(floor.m_aPoints.end(), {float(i) * side - half, float(j) * side - half, z});
    }
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            const uint32_t a = uint32_t(j * (cells + 1) + i), b = a + 1, c = a + uint32_t(cells) + 1, d = c + 1;
            floor.m_aTriangles.insert(floor.m_aTriangles.end(), {a, b, d, a, d, c});
        }
    }
    return floor;
}

namespace {
const float kCubeCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                  {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
const uint32_t kCubeFaces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                    {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
} // namespace

platform::ConvexMeshDesc CubeHullDesc() {
    platform::ConvexMeshDesc desc;
    desc.points = {8, 12, kCubeCorners};
    return desc;
}

platform::TriangleMeshDesc CubeTrianglesDesc() {
    platform::TriangleMeshDesc desc;
    desc.points = {8, 12, kCubeCorners};
    desc.triangles = {12, 12, kCubeFaces};
    return desc;
}

bool WriteFileBytes(const char* path, const void* data, size_t size) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) std::fprintf(stderr, "cannot write %s\n", path);
    return written && closed;
}
