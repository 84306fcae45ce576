#include "tools/animation/AnimSkeleton.h"

#include <cmath>
#include <cstring>

#include "runtime/animation/ZGlobalBoneRegistry.h"
#include "tools/animation/AnimRigWriter.h"

namespace {

SQV Offset(float x, float y, float z) { return SQV{float4(0.0f, 0.0f, 0.0f, 1.0f), float4(x, y, z, 0.0f)}; }

} // namespace

int32_t ZAnimSkeleton::AddBone(const std::string& name, int32_t parent, const SQV& local, float halfSize) {
    SAnimSkeletonBone bone{name, parent, local, {0.0f, 0.0f, 0.0f}, {halfSize, halfSize, halfSize}};
    m_aBones.push_back(bone);
    return int32_t(m_aBones.size() - 1);
}

int32_t ZAnimSkeleton::Find(const std::string& name) const {
    for (size_t i = 0; i < m_aBones.size(); ++i) {
        if (m_aBones[i].m_sName == name) return int32_t(i);
    }
    return -1;
}

std::vector<SBoneRecord> ZAnimSkeleton::MakeRecords() const {
    std::vector<SBoneRecord> records(m_aBones.size());
    for (size_t i = 0; i < m_aBones.size(); ++i) {
        SBoneRecord& r = records[i];
        std::memset(&r, 0, sizeof r);
        std::memcpy(r.m_vCentre, m_aBones[i].m_vCentre, sizeof r.m_vCentre);
        r.m_nParent = m_aBones[i].m_nParent;
        r.m_fHalfX = m_aBones[i].m_vHalf[0];
        r.m_fHalfY = m_aBones[i].m_vHalf[1];
        r.m_fHalfZ = m_aBones[i].m_vHalf[2];
        std::strncpy(r.m_szName, m_aBones[i].m_sName.c_str(), sizeof r.m_szName - 1);
    }
    return records;
}

std::vector<SQV> ZAnimSkeleton::MakeBindPose() const {
    std::vector<SQV> pose(m_aBones.size());
    for (size_t i = 0; i < m_aBones.size(); ++i) pose[i] = m_aBones[i].m_Local;
    return pose;
}

std::vector<SMatrix43> ZAnimSkeleton::MakeInverseBindMatrices() const {
    std::vector<SQV> model(m_aBones.size());
    std::vector<SMatrix43> out(m_aBones.size());
    for (size_t i = 0; i < m_aBones.size(); ++i) {
        const int32_t p = m_aBones[i].m_nParent;
        model[i] = p >= 0 ? BoneCompose(m_aBones[i].m_Local, model[size_t(p)]) : m_aBones[i].m_Local;
        out[i] = SMatrix43::FromSMatrix(BoneEntryMatrix(BoneInverse(model[i])));
    }
    return out;
}

void EngineToRuntime(const SQV& engine, float outRotation[4], float outTranslation[4]) {
    outRotation[0] = engine.Rotation.x;
    outRotation[1] = engine.Rotation.y;
    outRotation[2] = engine.Rotation.z;
    outRotation[3] = -engine.Rotation.w;
    outTranslation[0] = engine.Translation.x * 100.0f;
    outTranslation[1] = engine.Translation.y * 100.0f;
    outTranslation[2] = engine.Translation.z * 100.0f;
    outTranslation[3] = 0.0f;
}

std::vector<uint8_t> ZAnimSkeleton::MakeRigBinary() const {
    ZAnimRigWriter rig;
    rig.AddChannel("CharacterWorldSpaceTM", -1, platform::AnimTransformIdentity());
    for (const SAnimSkeletonBone& bone : m_aBones) {
        platform::AnimTransform t;
        float r[4], p[4];
        EngineToRuntime(bone.m_Local, r, p);
        t.m_Rotation = {r[0], r[1], r[2], r[3]};
        t.m_Translation = {p[0], p[1], p[2], 0.0f};
        rig.AddChannel(bone.m_sName, bone.m_nParent + 1, t);
    }
    return rig.Build();
}

