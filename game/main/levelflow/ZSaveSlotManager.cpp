#include "game/main/levelflow/ZSaveSlotManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

ZString ZSaveSlotManager::GetSaveName(ESaveType type, uint8_t slot) {
    const char* prefix = type == eSaveType_AutoSave ? kAutoSavePrefix : type == eSaveType_QuickSave ? kQuickSavePrefix : "";
    char name[32];
    snprintf(name, sizeof name, "%s%u", prefix, unsigned(slot));
    return ZString::FromCString(name);
}

bool ZSaveSlotManager::AcceptsName(ESaveNameFilter filter, const ZString& name) {
    switch (filter) {
    case ESaveNameFilter::AutoOrQuickSaves: return name.StartsWith(kAutoSavePrefix) || name.StartsWith(kQuickSavePrefix);
    case ESaveNameFilter::AutoSaves: return name.StartsWith(kAutoSavePrefix);
    case ESaveNameFilter::QuickSaves: return name.StartsWith(kQuickSavePrefix);
    }
    return false;
}

void ZSaveSlotManager::SetSlotsFromNames(TArray<SSaveGameHeaderListData>& list) {
    for (SSaveGameHeaderListData& entry : list) {
        if (entry.bValid) continue;
        SSaveGameMetaData& meta = entry.Header.MetaData;
        const char* name = entry.sName.CStr();
        const char* digit = name;
        while (*digit != '\0' && (*digit < '0' || *digit > '9')) ++digit;
        meta.nSlot = *digit != '\0' ? uint8_t(strtoul(digit, nullptr, 0)) : 0;
        if (entry.sName.StartsWith(kAutoSavePrefix)) meta.eSaveType = eSaveType_AutoSave;
        else if (entry.sName.StartsWith(kQuickSavePrefix)) meta.eSaveType = eSaveType_QuickSave;
    }
}

bool ZSaveSlotManager::HasAutoSave(uint8_t slot) {
    if (m_pRequests == nullptr) return false;
    TArray<ZString> names;
    if (!m_pRequests->ListSaveNames(names)) return false;
    const ZString wanted = GetSaveName(eSaveType_AutoSave, slot);
    for (const ZString& name : names)
        if (name == wanted) return true;
    return false;
}

bool ZSaveSlotManager::LoadSlot(ESaveType type, uint8_t slot, ISaveGameRequests::LoadCallback& callback) {
    if (!m_bLoadEnabled || m_pRequests == nullptr) return false;
    return m_pRequests->RequestLoad(GetSaveName(type, slot), std::move(callback), false);
}

bool ZSaveSlotManager::LoadAutoSave(uint8_t slot, ISaveGameRequests::LoadCallback callback) {
    return LoadSlot(eSaveType_AutoSave, slot, callback);
}

bool ZSaveSlotManager::LoadQuickSave(uint8_t slot, ISaveGameRequests::LoadCallback callback) {
    return LoadSlot(eSaveType_QuickSave, slot, callback);
}

void ZSaveSlotManager::ListSaves(ESaveNameFilter filter, ISaveGameRequests::HeaderListCallback callback, bool useCache) {
    if (m_pRequests == nullptr) {
        TArray<SSaveGameHeaderListData> none;
        if (callback) callback(none);
        return;
    }
    m_pRequests->RequestHeaderList(
        [filter](const ZString& name) { return AcceptsName(filter, name); },
        [callback = std::move(callback)](TArray<SSaveGameHeaderListData>& list) {
            SetSlotsFromNames(list);
            if (callback) callback(list);
        },
        useCache);
}

void ZSaveSlotManager::UpdateSlotsFromList(const TArray<SSaveGameHeaderListData>& list) {
    const SSaveGameHeaderListData* newestAuto = nullptr;
    const SSaveGameHeaderListData* newestQuick = nullptr;
    for (const SSaveGameHeaderListData& entry : list) {
        const int64_t stamp = entry.Header.nTimeStamp;
        if (stamp <= 0) continue;
        if (entry.sName.StartsWith(kAutoSavePrefix)) {
            if (newestAuto == nullptr || stamp > newestAuto->Header.nTimeStamp) newestAuto = &entry;
        } else if (entry.sName.StartsWith(kQuickSavePrefix)) {
            if (newestQuick == nullptr || stamp > newestQuick->Header.nTimeStamp) newestQuick = &entry;
        }
    }
    if (newestAuto != nullptr) {
        m_nNewestAutoSlot = newestAuto->Header.MetaData.nSlot;
        m_nNextAutoSlot = uint8_t((m_nNewestAutoSlot + 1) & (kAutoSaveSlotCount - 1));
    }
    if (newestQuick != nullptr) m_nQuickSlot = newestQuick->Header.MetaData.nSlot;
}

void ZSaveSlotManager::RecordAutoSave(uint8_t slot) {
    m_bAutoSaveMade = true;
    m_nNewestAutoSlot = slot;
    m_nNextAutoSlot = uint8_t((slot + 1) & (kAutoSaveSlotCount - 1));
}
