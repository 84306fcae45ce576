#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/os/DebugOutputCapture.h"
#include "system/physics/ClothMeshHelpers.h"

namespace {

template <typename T>
TArray<T> Array(std::initializer_list<T> values) {
    TArray<T> array;
    for (const T& v : values) array.PushBack(v);
    return array;
}

template <typename T>
std::vector<T> Vec(const TArray<T>& array) {
    return std::vector<T>(array.Data(), array.Data() + array.Size());
}

std::vector<float> Xs(const TArray<float4>& array) {
    std::vector<float> xs;
    for (uint32_t i = 0; i < array.Size(); ++i) xs.push_back(array[i].x);
    return xs;
}

TArray<float4> Points(uint32_t n, float scale = 1.0f) {
    TArray<float4> points;
    for (uint32_t i = 0; i < n; ++i) points.PushBack(float4(float(i) * scale, 0.0f, 0.0f, 1.0f));
    return points;
}

// Ten arrays of one mesh, as ReorderClothVertices takes them.
struct SMesh {
    SClothParticleRanges ranges{};
    TArray<float4> positions, normals, extra;
    TArray<uint32_t> flags;
    TArray<uint8_t> bindings;
    TArray<float> weights;
    TArray<uint16_t> indices;

    bool Reorder() {
        return ReorderClothVertices(ranges, positions, normals, extra, flags, bindings, weights, indices);
    }
};

SClothParticleLinks Links(std::initializer_list<uint16_t> slots) {
    SClothParticleLinks links;
    for (uint16_t& link : links.m_aLinks) link = SClothParticleLinks::kNone;
    uint32_t i = 0;
    for (uint16_t s : slots) links.m_aLinks[i++] = s;
    return links;
}

} // namespace

// ---- ReorderClothVertices -----------------------------------------------------------------------

TEST(ReorderClothVertices, RemovesUnboundWeightsAndRenormalises) {
    struct SCase {
        std::vector<uint8_t> bytes;
        std::vector<float> weights;
        std::vector<float> expected;
    };
    const SCase cases[] = {
        {{1, 0}, {0.5f, 0.5f}, {1.0f, 0.0f}},              // one removed: renormalised
        {{1, 1}, {0.5f, 0.5f}, {0.5f, 0.5f}},              // nothing removed: unchanged
        {{1, 1}, {0.2f, 0.3f}, {0.2f, 0.3f}},              // no renormalising without a removal
        {{0, 0}, {0.5f, 0.5f}, {0.0f, 0.0f}},              // all removed: sum 0, nothing divided
        {{1, 0}, {0.0001f, 0.5f}, {0.0001f, 0.0f}},        // the rest sums to 1/4096 or less
        {{0, 2, 3}, {0.25f, 0.25f, 0.25f}, {0.0f, 0.5f, 0.5f}},
        {{0, 1}, {-0.5f, 1.0f}, {-0.5f, 1.0f}},            // only positive weights are removed
    };
    for (const SCase& c : cases) {
        SMesh mesh;
        mesh.positions = Points(1);
        mesh.flags = Array<uint32_t>({0});
        for (uint8_t b : c.bytes) mesh.bindings.PushBack(b);
        for (float w : c.weights) mesh.weights.PushBack(w);
        ASSERT_TRUE(mesh.Reorder());
        EXPECT_EQ(Vec(mesh.weights), c.expected);
    }
}

