#include "platform/anim/AnimNetworkDef.h"

#include <cstring>

#include "platform/anim/AnimKitNodes.h"
#include "platform/anim/AnimNodeRegistry.h"

namespace platform {

int32_t AnimNetworkDef::FindRequestId(const char* name, uint32_t length) const {
    if (m_nRequestCount == 0 || m_pRequests == 0 || name == nullptr) return -1;
    for (uint32_t i = 0; i < m_nRequestCount; ++i) {
        const char* text = GetRequestName(i);
        if (std::strlen(text) == length && std::memcmp(text, name, length) == 0) return GetRequests()[i].m_nRequestId;
    }
    return -1;
}

int32_t AnimNetworkDef::ResolveInstanceId(int32_t nodeId) const {
    for (uint32_t step = 0; step <= kAnimMaxDepth; ++step) {
        const AnimNodeDef* def = GetNodeDef(nodeId);
        if (def == nullptr) return -1;
        const AnimNodeType* type = def->GetType();
        if (type->HasInstance()) return nodeId;
        nodeId = type->GetBlendTreeOutput(def);
    }
    return -1;
}

uint32_t AnimNetworkDef::GetFloatCount() const {
    const AnimNetworkSettings* settings = GetSettings();
    return settings != nullptr ? settings->m_nFloatCount : 128;
}

namespace {

constexpr uint32_t kMaxFloatCount = 1024;
constexpr uint32_t kMaxTaskBufferBytes = 16u << 20;

const uint64_t* DefinitionWords(const AnimNetworkDef* def) { return AnimWordPointer<const uint64_t>(def->m_pDefinitions); }

// Step 1: offsets to pointers, types from the registry, each type's own fields.
bool LocateWords(AnimNetworkDef* def, const AnimDataRange& range) {
    const uint32_t n = def->m_nNodeCount, k = def->m_nFurtherCount;
    if (!AnimLocateArray(&def->m_pDefinitions, def, range, uint64_t(n) + k, 8, 8) || def->m_pDefinitions == 0) {
        AnimLog("network: the definition table lies outside the data");
        return false;
    }
    if (def->m_nRequestCount != 0 &&
        !AnimLocateArray(&def->m_pRequests, def, range, def->m_nRequestCount, sizeof(AnimRequestEntry), 8)) {
        AnimLog("network: the request table lies outside the data");
        return false;
    }
    if (def->m_nStateMachineCount != 0 &&
        !AnimLocateArray(&def->m_pStateMachineIds, def, range, def->m_nStateMachineCount, 4, 4)) {
        AnimLog("network: the state machine list lies outside the data");
        return false;
    }
    if (!AnimLocateWord(&def->m_pSettings, def, range, sizeof(AnimNetworkSettings), 4)) {
        AnimLog("network: the settings lie outside the data");
        return false;
    }
    if (!AnimLocateWord(&def->m_pControlParams, def, range, sizeof(AnimControlParamTable), 8)) {
        AnimLog("network: the control parameter table lies outside the data");
        return false;
    }
    if (def->m_pControlParams != 0) {
        auto* table = AnimWordPointer<AnimControlParamTable>(def->m_pControlParams);
        const size_t c = table->m_nCount;
        if (c > n || !AnimLocateArray(&table->m_pNodeIds, table, range, c, 4, 4) ||
            !AnimLocateArray(&table->m_pTypes, table, range, c, 4, 4) || !AnimLocateArray(&table->m_pDefaults, table, range, c, 16, 4)) {
            AnimLog("network: the control parameter table's arrays lie outside the data");
            return false;
        }
    }
    const AnimLocateContext context{range, n, k};
    auto* words = AnimWordPointer<uint64_t>(def->m_pDefinitions);
    for (uint32_t i = 0; i < n + k; ++i) {
        const bool isNode = i <= n;
        if (words[i] == 0) {
            if (i < n) continue; // no definition for that node id
            AnimLog("network: further definition %u is missing", i - n);
            return false;
        }
        if (!AnimLocateWord(&words[i], def, range, isNode ? sizeof(AnimNodeDef) : sizeof(AnimConditionDef), 8)) {
            AnimLog("network: definition %u lies outside the data", i);
            return false;
        }
        if (isNode) {
            auto* node = AnimWordPointer<AnimNodeDef>(words[i]);
            const AnimNodeType* type = AnimFindNodeType(node->m_nTypeId);
            if (type == nullptr) {
                AnimLog("network: node %u has the unknown type id 0x%X", i, node->m_nTypeId);
                return false;
            }
            if (!range.Contains(node, sizeof(AnimNodeDef) + type->GetPayloadSize())) {
                AnimLog("network: node %u's fields lie outside the data", i);
                return false;
            }
            node->m_pType = uint64_t(reinterpret_cast<uintptr_t>(type));
            if (!type->Locate(node, context)) {
                AnimLog("network: node %u (%s) does not locate", i, type->GetName());
                return false;
            }
        } else {
            auto* condition = AnimWordPointer<AnimConditionDef>(words[i]);
            const AnimConditionType* type = AnimFindConditionType(condition->m_nTypeId);
            if (type == nullptr) {
                AnimLog("network: condition %u has the unknown type id %u", i - n, condition->m_nTypeId);
                return false;
            }
            if (!range.Contains(condition, sizeof(AnimConditionDef) + type->GetPayloadSize())) {
                AnimLog("network: condition %u's fields lie outside the data", i - n);
                return false;
            }
            condition->m_pType = uint64_t(reinterpret_cast<uintptr_t>(type));
        }
    }
    if (!AnimLocateWord(&def->m_pStrings, def, range, def->m_nStringBytes, 1)) {
        AnimLog("network: the string block lies outside the data");
        return false;
    }
    return true;
}

// Whether p is the located definition of a node of this network.
bool IsNodeDef(const AnimNetworkDef* def, const AnimNodeDef* p) {
    if (p == nullptr) return false;
    const int32_t id = p->m_nNodeId;
    return id >= 0 && uint32_t(id) < def->m_nNodeCount && def->GetNodeDef(id) == p;
}

// Step 2: the whole located network, as it now stands.
bool ValidateNetwork(const AnimNetworkDef* def, const AnimDataRange& range) {
    const uint32_t n = def->m_nNodeCount, k = def->m_nFurtherCount;
    if (!AnimCheckPointer(def->m_pDefinitions, range, (size_t(n) + k) * 8, 8)) return false;
    const uint64_t* words = DefinitionWords(def);
    // State machines first: the transitions check themselves against their machine's states.
    for (uint32_t i = 0; i < n; ++i) {
        if (words[i] == 0 || !AnimCheckPointer(words[i], range, sizeof(AnimNodeDef), 8)) continue;
        const auto* node = AnimWordPointer<const AnimNodeDef>(words[i]);
        if (node->m_nTypeId != kAnimTypeStateMachine) continue;
        const AnimNodeType* type = AnimFindNodeType(node->m_nTypeId);
        if (type == nullptr || node->GetType() != type ||
            !range.Contains(node, sizeof(AnimNodeDef) + type->GetPayloadSize()) || !type->Validate(node, *def)) {
            AnimLog("network: state machine %u is malformed", i);
            return false;
        }
    }
    for (uint32_t i = 0; i < n + k; ++i) {
        const bool isNode = i <= n;
        if (words[i] == 0) {
            if (i < n) continue;
            return false;
        }
        if (!AnimCheckPointer(words[i], range, isNode ? sizeof(AnimNodeDef) : sizeof(AnimConditionDef), 8)) return false;
        if (!isNode) {
            const auto* condition = AnimWordPointer<const AnimConditionDef>(words[i]);
            const AnimConditionType* type = AnimFindConditionType(condition->m_nTypeId);
            if (type == nullptr || condition->GetType() != type ||
                !range.Contains(condition, sizeof(AnimConditionDef) + type->GetPayloadSize()) ||
                !type->Validate(condition, *def)) {
                AnimLog("network: condition %u is malformed", i - n);
                return false;
            }
            continue;
        }
        const auto* node = AnimWordPointer<const AnimNodeDef>(words[i]);
        const AnimNodeType* type = AnimFindNodeType(node->m_nTypeId);
        if (type == nullptr || node->GetType() != type || !range.Contains(node, sizeof(AnimNodeDef) + type->GetPayloadSize())) {
            return false;
        }
        if (i < n && node->m_nNodeId != int32_t(i)) {
            AnimLog("network: the definition of node %u carries node id %d", i, node->m_nNodeId);
            return false;
        }
        if (node->m_pName != 0 && !range.ContainsText(node->GetName())) return false;
        if (node->m_nChildCount > n || !AnimCheckPointer(node->m_pChildIds, range, size_t(node->m_nChildCount) * 4, 4,
                                                         node->m_nChildCount != 0)) {
            return false;
        }
        if (i == n) {
            // The top entry: a group whose children are nodes without parent.
            if (node->m_nTypeId != kAnimTypeGroup || node->m_pParent != 0) return false;
            for (uint32_t c = 0; c < node->m_nChildCount; ++c) {
                const AnimNodeDef* child = def->GetNodeDef(node->GetChildIds()[c]);
                if (child == nullptr || child->m_pParent != 0) return false;
            }
            continue;
        }
        // Parent chain: located node definitions, at most kAnimMaxDepth deep.
        uint32_t depth = 0;
        for (const AnimNodeDef* p = node->GetParent(); p != nullptr; p = p->GetParent()) {
            if (!IsNodeDef(def, p) || ++depth > kAnimMaxDepth) {
                AnimLog("network: node %u's parents are not nodes of the network, or lie deeper than %u", i, kAnimMaxDepth);
                return false;
            }
        }
        for (uint32_t c = 0; c < node->m_nChildCount; ++c) {
            const AnimNodeDef* child = def->GetNodeDef(node->GetChildIds()[c]);
            if (child == nullptr || child->GetParent() != node) {
                AnimLog("network: child %u of node %u is not a node whose parent it is", c, i);
                return false;
            }
        }
        if (node->m_nTypeId != kAnimTypeStateMachine && !type->Validate(node, *def)) {
            AnimLog("network: node %u (%s) is malformed", i, type->GetName());
            return false;
        }
    }
    if (def->m_nRequestCount != 0) {
        if (!AnimCheckPointer(def->m_pRequests, range, size_t(def->m_nRequestCount) * sizeof(AnimRequestEntry), 8)) return false;
        for (uint32_t r = 0; r < def->m_nRequestCount; ++r) {
            const AnimRequestEntry* e = def->GetRequests() + r;
            const int64_t offset = int64_t(e->m_pName);
            const size_t at = size_t(reinterpret_cast<const uint8_t*>(e) - range.m_pBegin);
            if (offset < 0 ? uint64_t(0) - uint64_t(offset) > at : uint64_t(offset) >= range.m_nSize - at) return false;
            if (!range.ContainsText(def->GetRequestName(r))) return false;
        }
    }
    if (def->m_nStateMachineCount != 0) {
        if (!AnimCheckPointer(def->m_pStateMachineIds, range, size_t(def->m_nStateMachineCount) * 4, 4)) return false;
        for (uint32_t s = 0; s < def->m_nStateMachineCount; ++s) {
            const AnimNodeDef* machine = def->GetNodeDef(def->GetStateMachineIds()[s]);
            if (machine == nullptr || machine->m_nTypeId != kAnimTypeStateMachine) return false;
        }
    }
    if (def->m_pSettings != 0) {
        if (!AnimCheckPointer(def->m_pSettings, range, sizeof(AnimNetworkSettings), 4)) return false;
        const AnimNetworkSettings* settings = def->GetSettings();
        if (settings->m_nFloatCount > kMaxFloatCount || settings->m_nTaskBufferBytes > kMaxTaskBufferBytes) return false;
    }
    if (def->m_pControlParams != 0) {
        if (!AnimCheckPointer(def->m_pControlParams, range, sizeof(AnimControlParamTable), 8)) return false;
        const AnimControlParamTable* table = def->GetControlParams();
        const size_t c = table->m_nCount;
        if (c > n || !AnimCheckPointer(table->m_pNodeIds, range, c * 4, 4, c != 0) ||
            !AnimCheckPointer(table->m_pTypes, range, c * 4, 4, c != 0) ||
            !AnimCheckPointer(table->m_pDefaults, range, c * 16, 4, c != 0)) {
            return false;
        }
        for (uint32_t i = 0; i < c; ++i) {
            const AnimNodeDef* cp = def->GetNodeDef(AnimWordPointer<const int32_t>(table->m_pNodeIds)[i]);
            const uint32_t valueType = AnimWordPointer<const uint32_t>(table->m_pTypes)[i];
            if (cp == nullptr || cp->m_nTypeId < kAnimTypeControlParamFloat || cp->m_nTypeId > kAnimTypeControlParamVector4 ||
                cp->Payload<AnimControlParamDef>()->m_nTableIndex != i || valueType > ANIM_VALUE_VECTOR4) {
                AnimLog("network: control parameter row %u does not match its node", i);
                return false;
            }
        }
    }
    // Every control parameter node has a row of the table.
    for (uint32_t i = 0; i < n; ++i) {
        const AnimNodeDef* node = def->GetNodeDef(int32_t(i));
        if (node == nullptr || node->m_nTypeId < kAnimTypeControlParamFloat || node->m_nTypeId > kAnimTypeControlParamVector4) {
            continue;
        }
        const AnimControlParamTable* table = def->GetControlParams();
        const uint32_t row = node->Payload<AnimControlParamDef>()->m_nTableIndex;
        if (table == nullptr || row >= table->m_nCount || AnimWordPointer<const int32_t>(table->m_pNodeIds)[row] != int32_t(i)) {
            AnimLog("network: control parameter %u has no row of the table", i);
            return false;
        }
    }
    return def->m_nStringBytes == 0 || AnimCheckPointer(def->m_pStrings, range, def->m_nStringBytes, 1);
}

} // namespace

AnimNetworkDef* AnimLocateNetworkDef(void* data, size_t size) {
    if (data == nullptr || size < sizeof(AnimNetworkDef) || (reinterpret_cast<uintptr_t>(data) & 7) != 0) {
        AnimLog("network: %zu bytes are too few for a network header, or the data is not 8-byte aligned", size);
        return nullptr;
    }
    auto* def = static_cast<AnimNetworkDef*>(data);
    if (def->m_nMagic != kAnimNetworkMagic || def->m_nVersion != kAnimNetworkVersion) {
        AnimLog("network: not a network definition of version %u", kAnimNetworkVersion);
        return nullptr;
    }
    if (def->m_nNodeCount > kAnimMaxNodes || def->m_nFurtherCount == 0 || def->m_nFurtherCount > kAnimMaxNodes ||
        def->m_nDataSize > size || def->m_nDataSize < sizeof(AnimNetworkDef)) {
        AnimLog("network: %u nodes and %u further definitions in %zu bytes are out of range", def->m_nNodeCount,
                def->m_nFurtherCount, size);
        return nullptr;
    }
    // Everything stays inside the definition's own byte count.
    const AnimDataRange range{static_cast<const uint8_t*>(data), size_t(def->m_nDataSize)};
    if (!LocateWords(def, range) || !ValidateNetwork(def, range)) return nullptr;
    return def;
}

void AnimDislocateNetworkDef(AnimNetworkDef* def) {
    if (def == nullptr) return;
    AnimDislocateWord(&def->m_pStrings, def);
    const uint32_t n = def->m_nNodeCount, k = def->m_nFurtherCount;
    auto* words = AnimWordPointer<uint64_t>(def->m_pDefinitions);
    for (uint32_t i = 0; i < n + k; ++i) {
        if (words[i] == 0) continue;
        if (i <= n) {
            auto* node = AnimWordPointer<AnimNodeDef>(words[i]);
            node->GetType()->Dislocate(node);
            node->m_pType = 0xFFFFFFFFull;
        } else {
            AnimWordPointer<AnimConditionDef>(words[i])->m_pType = 0xFFFFFFFFull;
        }
        AnimDislocateWord(&words[i], def);
    }
    if (def->m_pControlParams != 0) {
        auto* table = AnimWordPointer<AnimControlParamTable>(def->m_pControlParams);
        AnimDislocateWord(&table->m_pNodeIds, table);
        AnimDislocateWord(&table->m_pTypes, table);
        AnimDislocateWord(&table->m_pDefaults, table);
        AnimDislocateWord(&def->m_pControlParams, def);
    }
    if (def->m_nRequestCount != 0) AnimDislocateWord(&def->m_pRequests, def);
    if (def->m_nStateMachineCount != 0) AnimDislocateWord(&def->m_pStateMachineIds, def);
    AnimDislocateWord(&def->m_pSettings, def);
    AnimDislocateWord(&def->m_pDefinitions, def);
}

void AnimSetNetworkDefSources(AnimNetworkDef* def, AnimSource* const* clips, uint32_t clipCount, void* const* masks,
                              uint32_t maskCount, void* const* matrices, uint32_t matrixCount) {
    for (uint32_t i = 0; i < def->m_nNodeCount; ++i) {
        AnimNodeDef* node = def->GetNodeDef(int32_t(i));
        if (node == nullptr) continue;
        const AnimNodeType* type = node->GetType();
        type->SetAnimSources(node, clips, clipCount);
        type->SetBoneMasks(node, masks, maskCount);
        type->SetSelectMatrices(node, matrices, matrixCount);
    }
}

} // namespace platform
