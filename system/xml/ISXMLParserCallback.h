#pragma once
// What an XML parse reports, in document order: each start tag (its name, then each attribute),
// character data, each end tag, and at most one error. Texts are interned ZStrings in UTF-8.
#include <cstdint>

#include "runtime/core/string/ZString.h"

class ISXMLParserCallback {
public:
    virtual void StartElement(const ZString& name) = 0;
    virtual void EndElement(const ZString& name) = 0;
    virtual void Attribute(const ZString& name, const ZString& value) = 0;
    virtual void CharacterData(const ZString& text) = 0;
    // The parser's message and position (line counted from 1, column from 0). Does nothing
    // unless overridden.
    virtual void OnError(const ZString& message, uint32_t line, uint32_t column) {
        (void)message;
        (void)line;
        (void)column;
    }
    virtual ~ISXMLParserCallback() = default;
};
