#pragma once
// A float config variable. Setting it from text reads the text as the C library's atof does and
// narrows the result to 32 bits; text that is no number gives 0.
#include "runtime/core/config/ZConfigCommand.h"

class ZConfigFloat : public ZConfigCommand {
public:
    ZConfigFloat(const char* name, float defaultValue) : ZConfigFloat(HashConfigName(name), defaultValue) {}
    ZConfigFloat(uint32_t nameHash, float defaultValue) : ZConfigCommand(nameHash) { m_fValue = defaultValue; }

    EConfigCommandType GetType() const override { return eConfigType_Float; }
    // With two words or more sets the value from the second; with fewer does nothing.
    void Execute(int32_t argc, const char* const* argv) override;

    float GetValue() const { return m_fValue; }
    void SetValue(float value) { m_fValue = value; }

    float m_fValue;
};
static_assert(sizeof(ZConfigFloat) == 32);

// The text read as atof reads it, narrowed to 32 bits (beyond the float range: an infinity of
// the same sign); null reads as empty.
float ParseConfigFloat(const char* text);
