#include "platform/anim/AnimNetwork.h"

#include <cstring>
#include <new>

#include "platform/anim/AnimKitNodes.h"
#include "platform/anim/AnimMemory.h"
#include "platform/anim/AnimNode.h"
#include "platform/anim/AnimRigDef.h"
#include "platform/anim/AnimTransformBuffer.h"

namespace platform {
namespace {

constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
constexpr uint32_t kDefaultTaskBytesPerNode = 96;

size_t Align(size_t v, size_t a) { return (v + a - 1) & ~(a - 1); }

} // namespace

AnimNetwork* AnimNetwork::Create(const AnimNetworkDef* def, void* sourceProvider, void* userData) {
    if (def == nullptr) return nullptr;
    const uint32_t n = def->m_nNodeCount;
    const uint32_t k = def->m_nFurtherCount;
    // Node slots.
    size_t arenaBytes = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const AnimNodeDef* node = def->GetNodeDef(int32_t(i));
        if (node == nullptr || !node->GetType()->HasInstance()) continue;
        arenaBytes += Align(node->GetType()->GetInstanceSize(node), 16);
    }
    const AnimNetworkSettings* settings = def->GetSettings();
    uint32_t taskBytes = settings != nullptr && settings->m_nTaskBufferBytes != 0 ? settings->m_nTaskBufferBytes
                                                                                  : (n + 4) * kDefaultTaskBytesPerNode;
    taskBytes = uint32_t(Align(taskBytes, 16));

    size_t offset = Align(sizeof(AnimNetwork), 16);
    const size_t instancesAt = offset;
    offset = Align(offset + size_t(n) * sizeof(AnimNode*), 16);
    const size_t slotsAt = offset;
    offset = Align(offset + size_t(n) * 4, 16);
    const size_t bitsAt = offset;
    offset = Align(offset + size_t((n + 31) / 32) * 4, 16);
    const size_t activeAt = offset;
    offset = Align(offset + size_t(n) * 4, 16);
    const size_t childrenAt = offset;
    offset = Align(offset + size_t(n) * sizeof(AnimNetwork*), 16);
    const size_t startStatesAt = offset;
    offset = Align(offset + size_t(n) * 4, 16);
    const size_t conditionsAt = offset;
    offset = Align(offset + size_t(k) * sizeof(AnimConditionState), 16);
    const size_t eventsAt = offset;
    offset = Align(offset + 2 * size_t(kMaxEventsPerUpdate) * sizeof(AnimEvent), 16);
    const size_t tasksAt = offset;
    offset = Align(offset + taskBytes, 16);
    const size_t arenaAt = offset;
    offset = Align(offset + arenaBytes, 128);

    auto* block = static_cast<uint8_t*>(AnimAllocateAligned(offset, 128));
    if (block == nullptr) return nullptr;
    std::memset(block, 0, offset);
    auto* net = new (block) AnimNetwork();
    net->m_pDef = def;
    net->m_pSourceProvider = sourceProvider;
    net->m_pUserData = userData;
    net->m_nNodeCount = n;
    const AnimRigDef* rig = def->GetRig();
    net->m_nChannelCount = rig != nullptr ? rig->GetChannelCount() : 0;
    net->m_nFloatCount = def->GetFloatCount();
    net->m_ppInstances = reinterpret_cast<AnimNode**>(block + instancesAt);
    net->m_pSlotOffsets = reinterpret_cast<uint32_t*>(block + slotsAt);
    net->m_pActiveBits = reinterpret_cast<uint32_t*>(block + bitsAt);
    net->m_pActiveIds = reinterpret_cast<int32_t*>(block + activeAt);
    net->m_ppChildren = reinterpret_cast<AnimNetwork**>(block + childrenAt);
    net->m_pStartStates = reinterpret_cast<int32_t*>(block + startStatesAt);
    for (uint32_t i = 0; i < n; ++i) net->m_pStartStates[i] = -1;
    net->m_pConditionStates = reinterpret_cast<AnimConditionState*>(block + conditionsAt);
    net->m_pEvents[0] = reinterpret_cast<AnimEvent*>(block + eventsAt);
    net->m_pEvents[1] = net->m_pEvents[0] + kMaxEventsPerUpdate;
    net->m_pTaskBuffer = block + tasksAt;
    net->m_nTaskCapacity = taskBytes;
    net->m_pArena = block + arenaAt;
    uint32_t slot = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const AnimNodeDef* node = def->GetNodeDef(int32_t(i));
        if (node == nullptr || !node->GetType()->HasInstance()) {
            net->m_pSlotOffsets[i] = kNoSlot;
            continue;
        }
        net->m_pSlotOffsets[i] = slot;
        slot += uint32_t(Align(node->GetType()->GetInstanceSize(node), 16));
    }
    // The root: the top entry's child named "RootNode", else its first child.
    const AnimNodeDef* top = def->GetTopDef();
    for (uint32_t c = 0; c < top->m_nChildCount; ++c) {
        const int32_t id = top->GetChildIds()[c];
        if (net->m_nRootNodeId < 0) net->m_nRootNodeId = id;
        if (std::strcmp(def->GetNodeDef(id)->GetName(), "RootNode") == 0) {
            net->m_nRootNodeId = id;
            break;
        }
    }
    return net;
}

