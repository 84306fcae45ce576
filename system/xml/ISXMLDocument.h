#pragma once
// The "System.XML.Document" component: a tree of element nodes built by parsing. Singly owned:
// AddRef answers -1 and Release deletes the document with every node.
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"
#include "system/io/IInputStream.h"
#include "system/xml/ISXMLNode.h"

class ISXMLDocument : public IComponentInterface {
public:
    // Parses the stream into this document. The tree of an earlier parse is deleted first. A
    // parse that fails keeps the part of the tree built before the error and answers false.
    virtual bool ParseStream(IInputStream* stream) = 0;
    // The same for a text (the empty text answers false: "no element found").
    virtual bool ParseText(const ZString& text) = 0;
    // The root element; null before a parse.
    virtual ISXMLNode* GetRoot() = 0;
    // The last parse's error: the parser's message (empty after a successful parse), the line
    // (from 1) and the column (from 0).
    virtual ZString GetErrorMessage() = 0;
    virtual uint32_t GetErrorLine() = 0;
    virtual uint32_t GetErrorColumn() = 0;

    static TypeID StaticTypeID() { return TypeOf<ISXMLDocument>(); }
};
