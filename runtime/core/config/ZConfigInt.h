#pragma once
// An integer config variable. Setting it from text reads the text as a decimal number the way
// the C library's atol does: leading white space, an optional sign, digits up to the first
// character that is no digit; no digits give 0. A number beyond the 32-bit range gives the
// nearest 32-bit limit.
#include "runtime/core/config/ZConfigCommand.h"

class ZConfigInt : public ZConfigCommand {
public:
    ZConfigInt(const char* name, int32_t defaultValue) : ZConfigInt(HashConfigName(name), defaultValue) {}
    ZConfigInt(uint32_t nameHash, int32_t defaultValue) : ZConfigCommand(nameHash) { m_nValue = defaultValue; }

    EConfigCommandType GetType() const override { return eConfigType_Int; }
    // With two words or more sets the value from the second; with fewer does nothing.
    void Execute(int32_t argc, const char* const* argv) override;

    int32_t GetValue() const { return m_nValue; }
    void SetValue(int32_t value) { m_nValue = value; }

    int32_t m_nValue;
};
static_assert(sizeof(ZConfigInt) == 32);

// The text read as atol reads it, limited to the 32-bit range; null reads as empty.
int32_t ParseConfigInt(const char* text);
