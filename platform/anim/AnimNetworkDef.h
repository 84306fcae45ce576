#pragma once
// The network definition: one compiled animation network, used in place from its resource bytes.
//
// Layout (little-endian; offsets relative to the start of the definition, 0 = none):
//    0  u32 number of clips (written by the host at install)   4  u32 magic "ANET"
//    8  clip source list (pointer, written by the host)        16  rig definition (pointer, host)
//   24  u64 byte size of the definition
//   32  offset -> the string block (all names)
//   40  u32 node definition count N                           44  u32 further definitions K (>= 1)
//   48  offset -> N + K offsets, one per definition: the N node definitions by node id (0: no
//       definition for that id), then the top entry (whose children are "RootNode" and
//       "ControlParameters"), then K - 1 transit condition definitions
//   56  u32 format version (1)                                60  u32 string block bytes
//   64  u32 request count R; 72 offset -> R request entries {offset (from the entry) of the
//       name, i32 request id, u32 0}
//   80  u32 state machine count S; 88 offset -> S i32 node ids
//   96  reserved
//  104  offset -> settings {u32 float values per transform buffer, u32 task buffer bytes,
//       u32 most active nodes, u32 0}
//  112  reserved (16 bytes)
//  128  offset -> control parameter table {u32 count C, u32 0; offsets (from the table) -> C i32
//       node ids, C u32 value types (0 float, 1 vector3, 2 vector4), C default values (4 floats)}
// Node and condition definitions are described in AnimNodeDef.h and AnimKitNodes.h.
#include <cstddef>
#include <cstdint>

#include "platform/anim/AnimNodeDef.h"

namespace platform {

struct AnimRigDef;

inline constexpr uint32_t kAnimNetworkMagic = 0x54454E41u; // "ANET"
inline constexpr uint32_t kAnimNetworkVersion = 1;
inline constexpr uint32_t kAnimMaxNodes = 65535;
inline constexpr uint32_t kAnimMaxDepth = 64;

enum EAnimValueType : uint32_t {
    ANIM_VALUE_FLOAT = 0,
    ANIM_VALUE_VECTOR3 = 1,
    ANIM_VALUE_VECTOR4 = 2,
};

struct AnimRequestEntry {
    uint64_t m_pName;
    int32_t m_nRequestId;
    uint32_t m_nReserved;
};

struct AnimNetworkSettings {
    uint32_t m_nFloatCount;
    uint32_t m_nTaskBufferBytes;
    uint32_t m_nMaxActiveNodes;
    uint32_t m_nReserved;
};

struct AnimControlParamTable {
    uint32_t m_nCount;
    uint32_t m_nReserved;
    uint64_t m_pNodeIds;   // int32_t[]
    uint64_t m_pTypes;     // uint32_t[]
    uint64_t m_pDefaults;  // float[4][]
};

struct AnimNetworkDef {
    uint32_t m_nClipCount;
    uint32_t m_nMagic;
    uint64_t m_pClipSources;
    uint64_t m_pRigDef;
    uint64_t m_nDataSize;
    uint64_t m_pStrings;
    uint32_t m_nNodeCount;
    uint32_t m_nFurtherCount;
    uint64_t m_pDefinitions;
    uint32_t m_nVersion;
    uint32_t m_nStringBytes;
    uint32_t m_nRequestCount;
    uint32_t m_nReserved68;
    uint64_t m_pRequests;
    uint32_t m_nStateMachineCount;
    uint32_t m_nReserved84;
    uint64_t m_pStateMachineIds;
    uint64_t m_nReserved96;
    uint64_t m_pSettings;
    uint64_t m_nReserved112;
    uint64_t m_nReserved120;
    uint64_t m_pControlParams;

