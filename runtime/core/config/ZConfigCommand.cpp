#include "runtime/core/config/ZConfigCommand.h"

#include "platform/os/DebugOutput.h"
#include "platform/os/RecursiveMutex.h"
#include "runtime/core/memory/NamedSingletons.h"

ZConfigCommand::ZConfigCommand(uint32_t nameHash) : m_nNameHash(nameHash), m_pNext(nullptr) {
    // Runs in static initialisers: the table and its lock come into being on first use.
    platform::ScopedLock<platform::RecursiveMutex> guard(GetNamedSingletonLock());
    m_pNext = static_cast<ZConfigCommand*>(FindNamedSingleton(kConfigCommandListName));
    if (!RegisterNamedSingleton(kConfigCommandListName, static_cast<void*>(this))) {
        // Only possible when the first config object meets a full table; it stays unlinked.
        platform::DebugOutputF("ZConfigCommand: config object 0x%08X not registered\n", nameHash);
    }
}

ZConfigCommand* GetConfigCommandList() {
    platform::ScopedLock<platform::RecursiveMutex> guard(GetNamedSingletonLock());
    return static_cast<ZConfigCommand*>(FindNamedSingleton(kConfigCommandListName));
}

ZConfigCommand* FindConfigCommand(uint32_t hash) {
    // Objects are only ever prepended, so the walk needs no lock once the head is read.
    for (ZConfigCommand* command = GetConfigCommandList(); command != nullptr; command = command->GetNext()) {
        if (command->GetNameHash() == hash) return command;
    }
    return nullptr;
}

ZConfigCommand* FindConfigCommandByName(const char* name) {
    return FindConfigCommand(HashConfigName(name));
}

ZConfigCommand* ExecuteConfigCommand(const char* name, const char* value) {
    if (name == nullptr) return nullptr;
    ZConfigCommand* command = FindConfigCommandByName(name);
    if (command == nullptr) return nullptr;
    const char* words[2] = {name, value};
    command->Execute(2, words);
    return command;
}
