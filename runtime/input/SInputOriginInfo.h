#pragma once
// The origin information of one VR input action (one per action slot 0 to 12): the bindings the
// VR runtime reports for the action and the tracked devices the action comes from. A game
// controller's GetOriginInfo(slot) returns it; the user interface watches it to show the right
// controller artwork. Texts are zero-terminated within their fields; a text that fills its field
// is read up to the field's end.
#include <cstdint>

struct SInputBindingRecord {
    char m_szDevicePath[128];
    char m_szInputPath[128];
    char m_szMode[128];
    char m_szSlot[128];
    char m_szInputSourceType[32];
};
static_assert(sizeof(SInputBindingRecord) == 544);

struct SInputOriginRecord {
    char m_szManufacturer[128];    // tracked device property 1005
    char m_szTrackingSystem[128];  // 1000
    char m_szModelNumber[128];     // 1001
    char m_szSerialNumber[128];    // 1002
    char m_szRenderModel[128];     // 1003
};
static_assert(sizeof(SInputOriginRecord) == 640);

struct SInputOriginInfo {
    static constexpr int32_t kMaxRecords = 8;

    SInputBindingRecord m_aBindings[kMaxRecords];
    int32_t m_nBindingCount;
    SInputOriginRecord m_aOrigins[kMaxRecords];
    int32_t m_nOriginCount;

    // The counts as far as the records hold them (a count outside [0, 8] is read as 0 or 8).
    int32_t GetBindingCount() const { return Clamp(m_nBindingCount); }
    int32_t GetOriginCount() const { return Clamp(m_nOriginCount); }

    // Both counts, then the texts of every listed record of both lists.
    bool operator==(const SInputOriginInfo& other) const;
    bool operator!=(const SInputOriginInfo& other) const { return !(*this == other); }

    // Both lists emptied (every byte zero).
    void Clear();

    // The one empty record that devices without VR origins answer with.
    static const SInputOriginInfo& Empty();

private:
    static int32_t Clamp(int32_t count) { return count < 0 ? 0 : count > kMaxRecords ? kMaxRecords : count; }
};
