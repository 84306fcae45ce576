#include "runtime/morpheme/ZMorphemeEntity.h"

#include <cmath>
#include <cstring>

#include "platform/anim/AnimRigDef.h"
#include "platform/anim/AnimSource.h"
#include "platform/os/Thread.h"
#include "runtime/animation/ZAnimationRig.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/math/Quaternion.h"
#include "runtime/morpheme/ZMorphemeMediator.h"
#include "system/morpheme/MorphemeNetworkRuntime.h"

namespace {

constexpr uint32_t kVariationPropertyID = 0xBDBA6981; // m_pVariationResourceEntity

ZMorphemeMediator* Mediator() { return ZMorphemeMediator::GetInstance(); }

// The owner's "m_BoneAnimator" property as stored (a TEntityRef<IBoneAnimator> member), or null
// when the owner has no such stored property.
const TEntityRef<IBoneAnimator>* OwnerAnimator(const ZEntityRef& owner) {
    if (!owner) return nullptr;
    const SEntityPropertyEntry* entry = owner.GetEntityType()->FindProperty(kBoneAnimatorPropertyID);
    if (entry == nullptr || entry->m_pProperty == nullptr || entry->m_pProperty->m_pType != TypeOf<TEntityRef<IBoneAnimator>>() ||
        (entry->m_pProperty->m_nFlags & PROPERTY_ACCESSOR_ONLY) != 0) {
        return nullptr;
    }
    return static_cast<const TEntityRef<IBoneAnimator>*>(owner.At(entry->m_nOffset));
}

// The spatial entity a morpheme entity belongs to: the one set explicitly, else its logical
// parent, else its owner in the template.
ZEntityRef ResolveOwner(const ZEntityRef& explicitOwner, const ZEntityRef& self) {
    if (explicitOwner) return explicitOwner;
    if (!self) return ZEntityRef();
    const ZEntityType* record = self.GetEntityType();
    if (record == nullptr) return ZEntityRef();
    if (record->m_nLogicalParentOffset != 0) return self.Offset(record->m_nLogicalParentOffset);
    if (record->m_nOwnerOffset != 0) return self.Offset(record->m_nOwnerOffset);
    return ZEntityRef();
}

} // namespace

// ---- base ---------------------------------------------------------------------------------------

ZMorphemeBaseEntity::ZMorphemeBaseEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

ZMorphemeBaseEntity::~ZMorphemeBaseEntity() {
    UnbindVariation();
    if ((m_nFlags & kInstanceExists) != 0) ZMorphemeBaseEntity::DestroyNetworkInstance();
}

void ZMorphemeBaseEntity::Init() {
    MarkBaseHookCalled();
    // The property is written again through the property system so that its handler binds the
    // variation: with its current value, or the entity itself when it is empty (the same binding).
    ZEntityRef target = m_pVariationResourceEntity ? m_pVariationResourceEntity : GetEntityRefDirect();
    const ZVariantRef value(target);
    if (!GetEntityRefDirect().SetProperty(kVariationPropertyID, &value, true)) {
        m_pVariationResourceEntity = target;
        OnVariationPropertyChanged();
    }
    if ((m_nFlags & kInstanceExists) != 0) DestroyNetworkInstance();
    if (IsEnabled()) CreateNetworkInstance();
}

void ZMorphemeBaseEntity::UnbindVariation() {
    if (m_Variation) {
        m_Variation->GetChangedEvent().RemoveListener(ZDelegate<void(const ZEntityRef&)>(this, &ZMorphemeBaseEntity::OnVariationChanged));
    }
    m_Variation = ZEntityRef();
}

void ZMorphemeBaseEntity::BindVariation() {
    UnbindVariation();
    m_Variation = m_pVariationResourceEntity ? m_pVariationResourceEntity : GetEntityRefDirect();
    if (!m_Variation) return;
    m_Variation->GetChangedEvent().AddListener(ZDelegate<void(const ZEntityRef&)>(this, &ZMorphemeBaseEntity::OnVariationChanged));
    if (m_Variation->GetVariation() != nullptr) OnVariationChanged(m_Variation.GetEntityRef());
}

void ZMorphemeBaseEntity::OnVariationPropertyChanged() { BindVariation(); }

