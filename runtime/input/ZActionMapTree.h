#pragma once
// ZActionMapTree: one node of the action-map tree that parsing builds under the action manager's
// root. A map (a block statement) has its statements as children; an action is an expression
// node named after its statement; operand nodes are unnamed. Nodes come from the default
// allocator and live until a later statement of the same name in the same map replaces them or
// the action manager is destroyed.
#include <cstdint>

enum EActionNodeType : uint8_t {
    eActionNode_Map = 0,
    eActionNode_Get = 1,
    eActionNode_Constant = 2,
    eActionNode_Hold = 3,
    eActionNode_Repeat = 4,
    eActionNode_Tap = 5,
    eActionNode_Release = 6,
    eActionNode_DownEdge = 7,
    eActionNode_FastTap = 8,
    eActionNode_HoldDown = 9,
    eActionNode_FireOnceHoldDown = 10,
    eActionNode_ClickHold = 11,
    eActionNode_Press = 12,
    eActionNode_And = 13,
    eActionNode_Or = 14,
    eActionNode_Greater = 15,
    eActionNode_Less = 16,
    eActionNode_Sequence = 17,
    eActionNode_Analog = 18,
    eActionNode_AnalogRaw = 19,
    eActionNode_Relative = 20,
    eActionNode_Add = 21,
    eActionNode_Subtract = 22,
    eActionNode_Multiply = 23,
};

enum EActionNodeFlags : uint8_t {
    eActionFlag_Negate = 0x01,
    eActionFlag_Blocked = 0x02,       // the node and its subtree are suppressed
    eActionFlag_Permanent = 0x08,     // destroying the node stops the program
    eActionFlag_DebugKeys = 0x10,     // works only while debug keys are on
    eActionFlag_DebugAlways = 0x20,   // never suppressed by the debug switch
    eActionFlag_OwnerDisabled = 0x40, // free for owning code
    eActionFlag_DebugDevice = 0x80,   // suppressed while debug keys are on
};

class ZActionMapTree {
public:
    static constexpr int32_t kNameCapacity = 64;

    ZActionMapTree() = default;
    virtual ~ZActionMapTree() = default;
    ZActionMapTree(const ZActionMapTree&) = delete;
    ZActionMapTree& operator=(const ZActionMapTree&) = delete;

    // Copies at most 63 characters; the debug names ("DebugKeys", "DebugAlways", "DebugDevice")
    // give the node their flag.
    void SetName(const char* name);
    // Appends the node (unlinked) as the last child.
    void AppendChild(ZActionMapTree* child);
    // Takes the node out of its parent's child list.
    void Unlink();
    // The direct child of that name (exact), or null.
    ZActionMapTree* FindChild(const char* name) const;
    // The next node of a depth-first walk of `root`'s subtree (a node before its children,
    // children in order); null after the last.
    ZActionMapTree* NextInSubtree(const ZActionMapTree* root) const;
    // Whether the node lies in the subtree of `root` (root itself included).
    bool IsInSubtree(const ZActionMapTree* root) const;
    int32_t CountChildren() const;
    // The second child, or null.
    ZActionMapTree* GetSecondChild() const { return m_pFirstChild != nullptr ? m_pFirstChild->m_pNextSibling : nullptr; }
    bool IsButtonNode() const { return m_nType >= eActionNode_Hold && m_nType <= eActionNode_Press; }
    bool IsAxisNode() const { return m_nType >= eActionNode_Analog && m_nType <= eActionNode_Relative; }

    ZActionMapTree* m_pParent = nullptr;
    ZActionMapTree* m_pFirstChild = nullptr;
    ZActionMapTree* m_pNextSibling = nullptr;
    uint8_t m_nType = eActionNode_Map;
    uint8_t m_nFlags = 0;
    int16_t m_nLastFiredDevice = -1;
    int16_t m_nDevice = -1;
    int16_t m_nButton = -1;
    int16_t m_nParsedDevice = -1;
    int16_t m_nParsedButton = -1;
    char m_szName[kNameCapacity] = {};
    float m_fTimeParam = 0.0f;
    float m_fValue = 0.0f;
    int64_t m_tStamp = 0;
    ZActionMapTree* m_pReference = nullptr;
};

// A new node from the default allocator (null when memory ran out).
ZActionMapTree* NewActionNode();
// Frees the node's subtree, children first, and the node, without any check; the caller has
// unlinked it and cleared references into it (ZInputActionManager::DestroyActionNode does both).
void FreeActionSubtree(ZActionMapTree* node);
