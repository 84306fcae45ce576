// Bone pose utilities: model-space composition, bone-box bounds and the bone index table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/animation/BonePoseUtilities.h"
#include "runtime/animation/tests/AnimationTestMath.h"

namespace {

SQV Entry(const float4& rotation, float x, float y, float z) { return SQV{rotation, float4(x, y, z, 0)}; }

SBoneRecord BoxRecord(float cx, float cy, float cz, float hx, float hy, float hz) {
    SBoneRecord record;
    std::memset(&record, 0, sizeof record);
    record.m_vCentre[0] = cx;
    record.m_vCentre[1] = cy;
    record.m_vCentre[2] = cz;
    record.m_fHalfX = hx;
    record.m_fHalfY = hy;
    record.m_fHalfZ = hz;
    return record;
}

// The model matrix of bone i through matrices: its local matrix, then its parent's model matrix.
SMatrix ModelMatrix(const std::vector<SQV>& local, const std::vector<int32_t>& parents, uint32_t i) {
    const SMatrix own = BoneEntryMatrix(local[i]);
    if (i == 0) return own;
    SMatrix out;
    MatrixMultiplyAffine(out, ModelMatrix(local, parents, uint32_t(parents[i])), own); // own first, then the parent's
    return out;
}

} // namespace

TEST(BonePoseUtilities, TheModelPoseComposesEachBoneWithItsParentsModelTransform) {
    const float4 quarter = AxisAngleQuat(0, 0, 1, 1.5707964f);
    const std::vector<SQV> local = {Entry(AxisAngleQuat(1, 0, 0, 0.3f), 1, 0, 0), Entry(quarter, 0, 2, 0),
                                    Entry(float4(0, 0, 0, 1), 3, 0, 0), Entry(AxisAngleQuat(0, 1, 0, 0.7f), 0, 0, 1)};
    const std::vector<int32_t> parents = {-1, 0, 1, 0};
    std::vector<SQV> model(local.size());
    ComposeModelSpacePose(model.data(), local.data(), parents.data(), uint32_t(local.size()));
    ExpectRotationNear(model[0].Rotation, local[0].Rotation, 1e-6f);
    ExpectVectorNear(model[0].Translation, local[0].Translation, 1e-6f);
    for (uint32_t i = 1; i < local.size(); ++i) {
        const SMatrix expected = ModelMatrix(local, parents, i);
        const SMatrix actual = BoneEntryMatrix(model[i]);
        ExpectVectorNear(actual.Trans, expected.Trans, 1e-4f);
        ExpectVectorNear(actual.XAxis, expected.XAxis, 1e-4f);
        ExpectVectorNear(actual.YAxis, expected.YAxis, 1e-4f);
    }
    // Plain translations simply add up along the chain.
    const std::vector<SQV> moved = {Entry(float4(0, 0, 0, 1), 1, 0, 0), Entry(float4(0, 0, 0, 1), 0, 2, 0),
                                    Entry(float4(0, 0, 0, 1), 0, 0, 3)};
    std::vector<SQV> out(3);
    ComposeModelSpacePose(out.data(), moved.data(), std::vector<int32_t>{-1, 0, 1}.data(), 3);
    ExpectVectorNear(out[2].Translation, float4(1, 2, 3, 0), 1e-6f);
}

TEST(BonePoseUtilities, BoneBoxBoundsCoverEveryPlacedBox) {
    // One bone: the bounds are its box, turned a quarter about z (x and y extents swap).
    const std::vector<SQV> one = {Entry(AxisAngleQuat(0, 0, 1, 1.5707964f), 10, 0, 0)};
    const int32_t noParent[] = {-1};
    const SBoneRecord box = BoxRecord(1, 0, 0, 1, 2, 3);
    float4 lo, hi;
    ComputeBoneBoxBounds(lo, hi, one.data(), noParent, &box, 1);
    const SMatrix placed = BoneEntryMatrix(one[0]);
    const float4 centre = TransformPoint(placed, float4(1, 0, 0, 1));
    ExpectVectorNear(lo, centre - float4(2, 1, 3, 0), 1e-4f);
    ExpectVectorNear(hi, centre + float4(2, 1, 3, 0), 1e-4f);
    // Two bones: the union.
    const std::vector<SQV> two = {Entry(float4(0, 0, 0, 1), 0, 0, 0), Entry(float4(0, 0, 0, 1), 0, 0, 10)};
    const int32_t parents[] = {-1, 0};
    const SBoneRecord boxes[] = {BoxRecord(0, 0, 0, 1, 1, 1), BoxRecord(0, 0, 0, 0.5f, 0.5f, 0.5f)};
    ComputeBoneBoxBounds(lo, hi, two.data(), parents, boxes, 2);
    ExpectVectorNear(lo, float4(-1, -1, -1, 0), 1e-6f);
    ExpectVectorNear(hi, float4(1, 1, 10.5f, 0), 1e-6f);
    // No bones: empty bounds.
    ComputeBoneBoxBounds(lo, hi, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(lo.x, 1e38f);
    EXPECT_EQ(hi.z, -1e38f);
}

TEST(BonePoseUtilities, TheDefaultBoneIndexTable) {
    SBoneIndexTable table;
    BoneIndexTable::SetDefault(table);
    EXPECT_EQ(table.m_aEntries[0], 0);
    EXPECT_EQ(table.m_aEntries[14], 14);
    EXPECT_EQ(table.m_aEntries[15], 16);
    EXPECT_EQ(table.m_aEntries[21], 22);
    EXPECT_EQ(table.m_aEntries[22], 24);
    EXPECT_EQ(table.m_aEntries[57], 59);
    EXPECT_EQ(table.m_aEntries[58], -1);
    EXPECT_EQ(table.m_aEntries[60], -1);
    EXPECT_EQ(table.m_aEntries[71], -1);
    EXPECT_EQ(table.m_aEntries[72], 74);
    EXPECT_EQ(table.m_aEntries[101], 103);
    EXPECT_EQ(table.m_nCount, 144);
    BoneIndexTable::Clear(table);
    for (const int16_t entry : table.m_aEntries) EXPECT_EQ(entry, -1);
    EXPECT_EQ(table.m_nCount, -1);
}
