#include "runtime/morpheme/ZAnimPlayerEntity.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "game/main/levelflow/ZPersistentEntityManager.h"
#include "platform/anim/AnimEvents.h"
#include "platform/anim/AnimRigDef.h"
#include "platform/anim/AnimTransformBuffer.h"
#include "runtime/animation/AdditiveBonePose.h"
#include "runtime/animation/BoneTransforms.h"
#include "runtime/animation/ZAnimationBoneData.h"
#include "runtime/animation/ZAnimationRig.h"
#include "runtime/core/io/RandomUInt32.h"
#include "runtime/core/math/Quaternion.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/morpheme/BoneAnimatorChain.h"
#include "runtime/morpheme/ClipBoneTransforms.h"
#include "runtime/morpheme/ZAnimPlayerEntityManager.h"
#include "runtime/morpheme/ZMorphemeNetworkInstance.h"
#include "runtime/render/ZLinkedEntity.h"
#include "runtime/sequence/ZSequenceEntity.h"
#include "system/crowds/QuaternionFastSlerp.h"
#include "system/morpheme/MorphemeNetworkRuntime.h"
#include "system/morpheme/ZAnimSourceOKV.h"

namespace {

constexpr float kTickSeconds = 1.0f / 1048576.0f;
// Pose weights smaller than this are left out.
constexpr float kMinimumPoseWeight = 0.001f;
// Walks along an animator chain end after this many links (a chain is a few links long; a longer
// one has a cycle).
constexpr int32_t kMaxChainLinks = 64;

// The rig a source was made for (the engine's sources name it), or null.
const platform::AnimRigDef* RigOf(const platform::AnimSource* source) {
    if (source == nullptr || source->m_pType != &g_AnimSourceOKVType) return nullptr;
    return ZAnimSourceOKV::FromSource(source)->m_pRigDef;
}

bool EqualsNoCase(const ZString& a, const ZString& b) {
    if (a.Length() != b.Length()) return false;
    for (uint32_t i = 0; i < a.Length(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

void CopyBindPose(const ZAnimationRig& rig, ZAnimationBonePose& pose) {
    const uint32_t n = rig.GetBoneCount();
    pose.Reserve(n);
    pose.m_nBoneCount = n;
    std::memcpy(pose.GetEntries(), rig.m_BindPose.GetEntries(), sizeof(SQV) * (n + 1));
    pose.m_bBoundsValid = rig.m_BindPose.m_bBoundsValid;
}

// The matrix of a rigid transform (rotation rows, translation with w = 1).
SMatrix MatrixOf(const SQV& transform) {
    SMatrix m;
    SMatrix::FromQuaternionTranslation(m, SQV{transform.Rotation, float4(transform.Translation.x, transform.Translation.y,
                                                                          transform.Translation.z, 1.0f)});
    m.XAxis.w = m.YAxis.w = m.ZAxis.w = 0.0f;
    m.Trans.w = 1.0f;
    return m;
}

constinit STypeNameBuffer s_BoneSaveName("SBoneTransformSaveData");
constinit STypeNameBuffer s_PlayerSaveName("SAnimPlayerSaveData");
constinit TTemplateTypeNameBuffer<1> s_BoneSaveArrayName("TArray", TypeOf<SBoneTransformSaveData>());
STypeMember s_aBoneSaveMembers[] = {VANTOR_TYPE_MEMBER(SBoneTransformSaveData, mQuaterion),
                                     VANTOR_TYPE_MEMBER(SBoneTransformSaveData, mTranslation)};
STypeMember s_aPlayerSaveMembers[] = {VANTOR_TYPE_MEMBER(SAnimPlayerSaveData, mTrajectoryQuaterion),
                                       VANTOR_TYPE_MEMBER(SAnimPlayerSaveData, mTrajectoryTranslation),
                                       VANTOR_TYPE_MEMBER(SAnimPlayerSaveData, m_aBones)};
ZClassTypeInfo s_BoneSaveType = MakeClassTypeInfo<SBoneTransformSaveData>(s_BoneSaveName, s_aBoneSaveMembers);
ZClassTypeInfo s_PlayerSaveType = MakeClassTypeInfo<SAnimPlayerSaveData>(s_PlayerSaveName, s_aPlayerSaveMembers);
ZArrayTypeInfo s_BoneSaveArrayType = MakeArrayTypeInfo<SBoneTransformSaveData>(s_BoneSaveArrayName);

} // namespace

void RegisterAnimPlayerSaveTypes() { RegisterTypesOnce({&s_BoneSaveType, &s_BoneSaveArrayType, &s_PlayerSaveType}); }

ZAnimPlayerEntity::ZAnimPlayerEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

ZAnimPlayerEntity::~ZAnimPlayerEntity() {
    if (ZAnimPlayerEntityManager* manager = ZAnimPlayerEntityManager::GetInstance()) manager->UnregisterEntity(this);
    ZPersistentEntityManager::GetInstance()->Erase(GetEntityRefDirect());
    FreePoseBuffer();
    m_CutSequenceAnimation.Release();
}

void* ZAnimPlayerEntity::QueryInterface(TypeID type) {
    if (type == TypeOf<ZAnimPlayerEntity>()) return this;
    if (type == IAnimPlayerEntity::StaticTypeID()) return static_cast<IAnimPlayerEntity*>(this);
    if (type == TypeOf<IBoneAnimator>()) return static_cast<IBoneAnimator*>(this);
    if (type == TypeOf<IMorphemeCutSequenceAnimatable>()) return static_cast<IMorphemeCutSequenceAnimatable*>(this);
    if (type == ISavableEntity::StaticTypeID()) return static_cast<ISavableEntity*>(this);
    return ZEntityImpl::QueryInterface(type);
}

// ---- entity hooks ---------------------------------------------------------------------------------

void ZAnimPlayerEntity::Start() {
    if (ZAnimPlayerEntityManager* manager = ZAnimPlayerEntityManager::GetInstance()) manager->RegisterEntity(this);
    AttachToLinkedEntity();
}

void ZAnimPlayerEntity::Stop() {
    if (ZAnimPlayerEntityManager* manager = ZAnimPlayerEntityManager::GetInstance()) manager->UnregisterEntity(this);
    DetachFromLinkedEntity(m_LinkedEntity);
    ClearAnimation();
}

void ZAnimPlayerEntity::PostInit() {
    MarkBaseHookCalled();
    m_rLinkedSpatial = m_LinkedEntity;
    if (!m_bDisableSavegame) ZPersistentEntityManager::GetInstance()->Insert(GetEntityRefDirect());
}

void ZAnimPlayerEntity::Deinit() {
    MarkBaseHookCalled();
    // Taken down in the middle of a cut sequence: the sequence is stopped and lets go.
    if (m_pCutSequence != nullptr) {
        ZSequenceEntity* sequence = m_pCutSequence;
        StopCutSequence();
        if (m_pCutSequence == sequence) EndCutSequence(sequence, ZString());
    }
}

// ---- time ---------------------------------------------------------------------------------------

float ZAnimPlayerEntity::Duration() const { return m_pAnimSource != nullptr ? m_pAnimSource->GetDuration() : 0.0f; }

void ZAnimPlayerEntity::AdvanceTime(float dt) {
    if (!m_bPlaying) return;
    const float duration = Duration();
    const float d = duration > 0.0f ? dt / duration : 0.0f;
    m_fPrevPhase = m_fPhase;
    m_fPhaseDelta = d;
    m_fPhase += d;
    ApplyTimeWrap();
}

void ZAnimPlayerEntity::ApplyTimeWrap() {
    const bool looping = IsLoopingAllowed();
    if (m_fPhase > 1.0f) {
        if (looping) {
            m_fPhase = std::fmod(m_fPhase, 1.0f);
        } else {
            m_fPhase = 1.0f;
            m_fPhaseDelta = 1.0f - m_fPrevPhase;
        }
    } else if (m_fPhase < 0.0f) {
        if (looping) {
            m_fPhase = std::fmod(m_fPhase, 1.0f) + 1.0f;
        } else {
            m_fPhase = 0.0f;
            m_fPhaseDelta = -m_fPrevPhase;
        }
    }
    const float duration = Duration();
    m_fTime = m_fPhase >= 1.0f ? duration : m_fPhase * duration;
    m_fAnimTime = m_fTime;
    if (m_fPhaseDelta < 0.0f) m_fPhaseDelta = 0.0f;
}

void ZAnimPlayerEntity::OnAnimTimeChanged(float old) {
    m_fPrevAnimTime = old;
    if (m_pAnimSource == nullptr) return;
    const float duration = Duration();
    if (!std::isfinite(m_fAnimTime)) m_fAnimTime = old;
    float p = duration > 0.0f ? m_fAnimTime / duration : 0.0f;
    if (p > 1.0f) {
        p = std::fmod(p, 1.0f);
    } else if (p < 0.0f) {
        p = std::fmod(p, 1.0f) + 1.0f;
    }
    float d = duration > 0.0f ? (m_fAnimTime - old) / duration : 0.0f;
    if (!std::isfinite(d)) d = 0.0f;
    m_fPhaseDelta = d;
    m_fPhase = p;
    m_fPrevPhase = p - d;
    // Whole cycles are taken off at once (a step at a time would never end for a very large jump).
    if (m_fPrevPhase < 0.0f || m_fPrevPhase > 1.0f) {
        const float shift = m_fPrevPhase < 0.0f ? std::ceil(-m_fPrevPhase) : -std::ceil(m_fPrevPhase - 1.0f);
        m_fPrevPhase += shift;
        m_fPhase += shift;
    }
    ApplyTimeWrap();
}

void ZAnimPlayerEntity::SetAnimTimeProperty(void* storage, const void* value, int64_t context, bool notify) {
    auto* self = reinterpret_cast<ZAnimPlayerEntity*>(static_cast<char*>(storage) - context);
    const float old = self->m_fAnimTime;
    self->m_fAnimTime = *static_cast<const float*>(value);
    if (notify) self->OnAnimTimeChanged(old);
}

void ZAnimPlayerEntity::Rewind() {
    m_fSampledTime = -1.0f;
    m_fLastCutSequenceTime = m_fPrevAnimTime = m_fPrevPhase = m_fPhase = m_fPhaseDelta = m_fTime = 0.0f;
}

// ---- selecting clips ----------------------------------------------------------------------------

bool ZAnimPlayerEntity::HasAnimation(const ZString& name) { return GetAnimationIndex(name) >= 0; }

int32_t ZAnimPlayerEntity::GetAnimationIndex(const ZString& name) {
    if (!m_AnimPlayListEntity) return -1;
    const ZAnimPlayListEntity& list = *m_AnimPlayListEntity.GetRawPointer();
    for (uint32_t i = 0; i < list.GetEntryCount(); ++i) {
        if (EqualsNoCase(list.GetEntryName(i), name)) return int32_t(i);
    }
    return -1;
}

int32_t ZAnimPlayerEntity::GetCurrentAnimationIndex() { return m_AnimPlayListEntity ? m_AnimPlayListEntity->m_nCurrentIndex : -1; }

bool ZAnimPlayerEntity::PlayAnimation(const ZString& name, float blendTime, bool playOnce) {
    if (!m_AnimPlayListEntity) return false;
    ZAnimPlayListEntity& list = *m_AnimPlayListEntity.GetRawPointer();
    const bool hadCurrent = uint32_t(list.m_nCurrentIndex) < list.GetEntryCount();
    const ZString current = hadCurrent ? list.GetEntryName(uint32_t(list.m_nCurrentIndex)) : ZString();
    const int32_t index = GetAnimationIndex(name);
    if (index < 0) return false;
    list.m_nCurrentIndex = index;
    if (hadCurrent && current != name) StartTransition(blendTime);
    static_cast<IAnimPlayerEntity*>(this)->Rewind();
    AcquirePlayListAnimation();
    m_bPlayOnce = playOnce;
    return true;
}

bool ZAnimPlayerEntity::PlayAnimationAtIndex(uint32_t index, float blendTime) {
    if (!m_AnimPlayListEntity || index >= m_AnimPlayListEntity->GetEntryCount()) return false;
    ZAnimPlayListEntity& list = *m_AnimPlayListEntity.GetRawPointer();
    const int32_t previous = list.m_nCurrentIndex;
    list.m_nCurrentIndex = int32_t(index);
    if (previous != int32_t(index)) StartTransition(blendTime);
    static_cast<IAnimPlayerEntity*>(this)->Rewind();
    AcquirePlayListAnimation();
    m_bPlayOnce = false;
    return true;
}

void ZAnimPlayerEntity::OnNextAnimationPin() {
    if (!m_AnimPlayListEntity) return;
    ZAnimPlayListEntity& list = *m_AnimPlayListEntity.GetRawPointer();
    const uint32_t count = list.GetEntryCount();
    if (count > 1) {
        if (list.m_bShuffle) {
            uint32_t next;
            do {
                next = RandomUInt32() % count;
            } while (int32_t(next) == list.m_nCurrentIndex);
            list.m_nCurrentIndex = int32_t(next);
        } else {
            list.m_nCurrentIndex = int32_t((uint32_t(list.m_nCurrentIndex) + 1) % count);
        }
    }
    static_cast<IAnimPlayerEntity*>(this)->Rewind();
}

void ZAnimPlayerEntity::SetTrajectoryEnabled(bool enabled) {
    const ZVariantRef value(enabled);
    if (!GetEntityRefDirect().SetProperty(kTrajectoryEnabledPropertyID, &value, true)) {
        m_bTrajectoryEnabled = enabled;
        OnTrajectoryEnabledChanged();
    }
}

void ZAnimPlayerEntity::SetAnimTime(float seconds) {
    const ZVariantRef value(seconds);
    if (!GetEntityRefDirect().SetProperty(kAnimTimePropertyID, &value, true)) {
        const float old = m_fAnimTime;
        m_fAnimTime = seconds;
        OnAnimTimeChanged(old);
    }
}

float ZAnimPlayerEntity::GetAnimationDuration() {
    const platform::AnimSource* source = m_AnimPlayListEntity ? m_AnimPlayListEntity->GetCurrentAnimation() : nullptr;
    return source != nullptr ? source->GetDuration() : -1.0f;
}

float ZAnimPlayerEntity::GetTransitionWeight() {
    if (!(m_fTransitionDuration > kMinimumBlendTime)) return 1.0f;
    const float f = m_fTransitionElapsed / m_fTransitionDuration;
    return f < 1.0f ? f : 1.0f;
}

void ZAnimPlayerEntity::OnTrajectoryEnabledChanged() {
    if (m_bTrajectoryEnabled) CaptureTrajectoryOrigin();
}

// ---- clips and sampling -------------------------------------------------------------------------

bool ZAnimPlayerEntity::AcquirePlayListAnimation() {
    const platform::AnimSource* source = m_AnimPlayListEntity ? m_AnimPlayListEntity->GetCurrentAnimation() : nullptr;
    if (source == nullptr) return false;
    if (source != m_pAnimSource) {
        m_pAnimSource = source;
        m_pClipRig = RigOf(source);
        BuildBoneMap();
        static_cast<IAnimPlayerEntity*>(this)->Rewind();
    }
    return true;
}

bool ZAnimPlayerEntity::AcquireCutSequenceAnimation() {
    const SAnimationResource* record =
        m_CutSequenceAnimation.IsValid() ? static_cast<const SAnimationResource*>(m_CutSequenceAnimation.GetRawPointer()) : nullptr;
    const platform::AnimSource* source = record != nullptr ? record->GetSource() : nullptr;
    if (source != m_pAnimSource) {
        m_fLastCutSequenceTime = m_fPrevAnimTime = m_fPrevPhase = m_fPhase = m_fPhaseDelta = m_fTime = 0.0f;
        m_pAnimSource = source;
        m_pClipRig = RigOf(source);
        if (source != nullptr) BuildBoneMap();
    }
    return source != nullptr;
}

void ZAnimPlayerEntity::ClearAnimation() {
    m_bPosePulled = true;
    m_pAnimSource = nullptr;
    m_pClipRig = nullptr;
    m_bBoneMapValid = false;
    m_aBoneMap.Resize(0);
    m_fTransitionElapsed = m_fTransitionDuration = 0.0f;
    m_aTransitionPose.Resize(0);
    FreePoseBuffer();
}

void ZAnimPlayerEntity::FreePoseBuffer() {
    platform::AnimReleaseTransformBuffer(m_pPoseBuffer);
    m_pPoseBuffer = nullptr;
    m_nPoseBufferChannels = 0;
}

void ZAnimPlayerEntity::BuildBoneMap() {
    m_bBoneMapValid = false;
    if (m_pAnimSource == nullptr || m_pClipRig == nullptr || m_Context.m_pRig == nullptr) return;
    BuildNetworkBoneMap(*m_Context.m_pRig, m_pClipRig, m_aBoneMap);
    m_bBoneMapValid = true;
}

void ZAnimPlayerEntity::SamplePose() {
    if (m_pAnimSource == nullptr || !m_LinkedEntity) return;
    const uint32_t channels = m_pClipRig != nullptr ? m_pClipRig->GetChannelCount() : 0;
    if (m_pPoseBuffer != nullptr && m_nPoseBufferChannels != channels) FreePoseBuffer();
    if (channels == 0) return;
    if (m_pPoseBuffer == nullptr) {
        const uint32_t weights = m_Context.m_pRig != nullptr ? m_Context.m_pRig->GetAdditiveBonePoseCount() : 0;
        m_pPoseBuffer = platform::AnimAcquireTransformBuffer(channels, weights);
        if (m_pPoseBuffer == nullptr) return;
        m_nPoseBufferChannels = channels;
    }
    // Channels the clip does not animate stay unused (the buffer may hold another clip's sample).
    m_pPoseBuffer->Clear();
    m_pAnimSource->Sample(m_fTime, m_pPoseBuffer);
    m_pPoseBuffer->SetTransform(0, platform::AnimTransformIdentity());
    m_bPoseValid = true;
    NotifyPoseChanged();
}

void ZAnimPlayerEntity::NotifyPoseChanged() {
    m_Context.m_OnPoseChanged();
    m_bPosePulled = false;
}

SQV ZAnimPlayerEntity::LocalTransformOf(uint32_t bone) const {
    const ZAnimationRig& rig = *m_Context.m_pRig;
    const SQV& bind = rig.m_BindPose.GetEntries()[bone];
    if (!m_bPoseValid || m_pPoseBuffer == nullptr || m_pClipRig == nullptr || bone >= m_aBoneMap.Size()) return bind;
    const int32_t channel = m_aBoneMap[bone];
    if (channel < 0 || uint32_t(channel) >= m_pPoseBuffer->m_nChannelCount || !m_pPoseBuffer->IsUsed(uint32_t(channel))) return bind;
    const int32_t parent = rig.m_aParents[bone];
    const int32_t parentChannel = parent >= 0 && uint32_t(parent) < m_aBoneMap.Size() ? m_aBoneMap[uint32_t(parent)] : -1;
    SQV local;
    return ComputeClipBoneLocalTransform(*m_pPoseBuffer, *m_pClipRig, channel, parentChannel, local) ? local : bind;
}

void ZAnimPlayerEntity::StartTransition(float blendTime) {
    if (m_pAnimSource == nullptr || !m_bPoseValid || m_Context.m_pRig == nullptr || !(blendTime >= kMinimumBlendTime)) return;
    m_fTransitionElapsed = 0.0f;
    m_fTransitionDuration = blendTime;
    const uint32_t n = m_Context.m_pRig->GetBoneCount();
    m_aTransitionPose.Resize(n);
    for (uint32_t i = 0; i < n; ++i) m_aTransitionPose[i] = LocalTransformOf(i);
}

void ZAnimPlayerEntity::SampleScaleTrack(ZAnimationBonePose& pose) const {
    const ZAnimSourceOKV* okv = ZAnimSourceOKV::FromSource(m_pAnimSource);
    const SAnimScaleData* data = okv->m_pScaleData;
    const SAnimChannelMap* map = okv->m_pChannelMap;
    const uint32_t n = pose.m_nBoneCount;
    pose.m_bHasScale = 1;
    pose.Reserve(n);
    pose.m_nBoneCount = n;
    SVector3* scales = pose.GetScales();
    const auto* keys = reinterpret_cast<const float*>(uintptr_t(data->m_pKeys));
    const uint32_t frames = data->m_nFrameCount, tracks = data->m_nTracksPerFrame;
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t ch = i < m_aBoneMap.Size() ? m_aBoneMap[i] : -1;
        if (ch < 0 || !m_bPoseValid || m_pPoseBuffer == nullptr || uint32_t(ch) >= m_pPoseBuffer->m_nChannelCount ||
            !m_pPoseBuffer->IsUsed(uint32_t(ch))) {
            scales[i] = SVector3{1.0f, 1.0f, 1.0f};
            continue;
        }
        // The scale track of the clip channel that drives the rig channel.
        const uint16_t clipChannel = map != nullptr && uint32_t(ch) < map->m_nRigChannelCount ? map->ClipChannels()[ch] : uint16_t(0xFFFF);
        const uint16_t k = clipChannel < map->m_nClipChannelCount ? map->ScaleTracks()[clipChannel] : uint16_t(0xFFFF);
        if (k == 0xFFFF || k >= tracks) continue;
        const int64_t t = int64_t(double(m_fTime) * 1048576.0);
        const int64_t p = (int64_t(data->m_nFramesPerSecond) * (int64_t(1) << 20) * t) >> 20;
        int64_t f = int64_t(double(p) * kTickSeconds);
        if (f < 0) f = 0;
        if (f > int64_t(frames) - 1) f = int64_t(frames) - 1;
        const float u = float(double(p - f * (int64_t(1) << 20)) * kTickSeconds);
        const int64_t g = f + 1 < int64_t(frames) - 1 ? f + 1 : int64_t(frames) - 1;
        const float* a = keys + 3 * (uint64_t(tracks) * uint64_t(f) + k);
        const float* b = keys + 3 * (uint64_t(tracks) * uint64_t(g) + k);
        const float v = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
        scales[i] = SVector3{a[0] * (1.0f - v) + b[0] * v, a[1] * (1.0f - v) + b[1] * v, a[2] * (1.0f - v) + b[2] * v};
    }
}

void ZAnimPlayerEntity::ApplyBufferWeights(ZAnimationBonePose& pose) const {
    const ZAnimationRig* rig = m_Context.m_pRig;
    if (m_pPoseBuffer == nullptr || rig == nullptr) return;
    const uint32_t count = m_pPoseBuffer->m_nFloatCount < rig->GetAdditiveBonePoseCount() ? m_pPoseBuffer->m_nFloatCount
                                                                                          : rig->GetAdditiveBonePoseCount();
    for (uint32_t j = 0; j < count; ++j) {
        const float w = m_pPoseBuffer->m_pFloats[j];
        if (!(std::fabs(w) >= kMinimumPoseWeight)) continue;
        EnsurePoseScales(pose);
        ApplyAdditiveBonePose(pose, *rig->GetAdditiveBonePose(j), w);
    }
}

void ZAnimPlayerEntity::ApplyBoneCopies(ZAnimationBonePose& pose) const {
    const ZAnimationRig& rig = *m_Context.m_pRig;
    const int32_t* parents = rig.m_aParents.Data();
    const uint32_t n = pose.m_nBoneCount;
    SQV* entries = pose.GetEntries();
    for (uint32_t i = 0; i + 1 < m_aBoneCopies.Size(); i += 2) {
        const int32_t target = m_aBoneCopies[i], source = m_aBoneCopies[i + 1];
        if (target <= 0 || source < 0 || uint32_t(target) >= n || uint32_t(source) >= n) continue;
        SQV model;
        GetBoneModelTransform(model, entries, source, parents);
        const int32_t parent = parents[target];
        if (parent < 0) {
            entries[target] = model;
        } else {
            SQV parentModel;
            GetBoneModelTransform(parentModel, entries, parent, parents);
            entries[target] = BoneCompose(model, BoneInverse(parentModel));
        }
    }
}

void ZAnimPlayerEntity::ComputeBonePose(ZAnimationRig* rig, ZAnimationBonePose* pose, const SMatrix& world, const SMatrix* view) {
    if (m_Context.m_pRig == nullptr || pose == nullptr || rig == nullptr || m_pAnimSource == nullptr) return;
    m_bPosePulled = true;
    if (!m_bBoneMapValid) BuildBoneMap();
    if (m_pPoseBuffer == nullptr || rig != m_Context.m_pRig || !m_bBoneMapValid) {
        CopyBindPose(*rig, *pose);
        return;
    }
    const uint32_t n = rig->GetBoneCount();
    const bool sized = pose->m_nBoneCount == n && pose->m_pBuffer != nullptr;
    pose->Reserve(n);
    pose->m_nBoneCount = n;
    SQV* entries = pose->GetEntries();
    const float w = sized ? m_fIncomingPoseWeight : 0.0f; // a pose of another size holds no incoming pose
    for (uint32_t i = 0; i < n; ++i) {
        SQV local = LocalTransformOf(i);
        if (w != 0.0f) {
            const SQV& incoming = entries[i];
            local.Translation = local.Translation + (incoming.Translation - local.Translation) * w;
            float4 rotation;
            QuaternionFastSlerp(rotation, incoming.Rotation, local.Rotation, 1.0f - w);
            local.Rotation = BoneRenormalize(rotation);
        }
        entries[i] = local;
    }
    // The bounds entry after the bones: the rig's.
    entries[n] = rig->m_BindPose.GetEntries()[n];
    pose->m_bBoundsValid = rig->m_BindPose.m_bBoundsValid;
    if (m_fTransitionDuration > kMinimumBlendTime) {
        const float f = m_fTransitionElapsed / m_fTransitionDuration;
        if (f >= 1.0f || m_aTransitionPose.Size() != n) {
            m_fTransitionElapsed = m_fTransitionDuration = 0.0f;
            m_aTransitionPose.Resize(0);
        } else {
            BlendBonePoses(entries, m_aTransitionPose.Data(), entries, f, n);
        }
    }
    const ZAnimSourceOKV* okv = ZAnimSourceOKV::FromSource(m_pAnimSource);
    const bool scaled = m_pAnimSource->m_pType == &g_AnimSourceOKVType && okv->m_pScaleData != nullptr &&
                        okv->m_pScaleData->m_nFrameCount != 0 && okv->m_pScaleData->m_pKeys != 0 && okv->m_pChannelMap != nullptr &&
                        m_bAnimationScalingEnabled && m_bAllowScaling;
    if (scaled) {
        SampleScaleTrack(*pose);
    } else {
        pose->m_bHasScale = 0;
        pose->Reserve(n);
        pose->m_nBoneCount = n;
    }
    ApplyBufferWeights(*pose);
    // The further animator works on the same pose.
    if (m_ActorInstance) m_ActorInstance->ApplyPoseWeights(rig, pose, world, view);
    if (!m_aBoneCopies.IsEmpty()) ApplyBoneCopies(*pose);
    if (const ZAnimationBoneData* data = rig->GetBoneData()) data->PostProcessPose(*pose);
}

void ZAnimPlayerEntity::ApplyPoseWeights(ZAnimationRig* rig, ZAnimationBonePose* pose, const SMatrix& world, const SMatrix* view) {
    if (m_Context.m_pRig == nullptr || pose == nullptr) return;
    ApplyBufferWeights(*pose);
    if (m_ActorInstance) m_ActorInstance->ApplyPoseWeights(rig, pose, world, view);
}

void ZAnimPlayerEntity::SetAnimatorContext(const SBoneAnimatorContext& context) {
    ClearAnimation();
    m_Context = context;
    if (m_ActorInstance) m_ActorInstance->SetAnimatorContext(context);
    BuildBoneMap();
}

SMatrix ZAnimPlayerEntity::GetTrajectoryMatrix() const {
    platform::AnimTransform trajectory;
    if (m_pAnimSource == nullptr || !m_pAnimSource->SampleTrajectory(m_fTime, &trajectory)) return SMatrix::Identity();
    SMatrix out;
    MatrixMultiplyAffine(out, MatrixOf(ConvertAnimTransformToEngine(trajectory)), m_mTrajectoryOrigin);
    return out;
}

void ZAnimPlayerEntity::CaptureTrajectoryOrigin() {
    m_mTrajectoryOrigin = SMatrix::Identity();
    if (!m_rLinkedSpatial) return;
    m_mTrajectoryOrigin = m_rLinkedSpatial->GetWorldMatrix();
    m_mTrajectoryOrigin.Trans.w = 1.0f;
}

// ---- frame updates ------------------------------------------------------------------------------

void ZAnimPlayerEntity::Update(const SGameUpdateEvent& event) {
    if (m_Context.m_pRig == nullptr || m_pCutSequence != nullptr) return;
    const platform::AnimSource* current = m_AnimPlayListEntity ? m_AnimPlayListEntity->GetCurrentAnimation() : nullptr;
    if (current == nullptr) {
        if (m_bPosePulled) {
            static_cast<IAnimPlayerEntity*>(this)->Rewind();
            ClearAnimation();
        }
        return;
    }
    if (!AcquirePlayListAnimation()) return;
    const int64_t ticks = m_bPlayInRealTimeAndDuringPause ? event.m_nRealTimeDelta : event.m_nGameTimeDelta;
    const float dt = float(ticks) * kTickSeconds;
    if (m_bPlaying) AdvanceTime(dt);
    if (m_fTransitionDuration > kMinimumBlendTime) m_fTransitionElapsed += dt;
    if (m_bPosePulled && m_fSampledTime == m_fTime) {
        if (m_fTransitionDuration > kMinimumBlendTime) NotifyPoseChanged();
        return;
    }
    m_fSampledTime = m_fTime;
    if (m_fTime > Duration()) return;
    SamplePose();
    if (m_bTrajectoryEnabled && m_rLinkedSpatial) m_rLinkedSpatial->SetWorldMatrix(GetTrajectoryMatrix());
    if (m_bTriggerEvents && m_pEventConsumerCollection) {
        CollectEvents();
        DispatchEvents();
    }
}

void ZAnimPlayerEntity::UpdateNotPlaying(const SGameUpdateEvent&) {
    if (m_Context.m_pRig == nullptr || m_pCutSequence != nullptr) return;
    const platform::AnimSource* current = m_AnimPlayListEntity ? m_AnimPlayListEntity->GetCurrentAnimation() : nullptr;
    if (current != nullptr) {
        if (AcquirePlayListAnimation()) SamplePose();
    } else if (m_bPosePulled) {
        static_cast<IAnimPlayerEntity*>(this)->Rewind();
        ClearAnimation();
    }
}

// ---- events -----------------------------------------------------------------------------------

uint32_t ZAnimPlayerEntity::GatherEvents(bool countOnly) {
    const platform::AnimSource* clip =
        m_pCutSequence != nullptr ? m_pAnimSource : (m_AnimPlayListEntity ? m_AnimPlayListEntity->GetCurrentAnimation() : nullptr);
    if (clip == nullptr) return 0;
    return platform::AnimFindSourceEventsInWindow(*clip, m_fPrevPhase, m_fPhaseDelta, IsLoopingAllowed(),
                                                  countOnly ? nullptr : m_aEvents.Data(), countOnly ? 0 : m_aEvents.Size());
}

void ZAnimPlayerEntity::CollectEvents() {
    m_aEvents.Resize(0);
    const uint32_t n = GatherEvents(true);
    if (n == 0) return;
    m_aEvents.Resize(n);
    GatherEvents(false);
}

void ZAnimPlayerEntity::DispatchEvents() {
    const platform::AnimEventBuffer buffer{m_aEvents.Size(), m_aEvents.Data()};
    ZEntityRef self = GetEntityRefDirect();
    if (m_pEventConsumerCollection) m_pEventConsumerCollection->DispatchEvents(buffer, self);
    if (auto* collection = m_LinkedEntity.QueryInterface<IEventConsumerCollection>()) {
        ZEntityRef owner = self.QueryInterface<ZLinkedEntity>() != nullptr ? GetEntityRefDirect() : m_LinkedEntity;
        collection->DispatchEvents(buffer, owner);
    }
}

// ---- the linked entity's chain ------------------------------------------------------------------

ZLinkedEntity* ZAnimPlayerEntity::GetLinked() const { return m_LinkedEntity.QueryInterface<ZLinkedEntity>(); }

void ZAnimPlayerEntity::AttachToLinkedEntity() {
    const ZEntityRef self = GetEntityRefDirect();
    if (!m_LinkedEntity && self.QueryInterface<ZLinkedEntity>() != nullptr) {
        const ZVariantRef value(self);
        if (self.SetProperty(kLinkedEntityPropertyID, &value, true)) return; // its handler attached
    }
    const TEntityRef<IBoneAnimator>* first = GetLinked() != nullptr ? FindBoneAnimatorProperty(m_LinkedEntity) : nullptr;
    if (first != nullptr) {
        if (!first->GetEntityRef()) {
            SetBoneAnimatorProperty(m_LinkedEntity, self);
        } else if (first->GetEntityRef() != self) {
            const ZEntityRef head = first->GetEntityRef();
            ZEntityRef last = head;
            for (int32_t link = 0; link < kMaxChainLinks; ++link) {
                const TEntityRef<IBoneAnimator>* next = FindBoneAnimatorProperty(last);
                if (next == nullptr || !next->GetEntityRef() || next->GetEntityRef() == self) break;
                last = next->GetEntityRef();
            }
            const TEntityRef<IBoneAnimator>* end = FindBoneAnimatorProperty(last);
            if (end != nullptr && !end->GetEntityRef()) SetBoneAnimatorProperty(last, self);
            // The linked entity reads its (unchanged) chain again.
            SetBoneAnimatorProperty(m_LinkedEntity, head);
        }
    }
    CaptureTrajectoryOrigin();
}

void ZAnimPlayerEntity::DetachFromLinkedEntity(const ZEntityRef& linked) {
    const ZEntityRef self = GetEntityRefDirect();
    ZEntityRef current = linked;
    for (int32_t link = 0; link < kMaxChainLinks; ++link) {
        const TEntityRef<IBoneAnimator>* value = FindBoneAnimatorProperty(current);
        if (value == nullptr || !value->GetEntityRef()) return;
        if (value->GetEntityRef() == self) {
            SetBoneAnimatorProperty(current, ZEntityRef());
            if (current != linked) {
                const TEntityRef<IBoneAnimator>* head = FindBoneAnimatorProperty(linked);
                if (head != nullptr) SetBoneAnimatorProperty(linked, head->GetEntityRef());
            }
            return;
        }
        current = value->GetEntityRef();
    }
}

void ZAnimPlayerEntity::SetLinkedEntityProperty(void* storage, const void* value, int64_t context, bool notify) {
    auto* self = reinterpret_cast<ZAnimPlayerEntity*>(static_cast<char*>(storage) - context);
    const ZEntityRef old = self->m_LinkedEntity;
    self->m_LinkedEntity = *static_cast<const ZEntityRef*>(value);
    if (notify) self->OnLinkedEntityChanged(old);
}

void ZAnimPlayerEntity::OnLinkedEntityChanged(const ZEntityRef& old) {
    ClearAnimation();
    static_cast<IBoneAnimator*>(this)->SetAnimatorContext(SBoneAnimatorContext{});
    DetachFromLinkedEntity(old);
    m_rLinkedSpatial = m_LinkedEntity;
    AttachToLinkedEntity();
}

// ---- cut sequences ------------------------------------------------------------------------------

void ZAnimPlayerEntity::BeginCutSequence(ZSequenceEntity* sequence, const ZString& name) {
    if (m_pCutSequence != nullptr) EndCutSequence(m_pCutSequence, name);
    static_cast<IAnimPlayerEntity*>(this)->Rewind();
    ClearAnimation();
    m_pCutSequence = sequence;
}

void ZAnimPlayerEntity::UpdateCutSequence(ZSequenceEntity* sequence, ZString) {
    if (m_Context.m_pRig == nullptr || sequence == nullptr || sequence != m_pCutSequence) return;
    if (!AcquireCutSequenceAnimation()) return;
    const float duration = Duration();
    const float d = duration > 0.0f ? (m_fCutSequenceTime - m_fLastCutSequenceTime) / duration : 0.0f;
    m_fPrevPhase = m_fPhase;
    m_fPhase += d;
    m_fPhaseDelta = d;
    ApplyTimeWrap();
    m_fLastCutSequenceTime = m_fCutSequenceTime;
    SamplePose();
    if (m_bTriggerEvents && (m_pEventConsumerCollection || m_LinkedEntity.QueryInterface<IEventConsumerCollection>() != nullptr)) {
        CollectEvents();
        DispatchEvents();
    }
    if (ZLinkedEntity* linked = GetLinked()) linked->BonesChanged();
}

SMatrix43 ZAnimPlayerEntity::GetWorldTransform() {
    if (!m_rLinkedSpatial) return SMatrix43{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    return m_rLinkedSpatial->GetWorldTransform();
}

void ZAnimPlayerEntity::SetWorldTransform(const SMatrix43& transform) {
    if (!m_rLinkedSpatial) return;
    SMatrix m = transform.ToSMatrix();
    m.Trans.w = 1.0f;
    m_rLinkedSpatial->SetWorldMatrix(m);
}

SMatrix43 ZAnimPlayerEntity::GetLocalTransform() {
    if (!m_rLinkedSpatial) return SMatrix43{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    return m_rLinkedSpatial->GetLocalTransform();
}

void ZAnimPlayerEntity::SetLocalTransform(const SMatrix43& transform) {
    if (!m_rLinkedSpatial) return;
    const SMatrix m = transform.ToSMatrix();
    float4 rotation;
    m.ToQuaternion(rotation);
    m_rLinkedSpatial->SetLocalTransform(transform.Trans, rotation);
}

void ZAnimPlayerEntity::EndCutSequence(ZSequenceEntity*, ZString) {
    m_pCutSequence = nullptr;
    m_CutSequenceAnimation.Release();
    m_fCutSequenceTime = 0.0f;
    m_fIncomingPoseWeight = 0.0f;
    m_bAllowScaling = true;
}

void ZAnimPlayerEntity::StopCutSequence() {
    if (m_pCutSequence != nullptr) m_pCutSequence->Stop(true);
}

bool ZAnimPlayerEntity::SetCutSequenceAnimation(ZSequenceEntity* sequence, const SCutSequenceAnimation& animation) {
    if (sequence == nullptr || sequence != m_pCutSequence) return false;
    m_CutSequenceAnimation = animation.m_Animation;
    m_fCutSequenceTime = animation.m_fTime;
    m_fIncomingPoseWeight = animation.m_fIncomingPoseWeight;
    m_bAllowScaling = animation.m_bAllowScaling;
    return AcquireCutSequenceAnimation();
}

// ---- saving -------------------------------------------------------------------------------------

void ZAnimPlayerEntity::GetSaveData(ZVariant& out) {
    SAnimPlayerSaveData data;
    ZLinkedEntity* linked = GetLinked();
    if (linked != nullptr && linked->GetBonePose()->m_nBoneCount != 0) {
        const ZAnimationBonePose& pose = *linked->GetBonePose();
        data.m_aBones.Resize(pose.m_nBoneCount);
        for (uint32_t i = 0; i < pose.m_nBoneCount; ++i) {
            const SQV& e = pose.GetEntries()[i];
            data.m_aBones[i] = SBoneTransformSaveData{SVector4{e.Rotation.x, e.Rotation.y, e.Rotation.z, e.Rotation.w},
                                                      SVector4{e.Translation.x, e.Translation.y, e.Translation.z, e.Translation.w}};
        }
        const SMatrix world = linked->GetWorldMatrix();
        float4 q;
        world.ToQuaternion(q);
        data.mTrajectoryQuaterion = SVector4{q.x, q.y, q.z, q.w};
        data.mTrajectoryTranslation = SVector4{world.Trans.x, world.Trans.y, world.Trans.z, 1.0f};
    }
    out = ZVariant(TypeOf<SAnimPlayerSaveData>(), &data);
}

void ZAnimPlayerEntity::SetSaveData(const ZVariant& variant) {
    const SAnimPlayerSaveData* data = ZVariantRef(variant).As<SAnimPlayerSaveData>();
    ZLinkedEntity* linked = GetLinked();
    if (data == nullptr || linked == nullptr) return; // not a record of this entity: keep the live state
    const SVector4& q = data->mTrajectoryQuaterion;
    const SVector4& t = data->mTrajectoryTranslation;
    linked->SetWorldMatrix(MatrixOf(SQV{BoneRenormalize(float4(q.x, q.y, q.z, q.w)), float4(t.x, t.y, t.z, 1.0f)}));
    const uint32_t n = data->m_aBones.Size();
    if (n == linked->GetBonePose()->m_nBoneCount && n != 0) {
        ZAnimationBonePose pose;
        pose.Reserve(n);
        pose.m_nBoneCount = n;
        for (uint32_t i = 0; i < n; ++i) {
            const SBoneTransformSaveData& b = data->m_aBones[i];
            pose.GetEntries()[i] = SQV{float4(b.mQuaterion.x, b.mQuaterion.y, b.mQuaterion.z, b.mQuaterion.w),
                                       float4(b.mTranslation.x, b.mTranslation.y, b.mTranslation.z, b.mTranslation.w)};
        }
        pose.GetEntries()[n] = linked->GetBonePose()->GetEntries()[n];
        linked->SetBonePose(pose);
    }
    linked->UpdateBounds();
    linked->MarkRenderStateChanged(1);
}
