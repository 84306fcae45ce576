#include "runtime/morpheme/ZCharacterControllerEntity.h"

#include <cmath>
#include <cstring>

#include "runtime/animation/ZAnimationRig.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/morpheme/ZMorphemeNetworkInstance.h"

namespace {

constexpr float kTickSeconds = 1.0f / 1048576.0f;

bool HasDelegate(const ZDelegate<void()>& delegate) { return !delegate.IsEmpty(); }

} // namespace

ZCharacterControllerEntity::ZCharacterControllerEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {
    if (ZGameLoopManager* loop = ZGameLoopManager::GetInstance()) {
        m_bRegistered = RegisterFrameUpdate(loop->GetFrameUpdateRegistry(), FrameUpdateDelegate(this, &ZCharacterControllerEntity::FrameUpdate),
                                            kUpdatePriority, eUpdateMode_WhilePlaying);
    }
}

ZCharacterControllerEntity::~ZCharacterControllerEntity() {
    ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    if (m_bRegistered && loop != nullptr) {
        UnregisterFrameUpdate(loop->GetFrameUpdateRegistry(), FrameUpdateDelegate(this, &ZCharacterControllerEntity::FrameUpdate),
                              kUpdatePriority, eUpdateMode_WhilePlaying);
    }
}

void* ZCharacterControllerEntity::QueryInterface(TypeID type) {
    if (type == TypeOf<ZCharacterControllerEntity>()) return this;
    if (type == TypeOf<IBoneAnimator>()) return static_cast<IBoneAnimator*>(this);
    return ZEntityImpl::QueryInterface(type);
}

void ZCharacterControllerEntity::Init() {
    MarkBaseHookCalled();
    m_rLinked = m_LinkedEntity;
}

void ZCharacterControllerEntity::OnLinkedEntityChanged() { m_rLinked = m_LinkedEntity; }

void ZCharacterControllerEntity::FrameUpdate(const SGameUpdateEvent& event) {
    ZAnimationLibrary* library = m_animationLibrary.GetRawPointer();
    if (library == nullptr) return;
    if (!m_bStarted) {
        if (!library->IsReady() || !HasDelegate(m_Context.m_OnPoseChanged)) return;
        m_bStarted = true;
    }
    ZSpatialEntity* target = m_desiredTargetLocation.GetRawPointer();
    if (target == nullptr) return;
    ZSpatialEntity* linked = m_rLinked.GetRawPointer();
    SLocomotionController& locomotion = m_Locomotion;
    if (linked != nullptr) {
        const float4 goal = target->GetWorldPosition();
        float4 v = goal - linked->GetWorldPosition();
        v.w = 0.0f;
        const float distance = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        const float4 direction = distance > 0.0f ? float4(v.x / distance, v.y / distance, v.z / distance, 0.0f) : float4::Zero();
        locomotion.m_nDesiredGait = 0;
        if (!m_bUseTargetSteering || distance >= kSteeringDistance) {
            locomotion.m_nDesiredSpeed = distance >= kStopDistance ? kWalking : 0;
            locomotion.m_Heading = direction;
            locomotion.m_Facing = -direction;
            locomotion.m_TargetPosition = float4::Zero();
        } else {
            locomotion.m_nDesiredSpeed = kWalking;
            locomotion.m_Heading = float4::Zero();
            const float4 axis = target->GetWorldMatrix().YAxis;
            locomotion.m_Facing = float4(-axis.x, -axis.y, -axis.z, 0.0f);
            locomotion.m_TargetPosition = float4(goal.x, goal.y, goal.z, 1.0f);
        }
    }
    if (library->GetCompiledBlock() == nullptr) library->Compile();
    const SLibraryBlock* block = library->GetCompiledBlock();
    if (block == nullptr) return;
    const SMatrix world = linked != nullptr ? linked->GetWorldMatrix() : SMatrix::Identity();
    float4 rotation, translation;
    locomotion.AdvanceLocomotion(rotation, translation, *block, world, float(event.m_nGameTimeDelta) * kTickSeconds);
    if (linked != nullptr) {
        SMatrix motion;
        SMatrix::FromQuaternionTranslation(motion, SQV{rotation, float4(translation.x, translation.y, translation.z, 1.0f)});
        motion.XAxis.w = motion.YAxis.w = motion.ZAxis.w = 0.0f;
        motion.Trans.w = 1.0f;
        SMatrix moved;
        MatrixMultiplyAffine(moved, motion, world);
        linked->SetWorldMatrix(moved);
    }
    m_Context.m_OnPoseChanged();
}

void ZCharacterControllerEntity::ComputeBonePose(ZAnimationRig* rig, ZAnimationBonePose* pose, const SMatrix&, const SMatrix*) {
    if (m_Context.m_pRig == nullptr || pose == nullptr || rig == nullptr) return;
    // The pose starts as the requester's own (its bind pose with the trailing entry).
    const uint32_t n = rig->GetBoneCount();
    pose->Reserve(n);
    pose->m_nBoneCount = n;
    std::memcpy(pose->GetEntries(), rig->m_BindPose.GetEntries(), sizeof(SQV) * (n + 1));
    pose->m_bBoundsValid = rig->m_BindPose.m_bBoundsValid;
    ZAnimationLibrary* library = m_animationLibrary.GetRawPointer();
    const platform::AnimRigDef* libraryRig = library != nullptr ? library->GetRig() : nullptr;
    if (rig != m_Context.m_pRig || libraryRig == nullptr) return;
    if (m_aChannelMap.IsEmpty()) BuildNetworkBoneMap(*rig, libraryRig, m_aChannelMap);
    if (!library->IsReady() || !m_bStarted) return;
    library->ResetCommands();
    if (m_Locomotion.EmitCommands(*library, 0, 0, 0) == ZAnimationLibrary::kNone) return;
    library->UseSamplingBuffers();
    const SLibraryCharacterRecord record{m_aChannelMap.Data(), rig->m_aParents.Data(), rig->m_BindPose.GetEntries(),
                                         rig->m_aInverseBindTransforms, n < m_aChannelMap.Size() ? n : m_aChannelMap.Size()};
    SQV* transforms[1] = {pose->GetEntries()};
    SLibraryOutputs outputs;
    outputs.m_ppTransforms = transforms;
    outputs.m_nTransformCount = 1;
    library->ExecuteCommands(&record, 1, outputs, 0, library->GetActorRanges().Size());
}
