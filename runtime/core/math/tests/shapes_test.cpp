// Primitive shape lists.
#include <gtest/gtest.h>

#include "runtime/core/math/RotationMatrix.h"
#include "runtime/core/math/SPrimitiveShapeList.h"
#include "runtime/core/math/tests/MathTestHelpers.h"

namespace {
void ExpectHeader(const SPrimitiveShapeHeader& h, uint32_t type, uint32_t first, uint32_t parameter, uint32_t count) {
    EXPECT_EQ(h.m_nType, type);
    EXPECT_EQ(h.m_nFirstData, first);
    EXPECT_EQ(h.m_nParameter, parameter);
    EXPECT_EQ(h.m_nCount, count);
}
} // namespace

TEST(MathShapes, SphereThenBox) {
    SPrimitiveShapeList list;
    list.AddSphere(SPrimitiveSphere{float4(1, 2, 3, 1), 0.5f}, 77);
    ASSERT_EQ(list.headers.Size(), 1u);
    ExpectHeader(list.headers[0], PRIMITIVE_SPHERE, 0, 77, 0);
    ASSERT_EQ(list.data.Size(), 4u);
    EXPECT_TRUE(Float4Near(list.data[0], float4(0.5f, 1.5f, 2.5f, 1), 0.0f)); // w of the centre kept
    EXPECT_TRUE(Float4Near(list.data[1], float4(1.5f, 2.5f, 3.5f, 1), 0.0f));
    EXPECT_TRUE(Float4Near(list.data[2], float4(1, 2, 3, 1), 0.0f));
    EXPECT_TRUE(Float4Near(list.data[3], float4::Splat(0.5f), 0.0f));

    SPrimitiveBox box;
    MatrixFromEulerDegrees(box.Transform, float4(0, 0, 90, 0));
    box.Transform.Trans = float4(10, 0, 0, 1);
    box.HalfExtents = float4(1, 2, 3, 0);
    list.AddBox(box, 9);
    ASSERT_EQ(list.headers.Size(), 2u);
    ExpectHeader(list.headers[1], PRIMITIVE_BOX, 4, 9, 0);
    ASSERT_EQ(list.data.Size(), 11u);
    // Turned by 90° about z the x and y extents swap.
    EXPECT_TRUE(Float3Near(list.data[4], float4(8, -1, -3, 0), 1e-6f));
    EXPECT_TRUE(Float3Near(list.data[5], float4(12, 1, 3, 0), 1e-6f));
    EXPECT_TRUE(Float4Near(list.data[9], box.Transform.Trans, 0.0f));
    EXPECT_TRUE(Float4Near(list.data[10], box.HalfExtents, 0.0f));
}

TEST(MathShapes, RectangleHasNoThickness) {
    SPrimitiveShapeList list;
    SPrimitiveBox rect{SMatrix::Identity(), float4(2, 3, 4, 0)};
    rect.Transform.Trans = float4(0, 0, 5, 1);
    list.AddRectangle(rect);
    ExpectHeader(list.headers[0], PRIMITIVE_RECTANGLE, 0, 0, 0);
    ASSERT_EQ(list.data.Size(), 7u);
    EXPECT_TRUE(Float3Near(list.data[0], float4(-2, -3, 5, 0), 0.0f));
    EXPECT_TRUE(Float3Near(list.data[1], float4(2, 3, 5, 0), 0.0f));
}

TEST(MathShapes, CapsuleBounds) {
    SPrimitiveShapeList list;
    SPrimitiveCapsule capsule{float4(0, 0, 0, 1), float4(0, 0, 4, 1), float4(1, 0, 0, 0), float4(0, 1, 0, 0),
                              float4(1, 2, 0.5f, 0), float4(3, 1, 0.25f, 0)};
    list.AddCapsule(capsule);
    ExpectHeader(list.headers[0], PRIMITIVE_CAPSULE, 0, 0, 0);
    ASSERT_EQ(list.data.Size(), 8u);
    EXPECT_TRUE(Float3Near(list.data[0], float4(-3, -2, -0.5f, 0), kLoose));
    EXPECT_TRUE(Float3Near(list.data[1], float4(3, 2, 4.25f, 0), kLoose));
    EXPECT_TRUE(Float4Near(list.data[7], capsule.Extents1, 0.0f));
    // Coinciding ends: no axis direction, bounds from U and V only.
    capsule.P1 = capsule.P0;
    list.AddCapsule(capsule);
    ExpectHeader(list.headers[1], PRIMITIVE_CAPSULE, 8, 0, 0);
    EXPECT_TRUE(Float3Near(list.data[8], float4(-3, -2, 0, 0), 0.0f));
    EXPECT_TRUE(Float3Near(list.data[9], float4(3, 2, 0, 0), 0.0f));
}

TEST(MathShapes, Triangles) {
    SPrimitiveShapeList list;
    list.AddTriangles(nullptr, 0, float4(0, 0, 0, 0), float4(1, 1, 1, 0));
    ExpectHeader(list.headers[0], PRIMITIVE_TRIANGLES, 0, 5, 0);
    ASSERT_EQ(list.data.Size(), 2u);
    const SPrimitiveTriangle triangles[2] = {
        {{float4(0, 0, 0, 1), float4(1, 0, 0, 1), float4(0, 1, 0, 1)}},
        {{float4(5, 5, 5, 1), float4(6, 5, 5, 1), float4(5, 6, 5, 1)}},
    };
    list.AddTriangles(triangles, 2, float4(-9, -9, -9, 0), float4(9, 9, 9, 0));
    ExpectHeader(list.headers[1], PRIMITIVE_TRIANGLES, 2, 5, 2);
    ASSERT_EQ(list.data.Size(), 2u + 2u + 6u);
    EXPECT_TRUE(Float4Near(list.data[2], float4(-9, -9, -9, 0), 0.0f)); // bounds as given
    EXPECT_TRUE(Float4Near(list.data[4], triangles[0].Corners[0], 0.0f));
    EXPECT_TRUE(Float4Near(list.data[9], triangles[1].Corners[2], 0.0f));
    // Resetting keeps the buffers for the next fill.
    const float4* buffer = list.data.Data();
    list.Reset();
    EXPECT_EQ(list.headers.Size(), 0u);
    list.AddTriangles(triangles, 2, float4::Zero(), float4::Zero());
    EXPECT_EQ(list.data.Data(), buffer);
}