    uint32_t GetNodeCount() const { return m_nNodeCount; }
    // The node definition of an id, null for an id outside the network or an empty slot.
    const AnimNodeDef* GetNodeDef(int32_t nodeId) const {
        if (nodeId < 0 || uint32_t(nodeId) >= m_nNodeCount) return nullptr;
        return AnimWordPointer<const AnimNodeDef>(AnimWordPointer<const uint64_t>(m_pDefinitions)[nodeId]);
    }
    AnimNodeDef* GetNodeDef(int32_t nodeId) { return const_cast<AnimNodeDef*>(static_cast<const AnimNetworkDef*>(this)->GetNodeDef(nodeId)); }
    // The entry after the last node.
    const AnimNodeDef* GetTopDef() const {
        return AnimWordPointer<const AnimNodeDef>(AnimWordPointer<const uint64_t>(m_pDefinitions)[m_nNodeCount]);
    }
    // Further definition i (1 to K - 1) as a condition.
    const AnimConditionDef* GetConditionDef(uint32_t index) const {
        if (index == 0 || index >= m_nFurtherCount) return nullptr;
        return AnimWordPointer<const AnimConditionDef>(AnimWordPointer<const uint64_t>(m_pDefinitions)[m_nNodeCount + index]);
    }
    uint32_t GetConditionSlotCount() const { return m_nFurtherCount; }
    const AnimRigDef* GetRig() const { return AnimWordPointer<const AnimRigDef>(m_pRigDef); }
    const AnimNetworkSettings* GetSettings() const { return AnimWordPointer<const AnimNetworkSettings>(m_pSettings); }
    const AnimControlParamTable* GetControlParams() const {
        return AnimWordPointer<const AnimControlParamTable>(m_pControlParams);
    }
    const AnimRequestEntry* GetRequests() const { return AnimWordPointer<const AnimRequestEntry>(m_pRequests); }
    // Request names stay offsets from their entry (checked when the definition is located).
    const char* GetRequestName(uint32_t i) const {
        const AnimRequestEntry* e = GetRequests() + i;
        return reinterpret_cast<const char*>(e) + int64_t(e->m_pName);
    }
    const int32_t* GetStateMachineIds() const { return AnimWordPointer<const int32_t>(m_pStateMachineIds); }

    // The request id of the name in the request table; -1 when there is no table or no such name.
    int32_t FindRequestId(const char* name, uint32_t length) const;
    // The id an instance stands for: blend trees give their output node (followed while the
    // output is a blend tree); -1 for nodes without instances and for bad ids.
    int32_t ResolveInstanceId(int32_t nodeId) const;
    // Float values per transform buffer (128 without settings).
    uint32_t GetFloatCount() const;
};
static_assert(sizeof(AnimNetworkDef) == 136);
static_assert(offsetof(AnimNetworkDef, m_pClipSources) == 8 && offsetof(AnimNetworkDef, m_pRigDef) == 16 &&
              offsetof(AnimNetworkDef, m_pStrings) == 32 && offsetof(AnimNetworkDef, m_nNodeCount) == 40 &&
              offsetof(AnimNetworkDef, m_nFurtherCount) == 44 && offsetof(AnimNetworkDef, m_pDefinitions) == 48 &&
              offsetof(AnimNetworkDef, m_nRequestCount) == 64 && offsetof(AnimNetworkDef, m_pRequests) == 72 &&
              offsetof(AnimNetworkDef, m_nStateMachineCount) == 80 && offsetof(AnimNetworkDef, m_pStateMachineIds) == 88 &&
              offsetof(AnimNetworkDef, m_pSettings) == 104 && offsetof(AnimNetworkDef, m_pControlParams) == 128);
static_assert(sizeof(AnimRequestEntry) == 16 && sizeof(AnimControlParamTable) == 32 &&
              offsetof(AnimControlParamTable, m_pNodeIds) == 8 && offsetof(AnimControlParamTable, m_pTypes) == 16 &&
              offsetof(AnimControlParamTable, m_pDefaults) == 24);

// Locates the definition in its `size` bytes (8-byte aligned) in place: offsets become pointers,
// every definition's type word is set from the registry, each type locates its own fields, then
// the whole network is checked (ids, parents, children, depth at most 64). Null, with a message to
// the log hook, when the bytes are not a network definition, an offset or count lies outside them,
// a type id is not registered, or the graph is malformed; the bytes are then of no further use.
// The header words at 0, 8 and 16 are left to the host.
AnimNetworkDef* AnimLocateNetworkDef(void* data, size_t size);
// The reverse of AnimLocateNetworkDef; the same bytes can be located again.
void AnimDislocateNetworkDef(AnimNetworkDef* def);

// Hands the clip sources, bone masks and select matrices to every node definition.
void AnimSetNetworkDefSources(AnimNetworkDef* def, AnimSource* const* clips, uint32_t clipCount, void* const* masks,
                              uint32_t maskCount, void* const* matrices, uint32_t matrixCount);

} // namespace platform
