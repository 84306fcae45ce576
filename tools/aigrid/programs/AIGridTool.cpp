// vantor3-aigrid: writes a regular test grid into an AIRG file.
//
//   vantor3-aigrid regular out.airg [columns rows spacing range]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/aigrid/AIGridBuilder.h"

int main(int argc, char** argv) {
    if (argc < 3 || std::strcmp(argv[1], "regular") != 0) {
        std::fprintf(stderr, "usage: %s regular out.airg [columns rows spacing range]\n", argv[0]);
        return 2;
    }
    aigrid::SRegularGrid description;
    if (argc > 3) description.columns = std::atoi(argv[3]);
    if (argc > 4) description.rows = std::atoi(argv[4]);
    if (argc > 5) description.spacing = float(std::atof(argv[5]));
    if (argc > 6) description.visibilityRange = std::atoi(argv[6]);
    SReasoningGrid grid;
    std::string error;
    if (!aigrid::BuildRegularGrid(description, grid, error)) {
        std::fprintf(stderr, "cannot build the grid: %s\n", error.c_str());
        return 2;
    }
    const std::vector<uint8_t> image = aigrid::WriteGridImage(grid);
    FILE* f = image.empty() ? nullptr : std::fopen(argv[2], "wb");
    if (f == nullptr || std::fwrite(image.data(), 1, image.size(), f) != image.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %u waypoints, %u bytes of visibility data, %zu bytes\n", argv[2], grid.m_nNodeCount,
                grid.m_pVisibilityData.Size(), image.size());
    return 0;
}
