#include "runtime/morpheme/ZMorphemeNetworkInstance.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/anim/AnimKitNodes.h"
#include "platform/anim/AnimMemory.h"
#include "platform/anim/AnimNode.h"
#include "platform/anim/AnimRigDef.h"
#include "platform/os/Thread.h"
#include "runtime/animation/ZAnimationRig.h"
#include "runtime/core/memory/MemoryManager.h"
#include "system/morpheme/MorphemeNetworkRuntime.h"
#include "system/morpheme/ZNodeDefChildNetworkOKV.h"

namespace {

bool SameName(const ZString& a, const ZString& b) {
    return a.Length() == b.Length() && std::memcmp(a.CStr(), b.CStr(), a.Length()) == 0;
}

platform::AnimNodeStateMachine* MachineOf(platform::AnimNetwork* network, int32_t nodeId) {
    if (network == nullptr) return nullptr;
    platform::AnimNode* node = network->GetNodeInstance(nodeId);
    return node != nullptr ? node->AsStateMachine() : nullptr;
}

constexpr uint32_t kMaxConditionsGathered = 256;

} // namespace

// ---- data record -------------------------------------------------------------------------------

const ZResourcePtr* ZMorphemeNetworkInstance::SMorphemeDataImpl::FindAnimationOverride(const ZString& name) {
    for (uint32_t i = 0; i < m_nPublishedCount; ++i) {
        if (SameName(m_aPublished[i].m_sName, name)) return &m_aPublished[i].m_Override.m_Animation;
    }
    return nullptr;
}
uint32_t ZMorphemeNetworkInstance::SMorphemeDataImpl::GetBoneCount() { return m_pAnimData != nullptr ? m_pAnimData->GetBoneCount() : 0; }
void ZMorphemeNetworkInstance::SMorphemeDataImpl::GetBindPose(const SQV*& begin, const SQV*& end) {
    if (m_pAnimData == nullptr) {
        begin = end = nullptr;
        return;
    }
    begin = m_pAnimData->m_BindPose.GetEntries();
    end = begin + m_pAnimData->GetBoneCount();
}
const int32_t* ZMorphemeNetworkInstance::SMorphemeDataImpl::GetBoneMap() {
    return m_pAnimData != nullptr && m_pBoneMap != nullptr ? m_pBoneMap->Data() : nullptr;
}
const int32_t* ZMorphemeNetworkInstance::SMorphemeDataImpl::GetParentIndices() {
    return m_pAnimData != nullptr ? m_pAnimData->m_aParents.Data() : nullptr;
}
const void* ZMorphemeNetworkInstance::SMorphemeDataImpl::GetRigDefinition() { return m_pAnimData; }

// ---- creation and destruction ------------------------------------------------------------------

ZMorphemeNetworkInstance* ZMorphemeNetworkInstance::Create(const SNetworkInstanceDesc& desc) {
    const SNetworkResource* resource = desc.m_NetworkResource.GetRawPointer();
    if (resource == nullptr || resource->m_pNetworkDef == nullptr) return nullptr;
    auto* instance = new (MemAllocAligned(sizeof(ZMorphemeNetworkInstance), 16)) ZMorphemeNetworkInstance();
    instance->m_sName = desc.m_sName;
    instance->m_pOwner = desc.m_pOwner;
    instance->m_NetworkResource = desc.m_NetworkResource;
    instance->m_pNetworkDef = resource->m_pNetworkDef;
    for (uint32_t i = 0; i < instance->m_pNetworkDef->GetNodeCount(); ++i) {
        const platform::AnimNodeDef* def = instance->m_pNetworkDef->GetNodeDef(int32_t(i));
        if (def != nullptr && def->m_nTypeId == kNodeTypeChildNetworkOKV) {
            instance->m_mapChildNetworks.Insert(int32_t(i), SChildNetworkEntry{nullptr, int32_t(i), false});
        }
    }
    instance->m_Data.m_pChildNetworks = &instance->m_mapChildNetworks;
    instance->m_pNetwork = platform::AnimNetwork::Create(instance->m_pNetworkDef, desc.m_pProvider, &instance->m_Data);
    if (instance->m_pNetwork == nullptr) {
        instance->~ZMorphemeNetworkInstance();
        MemFree(instance);
        return nullptr;
    }
    instance->m_pNetwork->ActivateRoot();
    return instance;
}

