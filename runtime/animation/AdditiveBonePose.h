#pragma once
// Additive bone poses: the named poses of a skeleton's bone data (facial targets, corrective
// shapes) added onto a pose with a weight. The rig of a bone data resource offers them by index
// (ZAnimationRig::GetAdditiveBonePose); facial animation and clip players weight them.
#include <cstdint>

class ZAnimationBonePose;
struct SNamedPose;

// Makes the pose carry scales: when it did not, switches them on (the pose re-reserved for its
// bone count) with every bone's scale (1, 1, 1). A pose that has them keeps them.
void EnsurePoseScales(ZAnimationBonePose& pose);

// Adds the additive pose with the weight w to the pose, which must carry scales. For each entry
// whose bone is one of the pose's (0xFFFF: no bone):
//  1. rotation: the entry's rotation is turned by w about its own axis (axis and half angle h
//     give (axis sin(w h), cos(w h))) and multiplied in on the left of the bone's rotation (the
//     Hamilton product r ⊗ q); a zero rotation leaves the bone's rotation as it is;
//  2. translation: the entry's translation times w is added (the fourth component kept);
//  3. scale: with the entry's scale v ((1, 1, 1) when it stores none), each component c of the
//     bone's scale becomes ((v - 1) w + 1) c.
// A weight of 0 changes nothing.
void ApplyAdditiveBonePose(ZAnimationBonePose& pose, const SNamedPose& additive, float w);
