// The node queries of network instances: nodes by path and name, structure, clips and their
// playback, events, bone transforms and root motion of a node's clip.
#include <cmath>
#include <cstring>

#include "platform/anim/AnimKitNodes.h"
#include "platform/anim/AnimNode.h"
#include "platform/anim/AnimRigDef.h"
#include "platform/anim/AnimSource.h"
#include "platform/anim/AnimTransformBuffer.h"
#include "runtime/animation/ZAnimationRig.h"
#include "runtime/core/string/AsciiCase.h"
#include "runtime/morpheme/PoseBufferUtilities.h"
#include "runtime/morpheme/ZMorphemeNetworkInstance.h"
#include "system/morpheme/IVariationInstance.h"
#include "system/morpheme/MorphemeNetworkRuntime.h"

using platform::AnimNodeDef;

namespace {

constexpr uint32_t kTypeAnimOKV = 0x10000, kTypeVariationOKV = 0x10002;
constexpr uint32_t kTypeMirrorMatchEvents = 0x20009, kTypeMirror = 0x2000E, kTypeBlend2ForwardEvents = 0x2000D;

bool IsClipKind(uint32_t t) {
    return t == platform::kAnimTypeAnim || t == platform::kAnimTypeAnimWithEvents || t == kTypeAnimOKV || t == kTypeVariationOKV;
}
bool IsTransition(uint32_t t) {
    return t == 400 || t == 401 || t == 402 || t == 0x20003 || t == 0x20011 || t == 0x20012 || t == 0x20014;
}
bool IsFirstSourceFollowed(uint32_t t) { return t == 101 || t == 107 || t == kTypeBlend2ForwardEvents; }
bool EndsWithRef(const char* name) {
    const size_t n = std::strlen(name);
    return n >= 3 && std::strcmp(name + n - 3, "Ref") == 0;
}
int32_t FirstSource(const AnimNodeDef* def) {
    int32_t id = -1;
    return def->GetType()->GetSourceIds(def, &id, 1) == 1 ? id : -1;
}
// Follows pass-through definitions to their source.
const AnimNodeDef* FollowPassThrough(const platform::AnimNetworkDef& net, const AnimNodeDef* def) {
    for (uint32_t step = 0; def != nullptr && step <= platform::kAnimMaxDepth; ++step) {
        const int32_t source = def->GetType()->GetPassThroughSource(def);
        if (source < 0) return def;
        def = net.GetNodeDef(source);
    }
    return def;
}
int32_t ChildIdForQueries(const platform::AnimNetworkDef& net, int32_t id) {
    const AnimNodeDef* def = net.GetNodeDef(id);
    if (def != nullptr && def->m_nTypeId == platform::kAnimTypeBlendTree) {
        const int32_t output = def->GetType()->GetBlendTreeOutput(def);
        if (output >= 0) return output;
    }
    return id;
}
SQV Identity() { return SQV{float4(0.0f, 0.0f, 0.0f, 1.0f), float4(0.0f, 0.0f, 0.0f, 1.0f)}; }
int32_t FindChannelNoCase(const platform::AnimRigDef* rig, const char* name) {
    for (uint32_t c = 0; c < rig->GetChannelCount(); ++c) {
        if (CompareTextNoCase(rig->GetChannelName(c), name) == 0) return int32_t(c);
    }
    return -1;
}

} // namespace

// ---- by path and name ----------------------------------------------------------------------------

const AnimNodeDef* ZMorphemeNetworkInstance::FindNetworkNodeByPath(const platform::AnimNetworkDef& def, const char* segment,
                                                                   const char* end, const AnimNodeDef* parent) {
    if (parent == nullptr) return nullptr;
    const char* bar = segment;
    while (bar < end && *bar != '|') ++bar;
    const size_t length = size_t(bar - segment);
    const bool last = bar == end;
    for (uint32_t c = 0; c < parent->m_nChildCount; ++c) {
        const AnimNodeDef* child = def.GetNodeDef(parent->GetChildIds()[c]);
        if (child == nullptr) continue;
        const char* name = child->GetName();
        if (std::strlen(name) == length && std::memcmp(name, segment, length) == 0) {
            if (last) {
                if (child->m_nTypeId == platform::kAnimTypeBlendTree) {
                    const int32_t output = child->GetType()->GetBlendTreeOutput(child);
                    if (output != -1) return def.GetNodeDef(output);
                }
                return child;
            }
            if (const AnimNodeDef* found = FindNetworkNodeByPath(def, bar + 1, end, child)) return found;
        } else if (EndsWithRef(name)) {
            if (const AnimNodeDef* found = FindNetworkNodeByPath(def, segment, end, child)) return found;
        }
    }
    return nullptr;
}