ZMorphemeNetworkInstance::~ZMorphemeNetworkInstance() {
    while (m_bUpdateInFlight.load(std::memory_order_acquire) || m_nSpinLock.load(std::memory_order_acquire) != 0) {
        platform::YieldThread();
    }
    m_pNetworkDef = nullptr;
    if (m_Data.m_pParent != nullptr) m_Data.m_pParent->DetachChildNetwork(this);
    for (auto it = m_mapChildNetworks.Begin(); it != m_mapChildNetworks.End(); ++it) {
        ZMorphemeNetworkInstance* child = it->m_value.m_pInstance;
        if (child == nullptr) continue;
        child->m_Data.m_pParent = nullptr;
        if (child->m_pNetwork != nullptr) child->m_pNetwork->SetParentNetwork(nullptr, -1);
        child->SetAnimData(nullptr);
        child->SetBoneMap(nullptr);
        it->m_value.m_pInstance = nullptr;
    }
    platform::AnimNetwork::Destroy(m_pNetwork);
    m_pNetwork = nullptr;
    MemFree(m_Data.m_pBoneBuffer);
    m_Data.m_pBoneBuffer = nullptr;
}

ZVariantRef ZMorphemeNetworkInstance::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

void* ZMorphemeNetworkInstance::QueryInterface(TypeID type) {
    static const SInterfaceTableEntry kTable[] = {{StaticTypeID(), 0}, {nullptr, 0}};
    return QueryInterfaceTable(this, kTable, type);
}

// ---- binding ------------------------------------------------------------------------------------

void ZMorphemeNetworkInstance::SetBoneMap(TArray<int32_t>* boneMap) {
    m_Data.m_pBoneMap = boneMap;
    for (auto it = m_mapChildNetworks.Begin(); it != m_mapChildNetworks.End(); ++it) {
        if (it->m_value.m_pInstance != nullptr) it->m_value.m_pInstance->SetBoneMap(boneMap);
    }
}

void ZMorphemeNetworkInstance::SetAnimData(ZAnimationRig* rig) {
    MemFree(m_Data.m_pBoneBuffer);
    m_Data.m_pBoneBuffer = nullptr;
    if (m_pNetwork != nullptr) m_pNetwork->SetDefaultPose(nullptr);
    m_Data.m_pAnimData = rig;
    for (auto it = m_mapChildNetworks.Begin(); it != m_mapChildNetworks.End(); ++it) {
        if (it->m_value.m_pInstance != nullptr) it->m_value.m_pInstance->SetAnimData(rig);
    }
}

bool ZMorphemeNetworkInstance::SetAnimationOverride(const SAnimationOverride& override, const ZString& name) {
    for (uint32_t i = 0; i < m_nStagedCount; ++i) {
        if (SameName(m_aStagedOverrides[i].m_sName, name)) {
            m_aStagedOverrides[i].m_Override = override;
            return true;
        }
    }
    if (m_nStagedCount == kMaxAnimationOverrides) return false; // five names at most
    m_aStagedOverrides[m_nStagedCount].m_sName = name;
    m_aStagedOverrides[m_nStagedCount].m_Override = override;
    ++m_nStagedCount;
    return true;
}

void ZMorphemeNetworkInstance::PublishOverrides() {
    for (uint32_t i = 0; i < m_Data.m_nPublishedCount; ++i) m_Data.m_aPublished[i] = SNamedAnimationOverride{};
    for (uint32_t i = 0; i < m_nStagedCount; ++i) m_Data.m_aPublished[i] = m_aStagedOverrides[i];
    m_Data.m_nPublishedCount = m_nStagedCount;
}