void ZMorphemeBaseEntity::OnVariationChanged(const ZEntityRef&) {
    if ((m_nFlags & kInstanceExists) == 0) {
        CreateNetworkInstance();
        return;
    }
    ZMorphemeMediator* mediator = Mediator();
    ZMorphemeNetworkInstance* instance = mediator != nullptr ? mediator->GetInstance(m_nSlot) : nullptr;
    void* provider = m_Variation ? static_cast<void*>(m_Variation->GetVariation()) : nullptr;
    if (instance != nullptr && instance->GetProvider() != provider) instance->SetProvider(provider);
}

void ZMorphemeBaseEntity::OnNetworkResourceChanged() {
    if ((m_nFlags & kInstanceExists) != 0) DestroyNetworkInstance();
    if (IsEnabled()) CreateNetworkInstance();
}

void ZMorphemeBaseEntity::CreateNetworkInstance() {
    ZMorphemeMediator* mediator = Mediator();
    if (mediator == nullptr || !IsEnabled() || m_RuntimeNetworkResourceID.IsNull() ||
        m_RuntimeNetworkResourceID.GetRawPointer() == nullptr) {
        return;
    }
    if (m_Variation && !m_Variation->IsResourceReady()) return;
    SNetworkInstanceDesc desc;
    desc.m_NetworkResource = m_RuntimeNetworkResourceID;
    desc.m_pProvider = m_Variation ? static_cast<void*>(m_Variation->GetVariation()) : nullptr;
    desc.m_pOwner = this;
    int32_t slot = -1;
    {
        platform::ScopedLock<platform::RecursiveMutex> lock(mediator->GetLock());
        if (ZMorphemeNetworkInstance* instance = ZMorphemeNetworkInstance::Create(desc)) {
            slot = mediator->AllocateSlot(instance);
            if (slot < 0) {
                instance->~ZMorphemeNetworkInstance();
                MemFreeAny(instance);
            }
        }
    }
    m_nSlot = slot;
    if (slot != -1) m_nFlags |= kInstanceExists;
}

void ZMorphemeBaseEntity::DestroyNetworkInstance() {
    ZMorphemeMediator* mediator = Mediator();
    if (mediator == nullptr || m_nSlot < 0) {
        m_nFlags &= uint8_t(~kInstanceExists);
        m_nSlot = -1;
        return;
    }
    ZMorphemeNetworkInstance* instance = mediator->GetInstance(m_nSlot);
    if (instance != nullptr) {
        for (auto it = instance->GetChildNetworks().Begin(); it != instance->GetChildNetworks().End(); ++it) {
            instance->ClearChildNetworkEntry(it->m_value);
        }
    }
    {
        platform::ScopedLock<platform::RecursiveMutex> lock(mediator->GetLock());
        instance = mediator->FreeSlot(m_nSlot);
        if (instance != nullptr) {
            instance->~ZMorphemeNetworkInstance();
            MemFreeAny(instance);
        }
    }
    m_nFlags &= uint8_t(~kInstanceExists);
    m_nSlot = -1;
}

// ---- morpheme entity -------------------------------------------------------------------------

ZMorphemeEntity::ZMorphemeEntity(const SEntityConstructionArgs& args) : ZMorphemeBaseEntity(args) {}

ZMorphemeEntity::~ZMorphemeEntity() {
    UnbindVariation();
    if ((m_nFlags & kInstanceExists) != 0) DestroyNetworkInstance();
    // The owner's animator goes back to empty when it still names this entity.
    const ZEntityRef owner = ResolveOwner(m_Owner, GetEntityRefDirect());
    const TEntityRef<IBoneAnimator>* current = OwnerAnimator(owner);
    if (current != nullptr && current->GetEntityRef() == GetEntityRefDirect()) {
        const TEntityRef<IBoneAnimator> none;
        const ZVariantRef value(none);
        owner.SetProperty(kBoneAnimatorPropertyID, &value, true);
    }
}

void* ZMorphemeEntity::QueryInterface(TypeID type) {
    if (type == TypeOf<ZMorphemeEntity>()) return this;
    if (type == IMorphemeEntity::StaticTypeID()) return static_cast<IMorphemeEntity*>(this);
    if (type == TypeOf<IBoneAnimator>()) return static_cast<IBoneAnimator*>(this);
    return ZEntityImpl::QueryInterface(type);
}

