#pragma once
// Node and transit-condition definitions, and the types (classes) they take from the registry.
//
// A definition is a record inside the network definition's bytes. Every node definition starts
// with the 48-byte header below; its type's own fields follow. While the network definition is
// stored (dislocated) the type word holds all ones in its low 32 bits and every pointer field is
// an offset from the definition (0 = none); locating sets the type word from the registry and
// turns the offsets into pointers after checking them against the bytes.
#include <cstddef>
#include <cstdint>

#include "platform/anim/AnimMemory.h"

namespace platform {

class AnimNodeType;
class AnimConditionType;
class AnimNode;
class AnimNetwork;
struct AnimNetworkDef;
struct AnimSource;

struct AnimNodeDef {
    uint64_t m_pType;       // AnimNodeType*
    uint32_t m_nTypeId;
    int32_t m_nNodeId;      // its index among the node definitions
    uint64_t m_pName;       // const char*
    uint64_t m_pParent;     // AnimNodeDef* (0: none)
    uint32_t m_nChildCount;
    uint32_t m_nFlags;
    uint64_t m_pChildIds;   // const int32_t[m_nChildCount]

    const AnimNodeType* GetType() const { return AnimWordPointer<const AnimNodeType>(m_pType); }
    const char* GetName() const { return m_pName != 0 ? AnimWordPointer<const char>(m_pName) : ""; }
    const AnimNodeDef* GetParent() const { return AnimWordPointer<const AnimNodeDef>(m_pParent); }
    const int32_t* GetChildIds() const { return AnimWordPointer<const int32_t>(m_pChildIds); }
    int32_t GetChildId(uint32_t i) const { return i < m_nChildCount ? GetChildIds()[i] : -1; }

    // The type's fields after the header.
    template <typename T>
    T* Payload() {
        return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(this) + sizeof(AnimNodeDef));
    }
    template <typename T>
    const T* Payload() const {
        return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(this) + sizeof(AnimNodeDef));
    }
};
static_assert(sizeof(AnimNodeDef) == 48 && offsetof(AnimNodeDef, m_nTypeId) == 8 && offsetof(AnimNodeDef, m_nNodeId) == 12 &&
              offsetof(AnimNodeDef, m_pName) == 16 && offsetof(AnimNodeDef, m_pParent) == 24 &&
              offsetof(AnimNodeDef, m_nChildCount) == 32 && offsetof(AnimNodeDef, m_pChildIds) == 40);

// A transit condition definition: type word, type id, then the type's fields.
struct AnimConditionDef {
    uint64_t m_pType;       // AnimConditionType*
    uint32_t m_nTypeId;
    int32_t m_nReserved;

    const AnimConditionType* GetType() const { return AnimWordPointer<const AnimConditionType>(m_pType); }
    template <typename T>
    const T* Payload() const {
        return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(this) + sizeof(AnimConditionDef));
    }
};
static_assert(sizeof(AnimConditionDef) == 16);

// What a type's locate step works against.
struct AnimLocateContext {
    AnimDataRange m_Range;
    uint32_t m_nNodeCount;    // node ids are below this
    uint32_t m_nFurtherCount; // further definitions (the top entry and the conditions)
};

// One transit condition's state inside a network.
struct AnimConditionState {
    uint8_t m_bLatched;
    uint8_t m_bSatisfied;
    uint16_t m_nReserved;
    float m_fValue;
};

// A node type: the operations of its definitions, and how its instances are made. One static
// object per type; definitions point at it after locating.
class AnimNodeType {
public:
    AnimNodeType(uint32_t typeId, const char* name) : m_nTypeId(typeId), m_pName(name) {}
    virtual ~AnimNodeType() = default;

    uint32_t GetTypeId() const { return m_nTypeId; }
    const char* GetName() const { return m_pName; }

    // Bytes of the type's own fields after the header (checked before Locate runs).
    virtual size_t GetPayloadSize() const { return 0; }
    // Turns the type's own offsets into pointers after checking them; false when the fields are
    // outside the bytes or out of range (node ids, counts).
    virtual bool Locate(AnimNodeDef* def, const AnimLocateContext& context) const;
    // Checks against the whole located network (the node ids it names exist and are of the right
    // kind). Runs after every definition is located.
    virtual bool Validate(const AnimNodeDef* def, const AnimNetworkDef& network) const;
    virtual void Dislocate(AnimNodeDef* def) const;
    virtual void SetAnimSources(AnimNodeDef* def, AnimSource* const* sources, uint32_t count) const;
    virtual void SetBoneMasks(AnimNodeDef* def, void* const* masks, uint32_t count) const;
    virtual void SetSelectMatrices(AnimNodeDef* def, void* const* matrices, uint32_t count) const;

    // Queries. Pass-through kinds answer their source id, others -1.
    virtual int32_t GetPassThroughSource(const AnimNodeDef* def) const;
    // The source node ids the node reads, in order (at most `max`); their count.
    virtual uint32_t GetSourceIds(const AnimNodeDef* def, int32_t* out, uint32_t max) const;
    // Clip kinds: their source (null until the sources are set, or when the clip is missing).
    virtual const AnimSource* GetAnimSource(const AnimNodeDef* def) const;
    // Clip kinds: start and end fraction of the clip and the play-backwards flag; false for others.
    virtual bool GetClipRange(const AnimNodeDef* def, float& start, float& end, bool& backwards) const;
    // Blend trees: the node that stands for the tree; -1 for others.
    virtual int32_t GetBlendTreeOutput(const AnimNodeDef* def) const;

    // False for types that never have an instance (blend trees, groups).
    virtual bool HasInstance() const { return true; }
    virtual size_t GetInstanceSize(const AnimNodeDef* def) const = 0;
    // Constructs the instance in memory of GetInstanceSize bytes (16-byte aligned).
    virtual AnimNode* ConstructInstance(void* memory, const AnimNodeDef* def, AnimNetwork& network) const = 0;

private:
    uint32_t m_nTypeId;
    const char* m_pName;
};

// A transit condition type.
class AnimConditionType {
public:
    AnimConditionType(uint32_t typeId, const char* name) : m_nTypeId(typeId), m_pName(name) {}
    virtual ~AnimConditionType() = default;

    uint32_t GetTypeId() const { return m_nTypeId; }
    const char* GetName() const { return m_pName; }

    virtual size_t GetPayloadSize() const { return 0; }
    // Checks the fields against the located network (the ids it names).
    virtual bool Validate(const AnimConditionDef* def, const AnimNetworkDef& network) const;
    // The request id a request condition waits for, -1 for other kinds.
    virtual int32_t GetRequestId(const AnimConditionDef* def) const;
    // A request offered to the condition while its state is current: true when it accepts it.
    virtual bool OfferRequest(const AnimConditionDef* def, AnimConditionState& state, int32_t requestId) const;
    // Whether the transition may start, given the node of the state being left.
    virtual bool Evaluate(const AnimConditionDef* def, AnimConditionState& state, AnimNetwork& network,
                          int32_t sourceNodeId) const = 0;

private:
    uint32_t m_nTypeId;
    const char* m_pName;
};

} // namespace platform