void ZMorphemeNetworkInstance::SetProvider(void* provider) {
    if (m_pNetwork != nullptr) m_pNetwork->SetSourceProvider(provider);
}

void* ZMorphemeNetworkInstance::GetProvider() const { return m_pNetwork != nullptr ? m_pNetwork->GetSourceProvider() : nullptr; }

// ---- control parameters -----------------------------------------------------------------------

void ZMorphemeNetworkInstance::SetControlParameter(int32_t nodeId, const float4& value) {
    m_mapPendingBlends.Erase(uint32_t(nodeId));
    platform::AnimControlParamNode* cp = m_pNetwork != nullptr ? m_pNetwork->GetControlParam(nodeId) : nullptr;
    if (cp != nullptr) cp->SetValue(platform::AnimVec4{value.x, value.y, value.z, value.w});
}

void ZMorphemeNetworkInstance::BlendControlParameter(int32_t nodeId, const float4& target, float duration, int32_t smooth) {
    platform::AnimControlParamNode* cp = m_pNetwork != nullptr ? m_pNetwork->GetControlParam(nodeId) : nullptr;
    if (cp == nullptr) return;
    const platform::AnimVec4& v = cp->GetValue();
    m_mapPendingBlends.Insert(uint32_t(nodeId), SPendingBlend{float4(v.x, v.y, v.z, v.w), target, duration, 0.0f, smooth});
}

float4& ZMorphemeNetworkInstance::GetControlParameter(float4& out, int32_t nodeId, float& remaining) const {
    if (const SPendingBlend* blend = m_mapPendingBlends.FindValue(uint32_t(nodeId))) {
        out = blend->m_Target;
        remaining = blend->m_fDuration - blend->m_fElapsed;
        return out;
    }
    remaining = 0.0f;
    const platform::AnimControlParamNode* cp = m_pNetwork != nullptr ? m_pNetwork->GetControlParam(nodeId) : nullptr;
    out = cp != nullptr ? float4(cp->GetValue().x, cp->GetValue().y, cp->GetValue().z, cp->GetValue().w) : float4::Zero();
    return out;
}

float ZMorphemeNetworkInstance::GetControlParameterFloat(int32_t nodeId) const {
    const platform::AnimControlParamNode* cp = m_pNetwork != nullptr ? m_pNetwork->GetControlParam(nodeId) : nullptr;
    return cp != nullptr ? cp->GetFloat() : 0.0f;
}

void ZMorphemeNetworkInstance::AdvancePendingBlends(float step) {
    for (auto it = m_mapPendingBlends.Begin(); it != m_mapPendingBlends.End();) {
        SPendingBlend& blend = it->m_value;
        platform::AnimControlParamNode* cp = m_pNetwork != nullptr ? m_pNetwork->GetControlParam(int32_t(it->m_key)) : nullptr;
        const float t = blend.m_fElapsed + step;
        if (blend.m_fDuration <= t) {
            if (cp != nullptr) cp->SetValue(platform::AnimVec4{blend.m_Target.x, blend.m_Target.y, blend.m_Target.z, blend.m_Target.w});
            it = m_mapPendingBlends.Erase(it);
            continue;
        }
        blend.m_fElapsed = t;
        float f = t / blend.m_fDuration;
        if (blend.m_nSmooth != 0) f = 0.5f - 0.5f * std::cos(f * 3.1415927f);
        if (cp != nullptr) {
            if (cp->GetValueType() == platform::ANIM_VALUE_FLOAT) {
                const float v = blend.m_Start.x + (blend.m_Target.x - blend.m_Start.x) * f;
                cp->SetFloat(v);
            } else if (cp->GetValueType() == platform::ANIM_VALUE_VECTOR3) {
                const platform::AnimVec4 v = platform::AnimVectorSlerp(
                    platform::AnimVec4{blend.m_Start.x, blend.m_Start.y, blend.m_Start.z, 0.0f},
                    platform::AnimVec4{blend.m_Target.x, blend.m_Target.y, blend.m_Target.z, 0.0f}, f);
                cp->SetValue(platform::AnimVec4{v.x, v.y, v.z, 0.0f});
            }
        }
        ++it;
    }
}

