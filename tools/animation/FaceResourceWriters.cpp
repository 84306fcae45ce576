#include "tools/animation/FaceResourceWriters.h"

#include "platform/face/FaceFormat.h"
#include "tools/animation/ByteWriter.h"

namespace {

void PutName(ZByteWriter& out, const std::string& name) {
    out.Put<uint16_t>(uint16_t(name.size()));
    out.PutBytes(name.data(), name.size());
}

void PutGroup(ZByteWriter& out, const SFaceGroupDesc& group) {
    PutName(out, group.m_sName);
    out.Put<uint32_t>(uint32_t(group.m_aAnimations.size()));
    for (const SFaceAnimationDesc& animation : group.m_aAnimations) {
        PutName(out, animation.m_sName);
        out.Put<float>(animation.m_fStartTime);
        out.Put<float>(animation.m_fEndTime);
        out.Put<uint32_t>(uint32_t(animation.m_aCurves.size()));
        for (const SFaceCurveDesc& curve : animation.m_aCurves) {
            PutName(out, curve.m_sTarget);
            out.Put<uint32_t>(uint32_t(curve.m_aKeys.size()));
            for (const SFaceKeyDesc& key : curve.m_aKeys) {
                out.Put<float>(key.m_fTime);
                out.Put<float>(key.m_fValue);
                out.Put<float>(key.m_fSlopeIn);
                out.Put<float>(key.m_fSlopeOut);
            }
        }
    }
}

// The header with its size patched once the body is written.
size_t PutHeader(ZByteWriter& out, const char (&magic)[4]) {
    out.PutBytes(magic, 4);
    out.Put<uint32_t>(platform::kFaceFormatVersion);
    return out.Put<uint32_t>(0);
}

} // namespace

std::vector<uint8_t> WriteFaceActor(const SFaceActorDesc& actor) {
    ZByteWriter out;
    const size_t size = PutHeader(out, platform::kFaceActorMagic);
    PutName(out, actor.m_sName);
    for (const std::vector<std::string>* names : {&actor.m_aBones, &actor.m_aTargets}) {
        out.Put<uint32_t>(uint32_t(names->size()));
        for (const std::string& name : *names) PutName(out, name);
    }
    out.Put<uint32_t>(uint32_t(actor.m_aGroups.size()));
    for (const SFaceGroupDesc& group : actor.m_aGroups) PutGroup(out, group);
    out.Patch<uint32_t>(size, uint32_t(out.Size()));
    return out.Take();
}

std::vector<uint8_t> WriteFaceAnimSet(const std::string& name, const SFaceGroupDesc& group) {
    ZByteWriter out;
    const size_t size = PutHeader(out, platform::kFaceAnimSetMagic);
    PutName(out, name);
    PutGroup(out, group);
    out.Patch<uint32_t>(size, uint32_t(out.Size()));
    return out.Take();
}

SFaceCurveDesc MakeFacePeakCurve(const std::string& target, float start, float end, float peak) {
    const float middle = 0.5f * (start + end);
    return SFaceCurveDesc{target, {{start, 0.0f}, {middle, peak}, {end, 0.0f}}};
}
