// The save slot manager, the level flow's requests and the save-game console commands, with a
// save system that answers from a list held by the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/main/levelflow/ZLevelFlow.h"
#include "game/main/levelflow/ZSaveGameCommands.h"
#include "game/main/levelflow/ZSaveSlotManager.h"
#include "game/utilities/ZDebugConsole.h"
#include "runtime/core/reflection/ZTypeRegistry.h"

namespace {

SSaveGameHeaderListData Entry(const char* name, bool valid, int64_t stamp, uint8_t slot = 0) {
    SSaveGameHeaderListData entry;
    entry.sName = ZString::FromCString(name);
    entry.bValid = valid;
    entry.Header.nTimeStamp = stamp;
    entry.Header.MetaData.nSlot = slot;
    return entry;
}

// The save system's side: lists and names come from m_Saves; a load it accepts clears the
// slot manager's load-enabled flag until FinishLoad, as the save system does.
class ZTestSaveSystem final : public ISaveGameRequests {
public:
    explicit ZTestSaveSystem(ZSaveSlotManager* slots) : m_pSlots(slots) {}

    void RequestHeaderList(NameFilter filter, HeaderListCallback callback, bool) override {
        TArray<SSaveGameHeaderListData> list;
        for (const SSaveGameHeaderListData& entry : m_Saves)
            if (filter(entry.sName)) list.PushBack(entry);
        callback(list);
    }
    bool RequestLoad(const ZString& name, LoadCallback callback, bool urgent) override {
        m_Loads.push_back(name.CStr());
        m_bUrgent = urgent;
        m_Pending = std::move(callback);
        m_pSlots->SetLoadEnabled(false);
        return true;
    }
    bool ListSaveNames(TArray<ZString>& names) override {
        if (m_bListingFails) return false;
        for (const SSaveGameHeaderListData& entry : m_Saves) names.PushBack(entry.sName);
        return true;
    }
    void FinishLoad(int32_t status) {
        m_pSlots->SetLoadEnabled(true);
        if (m_Pending) m_Pending(status);
    }

