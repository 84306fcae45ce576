#pragma once
// The "System.XML.Parser" component: parses the XML read from an input stream and reports it to
// a callback. It keeps nothing between calls. Singly owned: AddRef answers -1 and Release
// deletes it.
#include "runtime/core/module/IComponentInterface.h"
#include "system/io/IInputStream.h"
#include "system/xml/ISXMLParserCallback.h"

class ISXMLParser : public IComponentInterface {
public:
    // Reads the stream in pieces of up to 4096 bytes while it is open, then ends the document.
    // True for a well-formed document. For malformed XML (also a stream that is absent, closed
    // or empty: "no element found") the callback's OnError gets the parser's message and
    // position and the answer is false. False without calling anything for a null callback.
    virtual bool Parse(IInputStream* stream, ISXMLParserCallback* callback) = 0;

    static TypeID StaticTypeID() { return TypeOf<ISXMLParser>(); }
};
