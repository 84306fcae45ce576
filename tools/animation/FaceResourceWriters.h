#pragma once
// Writers of the facial-animation resources: actors ("FXAC") and animation sets ("FXAS") in the
// format of platform/face/FaceFormat.h, for tests, fuzz seeds and sample content.
#include <cstdint>
#include <string>
#include <vector>

struct SFaceKeyDesc {
    float m_fTime;
    float m_fValue;
    float m_fSlopeIn = 0.0f;
    float m_fSlopeOut = 0.0f;
};

struct SFaceCurveDesc {
    std::string m_sTarget;
    std::vector<SFaceKeyDesc> m_aKeys;
};

struct SFaceAnimationDesc {
    std::string m_sName;
    float m_fStartTime = 0.0f;
    float m_fEndTime = 1.0f;
    std::vector<SFaceCurveDesc> m_aCurves;
};

struct SFaceGroupDesc {
    std::string m_sName;
    std::vector<SFaceAnimationDesc> m_aAnimations;
};

struct SFaceActorDesc {
    std::string m_sName;
    std::vector<std::string> m_aBones;
    std::vector<std::string> m_aTargets;
    std::vector<SFaceGroupDesc> m_aGroups; // the first is the default group
};

std::vector<uint8_t> WriteFaceActor(const SFaceActorDesc& actor);
std::vector<uint8_t> WriteFaceAnimSet(const std::string& name, const SFaceGroupDesc& group);

// A curve that rises from 0 to the peak over the first half of [start, end] and falls back over
// the second (flat slopes at the keys).
SFaceCurveDesc MakeFacePeakCurve(const std::string& target, float start, float end, float peak);
