#include "system/morpheme/MorphemeNetworkRuntime.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/anim/AnimKitNodes.h"
#include "platform/anim/AnimMemory.h"
#include "platform/anim/AnimNetwork.h"
#include "platform/anim/AnimRigDef.h"
#include "platform/anim/AnimTransformBuffer.h"
#include "runtime/core/string/AsciiCase.h"
#include "system/morpheme/SMorphemeData.h"

SQV ConvertAnimTransformToEngine(const platform::AnimTransform& t) {
    const float x = t.m_Rotation.x, y = t.m_Rotation.y, z = t.m_Rotation.z, w = -t.m_Rotation.w;
    const float d = x * x + y * y + z * z + w * w;
    float r = d > 0.0f ? 1.0f / std::sqrt(d) : 0.0f;
    r = r * (3.0f - d * r * r) * 0.50000006f;
    SQV out;
    out.Rotation = d > 0.0f ? float4(x * r, y * r, z * r, w * r) : float4(0.0f, 0.0f, 0.0f, 1.0f);
    out.Translation = float4(t.m_Translation.x * 0.01f, t.m_Translation.y * 0.01f, t.m_Translation.z * 0.01f, 1.0f);
    return out;
}

platform::AnimTransform ConvertEngineToAnimTransform(const SQV& t) {
    return platform::AnimTransform{{t.Rotation.x, t.Rotation.y, t.Rotation.z, -t.Rotation.w},
                                   {t.Translation.x * 100.0f, t.Translation.y * 100.0f, t.Translation.z * 100.0f, 0.0f}};
}

void UpdateNetworkRuntime(platform::AnimNetwork& network, float deltaTime, bool) {
    network.Update(deltaTime);
    platform::AnimOutputPose& pose = network.GetOutputPose();
    pose.m_nState.store(1, std::memory_order_release);
    auto* data = static_cast<SMorphemeData*>(network.GetUserData());
    const uint32_t bones = data != nullptr ? data->GetBoneCount() : 0;
    const platform::AnimTransformBuffer* final = network.GetFinalBuffer();
    if (bones == 0 || !network.ReserveOutputPose(bones)) {
        pose.m_nCount = 0;
        pose.m_nState.store(0, std::memory_order_release);
        return;
    }
    const int32_t* map = data->GetBoneMap();
    const SQV* bindBegin = nullptr;
    const SQV* bindEnd = nullptr;
    data->GetBindPose(bindBegin, bindEnd);
    const uint32_t bindCount = bindBegin != nullptr ? uint32_t(bindEnd - bindBegin) : 0;
    const uint32_t channels = final != nullptr ? final->m_nChannelCount : 0;
    auto* out = reinterpret_cast<SQV*>(pose.m_pTransforms);
    for (uint32_t i = 0; i < bones; ++i) {
        const int32_t channel = map != nullptr ? map[i] : -1;
        if (channel >= 0 && uint32_t(channel) < channels) {
            out[i] = ConvertAnimTransformToEngine(final->GetTransform(uint32_t(channel)));
        } else if (i < bindCount) {
            out[i] = bindBegin[i];
        } else {
            out[i] = SQV{float4(0.0f, 0.0f, 0.0f, 1.0f), float4(0.0f, 0.0f, 0.0f, 1.0f)};
        }
    }
    out[bones] = ConvertAnimTransformToEngine(network.GetTrajectoryDelta());
    pose.m_nCount = bones;
    pose.m_nState.store(0, std::memory_order_release);
}

bool StateMachineOfferRequest(platform::AnimNetwork& network, platform::AnimNodeStateMachine& machine, int32_t requestId,
                              bool) {
    const platform::AnimStateMachineDef& def = machine.GetMachineDef();
    bool accepted = false;
    if (machine.m_nCurrentState >= 0) {
        accepted = machine.OfferRequestToState(network, uint32_t(machine.m_nCurrentState), requestId);
    }
    for (uint32_t s = 0; s < def.m_nStateCount; ++s) {
        if (int32_t(s) == machine.m_nCurrentState) continue;
        const platform::AnimNodeDef* state = network.GetDef()->GetNodeDef(def.GetState(s).m_nNodeId);
        if (state != nullptr && std::strncmp(state->GetName(), "_transient", 10) == 0) {
            if (machine.OfferRequestToState(network, s, requestId)) accepted = true;
        }
    }
    return accepted;
}