// ---- requests and state machines -------------------------------------------------------------

int32_t ZMorphemeNetworkInstance::FindRequestId(const ZString& name) const {
    return m_pNetworkDef != nullptr ? m_pNetworkDef->FindRequestId(name.CStr(), name.Length()) : -1;
}

bool ZMorphemeNetworkInstance::BroadcastRequest(int32_t requestId, bool skipMachinesInTransition) {
    if (m_pNetwork == nullptr) return false;
    int32_t ids[kMaxActiveNodeIds];
    uint32_t count = m_pNetwork->GetActiveNodeCount();
    if (count > kMaxActiveNodeIds) count = kMaxActiveNodeIds;
    std::memcpy(ids, m_pNetwork->GetActiveNodeIds(), sizeof(int32_t) * count);
    for (uint32_t i = 0; i < count; ++i) {
        const platform::AnimNodeDef* def = m_pNetworkDef->GetNodeDef(ids[i]);
        if (def == nullptr || def->m_nTypeId != platform::kAnimTypeStateMachine) continue;
        platform::AnimNodeStateMachine* machine = MachineOf(m_pNetwork, ids[i]);
        if (machine == nullptr) continue;
        platform::AnimNode* current = m_pNetwork->GetNodeInstance(machine->m_nActiveNodeId);
        if (skipMachinesInTransition && current != nullptr && current->AsTransition() != nullptr) continue;
        if (ids[i] == -1 || requestId == -1) continue;
        if (StateMachineOfferRequest(*m_pNetwork, *machine, requestId, true)) return true;
    }
    for (auto it = m_mapChildNetworks.Begin(); it != m_mapChildNetworks.End(); ++it) {
        if (it->m_value.m_pInstance != nullptr) it->m_value.m_pInstance->BroadcastRequest(requestId, true);
    }
    return false;
}

bool ZMorphemeNetworkInstance::CanAcceptRequest(int32_t requestId) const {
    if (m_pNetwork == nullptr || requestId < 0) return false;
    for (uint32_t i = 0; i < m_pNetwork->GetActiveNodeCount(); ++i) {
        const int32_t id = m_pNetwork->GetActiveNodeIds()[i];
        platform::AnimNodeStateMachine* machine = MachineOf(m_pNetwork, id);
        if (machine == nullptr || machine->m_bInTransition || machine->m_nCurrentState < 0) continue;
        const platform::AnimStateDef& state = machine->GetMachineDef().GetState(uint32_t(machine->m_nCurrentState));
        uint32_t gathered = 0;
        for (uint32_t e = 0; e < state.m_nExitCount && gathered < kMaxConditionsGathered; ++e) {
            const platform::AnimExitDef& exit = platform::AnimGetExit(state, e);
            for (uint32_t c = 0; c < exit.m_nConditionCount && gathered < kMaxConditionsGathered; ++c, ++gathered) {
                const platform::AnimConditionDef* condition = m_pNetworkDef->GetConditionDef(platform::AnimGetExitCondition(exit, c));
                if (condition->GetType()->GetRequestId(condition) == requestId) return true;
            }
        }
    }
    return false;
}

