// vantor3-navmesh: bakes one of the test scenes into a NAVP file.
//
//   vantor3-navmesh two-rooms out.navp
//   vantor3-navmesh pillar-hall out.navp [side] [spacing]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/navmesh/NavmeshBaker.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s two-rooms|pillar-hall out.navp [side spacing]\n", argv[0]);
        return 2;
    }
    navbake::Geometry geometry;
    if (std::strcmp(argv[1], "two-rooms") == 0) {
        geometry = navbake::TwoRooms();
    } else if (std::strcmp(argv[1], "pillar-hall") == 0) {
        const float side = argc > 3 ? float(std::atof(argv[3])) : 367.0f;
        const float spacing = argc > 4 ? float(std::atof(argv[4])) : 3.0f;
        if (!(side > 0.0f) || !(spacing > 1.0f)) {
            std::fprintf(stderr, "side must be above 0 and spacing above 1\n");
            return 2;
        }
        geometry = navbake::PillarHall(side, spacing);
    } else {
        std::fprintf(stderr, "unknown scene %s\n", argv[1]);
        return 2;
    }
    navbake::Result result;
    std::string error;
    if (!navbake::Bake(geometry, navbake::Settings{}, false, result, error)) {
        std::fprintf(stderr, "bake failed: %s\n", error.c_str());
        return 1;
    }
    FILE* f = std::fopen(argv[2], "wb");
    if (f == nullptr || std::fwrite(result.navp.data(), 1, result.navp.size(), f) != result.navp.size() ||
        std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %zu polygons, %zu vertices, %d tiles, %zu bytes\n", argv[2], result.mesh.graphs[0].polygons.size(),
                result.mesh.graphs[0].vertices.size(), result.tiles, result.navp.size());
    return 0;
}
