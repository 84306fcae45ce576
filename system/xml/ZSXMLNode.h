#pragma once
// The element node of ZSXMLDocument, and the implementation behind SelectChildren.
//
// Nodes own their children. Deleting a node deletes its whole subtree without recursion, and the
// searches walk the tree with an explicit stack, so a document nested arbitrarily deep is safe.
#include <cstdint>

#include "runtime/core/containers/IEnumeratorImpl.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/TMap.h"
#include "system/xml/ISXMLNode.h"

class ZSXMLNode final : public ISXMLNode {
public:
    ZSXMLNode(const ZString& name, ZSXMLNode* parent);
    ~ZSXMLNode() override;
    ZSXMLNode(const ZSXMLNode&) = delete;
    ZSXMLNode& operator=(const ZSXMLNode&) = delete;

    ZString GetName() const override;
    ZString GetText() const override;
    ZString GetAttribute(const ZString& name, const ZString& defaultValue) const override;
    ZString GetAttribute(const ZString& name) const override;
    TSXMLEnumerator<SAttribute> EnumerateAttributes() const override;
    ISXMLNode* GetParent() const override;
    TSXMLEnumerator<ISXMLNode*> EnumerateChildren() const override;
    int32_t GetChildCount() const override;
    ISXMLNode* FindChild(const ZString& name) const override;
    TSXMLEnumerator<ISXMLNode*> SelectChildren(const ZString& name) const override;
    ISXMLNode* FindDescendant(const ZString& name) const override;
    ISXMLNode* FindDescendantWithAttribute(const ZString& name, const ZString& attribute,
                                           const ZString& value) const override;
    ISXMLNode* FindDescendantWithAttributeNoCase(const ZString& name, const ZString& attribute,
                                                 const ZString& value) const override;

    // Building (the document while it parses).
    void AppendChild(ZSXMLNode* child) { m_aChildren.PushBack(child); }
    void SetAttribute(const ZString& name, const ZString& value) { m_Attributes[name] = value; }
    // Character data is gathered and joined to the text once, by FinishText: a text made of many
    // pieces is not copied again for each piece.
    void AppendText(const ZString& text);
    void FinishText();

    ZString m_sName;
    ZString m_sText;
    ZSXMLNode* m_pParent;
    TArray<ISXMLNode*> m_aChildren;
    TMap<ZString, ZString> m_Attributes;

private:
    template <typename TMatch>
    ISXMLNode* FindDescendantWhere(const TMatch& match) const;

    TArray<char> m_aPendingText;
};

// The matches of one SelectChildren call. The positions are the addresses of the matches' slots:
// the step from null gives the first, the step from the last gives null; the index follows the
// last step. Released (freed) with its enumerator.
class ZSXMLXPathEnumeratorImpl final : public IEnumeratorImpl {
public:
    void* Next(void* position) override;
    void Release() override;

    int32_t m_nIndex = -1;
    TArray<ISXMLNode*> m_aMatches;
};