TEST(ReorderClothVertices, GroupsByFlagWordAndRemapsEveryArray) {
    SMesh mesh;
    mesh.ranges.m_nFirst = 0xABCD;
    mesh.positions = Points(4);
    mesh.normals = Points(4, 10.0f);
    mesh.extra = Points(4, 100.0f);
    // Groups 2, 1, 0, 0: bits 16 to 23 decide group 0 before the top byte is looked at.
    mesh.flags = Array<uint32_t>({0x01010000u, 0x00010000u, 0x00000000u, 0x01000000u});
    mesh.bindings = Array<uint8_t>({1, 2, 3, 4, 5, 6, 7, 8});
    mesh.weights = Array<float>({0.1f, 0.9f, 0.2f, 0.8f, 0.3f, 0.7f, 0.4f, 0.6f});
    mesh.indices = Array<uint16_t>({0, 1, 2, 3, 0});
    ASSERT_TRUE(mesh.Reorder());

    EXPECT_EQ(Xs(mesh.positions), (std::vector<float>{2, 3, 1, 0}));
    EXPECT_EQ(Xs(mesh.normals), (std::vector<float>{20, 30, 10, 0}));
    EXPECT_EQ(Xs(mesh.extra), (std::vector<float>{200, 300, 100, 0}));
    EXPECT_EQ(Vec(mesh.flags), (std::vector<uint32_t>{0, 0x01000000u, 0x00010000u, 0x01010000u}));
    EXPECT_EQ(Vec(mesh.bindings), (std::vector<uint8_t>{5, 6, 7, 8, 3, 4, 1, 2}));
    EXPECT_EQ(Vec(mesh.weights), (std::vector<float>{0.3f, 0.7f, 0.4f, 0.6f, 0.2f, 0.8f, 0.1f, 0.9f}));
    EXPECT_EQ(Vec(mesh.indices), (std::vector<uint16_t>{3, 2, 0, 1, 3}));

    EXPECT_EQ(mesh.ranges.m_nFirst, 0xABCDu); // not written
    EXPECT_EQ(mesh.ranges.m_nAnchoredCount, 2u);
    EXPECT_EQ(mesh.ranges.m_nSimulatedStart, 2u);
    EXPECT_EQ(mesh.ranges.m_nSimulatedCount, 2u);
    EXPECT_EQ(mesh.ranges.m_nCollisionStart, 3u);
    EXPECT_EQ(mesh.ranges.m_nCollisionCount, 1u);
    EXPECT_EQ(mesh.ranges.m_nParticlesInUse, 4u);
}

TEST(ReorderClothVertices, OptionalArraysAndAnEmptyMesh) {
    SMesh mesh;
    mesh.positions = Points(3);
    mesh.flags = Array<uint32_t>({0x00FF0000u, 0x00000001u, 0x0000FFFFu}); // 1, 0, 0
    mesh.indices = Array<uint16_t>({0, 1, 2});
    ASSERT_TRUE(mesh.Reorder());
    EXPECT_EQ(Xs(mesh.positions), (std::vector<float>{1, 2, 0}));
    EXPECT_TRUE(mesh.normals.IsEmpty());
    EXPECT_TRUE(mesh.bindings.IsEmpty());
    EXPECT_EQ(Vec(mesh.indices), (std::vector<uint16_t>{2, 0, 1}));
    EXPECT_EQ(mesh.ranges.m_nCollisionStart, 3u);
    EXPECT_EQ(mesh.ranges.m_nCollisionCount, 0u);

    SMesh empty;
    empty.ranges.m_nAnchoredCount = 9;
    ASSERT_TRUE(empty.Reorder());
    EXPECT_EQ(empty.ranges.m_nAnchoredCount, 0u);
    EXPECT_EQ(empty.ranges.m_nParticlesInUse, 0u);
}

