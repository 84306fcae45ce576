#pragma once
// ZMouseWindows: the mouse of the PC build, read through the input layer's mouse state
// (platform/input): 10 buttons (0 primary, 1 secondary, 2 middle, 3-7 further ones, 8 wheel up,
// 9 wheel down) and 5 axes (0 x motion, 1 y motion, 2 wheel, 3 cursor x, 4 cursor y in client
// coordinates). Motion and wheel axes add each poll's counts to their values (the delta is the
// count); the wheel buttons are down only in the poll in which the wheel moved. The layer already
// reports the primary button first on a left-handed desktop, so the buttons are never swapped
// here. Each poll posts a user message to the window (which then updates its cursor).
#include <cstdint>

#include "platform/input/InputBackEnd.h"
#include "platform/window/Window.h"
#include "runtime/input/ZInputLayerDevice.h"
#include "runtime/input/ZMouseDevice.h"

class ZMouseWindows final : public ZMouseDevice {
public:
    static constexpr int32_t kAcquireRetries = 10;

    ZMouseWindows(const platform::SInputGuid& instance, platform::WindowHandle window, const char* instanceName,
                  const char* productName);
    ~ZMouseWindows() override;

    bool IsConnected() const override { return m_Device.Exists(); }
    // Opens the layer's mouse (acquired by the first poll).
    bool Open(bool background) override;
    bool Close() override { return m_Device.Close(); }
    void Poll(bool blocked) override;
    bool Acquire() override { return AcquireWithRetries(0); }
    bool AcquireWithRetries(int32_t retries) override { return m_Device.AcquireWithRetries(retries); }
    bool Unacquire() override { return m_Device.Unacquire(); }
    // "mb<n>" with the button index plus one, from one process-wide buffer.
    const char* GetButtonDisplayName(int32_t button) const override;
    void SetWindowHandle(platform::WindowHandle window) override { m_pWindow = window; }

    const platform::SInputGuid& GetInstanceGuid() const { return m_Device.GetInstance(); }
    platform::WindowHandle GetWindowHandle() const { return m_pWindow; }
    bool IsAcquired() const { return m_Device.IsAcquired(); }
    bool IsBackground() const { return m_bBackground; }

private:
    ZInputLayerDevice m_Device;
    platform::WindowHandle m_pWindow = nullptr;
    bool m_bBackground = false;
    char m_szInstanceName[260] = {};
    char m_szProductName[260] = {};
    platform::SMouseState m_State;
};
