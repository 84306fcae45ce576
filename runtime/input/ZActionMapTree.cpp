#include "runtime/input/ZActionMapTree.h"

#include <cstring>

#include "runtime/core/memory/MemoryManager.h"

void ZActionMapTree::SetName(const char* name) {
    std::memset(m_szName, 0, sizeof m_szName);
    if (name == nullptr) return;
    std::strncpy(m_szName, name, kNameCapacity - 1);
    if (std::strcmp(m_szName, "DebugKeys") == 0) m_nFlags |= eActionFlag_DebugKeys;
    if (std::strcmp(m_szName, "DebugAlways") == 0) m_nFlags |= eActionFlag_DebugAlways;
    if (std::strcmp(m_szName, "DebugDevice") == 0) m_nFlags |= eActionFlag_DebugDevice;
}

void ZActionMapTree::AppendChild(ZActionMapTree* child) {
    child->m_pParent = this;
    child->m_pNextSibling = nullptr;
    if (m_pFirstChild == nullptr) {
        m_pFirstChild = child;
        return;
    }
    ZActionMapTree* last = m_pFirstChild;
    while (last->m_pNextSibling != nullptr) last = last->m_pNextSibling;
    last->m_pNextSibling = child;
}

void ZActionMapTree::Unlink() {
    if (m_pParent != nullptr) {
        ZActionMapTree** link = &m_pParent->m_pFirstChild;
        while (*link != nullptr && *link != this) link = &(*link)->m_pNextSibling;
        if (*link == this) *link = m_pNextSibling;
    }
    m_pParent = nullptr;
    m_pNextSibling = nullptr;
}

ZActionMapTree* ZActionMapTree::FindChild(const char* name) const {
    for (ZActionMapTree* child = m_pFirstChild; child != nullptr; child = child->m_pNextSibling) {
        if (std::strcmp(child->m_szName, name) == 0) return child;
    }
    return nullptr;
}

ZActionMapTree* ZActionMapTree::NextInSubtree(const ZActionMapTree* root) const {
    if (m_pFirstChild != nullptr) return m_pFirstChild;
    const ZActionMapTree* node = this;
    while (node != root) {
        if (node->m_pNextSibling != nullptr) return node->m_pNextSibling;
        node = node->m_pParent;
    }
    return nullptr;
}

bool ZActionMapTree::IsInSubtree(const ZActionMapTree* root) const {
    for (const ZActionMapTree* node = this; node != nullptr; node = node->m_pParent) {
        if (node == root) return true;
    }
    return false;
}

int32_t ZActionMapTree::CountChildren() const {
    int32_t count = 0;
    for (ZActionMapTree* child = m_pFirstChild; child != nullptr; child = child->m_pNextSibling) ++count;
    return count;
}

ZActionMapTree* NewActionNode() {
    void* block = MemAllocAligned(sizeof(ZActionMapTree), 16);
    return block != nullptr ? new (block) ZActionMapTree() : nullptr;
}

void FreeActionSubtree(ZActionMapTree* node) {
    if (node == nullptr) return;
    ZActionMapTree* child = node->m_pFirstChild;
    while (child != nullptr) {
        ZActionMapTree* next = child->m_pNextSibling;
        FreeActionSubtree(child);
        child = next;
    }
    DeleteObject(node);
}