int32_t ZMorphemeNetworkInstance::FindNodeIdByPath(const ZString& path) const {
    if (m_pNetworkDef == nullptr) return -1;
    const AnimNodeDef* found = FindNetworkNodeByPath(*m_pNetworkDef, path.CStr(), path.CStr() + path.Length(), m_pNetworkDef->GetTopDef());
    return found != nullptr ? found->m_nNodeId : -1;
}

int32_t ZMorphemeNetworkInstance::FindNodeIdByPathFrom(int32_t startNodeId, const ZString& path) const {
    const AnimNodeDef* start = ResolveRefNode(startNodeId);
    if (start == nullptr) return -1;
    const AnimNodeDef* found = FindNetworkNodeByPath(*m_pNetworkDef, path.CStr(), path.CStr() + path.Length(), start);
    return found != nullptr ? found->m_nNodeId : -1;
}

int32_t ZMorphemeNetworkInstance::FindNodeIdByPathFrom(int32_t startNodeId, const char* path) const {
    if (path == nullptr) return -1;
    const AnimNodeDef* start = ResolveRefNode(startNodeId);
    if (start == nullptr) return -1;
    const AnimNodeDef* found = FindNetworkNodeByPath(*m_pNetworkDef, path, path + std::strlen(path), start);
    return found != nullptr ? found->m_nNodeId : -1;
}

int32_t ZMorphemeNetworkInstance::FindNodeIdByName(const char* path) const {
    if (m_pNetworkDef == nullptr || path == nullptr) return -1;
    // The runtime's strict lookup: every segment but the last matches a child name exactly.
    const char* p = path[0] == '\0' ? "RootNode" : path;
    const AnimNodeDef* node = m_pNetworkDef->GetTopDef();
    while (node != nullptr) {
        const char* bar = std::strchr(p, '|');
        const size_t length = bar != nullptr ? size_t(bar - p) : std::strlen(p);
        const AnimNodeDef* next = nullptr;
        for (uint32_t c = 0; c < node->m_nChildCount && next == nullptr; ++c) {
            const AnimNodeDef* child = m_pNetworkDef->GetNodeDef(node->GetChildIds()[c]);
            if (child != nullptr && std::strlen(child->GetName()) == length && std::memcmp(child->GetName(), p, length) == 0) {
                next = child;
            }
        }
        if (next == nullptr) return -1;
        if (bar == nullptr) return ChildIdForQueries(*m_pNetworkDef, next->m_nNodeId);
        node = next;
        p = bar + 1;
    }
    return -1;
}

int32_t ZMorphemeNetworkInstance::FindControlParameterNodeId(const char* name) const {
    if (name == nullptr) return -1;
    static constexpr char kPrefix[] = "ControlParameters|";
    char path[256];
    const size_t length = std::strlen(name);
    // The prefix, at most 237 characters of name and the zero byte fill the 256 bytes.
    if (length > sizeof path - sizeof kPrefix) return -1;
    std::memcpy(path, kPrefix, sizeof kPrefix - 1);
    std::memcpy(path + sizeof kPrefix - 1, name, length + 1);
    return FindNodeIdByName(path);
}

const AnimNodeDef* ZMorphemeNetworkInstance::ResolveRefNode(int32_t nodeId) const {
    if (m_pNetworkDef == nullptr) return nullptr;
    const AnimNodeDef* def = m_pNetworkDef->GetNodeDef(nodeId);
    for (uint32_t step = 0; def != nullptr && EndsWithRef(def->GetName()) && def->GetParent() != nullptr &&
                            step <= platform::kAnimMaxDepth;
         ++step) {
        def = def->GetParent();
    }
    if (def == nullptr) return nullptr;
    const AnimNodeDef* parent = def->GetParent();
    if (def->m_nTypeId != platform::kAnimTypeStateMachine && parent != nullptr && parent->m_nTypeId == platform::kAnimTypeBlendTree &&
        parent->GetParent() != nullptr) {
        return parent;
    }
    return def;
}

