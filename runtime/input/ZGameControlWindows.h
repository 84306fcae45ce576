#pragma once
// ZGameControlWindows: any other pad, read as a generic joystick of the input layer and mapped
// onto the standard pad layout. At opening it sets every axis to the range -999 .. 999, counts
// the sticks (axes / 2, at most 3; fewer than 2 refuses the pad), and assigns axes and buttons:
// by its product's table (the maker's pads have their own) when it has six axes X, Y, Z, Rx, Ry
// and Rz, else by the fallback layout (the present axes in the order X, Y, Rx, Ry, Z, Rz, Slider).
//
// Its 20 buttons: 0-3 the first hat as the d-pad, 4-19 its first 16 buttons. A two-stick pad of
// the fallback layout has digital triggers from its buttons 10 and 11, and its buttons 14 and 15
// are not reported. Its name is the instance name; rank 2.
#include <cstdint>

#include "platform/input/InputBackEnd.h"
#include "platform/window/Window.h"
#include "runtime/input/ZGameControlDeviceWindows.h"
#include "runtime/input/ZInputLayerDevice.h"

class ZGameControlWindows final : public ZGameControlDeviceWindows {
public:
    static constexpr int32_t kButtonCount = 20;
    static constexpr int32_t kAxisRange = 999;
    static constexpr int32_t kNoSource = 7;

    // Axes in the order of the presence flags.
    enum EAxis : int32_t { eAxis_X, eAxis_Y, eAxis_Rx, eAxis_Ry, eAxis_Z, eAxis_Rz, eAxis_Slider, eAxis_Count };

    ZGameControlWindows(const platform::SInputGuid& instance, const ZGuid& product, platform::WindowHandle window,
                        const char* instanceName, const char* productName);
    ~ZGameControlWindows() override;

    bool IsConnected() const override { return m_Device.Exists(); }
    // False when the joystick cannot be opened or has fewer than 4 axes.
    bool Open(bool background) override;
    bool Close() override { return m_Device.Close(); }
    void Poll(bool blocked) override;
    bool Acquire() override { return AcquireWithRetries(0); }
    bool AcquireWithRetries(int32_t retries) override { return m_Device.AcquireWithRetries(retries); }
    bool Unacquire() override { return m_Device.Unacquire(); }
    int32_t GetRank() const override { return 2; }
    bool HasInputPresence() const override { return m_Device.Exists(); }
    bool UsesFallbackLayout() const override { return m_bFallbackLayout; }

    // Whether the product GUID is one of the maker's four pads (vendor 054C; PIDVID form).
    static bool IsSonyProduct(const ZGuid& product);

    int32_t GetStickCount() const { return m_nSticks; }
    int32_t GetButtonsUsed() const { return m_nButtonsUsed; }
    int32_t GetAxisSource(int32_t standardAxis) const { return m_anAxisSources[standardAxis]; }
    bool IsAxisPresent(EAxis axis) const { return m_abAxisPresent[axis]; }
    const char* GetInstanceName() const { return m_szInstanceName; }
    const char* GetProductName() const { return m_szProductName; }

private:
    void AssignAxesAndButtons();

    ZInputLayerDevice m_Device;
    platform::WindowHandle m_pWindow = nullptr;
    char m_szInstanceName[260] = {};
    char m_szProductName[260] = {};
    int32_t m_nSticks = 0;
    int32_t m_nButtonsUsed = 0;
    bool m_bFallbackLayout = false;
    bool m_abAxisPresent[eAxis_Count] = {};
    int32_t m_anAxisSources[6] = {kNoSource, kNoSource, kNoSource, kNoSource, kNoSource, kNoSource};
    int32_t m_anButtonSources[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    platform::SJoystickCapabilities m_Capabilities;
};