void AnimNetwork::Destroy(AnimNetwork* network) {
    if (network == nullptr) return;
    for (uint32_t i = 0; i < network->m_nNodeCount; ++i) {
        if (network->m_ppInstances[i] != nullptr) {
            network->m_ppInstances[i]->~AnimNode();
            network->m_ppInstances[i] = nullptr;
        }
        if (network->m_ppChildren[i] != nullptr) network->m_ppChildren[i]->SetParentNetwork(nullptr, -1);
    }
    network->SetParentNetwork(nullptr, -1);
    while (network->m_nStackDepth > 0) AnimReleaseTransformBuffer(network->m_aStack[--network->m_nStackDepth]);
    while (network->m_nCachedBuffers > 0) AnimReleaseTransformBuffer(network->m_aBufferCache[--network->m_nCachedBuffers]);
    AnimReleaseTransformBuffer(network->m_pFinalBuffer);
    network->FreeEventBuffer();
    AnimFree(network->m_OutputPose.m_pTransforms);
    network->~AnimNetwork();
    AnimFree(network);
}

void AnimNetwork::SetParentNetwork(AnimNetwork* parent, int32_t parentNodeId) {
    if (m_pParent != nullptr && m_nParentNodeId >= 0 && uint32_t(m_nParentNodeId) < m_pParent->m_nNodeCount &&
        m_pParent->m_ppChildren[m_nParentNodeId] == this) {
        m_pParent->m_ppChildren[m_nParentNodeId] = nullptr;
    }
    m_pParent = parent;
    m_nParentNodeId = parent != nullptr ? parentNodeId : -1;
    if (parent != nullptr && parentNodeId >= 0 && uint32_t(parentNodeId) < parent->m_nNodeCount) {
        AnimNetwork* previous = parent->m_ppChildren[parentNodeId];
        if (previous != nullptr && previous != this) {
            previous->m_pParent = nullptr;
            previous->m_nParentNodeId = -1;
        }
        parent->m_ppChildren[parentNodeId] = this;
    }
}

AnimNetwork* AnimNetwork::GetChildNetwork(int32_t nodeId) const {
    return nodeId >= 0 && uint32_t(nodeId) < m_nNodeCount ? m_ppChildren[nodeId] : nullptr;
}

AnimControlParamNode* AnimNetwork::GetControlParam(int32_t nodeId) const {
    AnimNode* node = GetNodeInstance(nodeId);
    return node != nullptr ? node->AsControlParam() : nullptr;
}

AnimNode* AnimNetwork::EnsureNode(int32_t nodeId, float startFraction) {
    const int32_t id = m_pDef->ResolveInstanceId(nodeId);
    if (id < 0 || m_pSlotOffsets[id] == kNoSlot) return nullptr;
    AnimNode* node = m_ppInstances[id];
    if (node != nullptr) return node;
    const AnimNodeDef* def = m_pDef->GetNodeDef(id);
    node = def->GetType()->ConstructInstance(m_pArena + m_pSlotOffsets[id], def, *this);
    m_ppInstances[id] = node;
    node->Activate(*this, startFraction);
    return node;
}

void AnimNetwork::ReleaseNode(int32_t nodeId) {
    AnimNode* node = GetNodeInstance(nodeId);
    if (node == nullptr || node->AsControlParam() != nullptr) return;
    node->~AnimNode();
    m_ppInstances[nodeId] = nullptr;
    m_pActiveBits[nodeId >> 5] &= ~(1u << (nodeId & 31));
}

