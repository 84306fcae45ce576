#include "system/xml/ZSXMLNode.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "runtime/core/containers/TArrayEnumerator.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/Hashes.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(ZSXMLNode, m_sName) == 8);
static_assert(offsetof(ZSXMLNode, m_sText) == 24);
static_assert(offsetof(ZSXMLNode, m_pParent) == 40);
static_assert(offsetof(ZSXMLNode, m_aChildren) == 48);
static_assert(offsetof(ZSXMLNode, m_Attributes) == 72);
#pragma GCC diagnostic pop

namespace {

// Equal without regard to ASCII letter case, as _stricmp compares.
bool EqualsNoCase(const ZString& a, const ZString& b) {
    return a.Length() == b.Length() && EqualBytesNoCase(a.CStr(), b.CStr(), a.Length());
}

ZSXMLNode* AsNode(ISXMLNode* node) { return static_cast<ZSXMLNode*>(node); }

} // namespace

ZSXMLNode::ZSXMLNode(const ZString& name, ZSXMLNode* parent) : m_sName(name), m_pParent(parent) {}

ZSXMLNode::~ZSXMLNode() {
    // Every descendant is detached from its children before it is deleted, so no destructor
    // below this one has anything to delete: the depth of the tree never reaches the call stack.
    TArray<ISXMLNode*> pending(std::move(m_aChildren));
    m_aChildren.Clear();
    while (!pending.IsEmpty()) {
        ZSXMLNode* node = AsNode(pending.Back());
        pending.PopBack();
        for (ISXMLNode* child : node->m_aChildren) pending.PushBack(child);
        node->m_aChildren.Clear();
        DeleteObject(node);
    }
}

ZString ZSXMLNode::GetName() const { return m_sName; }
ZString ZSXMLNode::GetText() const { return m_sText; }

ZString ZSXMLNode::GetAttribute(const ZString& name, const ZString& defaultValue) const {
    const ZString* value = m_Attributes.FindValue(name);
    return value != nullptr ? *value : defaultValue;
}

ZString ZSXMLNode::GetAttribute(const ZString& name) const {
    const ZString* value = m_Attributes.FindValue(name);
    return value != nullptr ? *value : ZString();
}

TSXMLEnumerator<ISXMLNode::SAttribute> ZSXMLNode::EnumerateAttributes() const {
    return TSXMLEnumerator<SAttribute>(const_cast<SAttribute*>(m_Attributes.Begin().Get()),
                                       const_cast<SAttribute*>(m_Attributes.End().Get()),
                                       TMapKeyEnumerator<ZString, ZString>::Get());
}

ISXMLNode* ZSXMLNode::GetParent() const { return m_pParent; }

TSXMLEnumerator<ISXMLNode*> ZSXMLNode::EnumerateChildren() const {
    return TSXMLEnumerator<ISXMLNode*>(const_cast<ISXMLNode**>(m_aChildren.Begin()),
                                       const_cast<ISXMLNode**>(m_aChildren.End()),
                                       TArrayEnumerator<ISXMLNode*>::Get());
}

int32_t ZSXMLNode::GetChildCount() const { return static_cast<int32_t>(m_aChildren.Size()); }

ISXMLNode* ZSXMLNode::FindChild(const ZString& name) const {
    for (ISXMLNode* child : m_aChildren) {
        if (AsNode(child)->m_sName == name) return child;
    }
    return nullptr;
}

TSXMLEnumerator<ISXMLNode*> ZSXMLNode::SelectChildren(const ZString& name) const {
    auto* impl = NewObject<ZSXMLXPathEnumeratorImpl>();
    const bool all = name.Length() == 1 && name[0] == '*';
    for (ISXMLNode* child : m_aChildren) {
        if (all || AsNode(child)->m_sName == name) impl->m_aMatches.PushBack(child);
    }
    // The walk starts at the first match (null when there is none) and ends at null.
    return TSXMLEnumerator<ISXMLNode*>(impl->Next(nullptr), nullptr, impl);
}

template <typename TMatch>
ISXMLNode* ZSXMLNode::FindDescendantWhere(const TMatch& match) const {
    // Post-order over the descendants with an explicit stack of (node, next child) frames: a
    // child with children is entered first and tested when its frame is left.
    struct SFrame {
        const ZSXMLNode* m_pNode;
        uint32_t m_nNext;
    };
    TArray<SFrame> stack;
    stack.PushBack(SFrame{this, 0});
    while (!stack.IsEmpty()) {
        SFrame& frame = stack.Back();
        if (frame.m_nNext < frame.m_pNode->m_aChildren.Size()) {
            ZSXMLNode* child = AsNode(frame.m_pNode->m_aChildren[frame.m_nNext++]);
            if (!child->m_aChildren.IsEmpty()) {
                stack.PushBack(SFrame{child, 0});
            } else if (match(*child)) {
                return child;
            }
            continue;
        }
        const ZSXMLNode* done = frame.m_pNode;
        stack.PopBack();
        if (done != this && match(*done)) return const_cast<ZSXMLNode*>(done);
    }
    return nullptr;
}

ISXMLNode* ZSXMLNode::FindDescendant(const ZString& name) const {
    return FindDescendantWhere([&](const ZSXMLNode& node) { return node.m_sName == name; });
}

ISXMLNode* ZSXMLNode::FindDescendantWithAttribute(const ZString& name, const ZString& attribute,
                                                  const ZString& value) const {
    return FindDescendantWhere(
        [&](const ZSXMLNode& node) { return node.m_sName == name && node.GetAttribute(attribute) == value; });
}

ISXMLNode* ZSXMLNode::FindDescendantWithAttributeNoCase(const ZString& name, const ZString& attribute,
                                                        const ZString& value) const {
    return FindDescendantWhere([&](const ZSXMLNode& node) {
        return node.m_sName == name && EqualsNoCase(node.GetAttribute(attribute), value);
    });
}

void ZSXMLNode::AppendText(const ZString& text) {
    // A text never grows beyond what a ZString can hold; the excess is dropped.
    const uint64_t room = uint64_t(ZString::kLengthMask) - m_sText.Length() - m_aPendingText.Size();
    const uint32_t n = text.Length() < room ? text.Length() : static_cast<uint32_t>(room);
    m_aPendingText.AppendRange(text.CStr(), n);
}

void ZSXMLNode::FinishText() {
    if (m_aPendingText.IsEmpty()) return;
    const ZString pending = ZString::FromBytes(m_aPendingText.Data(), m_aPendingText.Size());
    m_sText = m_sText.IsEmpty() ? pending : m_sText + pending;
    m_aPendingText.Clear();
}

void* ZSXMLXPathEnumeratorImpl::Next(void* position) {
    // The step follows the position it is given (null: before the first match), so that several
    // walks over one enumeration (CountRemaining, a range) do not disturb each other.
    const auto count = static_cast<int32_t>(m_aMatches.Size());
    m_nIndex = position == nullptr
                   ? 0
                   : static_cast<int32_t>(static_cast<ISXMLNode**>(position) - m_aMatches.Data()) + 1;
    if (m_nIndex >= count) {
        m_nIndex = count;
        return nullptr;
    }
    return &m_aMatches[static_cast<uint32_t>(m_nIndex)];
}

void ZSXMLXPathEnumeratorImpl::Release() { DeleteObject(this); }
