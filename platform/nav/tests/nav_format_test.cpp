#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/nav/NavMeshFormat.h"
#include "platform/nav/testing/NavTestMeshes.h"

using namespace platform;

namespace {

void PutU32(std::vector<uint8_t>& d, size_t at, uint32_t v) { std::memcpy(&d[at], &v, 4); }
uint32_t GetU32(const std::vector<uint8_t>& d, size_t at) {
    uint32_t v;
    std::memcpy(&v, &d[at], 4);
    return v;
}

// Offsets inside the first graph of data written for a mesh.
struct Layout {
    uint32_t vertices, polygons, corners, neighbours;
};
Layout LayoutOf(const std::vector<uint8_t>& d) {
    return {GetU32(d, 32 + 16), GetU32(d, 32 + 20), GetU32(d, 32 + 24), GetU32(d, 32 + 28)};
}

} // namespace

TEST(NavMeshFormat, WrittenMeshReadsBackTheSame) {
    NavMeshDescription mesh = navtest::TwoRooms();
    mesh.graphs[0].polygons[3].areaFlags = 0x10000001;
    mesh.graphs[0].polygons[3].costClass = 7;
    mesh.graphs[0].links.push_back({0, 5, {0.5f, 0.5f, 0}, {5.5f, 0.5f, 0}, kNavLinkBothWays});
    const std::vector<uint8_t> data = WriteNavMeshData(mesh);
    EXPECT_EQ(GetU32(data, 0), kNavpMagic);
    EXPECT_EQ(std::memcmp(data.data(), "NAVP", 4), 0);
    NavMeshDescription back;
    std::string error;
    ASSERT_TRUE(ReadNavMeshData(data.data(), data.size(), &back, &error)) << error;
    ASSERT_EQ(back.graphs.size(), 1u);
    const auto& g = back.graphs[0];
    EXPECT_EQ(g.polygons.size(), mesh.graphs[0].polygons.size());
    EXPECT_EQ(g.polygons[3].areaFlags, 0x10000001u);
    EXPECT_EQ(g.polygons[3].costClass, 7);
    EXPECT_EQ(g.polygons[3].neighbours, mesh.graphs[0].polygons[3].neighbours);
    ASSERT_EQ(g.links.size(), 1u);
    EXPECT_EQ(g.links[0].to, 5u);
    EXPECT_FLOAT_EQ(g.links[0].end.x, 5.5f);
}

// Every damage is refused with a reason, and never read out of bounds (the sanitizer builds and
// the fuzz target check the latter).
TEST(NavMeshFormat, DamagedDataIsRefused) {
    const std::vector<uint8_t> good = navtest::TwoRoomsData();
    const Layout at = LayoutOf(good);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"wrong magic", [](auto& d) { d[0] = 'X'; }},
        {"unknown version", [](auto& d) { PutU32(d, 4, 2); }},
        {"size field too large", [](auto& d) { PutU32(d, 8, GetU32(d, 8) + 4); }},
        {"cut short", [](auto& d) { d.resize(d.size() - 4); }},
        {"no graphs", [](auto& d) { PutU32(d, 12, 0); }},
        {"33 graphs", [](auto& d) { PutU32(d, 12, 33); }},
        {"vertex offset past the end", [](auto& d) { PutU32(d, 32 + 16, uint32_t(d.size())); }},
        {"vertex offset not aligned", [](auto& d) { PutU32(d, 32 + 16, GetU32(d, 32 + 16) + 2); }},
        {"polygon count beyond the data", [](auto& d) { PutU32(d, 32 + 4, 0x3FFFF); }},
        {"corner count beyond 32 bits of bytes", [](auto& d) { PutU32(d, 32 + 8, 0xFFFFFFF0u); }},
        {"vertex index out of range", [at](auto& d) { PutU32(d, at.corners, 0x7FFFFFFF); }},
        {"neighbour index out of range", [at](auto& d) { PutU32(d, at.neighbours + 4, 100000); }},
        {"neighbour is itself", [at](auto& d) { PutU32(d, at.neighbours + 4, 0); }},
        {"neighbour not mutual", [at](auto& d) { PutU32(d, at.neighbours + 4, 5); }},
        {"vertex count 128", [at](auto& d) { d[at.polygons + 4] = 128; }},
        {"vertex count 2", [at](auto& d) { d[at.polygons + 4] = 2; }},
        {"normal vertex 1", [at](auto& d) { d[at.polygons + 5] = 1; }},
        {"cost class 0", [at](auto& d) { d[at.polygons + 6] = 0; }},
        {"cost class 16", [at](auto& d) { d[at.polygons + 6] = 16; }},
        {"not-a-number vertex", [at, nan](auto& d) { std::memcpy(&d[at.vertices + 4], &nan, 4); }},
        {"clockwise polygon", [at](auto& d) {
             // Swap corners 1 and 3 of the first square: same vertices, the other way round.
             const uint32_t c1 = GetU32(d, at.corners + 4), c3 = GetU32(d, at.corners + 12);
             PutU32(d, at.corners + 4, c3);
             PutU32(d, at.corners + 12, c1);
         }},
        {"link past the polygons", [](auto& d) { PutU32(d, 32 + 12, 1); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> d = good;
        c.damage(d);
        std::string error;
        EXPECT_FALSE(ReadNavMeshData(d.data(), d.size(), nullptr, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    EXPECT_TRUE(ReadNavMeshData(good.data(), good.size(), nullptr, nullptr));
    EXPECT_FALSE(ReadNavMeshData(nullptr, 0, nullptr, nullptr));
}

TEST(NavMeshFormat, NeighboursComeFromSharedEdges) {
    const NavGraphDescription g = navtest::GridGraph(2, 1, 1.0f);
    ASSERT_EQ(g.polygons.size(), 2u);
    // Square 0's edge 1 (x = 1) is shared with square 1's edge 3.
    EXPECT_EQ(g.polygons[0].neighbours, (std::vector<int32_t>{-1, 1, -1, -1}));
    EXPECT_EQ(g.polygons[1].neighbours, (std::vector<int32_t>{-1, -1, -1, 0}));
}