bool ZMorphemeNetworkInstance::RequestTransition(int32_t stateMachineId, int32_t transitionNodeId, int32_t targetStateNodeId,
                                                 float blendDuration) {
    if (m_bUpdateInFlight.load(std::memory_order_acquire)) return false;
    if (stateMachineId == -1 || transitionNodeId == -1 || targetStateNodeId == -1) return false;
    LockSpin();
    bool stored = false;
    platform::AnimNodeStateMachine* machine = MachineOf(m_pNetwork, stateMachineId);
    if (machine != nullptr && machine->m_nCurrentState >= 0) {
        const int32_t current = machine->GetMachineDef().GetState(uint32_t(machine->m_nCurrentState)).m_nNodeId;
        if (current != targetStateNodeId && m_pNetwork->GetNodeInstance(transitionNodeId) == nullptr) {
            machine->m_ForcedTransition = {targetStateNodeId, blendDuration, transitionNodeId, true};
            stored = true;
        }
    }
    UnlockSpin();
    return stored;
}

void ZMorphemeNetworkInstance::JumpToState(int32_t stateMachineId, int32_t stateNodeId, bool onlyIfDifferent) {
    platform::AnimNodeStateMachine* machine = MachineOf(m_pNetwork, stateMachineId);
    if (machine == nullptr) return;
    const platform::AnimStateMachineDef& def = machine->GetMachineDef();
    if (onlyIfDifferent && machine->m_nCurrentState >= 0 && def.GetState(uint32_t(machine->m_nCurrentState)).m_nNodeId == stateNodeId) {
        return;
    }
    machine->m_nImmediateState = def.FindState(stateNodeId);
}

void ZMorphemeNetworkInstance::SetStartState(int32_t stateMachineId, int32_t stateNodeId) {
    const platform::AnimNodeDef* def = m_pNetworkDef != nullptr ? m_pNetworkDef->GetNodeDef(stateMachineId) : nullptr;
    if (def == nullptr || def->m_nTypeId != platform::kAnimTypeStateMachine) return;
    m_pNetwork->SetStartStateSlot(stateMachineId, def->Payload<platform::AnimStateMachineDef>()->FindState(stateNodeId));
}

void ZMorphemeNetworkInstance::ActivateNode(int32_t nodeId, bool clipsOnly) {
    if (m_pNetworkDef == nullptr || nodeId < 0 || uint32_t(nodeId) >= m_pNetworkDef->GetNodeCount()) return;
    const platform::AnimNodeDef* def = m_pNetworkDef->GetNodeDef(nodeId);
    if (def == nullptr) return;
    const uint32_t type = def->m_nTypeId;
    if (clipsOnly && type != platform::kAnimTypeAnim && type != platform::kAnimTypeAnimWithEvents && type != 0x10000 &&
        type != 0x10002) {
        return;
    }
    int32_t current = nodeId;
    int32_t machineId = FindOwningStateMachine(current);
    for (uint32_t step = 0; machineId >= 0 && step <= platform::kAnimMaxDepth; ++step) {
        if (platform::AnimNodeStateMachine* machine = MachineOf(m_pNetwork, machineId)) {
            // The machine's state on the path down to the node: the node itself, or its ancestor
            // whose parent is the machine.
            const platform::AnimNodeDef* machineDef = m_pNetworkDef->GetNodeDef(machineId);
            const platform::AnimNodeDef* state = m_pNetworkDef->GetNodeDef(current);
            while (state != nullptr && state->GetParent() != machineDef) state = state->GetParent();
            machine->m_nImmediateState = state != nullptr ? machine->GetMachineDef().FindState(state->m_nNodeId) : -1;
        }
        current = machineId;
        machineId = FindOwningStateMachine(current);
    }
}

bool ZMorphemeNetworkInstance::IsInTransition(int32_t stateMachineId) const {
    const platform::AnimNodeStateMachine* machine = MachineOf(m_pNetwork, stateMachineId);
    if (machine == nullptr) return false;
    const platform::AnimNode* active = m_pNetwork->GetNodeInstance(machine->m_nActiveNodeId);
    return active != nullptr && const_cast<platform::AnimNode*>(active)->AsTransition() != nullptr;
}