void ZMorphemeEntity::Init() {
    ZMorphemeBaseEntity::Init();
    if (m_bStartEnabled) SetEnabled(true);
    // The owner takes this entity as its bone animator when it has none.
    const ZEntityRef owner = ResolveOwner(m_Owner, GetEntityRefDirect());
    const TEntityRef<IBoneAnimator>* current = OwnerAnimator(owner);
    if (current != nullptr && !current->GetEntityRef()) {
        const TEntityRef<IBoneAnimator> self(GetEntityRefDirect());
        const ZVariantRef value(self);
        owner.SetProperty(kBoneAnimatorPropertyID, &value, true);
    }
}

void ZMorphemeEntity::CreateNetworkInstance() {
    ZMorphemeBaseEntity::CreateNetworkInstance();
    ZMorphemeMediator* mediator = Mediator();
    m_pNetworkInstance = mediator != nullptr ? mediator->GetInstance(m_nSlot) : nullptr;
    if ((m_nFlags & kInstanceExists) == 0 || m_pNetworkInstance == nullptr) return;
    if (!m_bBoneMapBuilt) BuildBoneMap();
    m_pNetworkInstance->SetBoneMap(&m_aBoneMap);
    m_pNetworkInstance->SetAnimData(m_AnimatorContext.m_pRig);
    m_CreatedEvent.Invoke();
    m_AnimatorContext.m_OnPoseChanged();
}

void ZMorphemeEntity::DestroyNetworkInstance() {
    ZMorphemeBaseEntity::DestroyNetworkInstance();
    m_pNetworkInstance = nullptr;
    m_bBoneMapBuilt = false;
    m_DestroyedEvent.Invoke();
}

ZMorphemeNetworkInstance* ZMorphemeEntity::GetNetworkInstance() {
    ZMorphemeMediator* mediator = Mediator();
    return mediator != nullptr && m_nSlot >= 0 ? mediator->GetInstance(m_nSlot) : nullptr;
}

void ZMorphemeEntity::SetEnabled(bool enabled) {
    if (enabled) {
        m_nFlags |= kEnabled;
    } else {
        m_nFlags &= uint8_t(~kEnabled);
    }
    const bool exists = (m_nFlags & kInstanceExists) != 0;
    if (exists && !enabled) {
        DestroyNetworkInstance();
    } else if (!exists && enabled) {
        CreateNetworkInstance();
    }
}

void ZMorphemeEntity::SetVariationResourceEntity(ZEntityRef& entity) {
    const ZVariantRef value(entity);
    if (!GetEntityRefDirect().SetProperty(kVariationPropertyID, &value, true)) {
        m_pVariationResourceEntity = entity;
        OnVariationPropertyChanged();
    }
    entity = ZEntityRef();
}

void ZMorphemeEntity::WaitForUpdate() {
    if ((m_nFlags & kInstanceExists) == 0) CreateNetworkInstance();
    if ((m_nFlags & kInstanceExists) == 0 || m_pNetworkInstance == nullptr) return;
    ZMorphemeMediator* mediator = Mediator();
    if (mediator != nullptr) JqWaitJob(mediator->GetUpdateGroupJob(m_pNetworkInstance->m_nUpdateGroup));
}

bool ZMorphemeEntity::BuildBoneMap() {
    if (m_pNetworkInstance == nullptr || m_AnimatorContext.m_pRig == nullptr) return false;
    BuildNetworkBoneMap(*m_AnimatorContext.m_pRig, m_pNetworkInstance->m_pNetworkDef->GetRig(), m_aBoneMap);
    m_pNetworkInstance->SetBoneMap(&m_aBoneMap);
    m_bBoneMapBuilt = true;
    return true;
}

void ZMorphemeEntity::NotifyPoseChanged() {
    if (!m_bBoneMapBuilt && !BuildBoneMap()) return;
    m_AnimatorContext.m_OnPoseChanged();
}

void ZMorphemeEntity::CallPoseChanged() { m_AnimatorContext.m_OnPoseChanged(); }

void ZMorphemeEntity::AddPoseListener(const MorphemePoseListener& listener) {
    if (!m_PoseListeners.HasListener(listener)) m_PoseListeners.AddListener(listener);
}

void ZMorphemeEntity::RemovePoseListener(const MorphemePoseListener& listener) { m_PoseListeners.RemoveListener(listener); }