ZString& ZMorphemeNetworkInstance::GetNodeName(ZString& out, int32_t nodeId) const {
    if (nodeId == -1) {
        out = ZString("INVALID_NODE_ID"_zs);
        return out;
    }
    const AnimNodeDef* def = ResolveRefNode(nodeId);
    out = def != nullptr ? ZString::FromCString(def->GetName()) : ZString();
    return out;
}

ZString& ZMorphemeNetworkInstance::GetNodePath(ZString& out, int32_t nodeId) const {
    out = ZString();
    const AnimNodeDef* def = m_pNetworkDef != nullptr ? m_pNetworkDef->GetNodeDef(nodeId) : nullptr;
    if (def == nullptr || def->GetParent() == nullptr) return out;
    ZString path = ZString::FromCString(def->GetName());
    for (const AnimNodeDef* p = def->GetParent(); p != nullptr && p->GetParent() != nullptr; p = p->GetParent()) {
        path = ZString::FromCString(p->GetName()) + "|" + path;
    }
    out = path;
    return out;
}

ZString& ZMorphemeNetworkInstance::GetNodeDebugPath(ZString& out, int32_t nodeId) const {
    if (nodeId == -1) {
        out = ZString("INVALID_NODE_ID"_zs);
        return out;
    }
    ZString path;
    for (const AnimNodeDef* p = ResolveRefNode(nodeId); p != nullptr; p = p->GetParent()) {
        path = ZString("/"_zs) + ZString::FromCString(p->GetName()) + path;
    }
    out = path;
    return out;
}

// ---- structure ---------------------------------------------------------------------------------

int32_t ZMorphemeNetworkInstance::FindOwningStateMachine(int32_t nodeId) const {
    const AnimNodeDef* def = m_pNetworkDef != nullptr ? m_pNetworkDef->GetNodeDef(nodeId) : nullptr;
    if (def == nullptr) return -1;
    const AnimNodeDef* topTree = nullptr;
    for (const AnimNodeDef* p = def->GetParent(); p != nullptr; p = p->GetParent()) {
        if (p->m_nTypeId == platform::kAnimTypeStateMachine) return p->m_nNodeId;
        if (p->m_nTypeId == platform::kAnimTypeBlendTree && p->GetParent() == nullptr) topTree = p;
    }
    if (topTree != nullptr) {
        const int32_t output = topTree->GetType()->GetBlendTreeOutput(topTree);
        if (output != nodeId) return output;
    }
    return -1;
}

bool ZMorphemeNetworkInstance::GetChildNodeIds(int32_t nodeId, TArray<int32_t>& out) const {
    const AnimNodeDef* def = m_pNetworkDef != nullptr ? m_pNetworkDef->GetNodeDef(nodeId) : nullptr;
    if (def == nullptr) return false;
    out.Resize(0);
    for (uint32_t c = 0; c < def->m_nChildCount; ++c) out.PushBack(ChildIdForQueries(*m_pNetworkDef, def->GetChildIds()[c]));
    return true;
}

void ZMorphemeNetworkInstance::CollectClipNodeIds(TArray<int32_t>& out, const AnimNodeDef* start) const {
    if (m_pNetworkDef == nullptr) return;
    const AnimNodeDef* node = start != nullptr ? start : m_pNetworkDef->GetTopDef();
    for (uint32_t c = 0; c < node->m_nChildCount; ++c) {
        const AnimNodeDef* child = m_pNetworkDef->GetNodeDef(node->GetChildIds()[c]);
        if (child == nullptr) continue;
        if (child->m_nTypeId == kTypeAnimOKV || child->m_nTypeId == kTypeVariationOKV) out.PushBack(child->m_nNodeId);
        CollectClipNodeIds(out, child);
    }
}

void ZMorphemeNetworkInstance::CollectSlotClips(int32_t nodeId, int32_t out[36]) const {
    out[35] = 0;
    const AnimNodeDef* def = m_pNetworkDef != nullptr ? m_pNetworkDef->GetNodeDef(nodeId) : nullptr;
    if (def == nullptr) return;
    int32_t slots[35];
    const uint32_t count = def->GetType()->GetSourceIds(def, slots, 35);
    for (uint32_t s = 0; s < count; ++s) {
        const AnimNodeDef* source = m_pNetworkDef->GetNodeDef(slots[s]);
        for (uint32_t step = 0; source != nullptr && step <= platform::kAnimMaxDepth; ++step) {
            const uint32_t t = source->m_nTypeId;
            if (t == platform::kAnimTypeAnim || t == kTypeAnimOKV || t == kTypeVariationOKV) {
                out[out[35]++] = source->m_nNodeId;
                break;
            }
            source = m_pNetworkDef->GetNodeDef(FirstSource(source));
        }
    }
}

