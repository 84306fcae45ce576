// Event windows over clip tracks, sync event tracks, and the blends of transform buffers.
#include <gtest/gtest.h>

#include <vector>

#include "platform/anim/AnimEvents.h"
#include "platform/anim/AnimTransformBuffer.h"

using namespace platform;

namespace {

AnimEventTrackInfo TrackOf(const std::vector<AnimEventInfo>& events) {
    return AnimEventTrackInfo{"Steps", uint32_t(events.size()), sizeof(AnimEventInfo), reinterpret_cast<const uint8_t*>(events.data())};
}

} // namespace

TEST(AnimEvents, AWindowHoldsTheEventsAfterItsStartUpToItsEndAndWrapsWhenLooping) {
    const std::vector<AnimEventInfo> events = {{0.0f, 0.0f, 1}, {0.25f, 0.0f, 2}, {0.75f, 0.0f, 3}};
    const AnimEventTrackInfo track = TrackOf(events);
    AnimEvent found[4];
    struct SCase {
        float m_fFrom, m_fDelta;
        bool m_bLooping;
        std::vector<uint64_t> m_aExpected;
    } const cases[] = {
        {0.0f, 0.25f, false, {2}},       // (0, 0.25]
        {0.25f, 0.5f, false, {3}},       // the start itself is not in the window
        {0.7f, 0.5f, true, {1, 3}},      // wraps: 0.75, and 0 of the next cycle
        {0.7f, 0.5f, false, {3}},        // no wrap without looping
        {0.1f, 1.0f, true, {1, 2, 3}},   // a whole cycle holds everything
        {0.1f, 0.0f, true, {}},          // no time, no events
    };
    for (const SCase& c : cases) {
        const uint32_t n = AnimFindEventsInWindow(track, 5, c.m_fFrom, c.m_fDelta, c.m_bLooping, found, 4);
        ASSERT_EQ(n, c.m_aExpected.size()) << c.m_fFrom << " " << c.m_fDelta;
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_EQ(found[i].m_nUserData, c.m_aExpected[i]);
            EXPECT_EQ(found[i].m_nTrackIndex, 5);
            EXPECT_STREQ(found[i].m_pName, "Steps");
        }
    }
    // Counting only, and a buffer too small: the total is still counted.
    EXPECT_EQ(AnimFindEventsInWindow(track, 0, 0.1f, 1.0f, true, nullptr, 0), 3u);
    EXPECT_EQ(AnimFindEventsInWindow(track, 0, 0.1f, 1.0f, true, found, 1), 3u);
}

TEST(AnimEvents, ASyncTrackSortsItsEventsAndLetsEachLastUntilTheNext) {
    const std::vector<AnimEventInfo> events = {{0.75f, 0.0f, 200}, {0.25f, 0.0f, 100}};
    AnimSyncEventTrack track;
    track.Setup(TrackOf(events), 0.0f, 1.0f, true);
    ASSERT_EQ(track.m_nEventCount, 2u);
    EXPECT_EQ(track.m_aEvents[0].m_nUserData, 100u);
    EXPECT_FLOAT_EQ(track.m_aEvents[0].m_fDuration, 0.5f);
    EXPECT_FLOAT_EQ(track.m_aEvents[1].m_fDuration, 0.5f); // to 0.25 of the next cycle
    track.m_nStartEvent = 1;
    EXPECT_EQ(track.GetEvent(0).m_nUserData, 200u);
    // Without events: the default track of one event over the whole clip.
    track.Setup(TrackOf({}), 0.0f, 1.0f, true);
    ASSERT_EQ(track.m_nEventCount, 1u);
    EXPECT_EQ(track.m_aEvents[0].m_fDuration, 1.0f);
}

TEST(AnimTransformBuffers, InterpolatingAndAddingBlends) {
    AnimTransformBuffer* a = AnimAcquireTransformBuffer(3, 1);
    AnimTransformBuffer* b = AnimAcquireTransformBuffer(3, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->SetTransform(0, AnimTransform{kAnimQuatIdentity, {10.0f, 0.0f, 0.0f, 0.0f}});
    a->m_pWeights[0] = 1.0f;
    b->SetTransform(0, AnimTransform{kAnimQuatIdentity, {20.0f, 0.0f, 0.0f, 0.0f}});
    b->m_pWeights[0] = 1.0f;
    b->SetTransform(1, AnimTransform{kAnimQuatIdentity, {5.0f, 5.0f, 5.0f, 0.0f}});
    b->m_pWeights[1] = 1.0f; // only b has it
    a->m_pFloats[0] = 0.0f;
    b->m_pFloats[0] = 2.0f;
    std::vector<uint8_t> block(AnimTransformBufferBlockSize(3, 1) + 16);
    AnimTransformBuffer* out = AnimInitTransformBuffer(reinterpret_cast<void*>((uintptr_t(block.data()) + 15) & ~uintptr_t(15)), 3, 1);
    AnimBlendTransformBuffers(*out, *a, *b, 0.25f);
    EXPECT_FLOAT_EQ(out->m_pTranslations[0].x, 12.5f);
    EXPECT_FLOAT_EQ(out->m_pTranslations[1].y, 5.0f);
    EXPECT_FALSE(out->IsUsed(2));
    EXPECT_FLOAT_EQ(out->m_pFloats[0], 0.5f);
    AnimBlendTransformBuffers(*out, *a, *b, 0.5f, ANIM_BLEND_ADDITIVE);
    EXPECT_FLOAT_EQ(out->m_pTranslations[0].x, 20.0f); // 10 + 0.5 x 20
    EXPECT_EQ(out->m_pPool, nullptr);
    AnimReleaseTransformBuffer(a);
    AnimReleaseTransformBuffer(b);
}
