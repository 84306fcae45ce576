// The fuzz harness of the animation installers, run on its own seeds (as scripts/fuzz.sh starts
// each target): the sample content's resources install and are used; cut or edited ones, empty
// and random inputs fail (state 3) without harm; the same id takes input after input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "tools/animation/AnimationFuzzHarness.h"

namespace {

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr int32_t kFailed = 3, kInstalled = 4;

} // namespace

TEST(AnimationFuzzHarness, SeedsInstallAndBrokenInputsFail) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "vantor-animation-fuzz-seeds";
    std::filesystem::remove_all(root);
    std::mt19937 random(7);
    for (uint8_t t = 0; t <= uint8_t(EAnimationFuzzType::SelectMatrix); ++t) {
        const auto type = static_cast<EAnimationFuzzType>(t);
        EAnimationFuzzType found;
        ASSERT_TRUE(FindAnimationFuzzType(GetAnimationFuzzTargetName(type), found));
        EXPECT_EQ(found, type);
        const std::filesystem::path folder = root / GetAnimationFuzzTargetName(type);
        ASSERT_TRUE(WriteAnimationFuzzSeeds(type, folder.string().c_str()));
        // The originals come first: seed-0 always installs.
        const std::vector<uint8_t> first = ReadFile(folder / "seed-0");
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(RunAnimationFuzzInput(type, first.data(), first.size()), kInstalled) << GetAnimationFuzzTargetName(type);
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::vector<uint8_t> bytes = ReadFile(entry.path());
            const int32_t state = RunAnimationFuzzInput(type, bytes.data(), bytes.size());
            EXPECT_TRUE(state == kFailed || state == kInstalled) << entry.path();
        }
        // Cut to half: fails.
        std::vector<uint8_t> cut(first.begin(), first.begin() + first.size() / 2);
        EXPECT_EQ(RunAnimationFuzzInput(type, cut.data(), cut.size()), kFailed) << GetAnimationFuzzTargetName(type);
        EXPECT_EQ(RunAnimationFuzzInput(type, nullptr, 0), kFailed);
        // Random flips of the original: whatever the state, nothing breaks.
        for (int i = 0; i < 64; ++i) {
            std::vector<uint8_t> flipped = first;
            for (int k = 0; k < 4; ++k) flipped[random() % flipped.size()] ^= uint8_t(1u << (random() % 8));
            const int32_t state = RunAnimationFuzzInput(type, flipped.data(), flipped.size());
            EXPECT_TRUE(state == kFailed || state == kInstalled);
        }
        // And the original again under the same id.
        EXPECT_EQ(RunAnimationFuzzInput(type, first.data(), first.size()), kInstalled);
    }
    std::filesystem::remove_all(root);
}

// Every 8-byte word of every seed, zeroed and then filled with 0x7F bytes: each such input
// installs or fails, and none reads outside its data (a clip whose trajectory or group entries
// word is 0 while its count is not once read through the null word).
TEST(AnimationFuzzHarness, EveryWordZeroedOrLargeIsReadSafely) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "vantor-animation-fuzz-words";
    std::filesystem::remove_all(root);
    for (uint8_t t = 0; t <= uint8_t(EAnimationFuzzType::SelectMatrix); ++t) {
        const auto type = static_cast<EAnimationFuzzType>(t);
        const std::filesystem::path folder = root / GetAnimationFuzzTargetName(type);
        ASSERT_TRUE(WriteAnimationFuzzSeeds(type, folder.string().c_str()));
        const std::vector<uint8_t> seed = ReadFile(folder / "seed-0");
        for (size_t at = 0; at + 8 <= seed.size(); at += 8) {
            for (const uint8_t fill : {uint8_t(0), uint8_t(0x7F)}) {
                std::vector<uint8_t> bytes = seed;
                std::memset(bytes.data() + at, fill, 8);
                const int32_t state = RunAnimationFuzzInput(type, bytes.data(), bytes.size());
                ASSERT_TRUE(state == kFailed || state == kInstalled) << GetAnimationFuzzTargetName(type) << " at " << at;
            }
        }
    }
    std::filesystem::remove_all(root);
}
