#pragma once
// One element of an XML document: its name, its own character data, its attributes and its
// child elements. Nodes belong to their document; callers never delete them. The interface has no
// IComponentInterface base; its destructor is its last operation.
//
// Element and attribute names compare exactly (same length, same bytes; letter case counts).
#include <cstdint>

#include "runtime/core/containers/TPair.h"
#include "runtime/core/string/ZString.h"
#include "system/xml/TSXMLEnumerator.h"

class ISXMLNode {
public:
    // An attribute as the enumeration gives it: name, then value.
    using SAttribute = TPair<const ZString, ZString>;

    // The element name as written (with any namespace prefix).
    virtual ZString GetName() const = 0;
    // All character data directly inside the element, concatenated in document order
    // (whitespace included, text of child elements excluded).
    virtual ZString GetText() const = 0;
    // The value of the attribute with exactly this name, else the default.
    virtual ZString GetAttribute(const ZString& name, const ZString& defaultValue) const = 0;
    // The value of the attribute with exactly this name, else the empty text.
    virtual ZString GetAttribute(const ZString& name) const = 0;
    // The attributes in byte-wise order of their names.
    virtual TSXMLEnumerator<SAttribute> EnumerateAttributes() const = 0;
    // The enclosing element; null for the root.
    virtual ISXMLNode* GetParent() const = 0;
    // The child elements in document order.
    virtual TSXMLEnumerator<ISXMLNode*> EnumerateChildren() const = 0;
    virtual int32_t GetChildCount() const = 0;
    // The first child with this name, else null.
    virtual ISXMLNode* FindChild(const ZString& name) const = 0;
    // The children with this name in document order; every child for the name "*".
    virtual TSXMLEnumerator<ISXMLNode*> SelectChildren(const ZString& name) const = 0;
    // Depth first over the descendants (not this node): for each child in order, first the
    // matches inside the child, then the child itself. The first element with this name, else
    // null.
    virtual ISXMLNode* FindDescendant(const ZString& name) const = 0;
    // The same walk; an element matches when its name is `name` and its value of `attribute`
    // (empty when absent) equals `value` exactly.
    virtual ISXMLNode* FindDescendantWithAttribute(const ZString& name, const ZString& attribute,
                                                   const ZString& value) const = 0;
    // As FindDescendantWithAttribute, with the value compared without regard to ASCII letter case.
    virtual ISXMLNode* FindDescendantWithAttributeNoCase(const ZString& name, const ZString& attribute,
                                                         const ZString& value) const = 0;
    // Deletes the children, the attributes and the texts.
    virtual ~ISXMLNode() = default;
};
