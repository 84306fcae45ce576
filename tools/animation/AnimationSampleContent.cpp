#include "tools/animation/AnimationSampleContent.h"

#include <cmath>

#include "runtime/resource/ResourceReferenceWord.h"
#include "runtime/resource/ZMemoryResourceSource.h"
#include "system/morpheme/ZAMDTake.h"
#include "system/morpheme/ZNodeDefChildNetworkOKV.h"
#include "tools/animation/AnimClipWriter.h"
#include "tools/animation/AnimNetworkWriter.h"
#include "tools/animation/AnimResourceWriters.h"

namespace {

constexpr float kTwoPi = 6.2831853f;

SQV Turned(const SQV& local, float angle) {
    SQV out = local;
    out.Rotation = float4(std::sin(angle * 0.5f), 0.0f, 0.0f, std::cos(angle * 0.5f));
    return out;
}

} // namespace

float ZAnimationSampleContent::WalkThighAngle(float t) { return 0.5f * std::sin(kTwoPi * t / kWalkDuration); }
float ZAnimationSampleContent::RunThighAngle(float t) { return 0.9f * std::sin(kTwoPi * t / kRunDuration); }

ZAnimationSampleContent::ZAnimationSampleContent(uint32_t boneCount) : m_Skeleton(ZAnimSkeleton::MakeHumanoid(boneCount)) {
    m_BoneData = ZRuntimeResourceID::FromUInt64(0x00A1000000000001ull);
    m_Rig = ZRuntimeResourceID::FromUInt64(0x00A1000000000002ull);
    m_Metadata = ZRuntimeResourceID::FromUInt64(0x00A1000000000003ull);
    m_Idle = ZRuntimeResourceID::FromUInt64(0x00A1000000000004ull);
    m_Walk = ZRuntimeResourceID::FromUInt64(0x00A1000000000005ull);
    m_Run = ZRuntimeResourceID::FromUInt64(0x00A1000000000006ull);
    m_Network = ZRuntimeResourceID::FromUInt64(0x00A1000000000007ull);
    m_ChildNetwork = ZRuntimeResourceID::FromUInt64(0x00A1000000000008ull);
    m_Variation = ZRuntimeResourceID::FromUInt64(0x00A1000000000009ull);
    m_BoneMask = ZRuntimeResourceID::FromUInt64(0x00A100000000000Aull);
    m_SelectMatrix = ZRuntimeResourceID::FromUInt64(0x00A100000000000Bull);

    m_aBoneData = WriteBoneData(m_Skeleton, SBoneDataDesc{});
    m_aRig = m_Skeleton.MakeRigBinary();

    ZAMDTake take;
    ZAMDEventTrack* track = take.m_eventTracks.EmplaceBack();
    track->m_sName = ZString::FromCString("Footstep");
    ZAMDEvent* left = track->m_events.EmplaceBack();
    left->m_nEventID = 100;
    left->m_fStartFraction = 0.25f;
    ZAMDEvent* right = track->m_events.EmplaceBack();
    right->m_nEventID = 200;
    right->m_fStartFraction = 0.75f;
    take.m_nSyncTrackIndex = 0;
    m_aMetadata = WriteAnimationMetadata(take);

    const int32_t thighL = m_Skeleton.Find("l_thigh"), thighR = m_Skeleton.Find("r_thigh");
    const ZAnimSkeleton& skeleton = m_Skeleton;
    auto legs = [&skeleton, thighL, thighR](float (*angle)(float)) {
        return [&skeleton, thighL, thighR, angle](float t, uint32_t bone) {
            const SQV& local = skeleton.Bones()[bone].m_Local;
            if (int32_t(bone) == thighL) return Turned(local, angle(t));
            if (int32_t(bone) == thighR) return Turned(local, -angle(t));
            return local;
        };
    };
    SSkeletonClip idle;
    idle.m_fDuration = kIdleDuration;
    m_aIdle = WriteSkeletonClip(m_Skeleton, idle, 0, -1);
    SSkeletonClip walk;
    walk.m_fDuration = kWalkDuration;
    walk.m_fnBone = legs(&WalkThighAngle);
    walk.m_fnTrajectory = [](float t) { return SQV{float4(0, 0, 0, 1), float4(0.0f, kWalkSpeed * t, 0.0f, 0.0f)}; };
    m_aWalk = WriteSkeletonClip(m_Skeleton, walk, 0, 1);
    SSkeletonClip run;
    run.m_fDuration = kRunDuration;
    run.m_fnBone = legs(&RunThighAngle);
    run.m_fnTrajectory = [](float t) { return SQV{float4(0, 0, 0, 1), float4(0.0f, kRunSpeed * t, 0.0f, 0.0f)}; };
    m_aRun = WriteSkeletonClip(m_Skeleton, run, 0, -1);

    // The network: clips 0 idle, 1 walk, 2 run; dependencies: the clips, the mask, the matrix, the rig.
    ZAnimNetworkWriter w;
    SAnimationSampleNodes& n = m_Nodes;
    n.m_nSpeed = w.AddControlParamFloat("Speed", 0.0f);
    n.m_nLean = w.AddControlParam("Lean", platform::ANIM_VALUE_VECTOR3, platform::AnimVec4{0, 0, 1, 0});
    n.m_nMachine = w.AddStateMachine("Locomotion", ZAnimNetworkWriter::kRootNode);
    w.SetRoot(n.m_nMachine);
    n.m_nIdle = w.AddClip("Idle", n.m_nMachine, 0);
    n.m_nMove = w.AddBlend2("Move", n.m_nMachine, n.m_nSpeed);
    n.m_nWalk = w.AddClip("Walk", n.m_nMove, 1);
    n.m_nRun = w.AddClip("Run", n.m_nMove, 2);
    w.SetBlend2Sources(n.m_nMove, n.m_nWalk, n.m_nRun);
    n.m_nChild = w.AddNode(kNodeTypeChildNetworkOKV, "Act", n.m_nMachine, ZNodeDefChildNetworkOKV{1, 0});
    const int32_t idleState = w.AddState(n.m_nMachine, n.m_nIdle);
    const int32_t moveState = w.AddState(n.m_nMachine, n.m_nMove);
    const int32_t childState = w.AddState(n.m_nMachine, n.m_nChild);
    n.m_nRequestMove = w.AddRequest("Move");
    n.m_nRequestStop = w.AddRequest("Stop");
    n.m_nRequestChild = w.AddRequest("Act");
    n.m_nIdleToMove = w.AddTransit(n.m_nMachine, "IdleToMove", n.m_nIdle, n.m_nMove, 0.2f);
    n.m_nMoveToIdle = w.AddTransit(n.m_nMachine, "MoveToIdle", n.m_nMove, n.m_nIdle, 0.2f);
    n.m_nToChild = w.AddTransit(n.m_nMachine, "ToAct", n.m_nIdle, n.m_nChild, 0.1f);
    w.AddExit(n.m_nMachine, idleState, n.m_nIdleToMove, moveState, {w.AddRequestCondition(n.m_nRequestMove)});
    w.AddExit(n.m_nMachine, idleState, n.m_nToChild, childState, {w.AddRequestCondition(n.m_nRequestChild)});
    w.AddExit(n.m_nMachine, moveState, n.m_nMoveToIdle, idleState, {w.AddRequestCondition(n.m_nRequestStop)});
    w.AddExit(n.m_nMachine, childState, -1, idleState, {w.AddRequestCondition(n.m_nRequestStop)});
    m_aNetwork = w.Build();

    // A child network of the same rig: the run clip alone.
    ZAnimNetworkWriter child;
    const int32_t clip = child.AddClip("Run", ZAnimNetworkWriter::kRootNode, 0);
    child.SetRoot(clip);
    m_aChildNetwork = child.Build();

    m_aVariation = WriteAnimSetVariation({{"Walk", 0, 2}, {"Run", 1, -1}});
    std::vector<float> weights(m_Skeleton.GetBoneCount() + 1, 1.0f);
    weights[0] = 0.0f;
    m_aBoneMask = WriteBoneMask(weights);
    m_aSelectMatrix = WriteSelectMatrix(0.5f, 2.0f, 3, {1, 2, 3});
}