SMatrix& ZMorphemeEntity::GetBoneMatrixAtFraction(SMatrix& out, int32_t nodeId, int32_t bone, float fraction) {
    if (m_pNetworkInstance == nullptr) {
        out = SMatrix::Identity();
        return out;
    }
    return m_pNetworkInstance->GetNodeBoneMatrixAtFraction(out, nodeId, bone, fraction);
}

bool ZMorphemeEntity::DoesNodeAnimateBone(int32_t nodeId, int32_t bone) {
    if (m_pNetworkInstance == nullptr || bone < 0 || uint32_t(bone) >= m_aBoneMap.Size()) return false;
    const platform::AnimSource* source = m_pNetworkInstance->FindNodeAnimSource(m_pNetworkInstance->GetProvider(), nodeId);
    const int32_t channel = m_aBoneMap[uint32_t(bone)];
    return source != nullptr && channel >= 0 && source->HasChannel(uint32_t(channel));
}

void ZMorphemeEntity::FallbackPose(ZAnimationRig* rig, ZAnimationBonePose* pose) const {
    const uint32_t n = rig->GetBoneCount();
    pose->Reserve(n);
    pose->m_nBoneCount = n;
    std::memcpy(pose->GetEntries(), rig->m_BindPose.GetEntries(), sizeof(SQV) * (n + 1));
    pose->m_bBoundsValid = rig->m_BindPose.m_bBoundsValid;
}

void ZMorphemeEntity::ComputeBonePose(ZAnimationRig* rig, ZAnimationBonePose* pose, const SMatrix& world) {
    m_RootOffset = float4::Zero();
    m_RootPositionOverride = float4::Zero();
    if (m_AnimatorContext.m_pRig == nullptr || pose == nullptr || rig == nullptr) return;
    if (rig != m_AnimatorContext.m_pRig || m_pNetworkInstance == nullptr) {
        FallbackPose(rig, pose);
        return;
    }
    if (!m_bBoneMapBuilt) BuildBoneMap();
    platform::AnimOutputPose& output = m_pNetworkInstance->m_pNetwork->GetOutputPose();
    while (output.m_nState.load(std::memory_order_acquire) != 0) platform::YieldThread();
    const uint32_t bones = rig->GetBoneCount();
    if (output.m_nCount != 0 && output.m_nCount != bones) {
        m_pNetworkInstance->Update(m_pNetworkInstance->m_pNetwork->GetDeltaTime(), true, false);
    }
    if (output.m_nCount != bones || bones == 0) {
        FallbackPose(rig, pose);
        return;
    }
    pose->Reserve(bones);
    pose->m_nBoneCount = bones;
    pose->m_bBoundsValid = 0;
    std::memcpy(pose->GetEntries(), output.m_pTransforms, sizeof(SQV) * bones);
    // The trailing trajectory transform after the entries (in the bounds slot of the pose).
    std::memcpy(pose->GetEntries() + bones, output.m_pTransforms + bones, sizeof(SQV));
    SMorphemePoseContext context{world, &rig->m_BindPose, m_pNetworkInstance->m_pNetwork->GetDeltaTime(), pose, rig,
                                 float4::Zero(), float4::Zero()};
    m_PoseListeners.Invoke(context);
    m_RootOffset = context.m_RootOffset;
    m_RootPositionOverride = context.m_RootPositionOverride;
}

bool ZMorphemeEntity::GetTrajectoryDelta(float4& rotation, float4& translation, const ZAnimationRig* rig, const ZAnimationBonePose*) {
    if (rig == nullptr) return false;
    if (m_pNetworkInstance != nullptr) {
        platform::AnimOutputPose& output = m_pNetworkInstance->m_pNetwork->GetOutputPose();
        while (output.m_nState.load(std::memory_order_acquire) != 0) platform::YieldThread();
        if (output.m_nCount != 0) {
            const auto* trailing = reinterpret_cast<const SQV*>(output.m_pTransforms + output.m_nCount);
            rotation = trailing->Rotation;
            translation = trailing->Translation;
            return true;
        }
    }
    const SQV& trailing = rig->m_BindPose.GetEntries()[rig->GetBoneCount()];
    rotation = trailing.Rotation;
    translation = trailing.Translation;
    return true;
}