    ZSaveSlotManager* m_pSlots;
    std::vector<SSaveGameHeaderListData> m_Saves;
    std::vector<std::string> m_Loads;
    LoadCallback m_Pending;
    bool m_bUrgent = true;
    bool m_bListingFails = false;
};

class SaveSlots : public testing::Test {
protected:
    ZSaveSlotManager m_Slots;
    ZTestSaveSystem m_SaveSystem{&m_Slots};
    void SetUp() override { m_Slots.SetRequests(&m_SaveSystem); }
};

TEST(SaveSlotNames, SlotSavesAreNamedByTypeAndNumber) {
    EXPECT_EQ(ZSaveSlotManager::GetSaveName(eSaveType_AutoSave, 3), "AutoSave3"_zs);
    EXPECT_EQ(ZSaveSlotManager::GetSaveName(eSaveType_QuickSave, 0), "QuickSave0"_zs);
    EXPECT_EQ(ZSaveSlotManager::GetSaveName(eSaveType_SystemData, 12), "12"_zs);

    struct Case {
        const char* name;
        bool both, autoSaves, quickSaves;
    };
    const Case cases[] = {
        {"AutoSave1", true, true, false}, {"QuickSave", true, false, true}, {"AutoSav", false, false, false},
        {"autosave1", false, false, false}, {"Quick", false, false, false}, {"SystemData", false, false, false},
    };
    for (const Case& c : cases) {
        const ZString name = ZString::FromCString(c.name);
        EXPECT_EQ(ZSaveSlotManager::AcceptsName(ESaveNameFilter::AutoOrQuickSaves, name), c.both) << c.name;
        EXPECT_EQ(ZSaveSlotManager::AcceptsName(ESaveNameFilter::AutoSaves, name), c.autoSaves) << c.name;
        EXPECT_EQ(ZSaveSlotManager::AcceptsName(ESaveNameFilter::QuickSaves, name), c.quickSaves) << c.name;
    }
}

TEST(SaveSlotNames, EntriesWithoutAUsableHeaderTakeSlotAndTypeFromTheirNames) {
    TArray<SSaveGameHeaderListData> list;
    list.PushBack(Entry("QuickSave12", false, 0));
    list.PushBack(Entry("AutoSave0x3", false, 0));
    list.PushBack(Entry("AutoSave", false, 0, 9));
    list.PushBack(Entry("AutoSave5", true, 0, 7)); // a valid header keeps its own slot
    list[3].Header.MetaData.eSaveType = eSaveType_QuickSave;
    ZSaveSlotManager::SetSlotsFromNames(list);
    EXPECT_EQ(list[0].Header.MetaData.nSlot, 12);
    EXPECT_EQ(list[0].Header.MetaData.eSaveType, eSaveType_QuickSave);
    EXPECT_EQ(list[1].Header.MetaData.nSlot, 3);
    EXPECT_EQ(list[1].Header.MetaData.eSaveType, eSaveType_AutoSave);
    EXPECT_EQ(list[2].Header.MetaData.nSlot, 0);
    EXPECT_EQ(list[3].Header.MetaData.nSlot, 7);
    EXPECT_EQ(list[3].Header.MetaData.eSaveType, eSaveType_QuickSave);
}

TEST_F(SaveSlots, NewestSlotsComeFromTheLatestTimeStamps) {
    TArray<SSaveGameHeaderListData> list;
    m_Slots.UpdateSlotsFromList(list);
    EXPECT_EQ(m_Slots.GetNewestAutoSlot(), ZSaveSlotManager::kNoSlot);
    EXPECT_EQ(m_Slots.GetQuickSlot(), ZSaveSlotManager::kNoSlot);
    EXPECT_EQ(m_Slots.GetNextAutoSlot(), 0);

    list.PushBack(Entry("AutoSave2", true, 100, 2));
    list.PushBack(Entry("AutoSave7", true, 300, 7));
    list.PushBack(Entry("AutoSave4", true, 300, 4)); // a tie keeps the earlier entry
    list.PushBack(Entry("AutoSave5", true, 0, 5));   // no time stamp: never counts
    list.PushBack(Entry("QuickSave1", true, 50, 1));
    list.PushBack(Entry("QuickSave3", true, -5, 3));
    m_Slots.UpdateSlotsFromList(list);
    EXPECT_EQ(m_Slots.GetNewestAutoSlot(), 7);
    EXPECT_EQ(m_Slots.GetNextAutoSlot(), 0); // after slot 7 comes slot 0
    EXPECT_EQ(m_Slots.GetQuickSlot(), 1);
}

TEST_F(SaveSlots, AutoSavesRotateThroughEightSlots) {
    for (int i = 0; i < 9; ++i) m_Slots.RecordAutoSave(m_Slots.GetNextAutoSlot());
    EXPECT_TRUE(m_Slots.IsAutoSaveMade());
    EXPECT_EQ(m_Slots.GetNewestAutoSlot(), 0); // the ninth replaced "AutoSave0"
    EXPECT_EQ(m_Slots.GetNextAutoSlot(), 1);
}

TEST_F(SaveSlots, LoadsRunOnlyWhileLoadingIsEnabled) {
    EXPECT_FALSE(m_Slots.IsLoadEnabled()); // until a level enables it
    EXPECT_FALSE(m_Slots.LoadAutoSave(1, nullptr));
    EXPECT_TRUE(m_SaveSystem.m_Loads.empty());

    m_Slots.SetLoadEnabled(true);
    int32_t status = -1;
    EXPECT_TRUE(m_Slots.LoadQuickSave(2, [&](int32_t s) { status = s; }));
    EXPECT_FALSE(m_SaveSystem.m_bUrgent);
    // A second load while the first runs is refused.
    EXPECT_FALSE(m_Slots.LoadAutoSave(1, nullptr));
    m_SaveSystem.FinishLoad(0);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(m_Slots.LoadAutoSave(1, nullptr));
    EXPECT_EQ(m_SaveSystem.m_Loads, (std::vector<std::string>{"QuickSave2", "AutoSave1"}));

    ZSaveSlotManager alone;
    alone.SetLoadEnabled(true);
    EXPECT_FALSE(alone.LoadAutoSave(1, nullptr)); // no save system
}

TEST_F(SaveSlots, AnAutoSaveExistsOnlyWhenTheStoreListsItsName) {
    m_SaveSystem.m_Saves = {Entry("AutoSave2", true, 1), Entry("QuickSave3", true, 1)};
    EXPECT_TRUE(m_Slots.HasAutoSave(2));
    EXPECT_FALSE(m_Slots.HasAutoSave(3));
    m_SaveSystem.m_bListingFails = true;
    EXPECT_FALSE(m_Slots.HasAutoSave(2));
    EXPECT_FALSE(ZSaveSlotManager().HasAutoSave(2));
}

TEST(LevelFlow, AnAutosaveIsRequestedOnlyInARunningLevelWithThePlayerAndNoPendingSave) {
    ZLevelFlow flow;
    EXPECT_FALSE(flow.RequestAutosave()); // no level
    flow.SetLevelRunning(true);
    EXPECT_FALSE(flow.RequestAutosave()); // no local player
    flow.SetLocalPlayer(true);
    flow.SetPendingSaveIndex(2);
    EXPECT_FALSE(flow.RequestAutosave()); // a save is pending
    flow.SetPendingSaveIndex(ZLevelFlow::kNoPendingSave);
    EXPECT_TRUE(flow.RequestAutosave());
    EXPECT_TRUE(flow.TakeAutosaveRequest());
    EXPECT_FALSE(flow.TakeAutosaveRequest());

    ZString save = "unchanged"_zs;
    EXPECT_FALSE(flow.TakeLevelLoadRequest(save));
    flow.RequestLevelLoadWithoutSave();
    EXPECT_TRUE(flow.IsBusy());
    EXPECT_TRUE(flow.TakeLevelLoadRequest(save));
    EXPECT_TRUE(save.IsEmpty());
    EXPECT_FALSE(flow.IsBusy());
}

class SaveGameCommands : public SaveSlots {
protected:
    // The console lines are formatted through the type registry, as in the program.
    void SetUp() override {
        SaveSlots::SetUp();
        GetTypeRegistry();
    }
    std::vector<std::string> Output() {
        std::vector<std::string> lines;
        m_Console.ForEachOutputLine([&](const char* line) { lines.emplace_back(line); });
        return lines;
    }
    ZDebugConsole m_Console;
    ZLevelFlow m_Flow;
    ZSaveGameCommands m_Commands{&m_Slots, &m_Flow};
};

TEST_F(SaveGameCommands, ListsPrintOneLinePerSaveOfTheirKind) {
    m_SaveSystem.m_Saves = {Entry("AutoSave1", true, 10, 1), Entry("AutoSave12", false, 5)};
    m_SaveSystem.m_Saves[0].Header.MetaData.sContractTitle = "UI_TITLE"_zs;
    m_SaveSystem.m_Saves[0].Header.nSize = 4096;
    m_Console.ExecuteLine("savegame_ListQuickSaves"); // no quick saves: nothing but the line itself
    m_Console.ExecuteLine("savegame_ListAutoSaves");
    EXPECT_EQ(Output(), (std::vector<std::string>{">savegame_ListQuickSaves", ">savegame_ListAutoSaves",
                                                  "valid:true slot: 1\tid: AutoSave1\ttitle: UI_TITLE\tsize: 4096",
                                                  "valid:false slot: 12\tid: AutoSave12\ttitle: \tsize: 0"}));
}

TEST_F(SaveGameCommands, LoadAutosaveLoadsTheSlotOrStartsALevelWithoutASave) {
    m_SaveSystem.m_Saves = {Entry("AutoSave2", true, 1, 2), Entry("AutoSave3", true, 1, 3)};
    m_Slots.SetLoadEnabled(true);
    m_Console.ExecuteLine("savegame_LoadAutosave 2");
    m_SaveSystem.FinishLoad(0);
    m_Console.ExecuteLine("savegame_LoadAutosave 0x3");
    EXPECT_EQ(m_SaveSystem.m_Loads, (std::vector<std::string>{"AutoSave2", "AutoSave3"}));
    EXPECT_FALSE(m_Flow.IsBusy());

    m_Console.ExecuteLine("savegame_LoadAutosave 5"); // no such save
    EXPECT_TRUE(m_Flow.IsBusy());
    EXPECT_EQ(m_SaveSystem.m_Loads.size(), 2u);

    // Without a slot: the newest auto save.
    m_SaveSystem.FinishLoad(0);
    m_Slots.RecordAutoSave(2);
    m_Console.ExecuteLine("savegame_LoadAutosave");
    EXPECT_EQ(m_SaveSystem.m_Loads.back(), "AutoSave2");
}

TEST_F(SaveGameCommands, RequestAutosaveNeedsARunningLevel) {
    m_Console.ExecuteLine("savegame_RequestAutosave");
    EXPECT_FALSE(m_Flow.IsAutosaveRequested());
    m_Flow.SetLevelRunning(true);
    m_Flow.SetLocalPlayer(true);
    m_Console.ExecuteLine("savegame_RequestAutosave");
    EXPECT_TRUE(m_Flow.IsAutosaveRequested());
}

TEST(SaveGameCommandTarget, IsInstalledWhileTheObjectLives) {
    ZSaveSlotManager slots;
    ZLevelFlow flow;
    EXPECT_EQ(GetSaveGameCommandTarget(), nullptr);
    {
        ZSaveGameCommands commands(&slots, &flow);
        EXPECT_EQ(GetSaveGameCommandTarget(), &commands);
    }
    EXPECT_EQ(GetSaveGameCommandTarget(), nullptr);
}

} // namespace
