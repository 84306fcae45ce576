#pragma once
// The online services, the store login, forced contracts and the save-game console commands.
//
// Code that reads one of these every frame reads its value member directly (m_nValue, m_fValue,
// m_szValue); text sources (console, INI "ConsoleCmd" lines, the command line) reach them by name.
#include "runtime/core/config/ZConfigInt.h"
#include "runtime/core/config/ZConfigString.h"
#include "runtime/core/config/ZConfigCommandCB.h"


// The default host of the online version configuration service: a reserved name that never
// resolves, so nothing is requested until an INI file or the command line names the real host.
inline constexpr const char* kDefaultVersionConfigDomain = "versionconfig.vantor3.invalid";

// The console line of one save header, filled with the header's valid flag, slot, save id, title
// and size ("{0}" to "{4}").
inline constexpr const char* kSaveHeaderLineFormat = "valid:{0} slot: {1}\tid: {2}\ttitle: {3}\tsize: {4}";

// What the save-game console commands ask of the level flow and the save slot manager, which
// install themselves here when they start. Without a target the commands do nothing.
class ISaveGameCommandTarget {
public:
    // Asks for the headers of every save whose name begins with the first prefixLength characters
    // of prefix (case-sensitive) and prints one kSaveHeaderLineFormat line per header on the debug
    // console when the list arrives (nothing when there is none).
    virtual void ListSaves(const char* prefix, uint32_t prefixLength) = 0;
    // The slot of the last autosave, used when savegame_LoadAutosave is given no slot.
    virtual uint8_t GetLastAutosaveSlot() = 0;
    // Loads the save "AutoSave" followed by the slot number when it exists; otherwise starts a
    // level load without a save game.
    virtual void LoadAutosave(uint8_t slot) = 0;
    // When a level runs and the local player entity exists, sets the autosave request unless a
    // save is already pending.
    virtual void RequestAutosave() = 0;

protected:
    ~ISaveGameCommandTarget() = default;
};

// Installs the target (null removes it); returns the previous one.
ISaveGameCommandTarget* SetSaveGameCommandTarget(ISaveGameCommandTarget* target);
ISaveGameCommandTarget* GetSaveGameCommandTarget();

// ---- online services and contracts ---------------------------------------------------------------

// Online core (metrics manager): -1 suppresses every metrics event that the metrics manager would
// send; the manager overwrites the value with the number that the back end's configuration gives;
// a gameplay UI data provider reads it as a number
extern ZConfigInt g_online_metricsVerbosity;
// Online core and Web service client: non-zero skips downloading and mounting the online (dynamic)
// resource packages
extern ZConfigInt g_OnlineResources_Disable;
// Online core and Web service client: non-zero makes a failure to save or load the dynamic
// resources an online error that ends the online session ("Saving dynamic resources FAILED: Could
// not write entire dynamic resource package to file '{0}'.", "Saving dynamic resources FAILED:
// '{0}'", "Loading Online Repository FAILED: Some repo resource references were not on the
// resource container or the actual data was malformed."); zero lets the game go on without them
extern ZConfigInt g_OnlineResources_ForceOfflineOnFailure;
// Online core: host from which the online version configuration is requested
extern ZConfigString g_online_VersionConfigDomain;
// Online core, Web service client, Contract session: name of the online version configuration,
// sent with the authentication and configuration requests and reported as
// "OnlineVersionConfigName"
extern ZConfigString g_online_VersionConfigName;
// Platform services (store login): when both this and online_EpicDevToken are non-empty, the store
// login uses the developer-credential login kind with this value as the address of the store's
// developer authentication tool; the application accepts it on the command line
extern ZConfigString g_online_EpicDevId;
// Platform services (store login): the credential name for that login
extern ZConfigString g_online_EpicDevToken;
// Contract session: a non-empty id makes the contracts manager treat the session as a forced
// contract (except while the game is in states 38, 41 or 43); the force-contract entity
// (ZForceContractEntity) writes its contract id here and marks a forced contract unless the id is
// empty or "00000000-0000-0000-0000-000000000000"
extern ZConfigString g_contracts_ForcedContractId;
// Contract session: the force-contract entity clears it; otherwise read only by name (config
// variable entities and conditions)
extern ZConfigString g_contracts_ForcedEngineMode;
// Contract session: the force-contract entity clears it; otherwise read only by name (config
// variable entities and conditions)
extern ZConfigString g_contracts_ForcedGameMode;

// ---- save-game commands ----------------------------------------------------------------------

// Lists the autosaves (names beginning with "AutoSave") on the debug console.
extern ZConfigCommandCB g_savegame_ListAutoSaves;
// Lists the quick saves (names beginning with "QuickSave") on the debug console.
extern ZConfigCommandCB g_savegame_ListQuickSaves;
// Loads an autosave: the slot is the first argument read as strtoul reads it (decimal, "0x"
// hexadecimal, a leading 0 octal) and kept as an 8-bit number; without one, the last autosave.
extern ZConfigCommandCB g_savegame_LoadAutosave;
// Requests an autosave.
extern ZConfigCommandCB g_savegame_RequestAutosave;
