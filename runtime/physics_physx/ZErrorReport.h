#pragma once
// ZErrorReport: the error callback given to the physics kit's foundation. Every error, warning and
// diagnostic of the kit becomes one line on the engine's debug output; the report never stops the
// program and never answers the kit.
#include <cstdint>

#include "platform/physics/PhysicsFoundation.h"
#include "runtime/core/string/ZString.h"

class ZErrorReport final : public platform::PhysicsErrorCallback {
public:
    void reportError(uint32_t code, const char* message, const char* fileName, int line) override;

    // The names of the code's bits, each followed by a blank ("DbgWarning InvalidOp " for 0x0A).
    static ZString CodeText(uint32_t code);
    // "PhysX: [codes] message - file: "file", at line: line\n".
    static ZString FormatLine(uint32_t code, const char* message, const char* fileName, int line);
};

extern ZErrorReport* g_pErrorReport;
