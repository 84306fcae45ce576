#pragma once
// What the save-game console commands (savegame_ListAutoSaves, savegame_ListQuickSaves,
// savegame_LoadAutosave, savegame_RequestAutosave) reach: the save slot manager and the level
// flow. The object installs itself as the commands' target while it lives (the one installed
// before comes back when it goes).
//
// Lists are printed on the debug console, one line per save:
//   "valid:{0} slot: {1}\tid: {2}\ttitle: {3}\tsize: {4}"
// with the header's valid flag, slot, the save's name, its title and its data size.
#include <cstdint>

#include "runtime/core/configvars/OnlineConfigVars.h"

class ZLevelFlow;
class ZSaveSlotManager;

class ZSaveGameCommands final : public ISaveGameCommandTarget {
public:
    ZSaveGameCommands(ZSaveSlotManager* slots, ZLevelFlow* levelFlow);
    ~ZSaveGameCommands();
    ZSaveGameCommands(const ZSaveGameCommands&) = delete;
    ZSaveGameCommands& operator=(const ZSaveGameCommands&) = delete;

    // Lists the saves whose names begin with the first prefixLength characters of prefix.
    void ListSaves(const char* prefix, uint32_t prefixLength) override;
    // The newest auto-save slot of the slot manager.
    uint8_t GetLastAutosaveSlot() override;
    // Loads "AutoSave<slot>" when it exists; otherwise starts a level load without a save game.
    void LoadAutosave(uint8_t slot) override;
    // Sets the level flow's autosave request (when a level runs, the local player exists and no
    // save is pending).
    void RequestAutosave() override;

private:
    ZSaveSlotManager* m_pSlots;
    ZLevelFlow* m_pLevelFlow;
    ISaveGameCommandTarget* m_pPrevious;
};
