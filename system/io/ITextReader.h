#pragma once
// Reads text line by line from an input stream (ZTextReader, component "System.IO.TextReader").
// Singly owned: AddRef answers -1 and Release deletes the object. Operations after the five of
// IComponentInterface, in slot order.
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/string/ZString.h"
#include "system/io/IInputStream.h"

class ITextReader : public IComponentInterface {
public:
    // The stream read from (the reader keeps its reference).
    virtual IInputStream* GetStream() = 0;
    // The next line, without its line feed; true when a line feed ended it, false when the data
    // ended or a zero byte stopped it (a last line without line feed still comes, with false).
    virtual bool ReadLine(ZString& line) = 0;
    // Answers false; kept for its slot.
    virtual bool Reserved() = 0;

    static TypeID StaticTypeID() { return TypeOf<ITextReader>(); }
};