namespace {

bool EqualNoCase(const char* a, const char* b) { return CompareTextNoCase(a, b) == 0; }

// The name's mirror candidates: a leading l or r (then anything), "left"/"right" anywhere, an
// embedded "_l_"/"_r_", a trailing "_l"/"_r".
int32_t FindPartner(const platform::AnimRigDef* rig, uint32_t channel) {
    const char* name = rig->GetChannelName(channel);
    const size_t length = std::strlen(name);
    if (length == 0 || length > 250) return -1;
    char candidate[256];
    auto lookup = [&](const char* text) -> int32_t {
        for (uint32_t c = 0; c < rig->GetChannelCount(); ++c) {
            if (c != channel && EqualNoCase(rig->GetChannelName(c), text)) return int32_t(c);
        }
        return -1;
    };
    auto swapSide = [](char c) -> char {
        switch (c) {
            case 'l': return 'r';
            case 'r': return 'l';
            case 'L': return 'R';
            case 'R': return 'L';
            default: return c;
        }
    };
    std::memcpy(candidate, name, length + 1);
    // "left" <-> "right" anywhere.
    for (size_t i = 0; i + 4 <= length; ++i) {
        if (EqualBytesNoCase(name + i, "left", 4)) {
            std::string_view rest(name + i + 4);
            std::string text(name, i);
            text += name[i] == 'L' ? "Right" : "right";
            text += rest;
            if (int32_t p = lookup(text.c_str()); p >= 0) return p;
        } else if (i + 5 <= length && EqualBytesNoCase(name + i, "right", 5)) {
            std::string text(name, i);
            text += name[i] == 'R' ? "Left" : "left";
            text += name + i + 5;
            if (int32_t p = lookup(text.c_str()); p >= 0) return p;
        }
    }
    // "_l_" inside or "_l" at the end.
    for (size_t i = 0; i + 1 < length; ++i) {
        if (name[i] == '_' && swapSide(name[i + 1]) != name[i + 1] && (i + 2 == length || name[i + 2] == '_')) {
            std::memcpy(candidate, name, length + 1);
            candidate[i + 1] = swapSide(name[i + 1]);
            if (int32_t p = lookup(candidate); p >= 0) return p;
        }
    }
    // A leading l or r.
    if (swapSide(name[0]) != name[0]) {
        std::memcpy(candidate, name, length + 1);
        candidate[0] = swapSide(name[0]);
        if (int32_t p = lookup(candidate); p >= 0) return p;
    }
    return -1;
}

} // namespace

const uint16_t* BuildRigMirrorMap(const platform::AnimRigDef* rig) {
    if (rig == nullptr) return nullptr;
    auto& word = const_cast<platform::AnimRigDef*>(rig)->MirrorMapWord();
    uint64_t existing = word.load(std::memory_order_acquire);
    if (existing != 0) return reinterpret_cast<const uint16_t*>(uintptr_t(existing));
    const uint32_t n = rig->GetChannelCount();
    auto* map = static_cast<uint16_t*>(platform::AnimAllocate(sizeof(uint16_t) * n));
    if (map == nullptr) return nullptr;
    for (uint32_t c = 0; c < n; ++c) {
        const int32_t partner = c == 0 ? -1 : FindPartner(rig, c);
        map[c] = partner >= 0 ? uint16_t(partner & 0xFFF) : uint16_t(0xFFFF);
    }
    uint64_t expected = 0;
    if (!word.compare_exchange_strong(expected, uint64_t(reinterpret_cast<uintptr_t>(map)), std::memory_order_acq_rel)) {
        platform::AnimFree(map); // another thread built it first
        return reinterpret_cast<const uint16_t*>(uintptr_t(expected));
    }
    return map;
}

void FreeRigMirrorMap(platform::AnimRigDef* rig) {
    if (rig == nullptr) return;
    const uint64_t word = rig->MirrorMapWord().exchange(0, std::memory_order_acq_rel);
    platform::AnimFree(reinterpret_cast<void*>(uintptr_t(word)));
}

namespace {

float HalfToFloat(uint16_t h) {
    const uint32_t sign = uint32_t(h & 0x8000) << 16;
    const uint32_t exponent = (h >> 10) & 0x1F;
    uint32_t mantissa = h & 0x3FF;
    uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {
            int e = -1;
            do {
                ++e;
                mantissa <<= 1;
            } while ((mantissa & 0x400) == 0);
            bits = sign | uint32_t(127 - 15 - e) << 23 | (mantissa & 0x3FF) << 13;
        }
    } else if (exponent == 31) {
        bits = sign | 0x7F800000u | mantissa << 13;
    } else {
        bits = sign | (exponent + 127 - 15) << 23 | mantissa << 13;
    }
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint16_t FloatToHalf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    const uint32_t sign = (bits >> 16) & 0x8000;
    const int32_t exponent = int32_t((bits >> 23) & 0xFF) - 127 + 15;
    const uint32_t mantissa = bits & 0x7FFFFF;
    if (exponent <= 0) return uint16_t(sign);
    if (exponent >= 31) return uint16_t(sign | 0x7C00);
    uint32_t h = sign | uint32_t(exponent) << 10 | mantissa >> 13;
    if ((mantissa & 0x1000) != 0) ++h; // round to nearest
    return uint16_t(h);
}

int32_t SignExtend7(uint32_t v) { return (v & 0x40) != 0 ? int32_t(v) - 128 : int32_t(v); }

} // namespace

void UnpackVector32(uint32_t packed, float out[3]) {
    const float x = float(SignExtend7(packed & 0x7F)) / 63.0f;
    const float y = float(SignExtend7((packed >> 7) & 0x7F)) / 63.0f;
    const float zz = 1.0f - x * x - y * y;
    float z = zz > 0.0f ? std::sqrt(zz) : 0.0f;
    if ((packed & 0x4000) != 0) z = -z;
    const float magnitude = HalfToFloat(uint16_t(packed >> 16));
    out[0] = x * magnitude;
    out[1] = y * magnitude;
    out[2] = z * magnitude;
}

uint32_t PackVector32(const float v[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0.0f) || !std::isfinite(length)) return 0;
    const auto quantise = [](float c) { return uint32_t(int32_t(std::lround(c * 63.0f)) & 0x7F); };
    uint32_t packed = quantise(v[0] / length) | quantise(v[1] / length) << 7;
    if (v[2] < 0.0f) packed |= 0x4000;
    return packed | uint32_t(FloatToHalf(length)) << 16;
}
