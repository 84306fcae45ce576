#pragma once
// The save system's registry of named savables: each ISavable is kept under the 32-bit FNV-1a
// hash of its name ("ValueEntities", "WaveformGeneratorManager", "LevelManager", ...), in
// registration order, and asked for its record with every saved game and given it back with
// every load.
//
// SaveRecords and LoadRecords are the record steps of a save and of a load: the save asks every
// savable for its record inside one job group on job queue 4 and returns once the group (and so
// every job a savable added as its child) has finished; the load hands each savable the record
// saved under its id, then tells every savable that the load finished. Turning recorded entity
// references into entity paths and back belongs to the save system around these steps.
//
// Main thread only.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/core/string/ZString.h"

class ISavable;
class SSaveContext;
class SLoadContext;

// One savable's part of a saved game.
struct SSavableData {
    ZVariant m_EntitiesData;
    ZVariant m_Data;
    uint32_t m_nId = 0;
};

class ZSavableRegistry {
public:
    // The id of a name: FNV-1a (32-bit) over its characters.
    static uint32_t GetSavableId(const ZString& name);

    // Registers the savable under the name's id; false (nothing changed) when the savable is null
    // or the id is taken.
    bool Register(const ZString& name, ISavable* savable);
    // Removes the savable; false when it was not registered.
    bool Unregister(ISavable* savable);
    ISavable* Find(uint32_t id) const;
    uint32_t GetCount() const { return m_aSavables.Size(); }

    // Appends one record per registered savable, in registration order.
    void SaveRecords(SSaveContext& context, TArray<SSavableData>& out);
    // Hands every registered savable the record saved under its id (savables without a record are
    // not called), then calls OnLoadFinished on every savable.
    void LoadRecords(const TArray<SSavableData>& records, const SLoadContext& context);

    // The process's registry (created on first use).
    static ZSavableRegistry* GetInstance();

private:
    struct SEntry {
        ISavable* m_pSavable = nullptr;
        uint32_t m_nId = 0;
    };
    TArray<SEntry> m_aSavables;
};
