#include "runtime/morpheme/ZAT2Controller.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/anim/AnimRigDef.h"
#include "platform/anim/AnimTransformBuffer.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/string/ZResourceID.h"
#include "runtime/entity/ZEntityType.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/morpheme/ZEventConsumerCollection.h"
#include "runtime/resource/ResourceTypes.h"
#include "system/morpheme/ZAnimSourceOKV.h"

namespace {

constexpr const char* kToeNames[2] = {"L_Toe0", "R_Toe0"};

// The planted-foot tolerance of a movement type, metres.
float Tolerance(int32_t movementType) {
    switch (movementType) {
    case 1: return 0.025f;
    case 2: return 0.055f;
    case 3: return 0.01f;
    default: return 0.017f;
    }
}

int64_t Now() {
    const ZGameTimeManager* clock = ZGameTimeManager::GetInstance();
    return clock != nullptr ? clock->m_nGameTime : 0;
}

} // namespace

bool ZAT2Controller::SEventPreviewInfo::operator==(const SEventPreviewInfo& other) const {
    return m_nEventID == other.m_nEventID && m_sConsumerID == other.m_sConsumerID && m_fDuration == other.m_fDuration &&
           m_sExtraDataTypeName == other.m_sExtraDataTypeName && m_extraDataProperties.Count() == other.m_extraDataProperties.Count();
}

ZAT2Controller::~ZAT2Controller() {
    ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    if (m_bRegistered && loop != nullptr) {
        UnregisterFrameUpdate(loop->GetFrameUpdateRegistry(), FrameUpdateDelegate(this, &ZAT2Controller::FrameUpdate), kUpdatePriority,
                              eUpdateMode_WhilePlaying);
    }
    for (SPreview* preview : m_aPreviews) {
        DestroyData(*preview);
        DeleteObject(preview);
    }
    m_aPreviews.Clear();
    m_mapHeldResources.Clear();
    m_animationResourceID.Release();
}

void* ZAT2Controller::QueryInterface(TypeID type) {
    if (type == TypeOf<ZAT2Controller>()) return this;
    return ZEntityImpl::QueryInterface(type);
}

void ZAT2Controller::Init() {
    MarkBaseHookCalled();
    if (ZGameLoopManager* loop = ZGameLoopManager::GetInstance(); loop != nullptr && !m_bRegistered) {
        m_bRegistered = RegisterFrameUpdate(loop->GetFrameUpdateRegistry(), FrameUpdateDelegate(this, &ZAT2Controller::FrameUpdate),
                                            kUpdatePriority, eUpdateMode_WhilePlaying);
    }
}

// ---- footsteps ----------------------------------------------------------------------------------

void ZAT2Controller::ClearFootsteps() {
    for (SToePath& toe : m_aToes) {
        toe.m_aTrajectory.Resize(0);
        toe.m_aCharacter.Resize(0);
    }
    m_footsteps.Resize(0);
}

void ZAT2Controller::DetectFootsteps(const TArray<float4>& positions, EFoot foot, int32_t movementType,
                                     TArray<SGeneratedFootstepEvent>& footsteps) {
    const float tolerance = Tolerance(movementType);
    bool armed = true, planted = false;
    float peak = 0.0f;
    for (int64_t i = int64_t(positions.Size()) - 2; i >= 0; --i) {
        const float4& a = positions[uint32_t(i)];
        const float4& b = positions[uint32_t(i) + 1];
        if (armed) {
            if (std::fabs(a.z - b.z) <= 0.017f && std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance) {
                planted = true;
            } else if (planted) {
                planted = false;
                if (a.z > b.z) {
                    // The foot leaves the ground here (walking backwards in time it comes down).
                    const SGeneratedFootstepEvent step{foot, float(i)};
                    uint32_t at = 0;
                    while (at < footsteps.Size() && footsteps[at].m_fFrame <= float(i)) ++at;
                    footsteps.Insert(footsteps.Begin() + at, step);
                    armed = false;
                    peak = a.z;
                }
            }
        } else if (a.z >= b.z) {
            peak = a.z;
        } else if (peak > a.z + 0.05f) {
            armed = true;
        }
    }
}

void ZAT2Controller::SpreadLoopingFootsteps(TArray<SGeneratedFootstepEvent>& footsteps, uint32_t frameCount) {
    const uint32_t c = footsteps.Size();
    if (c <= 1) return;
    const float spacing = float(frameCount) / float(c);
    float start = footsteps[0].m_fFrame;
    const float last = float(c - 1) * spacing + start;
    if (last > float(frameCount) - 1.0f) start -= last - (float(frameCount) - 1.0f);
    for (uint32_t k = 0; k < c; ++k) footsteps[k].m_fFrame = float(k) * spacing + start;
}