void ZMorphemeEntity::SetAnimatorContext(const SBoneAnimatorContext& context) {
    m_AnimatorContext = context;
    m_bBoneMapBuilt = false;
    BuildBoneMap();
    if (m_pNetworkInstance != nullptr) m_pNetworkInstance->SetAnimData(context.m_pRig);
}

float ZMorphemeEntity::GetTrajectoryDeltaLength() {
    if (m_pNetworkInstance == nullptr) return 0.0f;
    const platform::AnimVec4& t = m_pNetworkInstance->m_pNetwork->GetTrajectoryDelta().m_Translation;
    return std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z) * 0.01f;
}

void ZMorphemeEntity::ApplyTrajectory(const SMatrix& in, SMatrix& out) {
    SQV delta{float4(0.0f, 0.0f, 0.0f, 1.0f), float4::Zero()};
    if (m_pNetworkInstance != nullptr) {
        const platform::AnimTransform& d = m_pNetworkInstance->m_pNetwork->GetTrajectoryDelta();
        delta.Rotation = float4(d.m_Rotation.x, d.m_Rotation.y, d.m_Rotation.z, d.m_Rotation.w);
        delta.Translation = float4(d.m_Translation.x * 0.01f, d.m_Translation.y * 0.01f, d.m_Translation.z * 0.01f, 0.0f);
    }
    const bool identity = delta.Translation.x == 0.0f && delta.Translation.y == 0.0f && delta.Translation.z == 0.0f &&
                          delta.Rotation.x == 0.0f && delta.Rotation.y == 0.0f && delta.Rotation.z == 0.0f;
    if (identity) {
        out = in;
    } else {
        // R: the matrix of the inverse rotation; its rows and T expressed in the input's axes.
        float4 inverse;
        QuaternionInverse(inverse, delta.Rotation);
        SMatrix r = BoneEntryMatrix(SQV{inverse, float4::Zero()});
        SMatrix result;
        result.XAxis = TransformDirection(in, r.XAxis);
        result.YAxis = TransformDirection(in, r.YAxis);
        result.ZAxis = TransformDirection(in, r.ZAxis);
        result.Trans = in.Trans + TransformDirection(in, delta.Translation);
        result.XAxis.w = result.YAxis.w = result.ZAxis.w = 0.0f;
        result.Trans.w = 1.0f;
        out = result;
    }
    const bool hasOverride = m_RootPositionOverride.x != 0.0f || m_RootPositionOverride.y != 0.0f || m_RootPositionOverride.z != 0.0f;
    if (hasOverride) {
        out.Trans = float4(m_RootPositionOverride.x, m_RootPositionOverride.y, m_RootPositionOverride.z, 1.0f);
    } else {
        out.Trans = out.Trans + float4(m_RootOffset.x, m_RootOffset.y, m_RootOffset.z, 0.0f);
    }
}

void ZMorphemeEntity::OnSetControlParameterPin(const SMorphemeControlParameter& argument) {
    if (m_pNetworkInstance == nullptr) return;
    const int32_t node = m_pNetworkInstance->FindControlParameterNodeId(argument.m_sName.CStr());
    if (node == -1) return;
    const ZVariantRef value(argument.m_Value);
    const TypeID type = UnqualifiedType(value.GetTypeID());
    const void* data = value.GetData();
    if (data == nullptr) return;
    float4 v;
    if (type == TypeOf<float>()) {
        v = float4::Splat(*static_cast<const float*>(data));
    } else if (type == TypeOf<double>()) {
        v = float4::Splat(float(*static_cast<const double*>(data)));
    } else if (type == TypeOf<SVector3>()) {
        const auto* s = static_cast<const SVector3*>(data);
        v = float4(s->x, s->y, s->z, s->z);
    } else if (type == TypeOf<SVector4>()) {
        const auto* s = static_cast<const SVector4*>(data);
        v = float4(s->x, s->y, s->z, s->w);
    } else if (type == TypeOf<float4>()) {
        v = *static_cast<const float4*>(data);
    } else {
        return;
    }
    m_pNetworkInstance->SetControlParameter(node, v);
}

void ZMorphemeEntity::OnBroadcastRequestPin(const ZString& request) {
    if (m_pNetworkInstance == nullptr) return;
    m_pNetworkInstance->BroadcastRequest(m_pNetworkInstance->FindRequestId(request), true);
}

void ZMorphemeEntity::OnEnablePin(bool enabled) { SetEnabled(enabled); }