int32_t ZMorphemeNetworkInstance::FindFirstClipBelow(int32_t nodeId) const {
    TArray<int32_t> children;
    for (uint32_t step = 0; step <= platform::kAnimMaxDepth && GetChildNodeIds(nodeId, children); ++step) {
        int32_t next = -1;
        for (int32_t child : children) {
            if (child == nodeId) continue;
            const AnimNodeDef* def = m_pNetworkDef->GetNodeDef(child);
            if (def == nullptr) continue;
            if (IsClipKind(def->m_nTypeId)) return child;
            next = child;
            break;
        }
        if (next < 0) return -1;
        nodeId = next;
    }
    return -1;
}

int32_t ZMorphemeNetworkInstance::FindActiveClip(int32_t nodeId) const {
    if (m_pNetworkDef == nullptr) return -1;
    for (uint32_t step = 0; step <= 4 * platform::kAnimMaxDepth; ++step) {
        const AnimNodeDef* def = FollowPassThrough(*m_pNetworkDef, m_pNetworkDef->GetNodeDef(nodeId));
        if (def == nullptr) return -1;
        nodeId = def->m_nNodeId;
        const uint32_t t = def->m_nTypeId;
        if (t == platform::kAnimTypeStateMachine) {
            platform::AnimNode* node = m_pNetwork->GetNodeInstance(nodeId);
            platform::AnimNodeStateMachine* machine = node != nullptr ? node->AsStateMachine() : nullptr;
            if (machine == nullptr || machine->m_nActiveNodeId < 0) return -1;
            nodeId = machine->m_nActiveNodeId;
        } else if (t == platform::kAnimTypeBlendTree) {
            nodeId = def->GetType()->GetBlendTreeOutput(def);
        } else if (IsFirstSourceFollowed(t)) {
            nodeId = FirstSource(def);
        } else if (IsTransition(t)) {
            platform::AnimNode* node = m_pNetwork->GetNodeInstance(nodeId);
            platform::AnimNodeTransit* transit = node != nullptr ? node->AsTransition() : nullptr;
            nodeId = transit != nullptr ? transit->GetDestinationNodeId() : def->Payload<platform::AnimTransitDef>()->m_nDestinationNodeId;
        } else if (IsClipKind(t)) {
            return nodeId;
        } else {
            return -1;
        }
    }
    return -1;
}

// ---- clips and playback ----------------------------------------------------------------------

const platform::AnimSource* ZMorphemeNetworkInstance::FindNodeAnimSource(void* provider, int32_t nodeId) const {
    if (m_pNetworkDef == nullptr) return nullptr;
    for (uint32_t step = 0; step <= 2 * platform::kAnimMaxDepth; ++step) {
        const AnimNodeDef* def = FollowPassThrough(*m_pNetworkDef, m_pNetworkDef->GetNodeDef(nodeId));
        if (def == nullptr) return nullptr;
        const uint32_t t = def->m_nTypeId;
        if (t == platform::kAnimTypeBlendTree) {
            nodeId = def->GetType()->GetBlendTreeOutput(def);
        } else if (t == platform::kAnimTypeAnim || t == platform::kAnimTypeAnimWithEvents || t == kTypeAnimOKV) {
            return def->GetType()->GetAnimSource(def);
        } else if (t == kTypeVariationOKV) {
            auto* variation = static_cast<IVariationInstance*>(provider);
            return variation != nullptr ? variation->GetAnimation(ZString::FromCString(def->GetName())) : nullptr;
        } else if (t == kTypeBlend2ForwardEvents) {
            nodeId = FirstSource(def);
        } else {
            return nullptr;
        }
    }
    return nullptr;
}

float ZMorphemeNetworkInstance::GetNodeAnimDuration(int32_t nodeId) const {
    const platform::AnimSource* source = FindNodeAnimSource(GetProvider(), nodeId);
    return source != nullptr ? source->GetDuration() : -1.0f;
}

