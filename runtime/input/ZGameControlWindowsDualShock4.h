#pragma once
// ZGameControlWindowsDualShock4: one of the maker's pads (vendor 054C: products 05C4, 09CC, 0BA0,
// 0CE6), read through its own records by a pad handle that the raw device manager's probe keeps.
// Sticks are normalised between the bounds its information gives (no radial dead zone), triggers
// read 0 up to byte 12 and 1 from byte 243, buttons come from the record's button word, and the
// two motor bytes are sent every poll. 14 buttons, 8 axes (6 and 7 stay 0); rank 1.
#include <cstdint>

#include "platform/input/InputBackEnd.h"
#include "runtime/input/ZGameControlDeviceWindows.h"

class ZGameControlWindowsDualShock4 final : public ZGameControlDeviceWindows {
public:
    explicit ZGameControlWindowsDualShock4(int32_t handle);

    // Reads the information record: vibration mode 2, connected, the stick bounds; always true.
    bool Open(bool background) override;
    bool IsConnected() const override { return m_nConnected != 0; }
    bool HasInputPresence() const override { return m_nConnected != 0; }
    // Motor 0 the large one, 1 the small one; the value clamped to [0, 1] and kept as a byte.
    void SetVibration(int32_t motor, float value) override;
    float GetVibration(int32_t motor) const override;
    void Poll(bool blocked) override;
    int32_t GetRank() const override { return 1; }
    void SetPadHandle(int32_t handle) override { m_nHandle = handle; }

    int32_t GetPadHandle() const { return m_nHandle; }
    uint8_t GetStickLowerBound() const { return m_nLower; }
    uint8_t GetStickUpperBound() const { return m_nUpper; }

private:
    int32_t m_nHandle;
    platform::SSonyPadVibration m_Vibration;
    uint8_t m_nConnected = 0;
    uint8_t m_nLower = 0;
    uint8_t m_nUpper = 255;
};
