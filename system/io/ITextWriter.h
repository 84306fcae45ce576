#pragma once
// Writes text to an output stream (ZTextWriter, component "System.IO.TextWriter"). Singly owned:
// AddRef answers -1 and Release deletes the object. Operations after the five of
// IComponentInterface, in slot order; each answers true when the stream took every byte.
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/string/ZString.h"
#include "system/io/IOutputStream.h"

class ITextWriter : public IComponentInterface {
public:
    // The stream written to (the writer keeps its reference).
    virtual IOutputStream* GetStream() = 0;
    virtual bool Write(const void* buffer, int64_t count) = 0;
    // The string's characters, without terminator.
    virtual bool WriteString(const ZString& text) = 0;
    // The string's characters, then "\r\n".
    virtual bool WriteLine(const ZString& text) = 0;
    // printf-formatted text (at most 4095 characters; longer text is cut); a formatting error
    // writes nothing and answers false.
    virtual bool Printf(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    // As Printf, and the text also goes to the debugger output.
    virtual bool PrintfAndLog(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;

    static TypeID StaticTypeID() { return TypeOf<ITextWriter>(); }
};