bool ZMorphemeNetworkInstance::IsTransitioningBetween(int32_t stateMachineId, int32_t from, int32_t to) const {
    const platform::AnimNodeStateMachine* machine = MachineOf(m_pNetwork, stateMachineId);
    if (machine == nullptr) return false;
    platform::AnimNode* active = m_pNetwork->GetNodeInstance(machine->m_nActiveNodeId);
    platform::AnimNodeTransit* transit = active != nullptr ? active->AsTransition() : nullptr;
    return transit != nullptr && transit->GetSourceNodeId() == from && transit->GetDestinationNodeId() == to;
}

int32_t ZMorphemeNetworkInstance::GetStateIndex(int32_t stateMachineId) const {
    const platform::AnimNodeStateMachine* machine = MachineOf(m_pNetwork, stateMachineId);
    if (machine == nullptr) return -1;
    return machine->m_bInTransition ? machine->m_nDestinationState : machine->m_nCurrentState;
}

bool ZMorphemeNetworkInstance::IsNodeActive(int32_t nodeId) const { return m_pNetwork != nullptr && m_pNetwork->IsNodeActive(nodeId); }

platform::AnimNode* ZMorphemeNetworkInstance::GetActiveNode(int32_t nodeId) const {
    return IsNodeActive(nodeId) ? m_pNetwork->GetNodeInstance(nodeId) : nullptr;
}

uint32_t ZMorphemeNetworkInstance::GetActiveNodeIds(int32_t* out) const {
    if (out == nullptr || m_pNetwork == nullptr) return 0;
    uint32_t n = m_pNetwork->GetActiveNodeCount();
    if (n > 128) n = 128;
    std::memcpy(out, m_pNetwork->GetActiveNodeIds(), sizeof(int32_t) * n);
    return n;
}

// ---- child networks -----------------------------------------------------------------------------

SChildNetworkEntry* ZMorphemeNetworkInstance::FindChildNetworkEntry(int32_t nodeId) { return m_mapChildNetworks.FindValue(nodeId); }

ZMorphemeNetworkInstance* ZMorphemeNetworkInstance::FindChildNetworkInstance(int32_t nodeId) {
    SChildNetworkEntry* entry = FindChildNetworkEntry(nodeId);
    return entry != nullptr ? entry->m_pInstance : nullptr;
}

bool ZMorphemeNetworkInstance::AttachChildNetwork(int32_t nodeId, ZMorphemeNetworkInstance* child) {
    if (child == nullptr || child == this) return false;
    LockSpin();
    SChildNetworkEntry* entry = FindChildNetworkEntry(nodeId);
    bool attached = false;
    if (entry != nullptr && entry->m_pInstance == nullptr && child->m_pNetworkDef != nullptr &&
        child->m_pNetworkDef->GetRig() == m_pNetworkDef->GetRig() && child->m_mapChildNetworks.Count() == 0) {
        entry->m_pInstance = child;
        child->m_Data.m_pParent = this;
        child->m_pNetwork->SetParentNetwork(m_pNetwork, nodeId);
        child->SetBoneMap(m_Data.m_pBoneMap);
        child->SetAnimData(m_Data.m_pAnimData);
        attached = true;
    }
    UnlockSpin();
    return attached;
}

bool ZMorphemeNetworkInstance::DetachChildNetwork(ZMorphemeNetworkInstance* child) {
    for (auto it = m_mapChildNetworks.Begin(); it != m_mapChildNetworks.End(); ++it) {
        if (it->m_value.m_pInstance == child && child != nullptr) return ClearChildNetworkEntry(it->m_value);
    }
    return false;
}

bool ZMorphemeNetworkInstance::ClearChildNetworkEntry(SChildNetworkEntry& entry) {
    LockSpin();
    ZMorphemeNetworkInstance* child = entry.m_pInstance;
    const bool owned = entry.m_bOwned;
    entry.m_pInstance = nullptr;
    entry.m_bOwned = false;
    UnlockSpin();
    if (child == nullptr) return true;
    child->m_Data.m_pParent = nullptr;
    if (owned) {
        child->~ZMorphemeNetworkInstance();
        MemFreeAny(child);
        return true;
    }
    child->m_pNetwork->SetParentNetwork(nullptr, -1);
    child->SetBoneMap(nullptr);
    child->SetAnimData(nullptr);
    return true;
}

