#pragma once
// A clip source for the runtime's tests: every listed channel turns about z at a fixed rate and
// holds a fixed translation; the trajectory moves along x at a fixed speed; one event track.
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/anim/AnimSource.h"
#include "platform/anim/AnimTransformBuffer.h"

struct STestSource {
    platform::AnimSource m_Base;
    float m_fDuration = 1.0f;
    float m_fTurnRate = 0.0f;          // radians per second about z
    float m_fTranslationX = 0.0f;      // channel translation x
    float m_fSpeed = 0.0f;             // trajectory centimetres per second along x
    std::vector<uint32_t> m_aChannels; // rig channels it animates
    const char* m_pTrackName = "Footstep";
    std::vector<platform::AnimEventInfo> m_aEvents;
    int32_t m_nSyncTrack = -1;

    STestSource();
};

inline float TestSourceDuration(const platform::AnimSource* s) { return reinterpret_cast<const STestSource*>(s)->m_fDuration; }
inline void TestSourceSample(const platform::AnimSource* s, float time, platform::AnimTransformBuffer* out) {
    const auto* t = reinterpret_cast<const STestSource*>(s);
    const float a = t->m_fTurnRate * time * 0.5f;
    for (uint32_t c : t->m_aChannels) {
        if (c >= out->m_nChannelCount) continue;
        out->m_pRotations[c] = platform::AnimVec4{0.0f, 0.0f, std::sin(a), std::cos(a)};
        out->m_pTranslations[c] = platform::AnimVec4{t->m_fTranslationX, 0.0f, 0.0f, 0.0f};
        out->m_pWeights[c] = 1.0f;
    }
}
inline bool TestSourceTrajectory(const platform::AnimSource* s, float time, platform::AnimTransform* out) {
    const auto* t = reinterpret_cast<const STestSource*>(s);
    *out = platform::AnimTransform{platform::kAnimQuatIdentity, platform::AnimVec4{t->m_fSpeed * time, 0.0f, 0.0f, 0.0f}};
    return true;
}
inline uint32_t TestSourceTrackCount(const platform::AnimSource* s) {
    return reinterpret_cast<const STestSource*>(s)->m_aEvents.empty() ? 0 : 1;
}
inline bool TestSourceTrack(const platform::AnimSource* s, uint32_t track, platform::AnimEventTrackInfo* out) {
    const auto* t = reinterpret_cast<const STestSource*>(s);
    if (track != 0 || t->m_aEvents.empty()) return false;
    *out = platform::AnimEventTrackInfo{t->m_pTrackName, uint32_t(t->m_aEvents.size()), sizeof(platform::AnimEventInfo),
                                        reinterpret_cast<const uint8_t*>(t->m_aEvents.data())};
    return true;
}
inline int32_t TestSourceSyncTrack(const platform::AnimSource* s) { return reinterpret_cast<const STestSource*>(s)->m_nSyncTrack; }
inline bool TestSourceHasChannel(const platform::AnimSource* s, uint32_t channel) {
    for (uint32_t c : reinterpret_cast<const STestSource*>(s)->m_aChannels) {
        if (c == channel) return true;
    }
    return false;
}

inline const platform::AnimSourceType g_TestSourceType{&TestSourceDuration, &TestSourceSample,   &TestSourceTrajectory,
                                                       &TestSourceTrackCount, &TestSourceTrack, &TestSourceSyncTrack,
                                                       &TestSourceHasChannel};

inline STestSource::STestSource() { m_Base.m_pType = &g_TestSourceType; }
