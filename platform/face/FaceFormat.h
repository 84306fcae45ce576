#pragma once
// The byte formats of the facial-animation resources, written by tools/animation and read by
// FaceLoadActor and FaceLoadAnimSet. All numbers are little-endian; records follow each other with
// no padding.
//
// Actor ("FXAC"):
//   char[4] "FXAC", u32 version (1), u32 byte size of the whole resource
//   name                          the actor's name
//   u32 B, B names                bones (a name beginning with "BA_Root" is the root)
//   u32 T, T names                targets (the names of the rig's additive bone poses they drive)
//   u32 G, G groups               animation groups; the first is the default group
// Animation set ("FXAS"):
//   char[4] "FXAS", u32 version (1), u32 byte size
//   name                          the set's name (an actor holds one set of a name)
//   group                         its one group
// group:     name, u32 A, A animations
// animation: name, f32 start time, f32 end time (seconds, start <= end), u32 C, C curves
// curve:     name of the target it drives, u32 K, K keys
// key:       f32 time, f32 value, f32 slope in, f32 slope out (times ascending; a curve is the
//            Hermite spline through its keys, constant before the first and after the last)
// name:      u16 length L (1 to kFaceMaxNameLength), L bytes, none of them 0
//
// The readers treat the bytes as outside input: every count, length and size is checked against the
// bytes that are left, every float must be finite, and the resource must end exactly where its size
// says. Bad data fails the load with a message to the log listener.
#include <cstdint>

namespace platform {

inline constexpr uint32_t kFaceFormatVersion = 1;
inline constexpr char kFaceActorMagic[4] = {'F', 'X', 'A', 'C'};
inline constexpr char kFaceAnimSetMagic[4] = {'F', 'X', 'A', 'S'};
inline constexpr uint32_t kFaceHeaderSize = 12;
inline constexpr uint32_t kFaceMaxNameLength = 255;
inline constexpr uint32_t kFaceKeySize = 16;
// The prefix of the root bone's name.
inline constexpr const char* kFaceRootBonePrefix = "BA_Root";

} // namespace platform
