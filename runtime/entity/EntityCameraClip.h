#pragma once
// The entity module's process-wide pair of camera clip values (near, far): 0.15 and 3000 at start.
// Cameras and the free camera read and restore it. Main thread only.
struct SEntityCameraClipPair {
    static constexpr float kDefaultNear = 0.15f;
    static constexpr float kDefaultFar = 3000.0f;

    float m_fNear = kDefaultNear;
    float m_fFar = kDefaultFar;
};

SEntityCameraClipPair& GetEntityCameraClipPair();