float ZMorphemeNetworkInstance::GetClipStartFraction(int32_t nodeId) const {
    const AnimNodeDef* def = m_pNetworkDef != nullptr ? FollowPassThrough(*m_pNetworkDef, m_pNetworkDef->GetNodeDef(nodeId)) : nullptr;
    float start = 0.0f, end = 1.0f;
    bool backwards = false;
    if (def != nullptr && IsClipKind(def->m_nTypeId)) def->GetType()->GetClipRange(def, start, end, backwards);
    return start;
}

float ZMorphemeNetworkInstance::GetClipEndFraction(int32_t nodeId) const {
    const AnimNodeDef* def = m_pNetworkDef != nullptr ? FollowPassThrough(*m_pNetworkDef, m_pNetworkDef->GetNodeDef(nodeId)) : nullptr;
    float start = 0.0f, end = 1.0f;
    bool backwards = false;
    if (def != nullptr && IsClipKind(def->m_nTypeId)) def->GetType()->GetClipRange(def, start, end, backwards);
    return end;
}

bool ZMorphemeNetworkInstance::GetActiveNodePlayback(int32_t nodeId, float out[4]) const {
    if (m_pNetwork == nullptr || !m_pNetwork->IsNodeActive(nodeId)) return false;
    platform::AnimNode* node = m_pNetwork->GetNodeInstance(nodeId);
    platform::AnimNodeTime time{0.0f, 0.0f, 0.0f, 0.0f};
    if (node != nullptr) node->GetTime(time);
    out[0] = time.m_fPlayTime;
    out[1] = time.m_fFraction;
    out[2] = time.m_fDeltaFraction;
    out[3] = time.m_fPreviousFraction;
    const AnimNodeDef* def = m_pNetworkDef->GetNodeDef(nodeId);
    const uint32_t t = def->m_nTypeId;
    if (t == platform::kAnimTypeAnim || t == platform::kAnimTypeAnimWithEvents || t == platform::kAnimTypeSingleFrame || t == kTypeAnimOKV) {
        float s = 0.0f, e = 1.0f;
        bool backwards = false;
        def->GetType()->GetClipRange(def, s, e, backwards);
        const platform::AnimSource* source = FindNodeAnimSource(GetProvider(), nodeId);
        const float duration = source != nullptr ? source->GetDuration() : 0.0f;
        if ((s > 0.0f || e < 1.0f) && duration > 0.0f && e > s) {
            const float k = 1.0f / (duration * (e - s));
            out[1] = platform::AnimClamp(out[0] * k, 0.0f, 1.0f);
            out[3] = platform::AnimClamp((out[0] - m_pNetwork->GetDeltaTime()) * k, 0.0f, 1.0f);
            out[2] = out[1] - out[3];
        }
    }
    return true;
}

float ZMorphemeNetworkInstance::GetNodeSyncPosition(int32_t nodeId) const {
    platform::AnimNode* node = m_pNetwork != nullptr ? m_pNetwork->GetNodeInstance(nodeId) : nullptr;
    float position[2];
    if (node == nullptr || !node->GetSyncPosition(position)) return -1.0f;
    return position[0] + position[1];
}

// ---- events ------------------------------------------------------------------------------------

float ZMorphemeNetworkInstance::FindEventTime(int32_t nodeId, const ZString& trackName, uint64_t userData) const {
    const platform::AnimSource* source = FindNodeAnimSource(GetProvider(), nodeId);
    if (source == nullptr) return -1.0f;
    for (uint32_t t = 0; t < source->GetEventTrackCount(); ++t) {
        platform::AnimEventTrackInfo track;
        if (!source->GetEventTrack(t, &track) || track.m_nEventCount == 0 || !trackName.EqualsCString(track.m_pName)) continue;
        for (uint32_t e = 0; e < track.m_nEventCount; ++e) {
            if (track.GetEvent(e).m_nUserData == userData) return track.GetEvent(e).m_fStartFraction;
        }
    }
    return -1.0f;
}

