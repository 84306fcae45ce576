#include "tools/animation/AnimNetworkWriter.h"

#include <cstring>

#include "tools/animation/ByteWriter.h"

using namespace platform;

ZAnimNetworkWriter::ZAnimNetworkWriter() {
    AddNode(kAnimTypeBlendTree, "RootNode", -1, AnimBlendTreeDef{-1, 0});
    AddNode(kAnimTypeGroup, "ControlParameters", -1, nullptr, 0);
}

int32_t ZAnimNetworkWriter::AddNode(uint32_t typeId, const std::string& name, int32_t parent, const void* payload,
                                    size_t payloadBytes, bool listedAsChild) {
    SNode node{typeId, name, parent, listedAsChild, {}};
    node.m_aPayload.resize(payloadBytes);
    if (payloadBytes != 0) std::memcpy(node.m_aPayload.data(), payload, payloadBytes);
    m_aNodes.push_back(std::move(node));
    return int32_t(m_aNodes.size() - 1);
}

void ZAnimNetworkWriter::SetRoot(int32_t nodeId) { Payload<AnimBlendTreeDef>(kRootNode).m_nOutputNodeId = nodeId; }

int32_t ZAnimNetworkWriter::AddControlParam(const std::string& name, EAnimValueType type, const AnimVec4& value) {
    static const uint32_t kTypeIds[] = {kAnimTypeControlParamFloat, kAnimTypeControlParamVector3, kAnimTypeControlParamVector4};
    const int32_t id = AddNode(kTypeIds[type], name, kControlParameters,
                               AnimControlParamDef{uint32_t(m_aControlParams.size()), 0});
    m_aControlParams.push_back(SControlParam{id, uint32_t(type), value});
    return id;
}

int32_t ZAnimNetworkWriter::AddStateMachine(const std::string& name, int32_t parent) {
    const int32_t id = AddNode(kAnimTypeStateMachine, name, parent, AnimStateMachineDef{0, 0, 0});
    m_aMachines.push_back(SMachine{id, 0, {}});
    return id;
}

ZAnimNetworkWriter::SMachine* ZAnimNetworkWriter::FindMachine(int32_t nodeId) {
    for (SMachine& m : m_aMachines) {
        if (m.m_nNodeId == nodeId) return &m;
    }
    return nullptr;
}

int32_t ZAnimNetworkWriter::AddState(int32_t machine, int32_t nodeId) {
    SMachine* m = FindMachine(machine);
    m->m_aStates.push_back(SState{nodeId, {}});
    return int32_t(m->m_aStates.size() - 1);
}

void ZAnimNetworkWriter::SetStartState(int32_t machine, int32_t stateIndex) { FindMachine(machine)->m_nStart = stateIndex; }

int32_t ZAnimNetworkWriter::AddTransit(int32_t machine, const std::string& name, int32_t sourceNodeId,
                                       int32_t destinationNodeId, float duration, uint32_t typeId) {
    return AddNode(typeId, name, machine, AnimTransitDef{sourceNodeId, destinationNodeId, duration, 0}, false);
}

void ZAnimNetworkWriter::AddExit(int32_t machine, int32_t stateIndex, int32_t transitionNodeId, int32_t destinationState,
                                 const std::vector<uint32_t>& conditions) {
    FindMachine(machine)->m_aStates[size_t(stateIndex)].m_aExits.push_back(SExit{transitionNodeId, destinationState, conditions});
}

uint32_t ZAnimNetworkWriter::AddCondition(uint32_t typeId, const void* payload, size_t payloadBytes) {
    SCondition c{typeId, {}};
    c.m_aPayload.resize(payloadBytes);
    if (payloadBytes != 0) std::memcpy(c.m_aPayload.data(), payload, payloadBytes);
    m_aConditions.push_back(std::move(c));
    return uint32_t(m_aConditions.size()); // index 0 is the top entry
}

uint32_t ZAnimNetworkWriter::AddRequestCondition(int32_t requestId, bool whileNotSet) {
    const AnimOnRequestDef def{requestId, whileNotSet ? 1u : 0u};
    return AddCondition(kAnimConditionOnRequest, &def, sizeof def);
}

int32_t ZAnimNetworkWriter::AddRequest(const std::string& name) {
    m_aRequests.push_back(name);
    return int32_t(m_aRequests.size() - 1);
}

int32_t ZAnimNetworkWriter::AddClip(const std::string& name, int32_t parent, uint32_t clipIndex, uint32_t flags,
                                    uint32_t typeId, float start, float end, float speed) {
    return AddNode(typeId, name, parent, AnimClipDef{clipIndex, flags, start, end, speed, 0, 0});
}