// ---- updating ----------------------------------------------------------------------------------

void ZMorphemeNetworkInstance::LockSpin() {
    while (m_nSpinLock.exchange(1, std::memory_order_acquire) != 0) platform::YieldThread();
}
void ZMorphemeNetworkInstance::UnlockSpin() { m_nSpinLock.store(0, std::memory_order_release); }

void ZMorphemeNetworkInstance::BuildBoneBuffer() {
    const platform::AnimRigDef* rig = m_pNetworkDef->GetRig();
    if (rig == nullptr || m_Data.m_pAnimData == nullptr) return;
    const uint32_t channels = rig->GetChannelCount();
    auto* buffer = static_cast<platform::AnimTransform*>(MemAllocAligned(sizeof(platform::AnimTransform) * channels, 16));
    std::memcpy(static_cast<void*>(buffer), rig->GetBindPose(), sizeof(platform::AnimTransform) * channels);
    const ZAnimationRig& anim = *m_Data.m_pAnimData;
    const SQV* bind = anim.m_BindPose.GetEntries();
    if (m_Data.m_pBoneMap != nullptr) {
        const TArray<int32_t>& map = *m_Data.m_pBoneMap;
        for (uint32_t i = 0; i < map.Size() && i < anim.GetBoneCount(); ++i) {
            if (map[i] >= 0 && uint32_t(map[i]) < channels) buffer[map[i]] = ConvertEngineToAnimTransform(bind[i]);
        }
    }
    m_Data.m_pBoneBuffer = buffer;
    m_pNetwork->SetDefaultPose(buffer);
}

void ZMorphemeNetworkInstance::Update(float timeStep, bool publishOverrides, bool flag) {
    if (m_pNetwork == nullptr) return;
    const float step = timeStep * m_fTimeScale;
    if (publishOverrides) PublishOverrides();
    if (m_Data.m_pAnimData != nullptr) {
        m_Data.m_pBindPose = m_Data.m_pAnimData->m_BindPose.GetEntries();
        m_Data.m_nBindPoseCount = m_Data.m_pAnimData->GetBoneCount();
        m_Data.m_pParents = m_Data.m_pAnimData->m_aParents.Data();
    } else {
        m_Data.m_pBindPose = nullptr;
        m_Data.m_nBindPoseCount = 0;
        m_Data.m_pParents = nullptr;
    }
    AdvancePendingBlends(step);
    m_pNetwork->CountUpdate();
    for (auto it = m_mapChildNetworks.Begin(); it != m_mapChildNetworks.End(); ++it) {
        ZMorphemeNetworkInstance* child = it->m_value.m_pInstance;
        if (child == nullptr || m_pNetwork->GetNodeInstance(it->m_key) == nullptr) continue;
        child->AdvancePendingBlends(step);
        child->m_pNetwork->CountUpdate();
    }
    m_pNetwork->BeginFrame();
    if (m_Data.m_pAnimData != nullptr && m_Data.m_pBoneBuffer == nullptr) BuildBoneBuffer();
    UpdateNetworkRuntime(*m_pNetwork, step, flag);
    m_pNetwork->FreeEventBuffer();
    if (m_pNetwork->GetSampledEventCount() != 0) m_pNetwork->PublishEvents();
}

void BuildNetworkBoneMap(const ZAnimationRig& rig, const platform::AnimRigDef* networkRig, TArray<int32_t>& out) {
    const uint32_t n = rig.m_aGlobalIds.Size();
    out.Resize(0);
    out.Resize(n, -1);
    for (uint32_t i = 0; i < n; ++i) out[i] = GetRigChannelOfGlobalId(networkRig, rig.m_aGlobalIds[i]);
}