TEST(ReorderClothVertices, RefusesMismatchedInputAndChangesNothing) {
    platform::DebugOutputCapture capture;
    struct SCase {
        const char* what;
        void (*spoil)(SMesh&);
    };
    const SCase cases[] = {
        {"a flag too few", [](SMesh& m) { m.flags.PopBack(); }},
        {"normals of another count", [](SMesh& m) { m.normals = Points(2); }},
        {"extra of another count", [](SMesh& m) { m.extra = Points(4); }},
        {"binding bytes not whole per vertex", [](SMesh& m) { m.bindings.PushBack(1); m.weights.PushBack(0.5f); }},
        {"weights not one per binding byte", [](SMesh& m) { m.weights.PopBack(); }},
        {"an index naming no vertex", [](SMesh& m) { m.indices.PushBack(3); }},
        {"more vertices than 16-bit indices name", [](SMesh& m) {
             m.positions = Points(0x10001);
             m.flags.Resize(0x10001, 0u);
             m.normals.Clear();
             m.extra.Clear();
             m.bindings.Clear();
             m.weights.Clear();
         }},
    };
    for (const SCase& c : cases) {
        SMesh mesh;
        mesh.positions = Points(3);
        mesh.normals = Points(3);
        mesh.flags = Array<uint32_t>({0x01010000u, 0, 0});
        mesh.bindings = Array<uint8_t>({0, 1, 1, 1, 1, 1});
        mesh.weights = Array<float>({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
        mesh.indices = Array<uint16_t>({0, 1, 2});
        c.spoil(mesh);
        const std::vector<float> xs = Xs(mesh.positions);
        const std::vector<float> weights = Vec(mesh.weights);
        const std::vector<uint16_t> indices = Vec(mesh.indices);
        mesh.ranges.m_nParticlesInUse = 77;
        EXPECT_FALSE(mesh.Reorder()) << c.what;
        EXPECT_EQ(Xs(mesh.positions), xs) << c.what;
        EXPECT_EQ(Vec(mesh.weights), weights) << c.what;
        EXPECT_EQ(Vec(mesh.indices), indices) << c.what;
        EXPECT_EQ(mesh.ranges.m_nParticlesInUse, 77u) << c.what;
    }
    EXPECT_NE(capture.Text().find("ReorderClothVertices"), std::string::npos);
}

TEST(ReorderClothVertices, TheLargestMeshSixteenBitIndicesNameIsAccepted) {
    SMesh mesh;
    mesh.positions = Points(0x10000);
    mesh.flags.Resize(0x10000, 0u);
    mesh.flags[0] = 0x00010000u; // the first vertex goes last
    mesh.indices = Array<uint16_t>({0, 0xFFFF});
    ASSERT_TRUE(mesh.Reorder());
    EXPECT_EQ(Vec(mesh.indices), (std::vector<uint16_t>{0xFFFF, 0xFFFE}));
}

// ---- LabelClothPieces ---------------------------------------------------------------------------

TEST(LabelClothPieces, TwoStripsGiveTwoPieces) {
    // Strip A: 0 - 2 - 4 (links forward in slot 0, back in slot 4); strip B: 1 - 3.
    const SClothParticleLinks links[] = {
        Links({2}), Links({3}), Links({4, 0xFFFF, 0xFFFF, 0xFFFF, 0}), Links({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 1}),
        Links({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 2}),
    };
    TArray<uint16_t> labels;
    uint32_t count = 99;
    ASSERT_TRUE(LabelClothPieces(labels, count, links, 5));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(Vec(labels), (std::vector<uint16_t>{0, 1, 0, 1, 0}));
}

TEST(LabelClothPieces, ReachesThroughEverySlotAndIgnoresIndicesBeyondTheMesh) {
    // 0 reaches 3 only through slot 7 of vertex 2; vertex 1 names a vertex that does not exist.
    const SClothParticleLinks links[] = {
        Links({2}), Links({0xFFFE, 40}), Links({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 3}), Links({}),
        Links({}),
    };
    TArray<uint16_t> labels;
    uint32_t count = 0;
    ASSERT_TRUE(LabelClothPieces(labels, count, links, 5));
    EXPECT_EQ(Vec(labels), (std::vector<uint16_t>{0, 1, 0, 0, 2}));
    EXPECT_EQ(count, 3u);

    ASSERT_TRUE(LabelClothPieces(labels, count, nullptr, 0));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(labels.IsEmpty());
}

TEST(LabelClothPieces, RefusesMoreVerticesThanLabelsCanTellApart) {
    platform::DebugOutputCapture capture;
    std::vector<SClothParticleLinks> links(0x10000, Links({}));
    TArray<uint16_t> labels;
    uint32_t count = 5;
    EXPECT_FALSE(LabelClothPieces(labels, count, links.data(), 0x10000));
    EXPECT_EQ(count, 5u);
    EXPECT_FALSE(LabelClothPieces(labels, count, nullptr, 3));
    // The largest mesh: every vertex alone, the last label 0xFFFE.
    ASSERT_TRUE(LabelClothPieces(labels, count, links.data(), 0xFFFF));
    EXPECT_EQ(count, 0xFFFFu);
    EXPECT_EQ(labels[0xFFFE], 0xFFFE);
}

// ---- MakeQuadBinding ----------------------------------------------------------------------------

TEST(MakeQuadBinding, BilinearWeightsTruncated) {
    struct SCase {
        float u, v;
        uint16_t w0, w1, w2, w3;
    };
    const SCase cases[] = {
        {0.0f, 0.0f, 65535, 0, 0, 0},
        {0.5f, 0.5f, 16383, 16383, 16383, 16383},
        {1.0f, 1.0f, 0, 0, 65535, 0},
        {1.0f, 0.0f, 0, 65535, 0, 0},
        {0.25f, 0.0f, 49151, 16383, 0, 0},
        {2.0f, 0.0f, 0, 65535, 0, 0},     // outside the quad: each weight kept within [0, 1]
        {NAN, 0.0f, 0, 0, 0, 0},          // not a number counts as 0
    };
    for (const SCase& c : cases) {
        SClothRenderBinding record;
        std::memset(&record, 0xCD, sizeof(record));
        ASSERT_TRUE(MakeQuadBinding(record, 10, 11, 12, 13, c.u, c.v));
        EXPECT_EQ(record.m_aIndices[0], 10);
        EXPECT_EQ(record.m_aIndices[3], 13);
        EXPECT_EQ(record.m_aWeights[0], c.w0) << c.u << "," << c.v;
        EXPECT_EQ(record.m_aWeights[1], c.w1) << c.u << "," << c.v;
        EXPECT_EQ(record.m_aWeights[2], c.w2) << c.u << "," << c.v;
        EXPECT_EQ(record.m_aWeights[3], c.w3) << c.u << "," << c.v;
        EXPECT_EQ(record.m_aBound[0], 65535);
        EXPECT_EQ(record.m_aBound[1], 65535);
    }
}

TEST(MakeQuadBinding, EmptyBindingAndIndicesBeyondSixteenBits) {
    const uint8_t expected[20] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    SClothRenderBinding record;
    std::memset(&record, 0xCD, sizeof(record));
    EXPECT_TRUE(MakeQuadBinding(record, 0xFFFF, 1, 2, 3, 0.5f, 0.5f));
    EXPECT_EQ(std::memcmp(&record, expected, 20), 0);

    platform::DebugOutputCapture capture;
    std::memset(&record, 0xCD, sizeof(record));
    EXPECT_FALSE(MakeQuadBinding(record, 1, 2, 0x10000, 3, 0.5f, 0.5f));
    EXPECT_EQ(std::memcmp(&record, expected, 20), 0);
}

// ---- ComputeSkinningFrames ----------------------------------------------------------------------

namespace {

// A 3 x 3 grid in the plane z = 0: slot 0 left, slot 4 right, slot 6 below, slot 2 above.
struct SGrid {
    SClothParticleLinks links[9];
    float4 rest[9];

    SGrid() {
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                const int i = y * 3 + x;
                links[i] = Links({});
                if (x > 0) links[i].m_aLinks[0] = uint16_t(i - 1);
                if (x < 2) links[i].m_aLinks[4] = uint16_t(i + 1);
                if (y > 0) links[i].m_aLinks[6] = uint16_t(i - 3);
                if (y < 2) links[i].m_aLinks[2] = uint16_t(i + 3);
                rest[i] = float4(float(x), float(y), 0.0f, 1.0f);
            }
        }
    }
};

} // namespace

