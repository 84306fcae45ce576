#pragma once
// ZGameControlWindows3dRudder: the foot controller, read through the input layer's foot
// controller kit on port 0 (no back end here provides the kit, so it is only ever created in
// tests). Its three axes (left-right, forward-backward, rotation) are read only while the kit
// reports status 6; otherwise they keep their last values. No buttons; rank 1.
#include <cstdint>

#include "runtime/input/ZGameControlDeviceWindows.h"

class ZGameControlWindows3dRudder final : public ZGameControlDeviceWindows {
public:
    static constexpr int32_t kReadableStatus = 6;

    explicit ZGameControlWindows3dRudder(int32_t port);

    bool Open(bool /*background*/) override { return true; }
    bool IsConnected() const override;
    bool HasInputPresence() const override { return IsConnected(); }
    void Poll(bool blocked) override;
    int32_t GetRank() const override { return 1; }
    void SetPort(int32_t port) override { m_nPort = port; }

    int32_t GetPort() const { return m_nPort; }

private:
    int32_t m_nPort;
};