uint32_t ZMorphemeNetworkInstance::GetNodeEventTrack(int32_t nodeId, const ZString& trackName, SEventRecord* out,
                                                     uint32_t capacity) const {
    const platform::AnimSource* source = FindNodeAnimSource(GetProvider(), nodeId);
    if (source == nullptr) return 0;
    const float duration = source->GetDuration();
    uint32_t count = 0;
    for (uint32_t t = 0; t < source->GetEventTrackCount(); ++t) {
        platform::AnimEventTrackInfo track;
        if (!source->GetEventTrack(t, &track) || !trackName.EqualsCString(track.m_pName)) continue;
        count = track.m_nEventCount;
        for (uint32_t e = 0; e < track.m_nEventCount && e < capacity; ++e) {
            const platform::AnimEventInfo& info = track.GetEvent(e);
            out[e] = SEventRecord{info.m_fStartFraction, info.m_fDurationFraction, info.m_fDurationFraction * duration, 0,
                                  info.m_nUserData};
        }
    }
    return count;
}

float ZMorphemeNetworkInstance::TimeUntilEvent(int32_t nodeId, const ZString& trackName, uint64_t userData) const {
    const float duration = GetNodeAnimDuration(nodeId);
    float playback[4];
    const float c = GetActiveNodePlayback(nodeId, playback) ? playback[1] : 0.0f;
    SEventRecord events[32];
    uint32_t count = GetNodeEventTrack(nodeId, trackName, events, 32);
    if (count > 32) count = 32;
    int32_t chosen = -1, first = -1;
    for (uint32_t e = 0; e < count; ++e) {
        if (events[e].m_nUserData != userData) continue;
        if (first < 0) first = int32_t(e);
        if (events[e].m_fStartFraction >= c) {
            chosen = int32_t(e);
            break;
        }
    }
    if (chosen < 0) chosen = first;
    if (chosen < 0) return -1.0f;
    const float s = events[chosen].m_fStartFraction;
    return s >= c ? (s - c) * duration : (1.0f - (c - s)) * duration;
}

void ZMorphemeNetworkInstance::CollectEventTimes(const ZString& trackName, uint64_t userData, TArray<float>& out) const {
    TArray<int32_t> clips;
    CollectClipNodeIds(clips, nullptr);
    for (int32_t id : clips) {
        SEventRecord events[256];
        uint32_t count = GetNodeEventTrack(id, trackName, events, 256);
        if (count > 256) count = 256;
        const float duration = GetNodeAnimDuration(id);
        for (uint32_t e = 0; e < count; ++e) {
            if (events[e].m_nUserData == userData) out.PushBack(events[e].m_fStartFraction * duration);
        }
    }
}

// ---- bones and trajectory ------------------------------------------------------------------------

platform::AnimTransformBuffer* ZMorphemeNetworkInstance::SampleNodeClip(int32_t nodeId, float fraction, bool clamp, bool mirror,
                                                                       bool swapHands) const {
    const platform::AnimSource* source = FindNodeAnimSource(GetProvider(), nodeId);
    const platform::AnimRigDef* rig = m_pNetworkDef != nullptr ? m_pNetworkDef->GetRig() : nullptr;
    if (source == nullptr || rig == nullptr) return nullptr;
    const float f = clamp ? platform::AnimClamp(fraction, 0.0f, 1.0f) : fraction;
    platform::AnimTransformBuffer* buffer = platform::AnimAcquireTransformBuffer(rig->GetChannelCount(), 0);
    if (buffer == nullptr) return nullptr;
    source->Sample(f * source->GetDuration(), buffer);
    const AnimNodeDef* def = m_pNetworkDef->GetNodeDef(nodeId);
    const bool mirrorNode = def != nullptr && (def->m_nTypeId == kTypeMirror || def->m_nTypeId == kTypeMirrorMatchEvents);
    if (mirror || mirrorNode) {
        platform::AnimTransformBuffer* mirrored = platform::AnimAcquireTransformBuffer(rig->GetChannelCount(), 0);
        if (mirrored != nullptr) {
            MirrorPose(*mirrored, *buffer, *rig, BuildRigMirrorMap(rig), nullptr);
            platform::AnimReleaseTransformBuffer(buffer);
            buffer = mirrored;
        }
    }
    if (swapHands) {
        const int32_t rHand = FindChannelNoCase(rig, "R_Hand"), lHand = FindChannelNoCase(rig, "L_Hand");
        if (rHand > 0 && lHand > 0) {
            SwapBones(*rig, *buffer, uint32_t(rig->GetParent(uint32_t(rHand))), uint32_t(rHand),
                      uint32_t(rig->GetParent(uint32_t(lHand))), uint32_t(lHand));
        }
        const int32_t rAttacher = FindChannelNoCase(rig, "R_Hand_Attacher"), lAttacher = FindChannelNoCase(rig, "L_Hand_Attacher");
        if (rAttacher > 0 && lAttacher > 0) {
            SwapBones(*rig, *buffer, uint32_t(rig->GetParent(uint32_t(rAttacher))), uint32_t(rAttacher),
                      uint32_t(rig->GetParent(uint32_t(lAttacher))), uint32_t(lAttacher));
        }
    }
    return buffer;
}

