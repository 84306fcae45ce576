// libFuzzer target: the NAVP reader and, for data it accepts, adding the navmesh to the kit and
// running a few queries over it.
#include <cstddef>
#include <cstdint>

#include "platform/nav/NavSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform;
    if (!ReadNavMeshData(data, size, nullptr, nullptr)) return 0;
    if (NavSystem::Get() == nullptr) {
        NavSystem::Start(NavStartParameters{});
        NavSystem::Get()->CreateDefaultWorldSpace();
    }
    NavSystem* kit = NavSystem::Get();
    const float identity[4] = {1, 0, 0, 0};
    NavMeshSpace* space = kit->AddNavMesh(data, size, NavVec3{0, 0, 0}, identity);
    if (space == nullptr) __builtin_trap(); // the reader accepted it, so the kit must
    NavLockScope lock(kit);
    NavPolygon* found[8];
    const uint32_t n = kit->FindCandidates(NavVec3{0, 0, 0}, 1e30f, nullptr, found, 8);
    if (n >= 2) {
        NavPath* path = kit->FindPath(found[0], NavVec3{0, 0, 0}, found[n - 1], NavVec3{1, 1, 0}, NavDefaultFilter(), {});
        kit->Release(path);
        kit->CorridorTest(found[0], found[0]->Vertex(0), found[n - 1], found[n - 1]->Vertex(0), NavDefaultFilter(), nullptr);
    }
    kit->RemoveNavMesh(space);
    return 0;
}
