#pragma once
// A console command: a named callback that receives the words it was run with (its name first)
// and its user data.
#include "runtime/core/config/ZConfigCommand.h"

using ConfigCommandCallback = void (*)(int32_t argc, const char* const* argv, void* userData);

class ZConfigCommandCB : public ZConfigCommand {
public:
    ZConfigCommandCB(const char* name, ConfigCommandCallback callback)
        : ZConfigCommandCB(HashConfigName(name), callback) {}
    ZConfigCommandCB(uint32_t nameHash, ConfigCommandCallback callback) : ZConfigCommand(nameHash) {
        m_pUserData = nullptr;
        m_pCallback = callback;
    }

    EConfigCommandType GetType() const override { return eConfigType_Command; }
    // Calls the callback with exactly these words, whatever their count; no callback does nothing.
    void Execute(int32_t argc, const char* const* argv) override;

    void* m_pUserData;
    ConfigCommandCallback m_pCallback;
};
static_assert(sizeof(ZConfigCommandCB) == 40);
