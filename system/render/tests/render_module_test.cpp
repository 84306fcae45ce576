// The projection helper and the registration of "System.Render".
#include <gtest/gtest.h>

#include "runtime/core/reflection/ZTypeRegistry.h"
#include "system/render/ProjectionRectangle.h"
#include "system/render/SGBufferSample.h"
#include "system/render/ZSystemRenderModule.h"

namespace {

SMatrix Projection() {
    return SMatrix(float4(1.5f, 0.0f, 0.0f, 0.0f), float4(0.0f, 2.0f, 0.0f, 0.0f), float4(0.0f, 0.0f, 1.0f, 1.0f),
                   float4(0.0f, 0.0f, -0.1f, 0.0f));
}

bool SameMatrix(const SMatrix& a, const SMatrix& b) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (a[r][c] != b[r][c]) return false;
        }
    }
    return true;
}

} // namespace

TEST(ProjectionRectangle, TheWholeTargetLeavesTheMatrixUnchanged) {
    SMatrix matrix = Projection();
    EXPECT_EQ(AdjustProjectionToRectangle(SViewportRectangle{1920, 1080, 0, 0, 1920, 1080}, matrix), 0.0f);
    EXPECT_TRUE(SameMatrix(matrix, Projection()));
}

TEST(ProjectionRectangle, ARectangleScalesAndShifts) {
    struct SCase {
        SViewportRectangle m_Viewport;
        float m_f00, m_f11, m_f20, m_f21;
    };
    const SCase cases[] = {
        // The right half: half the width, shifted by half the target.
        {{100, 100, 50, 0, 100, 100}, 0.75f, 2.0f, -0.5f, 0.0f},
        // The top-left quarter.
        {{200, 100, 0, 0, 100, 50}, 0.75f, 1.0f, 0.5f, -0.5f},
        // The bottom-right quarter.
        {{200, 100, 100, 50, 200, 100}, 0.75f, 1.0f, -0.5f, 0.5f},
    };
    for (const SCase& c : cases) {
        SMatrix matrix = Projection();
        const float answer = AdjustProjectionToRectangle(c.m_Viewport, matrix);
        EXPECT_FLOAT_EQ(matrix[0][0], c.m_f00);
        EXPECT_FLOAT_EQ(matrix[1][1], c.m_f11);
        EXPECT_FLOAT_EQ(matrix[2][0], c.m_f20);
        EXPECT_FLOAT_EQ(matrix[2][1], c.m_f21);
        EXPECT_FLOAT_EQ(answer, c.m_f21);
        EXPECT_FLOAT_EQ(matrix[2][3], 1.0f); // the rest stays
        EXPECT_FLOAT_EQ(matrix[3][2], -0.1f);
    }
}

TEST(ProjectionRectangle, AnEmptyTargetChangesNothing) {
    SMatrix matrix = Projection();
    AdjustProjectionToRectangle(SViewportRectangle{0, 1080, 0, 0, 10, 10}, matrix);
    EXPECT_TRUE(SameMatrix(matrix, Projection()));
}

TEST(SystemRenderModule, RegistersTheGBufferSample) {
    ZSystemRenderModule module;
    ASSERT_TRUE(module.Initialize());
    const ZTypeInfo* sample = GetTypeRegistry()->FindType("SGBufferSample");
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->m_nSize, sizeof(SGBufferSample));
    ASSERT_NE(sample->AsClass(), nullptr);
    EXPECT_EQ(sample->AsClass()->m_nMemberCount, 8);
    EXPECT_EQ(sample->FindMember(0, "shadingModel").m_pMember->m_nOffset, 60);
    module.Shutdown();
}
