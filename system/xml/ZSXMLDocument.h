#pragma once
// The XML document component: parses into a tree of ZSXMLNode and is itself the parser's
// callback while it does.
#include <cstdint>

#include "system/xml/ISXMLDocument.h"
#include "system/xml/ISXMLParserCallback.h"
#include "system/xml/ZSXMLNode.h"

class ZSXMLDocument final : public ISXMLDocument, public ISXMLParserCallback {
public:
    ZSXMLDocument() = default;
    ~ZSXMLDocument() override; // deletes the tree
    ZSXMLDocument(const ZSXMLDocument&) = delete;
    ZSXMLDocument& operator=(const ZSXMLDocument&) = delete;

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;  // -1: not counted
    int32_t Release() override; // deletes the document; 0
    // ZSXMLDocument, ISXMLDocument and ISXMLParserCallback.
    void* QueryInterface(TypeID type) override;

    bool ParseStream(IInputStream* stream) override;
    bool ParseText(const ZString& text) override;
    ISXMLNode* GetRoot() override;
    ZString GetErrorMessage() override;
    uint32_t GetErrorLine() override;
    uint32_t GetErrorColumn() override;

    // Building, as the parser reports. A start tag makes a node under the current one (or the
    // root; a root made while a tree from before is complete replaces that tree); an end tag
    // returns to the parent; attributes and character data go to the current node.
    void StartElement(const ZString& name) override;
    void EndElement(const ZString& name) override;
    void Attribute(const ZString& name, const ZString& value) override;
    void CharacterData(const ZString& text) override;
    // Keeps the message and position for GetErrorMessage and the rest; the tree stays as built.
    void OnError(const ZString& message, uint32_t line, uint32_t column) override;

    // Deletes the tree and forgets the last error.
    void Clear();

    static TypeID StaticTypeID() { return TypeOf<ZSXMLDocument>(); }

    ZSXMLNode* m_pRoot = nullptr;    // owned
    ZSXMLNode* m_pCurrent = nullptr; // the element being filled while parsing

private:
    // Joins the gathered character data of the elements still open (after an error) to their
    // texts and leaves no element current.
    void FinishOpenElements();

    ZString m_sErrorMessage;
    uint32_t m_nErrorLine = 0;
    uint32_t m_nErrorColumn = 0;
};