bool ZAT2Controller::GenerateFootsteps() {
    ClearFootsteps();
    const SAnimationResource* resource = m_animationResourceID.IsValid() ? m_animationResourceID.GetRawPointer() : nullptr;
    const platform::AnimSource* source = resource != nullptr ? resource->GetSource() : nullptr;
    const platform::AnimRigDef* rig = resource != nullptr ? resource->m_pRigDef : nullptr;
    if (source == nullptr || rig == nullptr) return false;
    const int32_t toes[2] = {rig->FindChannelNoCase(kToeNames[0]), rig->FindChannelNoCase(kToeNames[1])};
    if (toes[0] < 0 || toes[1] < 0) return false;
    const float duration = source->GetDuration();
    float fps = 30.0f;
    if (source->m_pType == &g_AnimSourceOKVType && ZAnimSourceOKV::FromSource(source)->Inner() != nullptr) {
        fps = ZAnimSourceOKV::FromSource(source)->Inner()->m_fFramesPerSecond;
    }
    platform::AnimTransform probe;
    if (!(duration > 0.0f) || !(fps > 0.0f) || !source->SampleTrajectory(0.0f, &probe)) return false;
    const uint32_t frames = uint32_t(std::floor(fps * duration + 0.5f)) + 1;
    platform::AnimTransformBuffer* buffer = platform::AnimAcquireTransformBuffer(rig->GetChannelCount(), 0);
    if (buffer == nullptr) return false;
    const platform::AnimTransform* bind = rig->GetBindPose();
    for (uint32_t i = 0; i < frames; ++i) {
        const float t = float(i) / fps;
        buffer->Clear();
        source->Sample(t, buffer);
        platform::AnimTransform trajectory;
        if (!source->SampleTrajectory(t, &trajectory)) trajectory = platform::AnimTransformIdentity();
        for (int32_t foot = 0; foot < 2; ++foot) {
            platform::AnimVec4 position = platform::kAnimVecZero, rotation = platform::kAnimQuatIdentity;
            for (int32_t c = toes[foot]; c > 0; c = rig->GetParent(uint32_t(c))) {
                const platform::AnimTransform local = buffer->IsUsed(uint32_t(c)) ? buffer->GetTransform(uint32_t(c)) : bind[c];
                position = platform::AnimAdd(platform::AnimRotate(local.m_Rotation, position), local.m_Translation);
                rotation = platform::AnimQuatMultiply(local.m_Rotation, rotation);
            }
            (void)platform::AnimQuatNormalize(rotation);
            const platform::AnimVec4 placed =
                platform::AnimAdd(platform::AnimRotate(platform::AnimQuatNormalize(trajectory.m_Rotation), position), trajectory.m_Translation);
            m_aToes[foot].m_aTrajectory.PushBack(float4(placed.x * 0.01f, placed.y * 0.01f, placed.z * 0.01f, 0.0f));
            m_aToes[foot].m_aCharacter.PushBack(float4(position.x * 0.01f, position.y * 0.01f, position.z * 0.01f, 0.0f));
        }
    }
    platform::AnimReleaseTransformBuffer(buffer);
    DetectFootsteps(m_aToes[FOOT_LEFT].m_aTrajectory, FOOT_LEFT, m_nFootstepsMovementType, m_footsteps);
    DetectFootsteps(m_aToes[FOOT_RIGHT].m_aTrajectory, FOOT_RIGHT, m_nFootstepsMovementType, m_footsteps);
    if (m_bFootstepsLooping) SpreadLoopingFootsteps(m_footsteps, frames);
    return true;
}

void ZAT2Controller::OnCalcFootstepsPin() {
    if (!m_bAnimationResourceLoading) GenerateFootsteps();
}

void ZAT2Controller::OnAnimationResourceChanged() {
    ClearFootsteps();
    m_bAnimationResourceLoading = false;
    if (m_bDisplayFootsteps) GenerateFootsteps();
}

void ZAT2Controller::OnDisplayFootstepsChanged() {
    if (m_bDisplayFootsteps && !m_bAnimationResourceLoading) GenerateFootsteps();
}

void ZAT2Controller::OnLoadingChanged() { ClearFootsteps(); }

void ZAT2Controller::OnFootstepSettingsChanged() {
    if (m_bDisplayFootsteps && !m_bAnimationResourceLoading) GenerateFootsteps();
}

// ---- event previews -----------------------------------------------------------------------------

void ZAT2Controller::OnPreviewEventPin(const SEventPreviewInfo& info) {
    auto* preview = NewObject<SPreview>();
    preview->m_Info = info;
    preview->m_nStart = Now();
    preview->m_nEnd = preview->m_nStart + int64_t(double(info.m_fDuration) * double(ZGameTimeManager::kTicksPerSecond));
    m_aPreviews.PushBack(preview);
}

void ZAT2Controller::DestroyData(SPreview& preview) {
    if (preview.m_pData == nullptr) return;
    const STypeOperations* operations = preview.m_pDataType->m_pOperations;
    if (operations != nullptr && operations->m_pDestruct != nullptr) operations->m_pDestruct(preview.m_pData);
    MemFree(preview.m_pData);
    preview.m_pData = nullptr;
}