void AnimNetwork::ReleaseSubtree(int32_t nodeId) {
    const AnimNodeDef* top = m_pDef->GetNodeDef(nodeId);
    if (top == nullptr) return;
    for (uint32_t i = 0; i < m_nNodeCount; ++i) {
        if (m_ppInstances[i] == nullptr) continue;
        for (const AnimNodeDef* d = m_pDef->GetNodeDef(int32_t(i)); d != nullptr; d = d->GetParent()) {
            if (d == top) {
                ReleaseNode(int32_t(i));
                break;
            }
        }
    }
}

void AnimNetwork::MarkActive(int32_t nodeId) {
    if (nodeId < 0 || uint32_t(nodeId) >= m_nNodeCount) return;
    uint32_t& bits = m_pActiveBits[nodeId >> 5];
    const uint32_t bit = 1u << (nodeId & 31);
    if ((bits & bit) != 0) return;
    bits |= bit;
    m_pActiveIds[m_nActiveCount++] = nodeId;
}

void AnimNetwork::ActivateRoot() {
    if (const AnimControlParamTable* table = m_pDef->GetControlParams()) {
        for (uint32_t i = 0; i < table->m_nCount; ++i) {
            const int32_t id = AnimWordPointer<const int32_t>(table->m_pNodeIds)[i];
            EnsureNode(id, 0.0f);
        }
    }
    m_bRootActive = true;
    EnsureNode(m_nRootNodeId, 0.0f);
}

void AnimNetwork::BeginFrame() {
    ++m_nFrame;
    std::memset(m_pActiveBits, 0, size_t((m_nNodeCount + 31) / 32) * 4);
    m_nActiveCount = 0;
    m_nTaskBytes = 0;
    m_nEventList ^= 1;
    m_nEventCount[m_nEventList] = 0;
    m_bFrameBegun = true;
}

void AnimNetwork::Update(float deltaTime) {
    if (!m_bFrameBegun) BeginFrame();
    m_bFrameBegun = false;
    if (!m_bRootActive) ActivateRoot();
    m_fDeltaTime = deltaTime;
    AnimNode* root = EnsureNode(m_nRootNodeId, 0.0f);
    if (root == nullptr) {
        m_TrajectoryDelta = AnimTransformIdentity();
        return;
    }
    root->UpdateConnections(*this);
    SweepInactive();
    root->UpdateTime(*this, deltaTime);
    m_TrajectoryDelta = root->GetTrajectoryDelta(*this);
    root->SampleEvents(*this, 1.0f);
    if (m_nChannelCount == 0) return;
    root->QueueTasks(*this);
    RunTasks();
}

void AnimNetwork::SweepInactive() {
    for (uint32_t i = 0; i < m_nNodeCount; ++i) {
        AnimNode* node = m_ppInstances[i];
        if (node == nullptr || IsNodeActive(int32_t(i)) || node->AsControlParam() != nullptr) continue;
        node->~AnimNode();
        m_ppInstances[i] = nullptr;
    }
}

bool AnimNetwork::QueueTask(const AnimTaskType& type, int32_t nodeId, const void* payload, uint32_t payloadBytes) {
    const uint32_t size = uint32_t(Align(sizeof(AnimTaskHeader) + payloadBytes, 16));
    if (size > 0xFFFF || m_nTaskBytes + size + sizeof(AnimTaskHeader) > m_nTaskCapacity) {
        m_nFaults |= ANIM_FAULT_TASK_BUFFER;
        return false;
    }
    auto* header = reinterpret_cast<AnimTaskHeader*>(m_pTaskBuffer + m_nTaskBytes);
    header->m_pType = &type;
    header->m_nNodeId = uint32_t(nodeId);
    header->m_nKindAndSize = uint32_t(type.m_nKind) | (size << 16);
    if (payloadBytes != 0) std::memcpy(header + 1, payload, payloadBytes);
    m_nTaskBytes += size;
    return true;
}

AnimTransformBuffer* AnimNetwork::AcquireBuffer() {
    if (m_nCachedBuffers > 0) {
        AnimTransformBuffer* buffer = m_aBufferCache[--m_nCachedBuffers];
        buffer->Clear();
        return buffer;
    }
    AnimTransformBuffer* buffer = AnimAcquireTransformBuffer(m_nChannelCount, m_nFloatCount);
    if (buffer == nullptr) m_nFaults |= ANIM_FAULT_MEMORY;
    return buffer;
}

