#pragma once
// The library locomotion controller: moves one lightweight character with the clips of an
// animation library, without an animation network. Its owner writes the wish each frame (gait and
// speed, the heading to walk in, the direction to face, optionally a target position); the
// controller picks clips that match, switches only on steps where the feet agree (directly or
// through a transition clip), and returns the frame's root motion. Once a frame the owner also lets
// it write the character's commands into the library. Over the locomotion it can play one overlay
// clip once, blend one extra clip at a fixed phase, and turn the head to a point.
//
// Directions are compared in the horizontal plane (x, y) where stated; z is up. Positions in metres.
#include <cstdint>

#include "runtime/core/math/SMatrix.h"
#include "runtime/morpheme/LibraryClipRecords.h"
#include "runtime/morpheme/SSyncClipPlayer.h"

class ZAnimationLibrary;

struct SLocomotionController {
    SLocomotionController();

    // The frame's root motion (an engine rotation and a translation in metres, w = 1) for the
    // character at W after dt seconds.
    void AdvanceLocomotion(float4& rotation, float4& translation, const SLibraryBlock& library, const SMatrix& world, float dt);
    // Writes the character's commands (character record k) into the library: the Output command's
    // offset, or 0xFFFF when nothing was written (a track without clip, or commands that would pass
    // the library's 65535 bytes: then none of the character's commands stay).
    uint16_t EmitCommands(ZAnimationLibrary& library, uint16_t record, uint32_t detailLevel, uint32_t blendDetailLimit);
    float OverlayWeight() const;
    // The clip to switch to, 0xFFFF for none; allowed turns false when the newest clip must first
    // play out its start.
    uint16_t SelectNextClip(const SMatrix& world, const SLibraryBlock& library, bool targetSet, bool& allowed);
    // The score of going from clip cur to clip target through the transition; -1e38 when it does
    // not apply.
    float ScoreTransition(const SLibraryTransitionRecord& transition, const SLibraryClipRecord& cur, uint16_t target,
                          const SMatrix& world) const;
    // A two-step way from the newest clip to the target: the transition and the clip it leads
    // into. False when there is none.
    bool FindTwoStepTransition(const SMatrix& world, uint16_t target, const SLibraryBlock& library, uint16_t& transition,
                               uint16_t& intermediate) const;

    uint32_t m_nRandomState = 0;
    SSyncClipPlayer m_Player;
    uint16_t m_nPendingTarget = 0xFFFF;
    // The overlay: a clip played once over the locomotion (the owner fills its clip, duration, sync
    // track and positions when it starts one).
    SSyncClipTrack m_OverlayTrack;
    float m_fOverlayBlendTime = 0.0f;
    float m_fOverlayWeight = 0.0f;
    float4 m_RootRotation{0.0f, 0.0f, 0.0f, 1.0f};
    float4 m_RootTranslation{0.0f, 0.0f, 0.0f, 1.0f};
    float m_fMaximumTurnRate = 0.0f;
    float m_fMaximumSpeed = 0.0f;
    float m_fExtraClipPhase = 0.0f;
    float m_fExtraClipWeight = 0.0f;
    float m_aLookAt[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // x, y, z (metres), weight; used once
    uint8_t m_nExtraClipEnabled = 0;
    uint16_t m_nExtraClip = 0xFFFF;
    float4 m_Heading = float4::Zero();
    float4 m_Facing = float4::Zero();
    float4 m_TargetPosition = float4::Zero(); // w > 0: a target is set
    int32_t m_nDesiredGait = 0;
    int32_t m_nDesiredSpeed = 0;
    float m_fRotationScale = 1.0f;
    float m_fMinimumRotationScale = 0.75f;
    float m_fMaximumRotationScale = 1.25f;
    float m_fApproachRadius = 0.6f;
    float m_fStopDistance = 0.01f;
    float m_fApproachFactor = 0.6f;

private:
    float DirectSwitchRotationScale(const SLibraryClipRecord& clip, const SMatrix& world) const;
    void Resynchronise();
};