void ZAT2Controller::PrepareData(SPreview& preview) {
    preview.m_bPrepared = true;
    if (preview.m_Info.m_sExtraDataTypeName.IsEmpty()) return;
    const ZTypeInfo* type = GetTypeRegistry()->FindType(preview.m_Info.m_sExtraDataTypeName);
    if (type == nullptr || type->m_pOperations == nullptr || type->m_pOperations->m_pConstruct == nullptr) return;
    void* object = MemAllocAligned(type->m_nSize != 0 ? type->m_nSize : 1, type->m_nAlignment < 16 ? 16 : type->m_nAlignment);
    if (object == nullptr) return;
    type->m_pOperations->m_pConstruct(object);
    preview.m_pDataType = type;
    preview.m_pData = object;
    for (auto it = preview.m_Info.m_extraDataProperties.Begin(); it != preview.m_Info.m_extraDataProperties.End(); ++it) {
        const SFoundTypeMember found = type->FindMember(0, it->m_key.CStr());
        if (found.m_pMember == nullptr) continue; // a member the type does not have
        void* member = static_cast<char*>(object) + found.m_nBaseOffset + found.m_pMember->m_nOffset;
        const TypeID memberType = found.m_pMember->m_pType;
        const ZVariantRef value(it->m_value);
        if (UnqualifiedType(value.GetTypeID()) == TypeOf<ZString>() && value.GetData() != nullptr) {
            // A text is a resource path.
            const ZString& path = *static_cast<const ZString*>(value.GetData());
            const ZRuntimeResourceID id = ZRuntimeResourceID::FromResourceID(ZResourceID(path));
            ZRuntimeResourceIDPathRegistry* paths = GetRuntimeResourceIDPathRegistry();
            if (paths != nullptr && !paths->Contains(id)) paths->Add(id, path);
            const ZTypeInfo* memberInfo = GetTypeInfo(memberType);
            if (memberInfo != nullptr && memberInfo->m_nFlags == kResourcePtrTypeFlags) {
                ZResourcePtr pointer = ZResourcePtr::FromRuntimeResourceID(id);
                *static_cast<ZResourcePtr*>(member) = pointer;
                if (pointer.GetIndex() >= 0) m_mapHeldResources.Insert(pointer.GetIndex(), pointer);
            } else if (memberType == TypeOf<ZRuntimeResourceID>()) {
                *static_cast<ZRuntimeResourceID*>(member) = id;
            }
            continue;
        }
        ConvertVariantReplace(member, memberType, &value);
    }
}

void ZAT2Controller::FrameUpdate(const SGameUpdateEvent&) {
    const int64_t now = Now();
    TArray<platform::AnimEvent> events;
    for (SPreview* preview : m_aPreviews) {
        if (!preview->m_bPrepared) PrepareData(*preview);
        float weight = 1.0f;
        if (preview->m_Info.m_fDuration != 0.0f) {
            weight = float(double(now - preview->m_nStart) / double(ZGameTimeManager::kTicksPerSecond)) / preview->m_Info.m_fDuration;
            weight = weight < 0.0f ? 0.0f : (weight > 1.0f ? 1.0f : weight);
        }
        // The weight travels as a 16-bit fraction, as the consumers read it.
        const float quantised = float(uint16_t(weight * 65535.0f)) / 65535.0f;
        const uint64_t data = preview->m_pData != nullptr ? uint64_t(reinterpret_cast<uintptr_t>(preview->m_pData))
                                                         : uint64_t(int64_t(preview->m_Info.m_nEventID));
        events.PushBack(platform::AnimEvent{preview->m_Info.m_sConsumerID.CStr(), data, 0.0f, quantised, -1, -1});
    }
    if (!events.IsEmpty()) {
        ZEntityRef character = m_pCharacter.GetEntityRef();
        if (auto* collection = character.QueryInterface<IEventConsumerCollection>()) {
            TArray<TEntityRef<IMorphemeEventConsumer>> consumers;
            collection->GetConsumers(consumers);
            for (const TEntityRef<IMorphemeEventConsumer>& consumer : consumers) {
                if (consumer) consumer->Hook1();
            }
            const platform::AnimEventBuffer buffer{events.Size(), events.Data()};
            collection->DispatchEvents(buffer, character);
        }
    }
    for (uint32_t i = 0; i < m_aPreviews.Size();) {
        SPreview* preview = m_aPreviews[i];
        if (preview->m_Info.m_fDuration == 0.0f || preview->m_nEnd < now) {
            DestroyData(*preview);
            DeleteObject(preview);
            m_aPreviews.EraseAt(m_aPreviews.Begin() + i);
        } else {
            ++i;
        }
    }
    if (m_pCharacter) m_pCharacter->BonesChanged();
}
