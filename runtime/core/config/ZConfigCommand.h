#pragma once
// Config variables and console commands.
//
// Every config variable (ZConfigInt, ZConfigFloat, ZConfigString) and console command
// (ZConfigCommandCB) is a static object; its constructor links it into one process-wide list,
// kept under the named singleton "base.config.vars", before main runs:
//
//   static ZConfigInt s_ShowProfileIndicator("UI_ShowProfileIndicator", 0);
//   ...
//   ExecuteConfigCommand("ui_showprofileindicator", "1");   // sets it to 1
//   if (s_ShowProfileIndicator.m_nValue != 0) ...
//
// The list keeps only the hash of each name (HashConfigName), never the name: lookup is by hash,
// so names differing only in the case of 'A'-'Z' are the same variable, and two names of equal
// hash are not told apart (the newer object hides the older). Objects are never unlinked or
// destroyed; the list only grows. Values are plain fields that their owners read directly.
#include <cstdint>

#include "runtime/core/string/AsciiCase.h"
#include "runtime/core/string/HashFnv1a.h"

// The named singleton that holds the newest object of the list.
inline constexpr const char* kConfigCommandListName = "base.config.vars";

// The name hash: the engine's byte hash (HashFnv1a.h), 32-bit FNV-1a over the bytes of the name,
// each taken as a signed 8-bit value widened to 32 bits (0x80..0xFF give 0xFFFFFF80..0xFFFFFFFF),
// 'A'-'Z' folded to 'a'-'z' first. Usable at compile time. A null name hashes like the empty name.
constexpr uint32_t HashConfigName(const char* name) {
    uint32_t h = kFnv1aOffsetBasis;
    if (name == nullptr) return h;
    for (; *name != '\0'; ++name) h = HashByteFnv1a(h, FoldAsciiCase(*name));
    return h;
}
static_assert(HashConfigName("ts_Quality") == 0x9083A1FEu);
static_assert(HashConfigName("TS_QUALITY") == 0x9083A1FEu);

// The kind of a config object, as GetType reports it.
enum EConfigCommandType : int32_t {
    eConfigType_Float = 0,
    eConfigType_Int = 1,
    eConfigType_String = 2,
    eConfigType_Command = 3,
};

class ZConfigCommand {
public:
    // Links the object into the list as its new head. The subclass sets its default value after.
    explicit ZConfigCommand(uint32_t nameHash);
    ZConfigCommand(const ZConfigCommand&) = delete;
    ZConfigCommand& operator=(const ZConfigCommand&) = delete;

    virtual EConfigCommandType GetType() const { return eConfigType_Command; }
    // argv[0] is the name as typed, argv[1..argc-1] the arguments. argv may be null when argc
    // is 0 or less; an entry may be null, which reads as an empty word.
    virtual void Execute(int32_t argc, const char* const* argv) = 0;

    uint32_t GetNameHash() const { return m_nNameHash; }
    // The object registered just before this one; null for the oldest.
    ZConfigCommand* GetNext() const { return m_pNext; }

protected:
    // Objects live for the whole process and are never destroyed through the base.
    ~ZConfigCommand() = default;

private:
    uint32_t m_nNameHash;
    ZConfigCommand* m_pNext;
};
static_assert(sizeof(ZConfigCommand) == 24);

// The newest object of the list, or null when none is registered.
ZConfigCommand* GetConfigCommandList();

// The newest object whose name hash equals hash, or null.
ZConfigCommand* FindConfigCommand(uint32_t hash);

// FindConfigCommand(HashConfigName(name)).
ZConfigCommand* FindConfigCommandByName(const char* name);

// Finds the object of name and runs its Execute with the two words (name, value); value is
// passed through unchanged. Returns the object, or null (and does nothing) when the name is
// unknown or null.
ZConfigCommand* ExecuteConfigCommand(const char* name, const char* value);