TEST(ComputeSkinningFrames, AnUnmovedClothGetsTheIdentity) {
    SGrid grid;
    SClothSkinningFrame frames[9];
    ASSERT_TRUE(ComputeSkinningFrames(frames, 9, grid.rest, grid.rest, grid.links));
    for (const SClothSkinningFrame& f : frames) {
        EXPECT_EQ(f.m_aColumn0[0], 65534);
        EXPECT_EQ(f.m_aColumn0[1], 32767);
        EXPECT_EQ(f.m_aColumn0[2], 32767);
        EXPECT_EQ(f.m_aColumn1[0], 32767);
        EXPECT_EQ(f.m_aColumn1[1], 65534);
        EXPECT_EQ(f.m_aColumn1[2], 32767);
        EXPECT_NEAR(f.m_aTranslation[0], 0.0f, 1e-6f);
        EXPECT_NEAR(f.m_aTranslation[1], 0.0f, 1e-6f);
        EXPECT_NEAR(f.m_aTranslation[2], 0.0f, 1e-6f);
    }
}

TEST(ComputeSkinningFrames, ARigidlyMovedClothGetsItsRotationAndTranslation) {
    // Current = rest turned a quarter about z, then moved by (1, 2, 3).
    SGrid grid;
    float4 current[9];
    for (int i = 0; i < 9; ++i) current[i] = float4(-grid.rest[i].y + 1.0f, grid.rest[i].x + 2.0f, 3.0f, 1.0f);
    SClothSkinningFrame frames[9];
    ASSERT_TRUE(ComputeSkinningFrames(frames, 9, current, grid.rest, grid.links));
    for (const SClothSkinningFrame& f : frames) {
        EXPECT_EQ(f.m_aColumn0[0], 32767); // R x = y
        EXPECT_EQ(f.m_aColumn0[1], 65534);
        EXPECT_EQ(f.m_aColumn0[2], 32767);
        EXPECT_EQ(f.m_aColumn1[0], 0); // R y = -x
        EXPECT_EQ(f.m_aColumn1[1], 32767);
        EXPECT_EQ(f.m_aColumn1[2], 32767);
        EXPECT_NEAR(f.m_aTranslation[0], 1.0f, 1e-5f);
        EXPECT_NEAR(f.m_aTranslation[1], 2.0f, 1e-5f);
        EXPECT_NEAR(f.m_aTranslation[2], 3.0f, 1e-5f);
    }
}

