#include "game/main/levelflow/ZSaveGameCommands.h"

#include <cstring>
#include <string>

#include "game/main/levelflow/ZLevelFlow.h"
#include "game/main/levelflow/ZSaveSlotManager.h"
#include "game/utilities/ZDebugConsole.h"
#include "runtime/core/string/ZStringFormat.h"

ZSaveGameCommands::ZSaveGameCommands(ZSaveSlotManager* slots, ZLevelFlow* levelFlow)
    : m_pSlots(slots), m_pLevelFlow(levelFlow), m_pPrevious(SetSaveGameCommandTarget(this)) {}

ZSaveGameCommands::~ZSaveGameCommands() {
    if (GetSaveGameCommandTarget() == this) SetSaveGameCommandTarget(m_pPrevious);
}

void ZSaveGameCommands::ListSaves(const char* prefix, uint32_t prefixLength) {
    if (prefix == nullptr) return;
    const std::string wanted(prefix, strnlen(prefix, prefixLength));
    // The slot manager offers the two prefixes the commands use; its list is then cut to the
    // prefix given, so that any other prefix lists only what it matches.
    const ESaveNameFilter filter = wanted.rfind(ZSaveSlotManager::kQuickSavePrefix, 0) == 0
                                       ? ESaveNameFilter::QuickSaves
                                   : wanted.rfind(ZSaveSlotManager::kAutoSavePrefix, 0) == 0
                                       ? ESaveNameFilter::AutoSaves
                                       : ESaveNameFilter::AutoOrQuickSaves;
    m_pSlots->ListSaves(
        filter,
        [wanted](TArray<SSaveGameHeaderListData>& list) {
            for (const SSaveGameHeaderListData& entry : list) {
                if (!entry.sName.StartsWith(wanted.c_str())) continue;
                const ZString line = ZString::FormatArgs(ZString::FromCString(kSaveHeaderLineFormat), entry.bValid,
                                                         int32_t(entry.Header.MetaData.nSlot), entry.sName,
                                                         entry.Header.MetaData.sContractTitle,
                                                         entry.Header.nSize);
                DebugConsolePrint(line.CStr());
            }
        },
        false);
}

uint8_t ZSaveGameCommands::GetLastAutosaveSlot() { return m_pSlots->GetNewestAutoSlot(); }

void ZSaveGameCommands::LoadAutosave(uint8_t slot) {
    if (m_pSlots->HasAutoSave(slot)) m_pSlots->LoadAutoSave(slot, nullptr);
    else m_pLevelFlow->RequestLevelLoadWithoutSave();
}

void ZSaveGameCommands::RequestAutosave() { m_pLevelFlow->RequestAutosave(); }