ZAnimSkeleton ZAnimSkeleton::MakeHumanoid(uint32_t boneCount) {
    if (boneCount > 80) boneCount = 80;
    ZAnimSkeleton s;
    // Parent and offset of each of the first 80 built-in names.
    auto parentOf = [](const std::string& n) -> std::string {
        if (n == "ground") return "";
        if (n == "pelvis" ) return "ground";
        if (n == "spine" || n == "l_thigh" || n == "r_thigh" || n.rfind("xtra_mus_", 0) == 0 || n == "hip_attacher") return "pelvis";
        if (n == "spine1") return "spine";
        if (n == "spine2") return "spine1";
        if (n == "neck" || n == "back1_attacher") return "spine2";
        if (n == "neck1") return "neck";
        if (n == "head") return "neck1";
        if (n == "l_clavicle" || n == "r_clavicle") return "neck";
        const std::string side = n.substr(0, 2);
        const char s0 = n[0];
        if (n == "lthightwist" || n == "lthightwist1" || n == "lthightwist2") return "l_thigh";
        if (n == "rthightwist" || n == "rthightwist1" || n == "rthightwist2") return "r_thigh";
        if (n == "luparmtwist" || n == "luparmtwist1" || n == "luparmtwist2") return "l_upperarm";
        if (n == "ruparmtwist" || n == "ruparmtwist1" || n == "ruparmtwist2") return "r_upperarm";
        if (side == "l_" || side == "r_") {
            const std::string rest = n.substr(2);
            const std::string p(1, s0);
            if (rest == "calf") return p + "_thigh";
            if (rest == "foot") return p + "_calf";
            if (rest == "toe0") return p + "_foot";
            if (rest == "toe0nub") return p + "_toe0";
            if (rest == "upperarm") return p + "_clavicle";
            if (rest == "forearm") return p + "_upperarm";
            if (rest.rfind("foretwist", 0) == 0) return p + "_forearm";
            if (rest == "hand") return p + "_forearm";
            if (rest == "hand_attacher") return p + "_hand";
            if (rest.rfind("finger", 0) == 0) {
                // finger0 -> hand, finger01 -> finger0, finger02 -> finger01
                if (rest.size() == 7) return p + "_hand";
                return p + "_finger" + rest.substr(6, 1) + (rest[7] == '2' ? "1" : "");
            }
        }
        return "pelvis";
    };
    auto offsetOf = [](const std::string& n) -> SQV {
        const float side = n[0] == 'r' || n.rfind("ru", 0) == 0 || n.rfind("rt", 0) == 0 ? -1.0f : 1.0f;
        if (n == "ground") return Offset(0, 0, 0);
        if (n == "pelvis") return Offset(0, 0, 1.0f);
        if (n.rfind("spine", 0) == 0 || n.rfind("neck", 0) == 0 || n == "head") return Offset(0, 0, 0.12f);
        if (n.find("thigh") != std::string::npos && n.find("twist") == std::string::npos) return Offset(0.1f * side, 0, -0.05f);
        if (n.find("calf") != std::string::npos) return Offset(0, 0, -0.45f);
        if (n.find("foot") != std::string::npos) return Offset(0, 0, -0.45f);
        if (n.find("toe") != std::string::npos) return Offset(0, 0.12f, -0.05f);
        if (n.find("clavicle") != std::string::npos) return Offset(0.05f * side, 0, -0.05f);
        if (n.find("upperarm") != std::string::npos) return Offset(0.15f * side, 0, 0);
        if (n.find("forearm") != std::string::npos) return Offset(0.28f * side, 0, 0);
        if (n.find("hand") != std::string::npos && n.find("attacher") == std::string::npos) return Offset(0.25f * side, 0, 0);
        if (n.find("finger") != std::string::npos) return Offset(0.03f * side, 0.01f, 0);
        if (n.find("twist") != std::string::npos) return Offset(0.08f * side, 0, 0);
        return Offset(0.02f, 0.02f, 0.02f);
    };
    for (uint32_t i = 0; i < boneCount; ++i) {
        const std::string name = g_aFixedBoneNames[i];
        const std::string parent = parentOf(name);
        const int32_t p = parent.empty() ? -1 : s.Find(parent);
        s.AddBone(name, parent.empty() ? -1 : (p >= 0 ? p : 1), offsetOf(name));
    }
    return s;
}