TEST(ComputeSkinningFrames, IsolatedVerticesAndBadLinksStayFinite) {
    // No neighbours at all, or only links beyond the mesh (counted as the vertex itself): no axes,
    // so no rotation, and the translation is the current position.
    SClothParticleLinks links[2] = {Links({}), Links({500, 0xFFFF, 7, 0xFFFF, 9, 0xFFFF, 2})};
    const float4 current[2] = {float4(1, 2, 3, 1), float4(4, 5, 6, 1)};
    const float4 rest[2] = {float4(0, 0, 0, 1), float4(1, 1, 1, 1)};
    SClothSkinningFrame frames[2];
    ASSERT_TRUE(ComputeSkinningFrames(frames, 2, current, rest, links));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(frames[i].m_aColumn0[0], 32767);
        EXPECT_EQ(frames[i].m_aColumn1[1], 32767);
        EXPECT_EQ(frames[i].m_aTranslation[0], current[i].x);
        EXPECT_EQ(frames[i].m_aTranslation[2], current[i].z);
    }

    platform::DebugOutputCapture capture;
    EXPECT_FALSE(ComputeSkinningFrames(frames, 2, nullptr, rest, links));
    EXPECT_FALSE(ComputeSkinningFrames(nullptr, 2, current, rest, links));
    EXPECT_TRUE(ComputeSkinningFrames(nullptr, 0, nullptr, nullptr, nullptr));
}