void ZAnimationSampleContent::AddTo(ZMemoryResourceSource& source) const {
    const uint8_t install = MakeResourceReferenceFlags(RESOURCE_REFERENCE_INSTALL_DEPENDENCY);
    auto add = [&source](const ZRuntimeResourceID& id, const char (&type)[5], const std::vector<uint8_t>& bytes,
                         std::initializer_list<ZMemoryResourceSource::SReference> references) {
        source.AddResource(id, MakeResourceType(type), bytes.data(), uint32_t(bytes.size()), references);
    };
    add(m_BoneData, "BORG", m_aBoneData, {});
    add(m_Rig, "MRTR", m_aRig, {});
    add(m_Metadata, "ATMD", m_aMetadata, {});
    add(m_Idle, "MJBA", m_aIdle, {{m_Rig, install}});
    add(m_Walk, "MJBA", m_aWalk, {{m_Rig, install}, {m_Metadata, install}});
    add(m_Run, "MJBA", m_aRun, {{m_Rig, install}});
    add(m_BoneMask, "BMSK", m_aBoneMask, {});
    add(m_SelectMatrix, "SLMX", m_aSelectMatrix, {});
    add(m_Network, "MRTN", m_aNetwork,
        {{m_Idle, install}, {m_Walk, install}, {m_Run, install}, {m_BoneMask, install}, {m_SelectMatrix, install}, {m_Rig, install}});
    add(m_ChildNetwork, "MRTN", m_aChildNetwork, {{m_Run, install}, {m_Rig, install}});
    add(m_Variation, "ASVA", m_aVariation, {{m_Walk, install}, {m_Run, install}, {m_BoneMask, install}});
}
