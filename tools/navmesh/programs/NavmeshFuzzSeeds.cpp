// Writes seed inputs of the NAVP reader's fuzz target into the folder given: the baked two-room
// scene, a small pillar hall, and hand-made meshes with an off-mesh link and two graphs.
#include <cstdio>
#include <string>

#include "platform/nav/testing/NavTestMeshes.h"
#include "tools/navmesh/NavmeshBaker.h"

namespace {

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    navbake::Result rooms, hall;
    std::string error;
    if (!navbake::Bake(navbake::TwoRooms(), navbake::Settings{}, false, rooms, error) ||
        !navbake::Bake(navbake::PillarHall(12.0f, 3.0f), navbake::Settings{}, false, hall, error)) {
        std::fprintf(stderr, "bake failed: %s\n", error.c_str());
        return 1;
    }
    platform::NavMeshDescription linked = platform::navtest::TwoRooms();
    linked.graphs[0].links.push_back({0, 5, {0.5f, 0.5f, 0}, {5.5f, 0.5f, 0}, platform::kNavLinkBothWays});
    linked.graphs.push_back(platform::navtest::GridGraph(2, 2, 1.0f, 30.0f, 0.0f));
    const bool ok = Write(folder + "/two-rooms-baked.navp", rooms.navp) && Write(folder + "/pillar-hall.navp", hall.navp) &&
                    Write(folder + "/two-rooms-grid.navp", platform::navtest::TwoRoomsData()) &&
                    Write(folder + "/linked-two-graphs.navp", platform::WriteNavMeshData(linked));
    return ok ? 0 : 1;
}
