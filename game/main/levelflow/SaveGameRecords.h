#pragma once
// The records a saved game travels with: the metadata its caller gives, the header kept in the
// save's index blob, and one entry of a save list. The save system writes and reads them; the
// save slot manager and the console commands list and name saves by them.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"

enum ESaveType : int32_t {
    eSaveType_AutoSave = 0,
    eSaveType_QuickSave = 1,
    eSaveType_SystemData = 2,
    eSaveType_LocalProfile = 3,
};

// Given by the caller of a save; returned with loads and lists.
struct SSaveGameMetaData {
    uint8_t nSlot = 0;                       // slot within the save type (auto saves 0-7)
    ESaveType eSaveType = eSaveType_AutoSave;
    int32_t eDifficultyLevel = 0;
    ZString sContractId;
    ZString sContractTitle;
    ZString sContractType;
    ZString sLocationId;
    ZString sContractSessionId;
    ZString sLastEventToken;
    bool bIsOnline = false;
    bool bIsVR = false;
    TArray<uint32_t> aScreenShot;            // 32-bit pixels
    TArray<int32_t> aRequirements;           // requirement ids, stored and returned unchanged
};

// The value of a save's index blob.
struct SSaveGameHeader {
    static constexpr uint32_t kFourCC = 0x514B5356;  // "QKSV"
    static constexpr uint32_t kVersion = 3110001;

    uint32_t nFourCC = 0;
    uint32_t nVersion = 0;
    uint32_t nCrc32 = 0;
    uint32_t nSize = 0;
    int64_t nTimeStamp = 0;  // seconds since 1970-01-01 00:00 UTC
    SSaveGameMetaData MetaData;
};

// One entry of a save list. When the header could not be read, bValid is false and
// Header.nTimeStamp holds the modification time the store reported for the save.
struct SSaveGameHeaderListData {
    bool bValid = false;
    bool bOutdated = false;
    ZString sName;
    SSaveGameHeader Header;
};