int32_t ZAnimNetworkWriter::AddBlend2(const std::string& name, int32_t parent, int32_t weightNodeId, float defaultWeight,
                                      uint32_t typeId) {
    return AddNode(typeId, name, parent, AnimBlend2Def{-1, -1, weightNodeId, defaultWeight});
}

void ZAnimNetworkWriter::SetBlend2Sources(int32_t blend, int32_t source0, int32_t source1) {
    Payload<AnimBlend2Def>(blend).m_nSource0 = source0;
    Payload<AnimBlend2Def>(blend).m_nSource1 = source1;
}

int32_t ZAnimNetworkWriter::AddBlendTree(const std::string& name, int32_t parent) {
    return AddNode(kAnimTypeBlendTree, name, parent, AnimBlendTreeDef{-1, 0});
}

void ZAnimNetworkWriter::SetBlendTreeOutput(int32_t tree, int32_t output) {
    Payload<AnimBlendTreeDef>(tree).m_nOutputNodeId = output;
}

void ZAnimNetworkWriter::SetSettings(uint32_t floatCount, uint32_t taskBufferBytes) {
    m_nFloatCount = floatCount;
    m_nTaskBufferBytes = taskBufferBytes;
}

std::vector<uint8_t> ZAnimNetworkWriter::Build() const {
    ZByteWriter w;
    const uint32_t n = uint32_t(m_aNodes.size());
    const uint32_t k = uint32_t(m_aConditions.size()) + 1;
    w.Reserve(sizeof(AnimNetworkDef));
    w.Patch<uint32_t>(4, kAnimNetworkMagic);
    w.Patch<uint32_t>(40, n);
    w.Patch<uint32_t>(44, k);
    w.Patch<uint32_t>(56, kAnimNetworkVersion);

    const size_t table = w.Align(8);
    w.Reserve((size_t(n) + k) * 8);
    w.PatchOffset(48, 0, table);

    // Strings first, so that names can be addressed from the definitions.
    std::vector<size_t> nameAt(n);
    const size_t strings = w.Size();
    for (uint32_t i = 0; i < n; ++i) nameAt[i] = w.PutText(m_aNodes[i].m_sName);
    std::vector<size_t> requestNameAt(m_aRequests.size());
    for (size_t r = 0; r < m_aRequests.size(); ++r) requestNameAt[r] = w.PutText(m_aRequests[r]);
    w.Patch<uint32_t>(60, uint32_t(w.Size() - strings));
    w.PatchOffset(32, 0, strings);

    auto defineNode = [&](uint32_t typeId, int32_t nodeId, size_t nameOffset, const std::vector<int32_t>& children,
                          const std::vector<uint8_t>& payload) {
        const size_t at = w.Align(8);
        w.Put<uint64_t>(0xFFFFFFFFull);
        w.Put<uint32_t>(typeId);
        w.Put<int32_t>(nodeId);
        const size_t nameWord = w.Put<uint64_t>(0);
        w.Put<uint64_t>(0); // parent, patched below
        w.Put<uint32_t>(uint32_t(children.size()));
        w.Put<uint32_t>(0);
        const size_t childrenWord = w.Put<uint64_t>(0);
        w.PutBytes(payload.data(), payload.size());
        if (nameOffset != 0) w.PatchOffset(nameWord, at, nameOffset);
        if (!children.empty()) {
            const size_t ids = w.Align(4);
            w.PutBytes(children.data(), children.size() * 4);
            w.PatchOffset(childrenWord, at, ids);
        }
        return at;
    };

    std::vector<size_t> nodeAt(n);
    for (uint32_t i = 0; i < n; ++i) {
        std::vector<int32_t> children;
        for (uint32_t c = 0; c < n; ++c) {
            if (m_aNodes[c].m_nParent == int32_t(i) && m_aNodes[c].m_bListed) children.push_back(int32_t(c));
        }
        nodeAt[i] = defineNode(m_aNodes[i].m_nTypeId, int32_t(i), nameAt[i], children, m_aNodes[i].m_aPayload);
        w.PatchOffset(table + size_t(i) * 8, 0, nodeAt[i]);
    }
    for (uint32_t i = 0; i < n; ++i) {
        if (m_aNodes[i].m_nParent >= 0) w.PatchOffset(nodeAt[i] + 24, nodeAt[i], nodeAt[size_t(m_aNodes[i].m_nParent)]);
    }
    // The top entry.
    const size_t top = defineNode(kAnimTypeGroup, int32_t(n), 0, {kRootNode, kControlParameters}, {});
    w.PatchOffset(table + size_t(n) * 8, 0, top);
    // Conditions.
    for (uint32_t c = 0; c + 1 < k; ++c) {
        const size_t at = w.Align(8);
        w.Put<uint64_t>(0xFFFFFFFFull);
        w.Put<uint32_t>(m_aConditions[c].m_nTypeId);
        w.Put<int32_t>(-1);
        w.PutBytes(m_aConditions[c].m_aPayload.data(), m_aConditions[c].m_aPayload.size());
        w.PatchOffset(table + (size_t(n) + 1 + c) * 8, 0, at);
    }
    // State machine tables.
    for (const SMachine& m : m_aMachines) {
        const size_t payload = nodeAt[size_t(m.m_nNodeId)] + sizeof(AnimNodeDef);
        w.Patch<uint32_t>(payload, uint32_t(m.m_aStates.size()));
        w.Patch<int32_t>(payload + 4, m.m_nStart);
        if (m.m_aStates.empty()) continue;
        const size_t states = w.Align(8);
        w.Reserve(m.m_aStates.size() * sizeof(AnimStateDef));
        w.PatchOffset(payload + 8, payload, states);
        for (size_t s = 0; s < m.m_aStates.size(); ++s) {
            const size_t entry = states + s * sizeof(AnimStateDef);
            const SState& state = m.m_aStates[s];
            w.Patch<int32_t>(entry, state.m_nNodeId);
            w.Patch<uint32_t>(entry + 4, uint32_t(state.m_aExits.size()));
            if (state.m_aExits.empty()) continue;
            const size_t exits = w.Align(8);
            w.Reserve(state.m_aExits.size() * sizeof(AnimExitDef));
            w.PatchOffset(entry + 8, entry, exits);
            for (size_t e = 0; e < state.m_aExits.size(); ++e) {
                const size_t exit = exits + e * sizeof(AnimExitDef);
                const SExit& x = state.m_aExits[e];
                w.Patch<int32_t>(exit, x.m_nTransition);
                w.Patch<int32_t>(exit + 4, x.m_nDestination);
                w.Patch<uint32_t>(exit + 8, uint32_t(x.m_aConditions.size()));
                if (x.m_aConditions.empty()) continue;
                const size_t conditions = w.Align(4);
                w.PutBytes(x.m_aConditions.data(), x.m_aConditions.size() * 4);
                w.PatchOffset(exit + 16, exit, conditions);
            }
        }
    }
    // Requests.
    if (!m_aRequests.empty()) {
        const size_t requests = w.Align(8);
        w.Reserve(m_aRequests.size() * sizeof(AnimRequestEntry));
        for (size_t r = 0; r < m_aRequests.size(); ++r) {
            const size_t entry = requests + r * sizeof(AnimRequestEntry);
            w.PatchOffset(entry, entry, requestNameAt[r]);
            w.Patch<int32_t>(entry + 8, int32_t(r));
        }
        w.Patch<uint32_t>(64, uint32_t(m_aRequests.size()));
        w.PatchOffset(72, 0, requests);
    }
    // State machine list.
    if (!m_aMachines.empty()) {
        const size_t ids = w.Align(4);
        for (const SMachine& m : m_aMachines) w.Put<int32_t>(m.m_nNodeId);
        w.Patch<uint32_t>(80, uint32_t(m_aMachines.size()));
        w.PatchOffset(88, 0, ids);
    }
    // Settings.
    const size_t settings = w.Align(8);
    w.Put(AnimNetworkSettings{m_nFloatCount, m_nTaskBufferBytes, 0, 0});
    w.PatchOffset(104, 0, settings);
    // Control parameters.
    if (!m_aControlParams.empty()) {
        const size_t block = w.Align(8);
        w.Put<uint32_t>(uint32_t(m_aControlParams.size()));
        w.Put<uint32_t>(0);
        w.Reserve(24);
        const size_t ids = w.Size();
        for (const SControlParam& c : m_aControlParams) w.Put<int32_t>(c.m_nNodeId);
        const size_t types = w.Size();
        for (const SControlParam& c : m_aControlParams) w.Put<uint32_t>(c.m_nType);
        const size_t defaults = w.Size();
        for (const SControlParam& c : m_aControlParams) {
            const float v[4] = {c.m_Default.x, c.m_Default.y, c.m_Default.z, c.m_Default.w};
            w.PutBytes(v, sizeof v);
        }
        w.PatchOffset(block + 8, block, ids);
        w.PatchOffset(block + 16, block, types);
        w.PatchOffset(block + 24, block, defaults);
        w.PatchOffset(128, 0, block);
    }
    w.Align(16);
    w.Patch<uint64_t>(24, w.Size());
    return w.Take();
}
