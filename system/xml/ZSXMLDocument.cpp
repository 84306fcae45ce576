#include "system/xml/ZSXMLDocument.h"

#include <cstddef>

#include "runtime/core/io/ZBufferInputStream.h"
#include "runtime/core/io/ZSharedBuffer.h"
#include "runtime/core/memory/MemoryManager.h"
#include "system/xml/ZSXMLParser.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(ZSXMLDocument, m_pRoot) == 16); // after the two interface table pointers
static_assert(offsetof(ZSXMLDocument, m_pCurrent) == 24);
#pragma GCC diagnostic pop

ZSXMLDocument::~ZSXMLDocument() { DeleteObject(m_pRoot); }

ZVariantRef ZSXMLDocument::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

int32_t ZSXMLDocument::AddRef() { return ReturnMinusOne(); }

int32_t ZSXMLDocument::Release() {
    DeleteObject(this);
    return 0;
}

void* ZSXMLDocument::QueryInterface(TypeID type) {
    if (type == nullptr) return nullptr;
    if (type == StaticTypeID()) return this;
    if (type == ISXMLDocument::StaticTypeID()) return static_cast<ISXMLDocument*>(this);
    if (type == TypeOf<ISXMLParserCallback>()) return static_cast<ISXMLParserCallback*>(this);
    return nullptr;
}

void ZSXMLDocument::Clear() {
    DeleteObject(m_pRoot);
    m_pRoot = nullptr;
    m_pCurrent = nullptr;
    m_sErrorMessage = ZString();
    m_nErrorLine = 0;
    m_nErrorColumn = 0;
}

bool ZSXMLDocument::ParseStream(IInputStream* stream) {
    // A document holds the tree of its last parse only: the earlier tree goes first.
    Clear();
    ZSXMLParser parser;
    const bool parsed = parser.Parse(stream, this);
    FinishOpenElements();
    return parsed;
}

bool ZSXMLDocument::ParseText(const ZString& text) {
    ZSharedBuffer* buffer = nullptr;
    if (!text.IsEmpty() && !ZSharedBuffer::Resize(buffer, text.CStr(), text.Length())) {
        Clear();
        OnError(ZString::FromLiteral("out of memory"), 0, 0);
        return false;
    }
    ZBufferInputStream* stream = CreateBufferInputStream(buffer);
    const bool parsed = ParseStream(stream);
    stream->Release();
    ZSharedBuffer::Release(buffer);
    return parsed;
}

ISXMLNode* ZSXMLDocument::GetRoot() { return m_pRoot; }
ZString ZSXMLDocument::GetErrorMessage() { return m_sErrorMessage; }
uint32_t ZSXMLDocument::GetErrorLine() { return m_nErrorLine; }
uint32_t ZSXMLDocument::GetErrorColumn() { return m_nErrorColumn; }

void ZSXMLDocument::StartElement(const ZString& name) {
    ZSXMLNode* node = NewObject<ZSXMLNode>(name, m_pCurrent);
    if (m_pCurrent != nullptr) {
        m_pCurrent->AppendChild(node);
    } else {
        DeleteObject(m_pRoot);
        m_pRoot = node;
    }
    m_pCurrent = node;
}

void ZSXMLDocument::EndElement(const ZString&) {
    if (m_pCurrent == nullptr) return;
    m_pCurrent->FinishText();
    m_pCurrent = m_pCurrent->m_pParent;
}

void ZSXMLDocument::Attribute(const ZString& name, const ZString& value) {
    if (m_pCurrent != nullptr) m_pCurrent->SetAttribute(name, value);
}

void ZSXMLDocument::CharacterData(const ZString& text) {
    if (m_pCurrent != nullptr) m_pCurrent->AppendText(text);
}

void ZSXMLDocument::OnError(const ZString& message, uint32_t line, uint32_t column) {
    m_sErrorMessage = message;
    m_nErrorLine = line;
    m_nErrorColumn = column;
}

void ZSXMLDocument::FinishOpenElements() {
    for (ZSXMLNode* node = m_pCurrent; node != nullptr; node = node->m_pParent) node->FinishText();
    m_pCurrent = nullptr;
}
