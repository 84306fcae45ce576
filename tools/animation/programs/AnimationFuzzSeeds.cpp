// animation_fuzz_seeds <folder>: writes the seed files of the animation fuzz target the folder is
// named after (scripts/fuzz.sh passes <build>/fuzz-seeds/<target>); any other name gets the seeds
// of every type, in one subfolder each.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/animation/AnimationFuzzHarness.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: animation_fuzz_seeds <folder>\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    EAnimationFuzzType type;
    if (FindAnimationFuzzType(folder.filename().string().c_str(), type)) return WriteAnimationFuzzSeeds(type, argv[1]) ? 0 : 1;
    bool ok = true;
    for (uint8_t t = 0; t <= uint8_t(EAnimationFuzzType::SelectMatrix); ++t) {
        const auto each = static_cast<EAnimationFuzzType>(t);
        ok = WriteAnimationFuzzSeeds(each, (folder / GetAnimationFuzzTargetName(each)).string().c_str()) && ok;
    }
    return ok ? 0 : 1;
}
