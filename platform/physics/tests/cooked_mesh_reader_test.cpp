// The cooked mesh reader treats its records as outside input: every header field, count, length
// and index is checked; a damaged record is refused with a report and leaves nothing behind.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/physics/CookedMeshFormat.h"
#include "platform/physics/PhysicsMesh.h"
#include "platform/physics/PhysicsStreams.h"
#include "platform/physics/tests/PhysicsTestKit.h"

namespace physics_test {
namespace {

// Bytes read front to back, with a known length.
class ByteStream final : public IPhysicsInputData {
public:
    explicit ByteStream(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
    uint32_t read(void* destination, uint32_t count) override {
        const uint32_t n = std::min<uint32_t>(count, uint32_t(m_Bytes.size()) - m_nPosition);
        std::memcpy(destination, m_Bytes.data() + m_nPosition, n);
        m_nPosition += n;
        return n;
    }
    uint32_t getLength() const override { return uint32_t(m_Bytes.size()); }
    void seek(uint32_t offset) override { m_nPosition = std::min<uint32_t>(offset, getLength()); }
    uint32_t tell() const override { return m_nPosition; }

private:
    std::vector<uint8_t> m_Bytes;
    uint32_t m_nPosition = 0;
};

template <typename T>
void Put(std::vector<uint8_t>& out, T value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

// A cube as a record of the given kind.
std::vector<uint8_t> CubeRecord(uint32_t magic) {
    const float points[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    const uint32_t faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                   {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::vector<uint8_t> out;
    Put(out, magic);
    Put(out, cooked::kVersion);
    Put(out, uint32_t(cooked::RecordLength(8, 12)));
    Put(out, uint32_t(8));
    Put(out, uint32_t(12));
    Put(out, uint32_t(0));
    for (const auto& p : points)
        for (float v : p) Put(out, v);
    for (const auto& f : faces)
        for (uint32_t i : f) Put(out, i);
    return out;
}

void Patch32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }

TEST_F(PhysicsKitTest, CookedRecordsOfBothKindsRead) {
    ByteStream triangles(CubeRecord(cooked::kTriangleMeshMagic));
    TriangleMesh* mesh = m_pPhysics->createTriangleMesh(triangles);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getNbTriangles(), 12u);
    EXPECT_EQ(triangles.tell(), triangles.getLength());
    mesh->release();
    ByteStream hull(CubeRecord(cooked::kConvexMeshMagic));
    ConvexMesh* convex = m_pPhysics->createConvexMesh(hull);
    ASSERT_NE(convex, nullptr);
    EXPECT_NEAR(convex->getMassInformation().mass, 8.0f, 1e-4f);
    convex->release();
}

TEST_F(PhysicsKitTest, DamagedCookedRecordsAreRefused) {
    const float nan = std::nanf("");
    uint32_t nanBits;
    std::memcpy(&nanBits, &nan, 4);
    struct SCase {
        const char* name;
        uint32_t magic;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"wrong magic", cooked::kTriangleMeshMagic, [](auto& b) { Patch32(b, 0, cooked::kConvexMeshMagic); }},
        {"wrong version", cooked::kTriangleMeshMagic, [](auto& b) { Patch32(b, 4, 2); }},
        {"reserved word set", cooked::kTriangleMeshMagic, [](auto& b) { Patch32(b, 20, 1); }},
        {"length disagrees with counts", cooked::kTriangleMeshMagic, [](auto& b) { Patch32(b, 8, 400); }},
        {"huge vertex count", cooked::kTriangleMeshMagic,
         [](auto& b) {
             Patch32(b, 12, 0x7FFFFFFF);
             Patch32(b, 8, 0);
         }},
        {"counts agree but the data is shorter", cooked::kTriangleMeshMagic,
         [](auto& b) {
             Patch32(b, 12, 1000);
             Patch32(b, 8, uint32_t(cooked::RecordLength(1000, 12)));
         }},
        {"truncated triangles", cooked::kTriangleMeshMagic, [](auto& b) { b.resize(b.size() - 4); }},
        {"truncated header", cooked::kTriangleMeshMagic, [](auto& b) { b.resize(10); }},
        {"index beyond the vertices", cooked::kTriangleMeshMagic, [](auto& b) { Patch32(b, cooked::kHeaderSize + 96, 8); }},
        {"vertex not finite", cooked::kTriangleMeshMagic, [nanBits](auto& b) { Patch32(b, cooked::kHeaderSize, nanBits); }},
        {"too many hull corners", cooked::kConvexMeshMagic,
         [](auto& b) {
             Patch32(b, 12, cooked::kMaxConvexVertices + 1);
             Patch32(b, 8, uint32_t(cooked::RecordLength(cooked::kMaxConvexVertices + 1, 12)));
         }},
        {"hull face turned inwards", cooked::kConvexMeshMagic,
         [](auto& b) {
             Patch32(b, cooked::kHeaderSize + 96 + 4, 1);
             Patch32(b, cooked::kHeaderSize + 96 + 8, 2);
         }},
        {"hull not closed", cooked::kConvexMeshMagic,
         [](auto& b) {
             // The last triangle left out: half of one face is open.
             Patch32(b, 16, 11);
             Patch32(b, 8, uint32_t(cooked::RecordLength(8, 11)));
             b.resize(b.size() - 12);
         }},
    };
    for (const SCase& c : cases) {
        std::vector<uint8_t> bytes = CubeRecord(c.magic);
        c.damage(bytes);
        ByteStream stream(bytes);
        const size_t errors = m_Errors.Count();
        if (c.magic == cooked::kTriangleMeshMagic) {
            EXPECT_EQ(m_pPhysics->createTriangleMesh(stream), nullptr) << c.name;
        } else {
            EXPECT_EQ(m_pPhysics->createConvexMesh(stream), nullptr) << c.name;
        }
        EXPECT_GT(m_Errors.Count(), errors) << c.name;
    }
}

} // namespace
} // namespace physics_test
