#include "runtime/physics_physx/ZErrorReport.h"

#include <cstdio>

#include "runtime/core/module/DebugPrintf.h"
#include "runtime/core/string/ZStringFormat.h"

ZErrorReport* g_pErrorReport = nullptr;

ZString ZErrorReport::CodeText(uint32_t code) {
    static const char* const kNames[8] = {"DbgInfo ",  "DbgWarning ",    "InvalidParam ", "InvalidOp ",
                                          "OutOfMem ", "InternalError ", "Abort ",        "PerfWarning "};
    char text[128];
    size_t length = 0;
    for (uint32_t bit = 0; bit < 8; ++bit) {
        if (!(code & (1u << bit))) continue;
        for (const char* c = kNames[bit]; *c != 0; ++c) text[length++] = *c;
    }
    return ZString::FromBytes(text, uint32_t(length));
}

ZString ZErrorReport::FormatLine(uint32_t code, const char* message, const char* fileName, int line) {
    const ZString codes = CodeText(code);
    const ZString text = ZString::FromCString(message != nullptr ? message : "");
    const ZString file = ZString::FromCString(fileName != nullptr ? fileName : "");
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", line);
    const ZString number = ZString::FromCString(digits);
    return ZString::FormatArgs("PhysX: [{0}] {1} - file: \"{2}\", at line: {3}\n"_zs, codes, text, file, number);
}

void ZErrorReport::reportError(uint32_t code, const char* message, const char* fileName, int line) {
    const ZString text = FormatLine(code, message, fileName, line);
    DebugPrintf("%s", text.CStr());
}
