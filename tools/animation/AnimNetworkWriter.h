#pragma once
// Writes network definitions ("MRTN" resources) of the animation runtime.
//
// The writer starts with node 0 "RootNode" (a blend tree whose output is set with SetRoot) and
// node 1 "ControlParameters" (the group of the control parameters). Children are the nodes created
// with a parent, in creation order; transitions are the only nodes not listed as children.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/anim/AnimKitNodes.h"

class ZAnimNetworkWriter {
public:
    ZAnimNetworkWriter();

    static constexpr int32_t kRootNode = 0;
    static constexpr int32_t kControlParameters = 1;

    // Any node: its type id, name, parent (-1: none) and the type's fields.
    int32_t AddNode(uint32_t typeId, const std::string& name, int32_t parent, const void* payload, size_t payloadBytes,
                    bool listedAsChild = true);
    template <typename T>
    int32_t AddNode(uint32_t typeId, const std::string& name, int32_t parent, const T& payload, bool listedAsChild = true) {
        return AddNode(typeId, name, parent, &payload, sizeof(T), listedAsChild);
    }
    // The fields of a node, to change them after it was added.
    template <typename T>
    T& Payload(int32_t node) {
        return *reinterpret_cast<T*>(m_aNodes[size_t(node)].m_aPayload.data());
    }

    void SetRoot(int32_t nodeId);
    int32_t AddControlParam(const std::string& name, platform::EAnimValueType type, const platform::AnimVec4& value);
    int32_t AddControlParamFloat(const std::string& name, float value) {
        return AddControlParam(name, platform::ANIM_VALUE_FLOAT, platform::AnimVec4{value, value, value, value});
    }
    int32_t AddStateMachine(const std::string& name, int32_t parent);
    // A state of a machine; the first state added is the start state unless SetStartState says.
    int32_t AddState(int32_t machine, int32_t nodeId);
    void SetStartState(int32_t machine, int32_t stateIndex);
    int32_t AddTransit(int32_t machine, const std::string& name, int32_t sourceNodeId, int32_t destinationNodeId,
                       float duration, uint32_t typeId = platform::kAnimTypeTransit);
    // An exit of a state: transition node (-1: switch at once), destination state, conditions.
    void AddExit(int32_t machine, int32_t stateIndex, int32_t transitionNodeId, int32_t destinationState,
                 const std::vector<uint32_t>& conditions);
    // A transit condition; returns its further-definition index.
    uint32_t AddCondition(uint32_t typeId, const void* payload, size_t payloadBytes);
    uint32_t AddRequestCondition(int32_t requestId, bool whileNotSet = false);
    int32_t AddRequest(const std::string& name);
    int32_t AddClip(const std::string& name, int32_t parent, uint32_t clipIndex, uint32_t flags = platform::ANIM_CLIP_LOOP,
                    uint32_t typeId = platform::kAnimTypeAnimWithEvents, float start = 0.0f, float end = 1.0f,
                    float speed = 1.0f);
    int32_t AddBlend2(const std::string& name, int32_t parent, int32_t weightNodeId, float defaultWeight = 0.0f,
                      uint32_t typeId = platform::kAnimTypeBlend2);
    void SetBlend2Sources(int32_t blend, int32_t source0, int32_t source1);
    int32_t AddBlendTree(const std::string& name, int32_t parent);
    void SetBlendTreeOutput(int32_t tree, int32_t output);
    void SetSettings(uint32_t floatCount, uint32_t taskBufferBytes);

    // The stored (not located) definition.
    std::vector<uint8_t> Build() const;

private:
    struct SNode {
        uint32_t m_nTypeId;
        std::string m_sName;
        int32_t m_nParent;
        bool m_bListed;
        std::vector<uint8_t> m_aPayload;
    };
    struct SExit {
        int32_t m_nTransition;
        int32_t m_nDestination;
        std::vector<uint32_t> m_aConditions;
    };
    struct SState {
        int32_t m_nNodeId;
        std::vector<SExit> m_aExits;
    };
    struct SMachine {
        int32_t m_nNodeId;
        int32_t m_nStart = 0;
        std::vector<SState> m_aStates;
    };
    struct SCondition {
        uint32_t m_nTypeId;
        std::vector<uint8_t> m_aPayload;
    };
    struct SControlParam {
        int32_t m_nNodeId;
        uint32_t m_nType;
        platform::AnimVec4 m_Default;
    };
    SMachine* FindMachine(int32_t nodeId);

    std::vector<SNode> m_aNodes;
    std::vector<SMachine> m_aMachines;
    std::vector<SCondition> m_aConditions;
    std::vector<std::string> m_aRequests;
    std::vector<SControlParam> m_aControlParams;
    uint32_t m_nFloatCount = 128;
    uint32_t m_nTaskBufferBytes = 0;
};
