#pragma once
// The save slot manager: turns numbered auto-save and quick-save slots into named saves of the
// save system ("AutoSave3", "QuickSave0"), keeps whether saving and loading are allowed right
// now, which auto-save slot is the newest and which comes next (auto saves rotate through eight
// slots), the last quick-save slot and how many saves the current game still allows, and offers
// save lists filtered to the slot saves.
//
// The save system does the work behind it: it lists headers, loads saves and knows the names of
// the stored saves (ISaveGameRequests). It installs itself with SetRequests; until it does, every
// list comes back empty, no save exists and every load is refused.
//
// Load enabling: a load the save system accepts clears the load-enabled flag for as long as it
// runs and sets it again at its end (SetLoadEnabled); the level flow sets and clears it as levels
// start and end. It starts cleared.
//
// Runs on the main thread, like the level flow and the console commands that use it.
#include <cstdint>
#include <functional>

#include "game/main/levelflow/SaveGameRecords.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"

// What the save slot manager asks of the save system.
class ISaveGameRequests {
public:
    using NameFilter = std::function<bool(const ZString& name)>;
    using HeaderListCallback = std::function<void(TArray<SSaveGameHeaderListData>& list)>;
    // Called with the load's status code once the load has ended.
    using LoadCallback = std::function<void(int32_t status)>;

    // Queues a list of the headers of every save whose name the filter accepts; the callback
    // gets the list, in the store's order, once it has been read.
    virtual void RequestHeaderList(NameFilter filter, HeaderListCallback callback, bool useCache) = 0;
    // Queues the load of the named save. False when the request is dropped (the callback is then
    // never called).
    virtual bool RequestLoad(const ZString& name, LoadCallback callback, bool urgent) = 0;
    // The names of all stored saves, as the platform's save-game store lists them. False when
    // the listing fails.
    virtual bool ListSaveNames(TArray<ZString>& names) = 0;

protected:
    ~ISaveGameRequests() = default;
};

// The name filters offered for lists. A name shorter than the prefix never matches.
enum class ESaveNameFilter {
    AutoOrQuickSaves,  // names beginning with "AutoSave" or "QuickSave"
    AutoSaves,         // names beginning with "AutoSave"
    QuickSaves,        // names beginning with "QuickSave"
};

class ZSaveSlotManager {
public:
    static constexpr uint8_t kNoSlot = 0xFF;
    static constexpr uint8_t kAutoSaveSlotCount = 8;
    static constexpr const char* kAutoSavePrefix = "AutoSave";
    static constexpr const char* kQuickSavePrefix = "QuickSave";

    explicit ZSaveSlotManager(ISaveGameRequests* requests = nullptr) : m_pRequests(requests) {}

    void SetRequests(ISaveGameRequests* requests) { m_pRequests = requests; }
    ISaveGameRequests* GetRequests() const { return m_pRequests; }

    // The name of a slot save: "AutoSave" for auto saves, "QuickSave" for quick saves and no
    // prefix for other types, followed by the slot as a decimal number.
    static ZString GetSaveName(ESaveType type, uint8_t slot);
    // Whether the name begins with the filter's prefix (case-sensitive).
    static bool AcceptsName(ESaveNameFilter filter, const ZString& name);
    // For every entry whose header could not be used: the slot from the first decimal digit of
    // its name on (read as the C library reads an unsigned number of base 0; no digit gives 0),
    // and the type from its prefix (auto or quick save). Entries with a valid header keep theirs.
    static void SetSlotsFromNames(TArray<SSaveGameHeaderListData>& list);

    // Whether the save "AutoSave" followed by the slot is among the stored saves; false when the
    // listing fails or there is no save system.
    bool HasAutoSave(uint8_t slot);
    // While loading is enabled: queues the load of "AutoSave" or "QuickSave" followed by the slot
    // (not urgent) and answers true. Otherwise, or when the save system drops the request, false.
    bool LoadAutoSave(uint8_t slot, ISaveGameRequests::LoadCallback callback);
    bool LoadQuickSave(uint8_t slot, ISaveGameRequests::LoadCallback callback);
    // Queues a list of the slot saves the filter accepts; when it arrives, the slots and types of
    // entries without a usable header are taken from their names and the callback gets the list.
    // Without a save system the callback gets an empty list at once.
    void ListSaves(ESaveNameFilter filter, ISaveGameRequests::HeaderListCallback callback, bool useCache);
    // Takes the newest auto save and quick save of a list: for names beginning with "AutoSave" the
    // entry with the largest time stamp gives the newest auto slot and the next one after it
    // (modulo 8); for "QuickSave" the quick slot. Ties keep the earlier entry; time stamps of 0 or
    // less never count.
    void UpdateSlotsFromList(const TArray<SSaveGameHeaderListData>& list);
    // An auto save into the slot succeeded: it is the newest, the next one goes to the slot after
    // it (modulo 8), so that "AutoSave0" to "AutoSave7" are reused in turn.
    void RecordAutoSave(uint8_t slot);

    bool IsSaveEnabled() const { return m_bSaveEnabled; }
    void SetSaveEnabled(bool enabled) { m_bSaveEnabled = enabled; }
    bool IsLoadEnabled() const { return m_bLoadEnabled; }
    void SetLoadEnabled(bool enabled) { m_bLoadEnabled = enabled; }
    bool IsAutoSaveMade() const { return m_bAutoSaveMade; }
    void SetAutoSaveMade(bool made) { m_bAutoSaveMade = made; }
    uint8_t GetNextAutoSlot() const { return m_nNextAutoSlot; }
    uint8_t GetNewestAutoSlot() const { return m_nNewestAutoSlot; }
    uint8_t GetQuickSlot() const { return m_nQuickSlot; }
    // -1: no limit; 0: the save limit is reached.
    int32_t GetSavesRemaining() const { return m_nSavesRemaining; }
    void SetSavesRemaining(int32_t remaining) { m_nSavesRemaining = remaining; }

private:
    bool LoadSlot(ESaveType type, uint8_t slot, ISaveGameRequests::LoadCallback& callback);

    ISaveGameRequests* m_pRequests;
    bool m_bSaveEnabled = true;
    bool m_bLoadEnabled = false;
    bool m_bAutoSaveMade = false;
    uint8_t m_nNextAutoSlot = 0;
    uint8_t m_nNewestAutoSlot = kNoSlot;
    uint8_t m_nQuickSlot = kNoSlot;
    int32_t m_nSavesRemaining = -1;
};
