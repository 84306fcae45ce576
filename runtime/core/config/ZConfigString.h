#pragma once
// A text config variable of up to 255 characters. Setting it copies the text with a bounded
// copy: a text of 256 characters or more leaves the value empty.
#include "runtime/core/config/ZConfigCommand.h"

class ZConfigString : public ZConfigCommand {
public:
    static constexpr int32_t kCapacity = 256; // bytes, with the terminating zero

    ZConfigString(const char* name, const char* defaultValue) : ZConfigString(HashConfigName(name), defaultValue) {}
    ZConfigString(uint32_t nameHash, const char* defaultValue) : ZConfigCommand(nameHash) { SetValue(defaultValue); }

    EConfigCommandType GetType() const override { return eConfigType_String; }
    // With two words or more copies the second; with fewer does nothing.
    void Execute(int32_t argc, const char* const* argv) override;

    const char* GetValue() const { return m_szValue; }
    // Copies the text whole when it fits (255 characters at most), else empties the value;
    // null empties it too.
    void SetValue(const char* text);

    char m_szValue[kCapacity];
};
static_assert(sizeof(ZConfigString) == 24 + 256);
