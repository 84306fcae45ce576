// Writes seed inputs of the AIRG reader's fuzz target into the folder given: small regular grids,
// one with holes, heights and four-way links, one with two visibility layers and a partial view.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/aigrid/AIGridBuilder.h"

namespace {

bool Write(const std::string& path, const aigrid::SRegularGrid& description) {
    SReasoningGrid grid;
    std::string error;
    if (!aigrid::BuildRegularGrid(description, grid, error)) return false;
    const std::vector<uint8_t> image = aigrid::WriteGridImage(grid);
    FILE* f = image.empty() ? nullptr : std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    aigrid::SRegularGrid small;
    small.columns = 4;
    small.rows = 3;
    small.visibilityRange = 1;
    aigrid::SRegularGrid holes;
    holes.columns = 8;
    holes.rows = 8;
    holes.spacing = 2.0f;
    holes.originX = -8.0f;
    holes.diagonalLinks = false;
    holes.keep = [](int32_t c, int32_t r) { return (c + 2 * r) % 5 != 0; };
    holes.height = [](float x, float) { return x * 0.25f; };
    aigrid::SRegularGrid layered;
    layered.columns = 6;
    layered.rows = 5;
    layered.visibilityRange = 2;
    layered.layer = [](int32_t c, int32_t) { return int16_t(c < 3 ? 0 : 7); };
    layered.sees = [](int32_t, int32_t fr, int32_t, int32_t tr, int32_t plane) { return plane == 0 || fr == tr; };
    const bool ok = Write(folder + "/small.airg", small) && Write(folder + "/holes.airg", holes) &&
                    Write(folder + "/layered.airg", layered);
    return ok ? 0 : 1;
}