bool ZMorphemeNetworkInstance::SampleBoneTransform(const platform::AnimTransformBuffer& buffer, int32_t bone, SQV& out) const {
    const ZAnimationRig* anim = m_Data.m_pAnimData;
    const TArray<int32_t>* map = m_Data.m_pBoneMap;
    if (anim == nullptr || bone < 0 || uint32_t(bone) >= anim->GetBoneCount()) {
        out = Identity();
        return false;
    }
    const SQV bind = anim->m_BindPose.GetEntries()[bone];
    const platform::AnimRigDef* rig = m_pNetworkDef->GetRig();
    const int32_t m = map != nullptr && uint32_t(bone) < map->Size() ? (*map)[uint32_t(bone)] : -1;
    if (m < 0 || uint32_t(m) >= buffer.m_nChannelCount || !buffer.IsUsed(uint32_t(m))) {
        out = bind;
        return true;
    }
    const int32_t p = anim->m_aParents[uint32_t(bone)];
    const int32_t n = p >= 0 && map != nullptr && uint32_t(p) < map->Size() ? (*map)[uint32_t(p)] : -1;
    SQV t = ConvertAnimTransformToEngine(buffer.GetTransform(uint32_t(m)));
    for (int32_t c = rig->GetParent(uint32_t(m)); c >= 0 && c != n; c = rig->GetParent(uint32_t(c))) {
        if (uint32_t(c) >= buffer.m_nChannelCount || !buffer.IsUsed(uint32_t(c))) {
            out = bind;
            return true;
        }
        t = BoneCompose(t, ConvertAnimTransformToEngine(buffer.GetTransform(uint32_t(c))));
    }
    out = t;
    return true;
}

void ZMorphemeNetworkInstance::GetNodeBoneTransforms(int32_t nodeId, const int32_t* bones, SQV* out, uint32_t count,
                                                     float fraction, bool mirror, bool swapHands) const {
    const AnimNodeDef* def = m_pNetworkDef != nullptr ? m_pNetworkDef->GetNodeDef(nodeId) : nullptr;
    (void)def;
    platform::AnimTransformBuffer* buffer = SampleNodeClip(nodeId, fraction, true, mirror, swapHands);
    for (uint32_t i = 0; i < count; ++i) {
        if (buffer == nullptr) {
            out[i] = Identity();
        } else {
            SampleBoneTransform(*buffer, bones[i], out[i]);
        }
    }
    platform::AnimReleaseTransformBuffer(buffer);
}

SMatrix& ZMorphemeNetworkInstance::GetNodeBoneMatrixAtFraction(SMatrix& out, int32_t nodeId, int32_t bone, float fraction) const {
    platform::AnimTransformBuffer* buffer = SampleNodeClip(nodeId, fraction, true, false, false);
    if (buffer == nullptr || m_Data.m_pAnimData == nullptr) {
        platform::AnimReleaseTransformBuffer(buffer);
        out = SMatrix::Identity();
        return out;
    }
    SQV t;
    SampleBoneTransform(*buffer, bone, t);
    const ZAnimationRig& anim = *m_Data.m_pAnimData;
    for (int32_t p = uint32_t(bone) < anim.GetBoneCount() ? anim.m_aParents[uint32_t(bone)] : -1; p >= 0;
         p = anim.m_aParents[uint32_t(p)]) {
        SQV parent;
        SampleBoneTransform(*buffer, p, parent);
        t = BoneCompose(t, parent);
    }
    platform::AnimReleaseTransformBuffer(buffer);
    out = BoneEntryMatrix(t);
    return out;
}