void AnimNetwork::ReleaseBuffer(AnimTransformBuffer* buffer) {
    if (buffer == nullptr) return;
    if (m_nCachedBuffers < kAnimTransformStackDepth && buffer->m_nChannelCount == m_nChannelCount &&
        buffer->m_nFloatCount == m_nFloatCount) {
        m_aBufferCache[m_nCachedBuffers++] = buffer;
        return;
    }
    AnimReleaseTransformBuffer(buffer);
}

void AnimNetwork::PushBuffer(AnimTransformBuffer* buffer) {
    if (buffer == nullptr) {
        m_nFaults |= ANIM_FAULT_STACK;
        return;
    }
    if (m_nStackDepth == kAnimTransformStackDepth) {
        m_nFaults |= ANIM_FAULT_STACK;
        ReleaseBuffer(buffer);
        return;
    }
    m_aStack[m_nStackDepth++] = buffer;
}

AnimTransformBuffer* AnimNetwork::PopBuffer() {
    if (m_nStackDepth == 0) {
        m_nFaults |= ANIM_FAULT_STACK;
        return nullptr;
    }
    return m_aStack[--m_nStackDepth];
}

void AnimNetwork::RunTasks() {
    m_nStackDepth = 0;
    for (uint32_t at = 0; at < m_nTaskBytes;) {
        const auto* task = reinterpret_cast<const AnimTaskHeader*>(m_pTaskBuffer + at);
        task->m_pType->m_pExecute(*this, *task);
        at += task->GetSize();
    }
    AnimTransformBuffer* result = m_nStackDepth == 1 ? PopBuffer() : nullptr;
    if (result == nullptr) {
        if (m_nStackDepth != 0) m_nFaults |= ANIM_FAULT_STACK;
        while (m_nStackDepth > 0) ReleaseBuffer(m_aStack[--m_nStackDepth]);
        result = AcquireBuffer();
        if (result == nullptr) return;
    }
    FillUnsampled(result);
    ReleaseBuffer(m_pFinalBuffer);
    m_pFinalBuffer = result;
}

const AnimTransform* AnimNetwork::GetDefaultPose() const {
    if (m_pDefaultPose != nullptr) return m_pDefaultPose;
    const AnimRigDef* rig = GetRig();
    return rig != nullptr ? rig->GetBindPose() : nullptr;
}

void AnimNetwork::FillUnsampled(AnimTransformBuffer* buffer) const {
    const AnimTransform* defaults = GetDefaultPose();
    if (defaults == nullptr) return;
    for (uint32_t c = 0; c < buffer->m_nChannelCount; ++c) {
        if (!buffer->IsUsed(c)) buffer->SetTransform(c, defaults[c]);
    }
}

void AnimNetwork::AddSampledEvent(const AnimEvent& event) {
    uint32_t& count = m_nEventCount[m_nEventList];
    if (count == kMaxEventsPerUpdate) {
        m_nFaults |= ANIM_FAULT_EVENTS;
        return;
    }
    m_pEvents[m_nEventList][count++] = event;
}

void AnimNetwork::FreeEventBuffer() {
    AnimFree(m_EventBuffer.m_pEvents);
    m_EventBuffer.m_pEvents = nullptr;
    m_EventBuffer.m_nCount = 0;
}

bool AnimNetwork::PublishEvents() {
    FreeEventBuffer();
    const uint32_t count = GetSampledEventCount();
    if (count == 0) return true;
    auto* events = static_cast<AnimEvent*>(AnimAllocateAligned(size_t(count) * sizeof(AnimEvent), 16));
    if (events == nullptr) return false;
    AnimCopyMemory(events, GetSampledEvents(), size_t(count) * sizeof(AnimEvent));
    m_EventBuffer.m_pEvents = events;
    m_EventBuffer.m_nCount = count;
    return true;
}

bool AnimNetwork::ReserveOutputPose(uint32_t count) {
    if (count + 1 <= m_OutputPose.m_nCapacity) return true;
    auto* transforms = static_cast<AnimTransform*>(AnimAllocateAligned(size_t(count + 1) * sizeof(AnimTransform), 16));
    if (transforms == nullptr) return false;
    if (m_OutputPose.m_pTransforms != nullptr) {
        AnimCopyMemory(transforms, m_OutputPose.m_pTransforms, size_t(m_OutputPose.m_nCapacity) * sizeof(AnimTransform));
        AnimFree(m_OutputPose.m_pTransforms);
    }
    m_OutputPose.m_pTransforms = transforms;
    m_OutputPose.m_nCapacity = count + 1;
    return true;
}

} // namespace platform
