#include "runtime/core/configvars/OnlineConfigVars.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<ISaveGameCommandTarget*> s_pSaveGameTarget{nullptr};

void ListAutoSaves(int32_t, const char* const*, void*) {
    if (ISaveGameCommandTarget* target = GetSaveGameCommandTarget()) target->ListSaves("AutoSave", 8);
}

void ListQuickSaves(int32_t, const char* const*, void*) {
    if (ISaveGameCommandTarget* target = GetSaveGameCommandTarget()) target->ListSaves("QuickSave", 9);
}

void LoadAutosave(int32_t argc, const char* const* argv, void*) {
    ISaveGameCommandTarget* target = GetSaveGameCommandTarget();
    if (target == nullptr) return;
    uint8_t slot;
    if (argc >= 2 && argv != nullptr && argv[1] != nullptr) {
        slot = static_cast<uint8_t>(strtoul(argv[1], nullptr, 0));
    } else {
        slot = target->GetLastAutosaveSlot();
    }
    target->LoadAutosave(slot);
}

void RequestAutosave(int32_t, const char* const*, void*) {
    if (ISaveGameCommandTarget* target = GetSaveGameCommandTarget()) target->RequestAutosave();
}

} // namespace

ISaveGameCommandTarget* SetSaveGameCommandTarget(ISaveGameCommandTarget* target) {
    return s_pSaveGameTarget.exchange(target, std::memory_order_acq_rel);
}

ISaveGameCommandTarget* GetSaveGameCommandTarget() { return s_pSaveGameTarget.load(std::memory_order_acquire); }

// Online services and contracts.
ZConfigInt g_online_metricsVerbosity("online_metricsVerbosity", 0);
ZConfigInt g_OnlineResources_Disable("OnlineResources_Disable", 0);
ZConfigInt g_OnlineResources_ForceOfflineOnFailure("OnlineResources_ForceOfflineOnFailure", 1);
ZConfigString g_online_VersionConfigDomain("online_VersionConfigDomain", kDefaultVersionConfigDomain);
ZConfigString g_online_VersionConfigName("online_VersionConfigName", "pc-prod");
ZConfigString g_online_EpicDevId("online_EpicDevId", "");
ZConfigString g_online_EpicDevToken("online_EpicDevToken", "");
ZConfigString g_contracts_ForcedContractId("contracts_ForcedContractId", "");
ZConfigString g_contracts_ForcedEngineMode("contracts_ForcedEngineMode", "");
ZConfigString g_contracts_ForcedGameMode("contracts_ForcedGameMode", "");

// Save-game commands.
ZConfigCommandCB g_savegame_ListAutoSaves("savegame_ListAutoSaves", &ListAutoSaves);
ZConfigCommandCB g_savegame_ListQuickSaves("savegame_ListQuickSaves", &ListQuickSaves);
ZConfigCommandCB g_savegame_LoadAutosave("savegame_LoadAutosave", &LoadAutosave);
ZConfigCommandCB g_savegame_RequestAutosave("savegame_RequestAutosave", &RequestAutosave);