void ZMorphemeNetworkInstance::SampleNodePoseWithRoot(int32_t nodeId, float fraction, TArray<SQV>& pose) {
    const platform::AnimRigDef* rig = m_pNetworkDef != nullptr ? m_pNetworkDef->GetRig() : nullptr;
    if (rig == nullptr) return;
    if (m_nRootBoneChannel == 0) {
        const int32_t channel = rig->FindChannel("Bip01");
        m_nRootBoneChannel = channel > 0 ? uint16_t(channel) : uint16_t(0xFFFF);
    }
    platform::AnimTransformBuffer* buffer = SampleNodeClip(nodeId, fraction, false, false, false);
    if (buffer == nullptr) return;
    const ZAnimationRig* anim = m_Data.m_pAnimData;
    const TArray<int32_t>* map = m_Data.m_pBoneMap;
    for (uint32_t i = 0; i < pose.Size(); ++i) {
        const int32_t c = map != nullptr && i < map->Size() ? (*map)[i] : -1;
        if (c >= 0 && uint32_t(c) < buffer->m_nChannelCount) {
            pose[i] = ConvertAnimTransformToEngine(buffer->IsUsed(uint32_t(c)) ? buffer->GetTransform(uint32_t(c)) : rig->GetBindPose()[c]);
        } else if (anim != nullptr && i < anim->GetBoneCount()) {
            pose[i] = anim->m_BindPose.GetEntries()[i];
        }
    }
    if (pose.Size() > 1 && m_nRootBoneChannel != 0xFFFF && m_nRootBoneChannel < buffer->m_nChannelCount) {
        pose[1] = BoneCompose(pose[1], ConvertAnimTransformToEngine(buffer->GetTransform(m_nRootBoneChannel)));
    }
    platform::AnimReleaseTransformBuffer(buffer);
}

SQV& ZMorphemeNetworkInstance::GetNodeTrajectoryDelta(SQV& out, int32_t nodeId, float from, float to, bool mirror,
                                                      bool backwards) const {
    const float a = platform::AnimClamp(from, 0.0f, 1.0f), b = platform::AnimClamp(to, 0.0f, 1.0f);
    const AnimNodeDef* def = m_pNetworkDef != nullptr ? FollowPassThrough(*m_pNetworkDef, m_pNetworkDef->GetNodeDef(nodeId)) : nullptr;
    if (def != nullptr && IsClipKind(def->m_nTypeId)) {
        float s = 0.0f, e = 1.0f;
        bool clipBackwards = false;
        def->GetType()->GetClipRange(def, s, e, clipBackwards);
        backwards = backwards || clipBackwards;
    }
    const platform::AnimSource* source = FindNodeAnimSource(GetProvider(), nodeId);
    auto seg = [&](float u, float v) -> SQV {
        const float duration = source != nullptr ? source->GetDuration() : 0.0f;
        platform::AnimTransform tu, tv;
        if (source == nullptr || !source->SampleTrajectory(u * duration, &tu) || !source->SampleTrajectory(v * duration, &tv)) {
            return Identity();
        }
        tu.m_Rotation = platform::AnimQuatNormalize(tu.m_Rotation);
        tv.m_Rotation = platform::AnimQuatNormalize(tv.m_Rotation);
        if (mirror) {
            for (platform::AnimTransform* t : {&tu, &tv}) {
                t->m_Rotation = {t->m_Rotation.x, -t->m_Rotation.y, -t->m_Rotation.z, t->m_Rotation.w};
                t->m_Translation.x = -t->m_Translation.x;
            }
        }
        const SQV first = ConvertAnimTransformToEngine(tu), second = ConvertAnimTransformToEngine(tv);
        SQV delta = BoneCompose(second, BoneInverse(first));
        delta.Rotation = BoneRenormalize(delta.Rotation);
        delta.Translation = vmath::WithW1(delta.Translation);
        return delta;
    };
    SQV result;
    if (!backwards) {
        result = a > b ? BoneCompose(seg(0.0f, b), seg(a, 1.0f)) : seg(a, b);
    } else {
        result = b > a ? BoneCompose(seg(1.0f, b), seg(a, 0.0f)) : seg(a, b);
    }
    result.Translation = vmath::WithW1(result.Translation);
    out = result;
    return out;
}

SMatrix& ZMorphemeNetworkInstance::GetNodeTrajectoryDeltaMatrix(SMatrix& out, int32_t nodeId, float from, float to, bool mirror,
                                                                bool backwards) const {
    SQV delta;
    GetNodeTrajectoryDelta(delta, nodeId, from, to, mirror, backwards);
    out = BoneEntryMatrix(delta);
    return out;
}
