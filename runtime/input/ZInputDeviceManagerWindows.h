#pragma once
// ZInputDeviceManagerWindows: the device manager of the PC build, the process's one manager
// (the runtime input module constructs it). On top of the base directory it starts the input
// layer and the controller kits, keeps two virtual pads and the keyboard-and-mouse combo device
// that the rest of the game addresses instead of physical devices, re-enumerates devices when
// they come or go (through the raw device manager, on a job), relinks the virtual pads to the
// active controllers in rank order, tracks the last-used device (pad or keyboard prompts),
// raises an event when the first usable pad appears or the last one goes, and hands out the
// clipboard's text.
//
// The device array, from Initialize on: virtual pad 0 ("gc"), virtual pad 1 ("gc1"), the combo
// device ("cb"), then the first keyboard ("kb") and mouse ("ms") once found; these indices stay
// for the whole run. Physical pads stay in the raw device manager's lists.
//
// A device change is noticed from the input layer's device-change count, the game window's
// device-change message (NotifyDeviceChange) or a difference of the hot-plug probe (the maker's
// pads, the foot controller, the VR controllers); the next Update then enumerates. A layer that
// cannot start leaves the manager without physical devices (the virtual pads and the combo device
// are still there). Main thread, except NotifyDeviceChange.
#include <atomic>
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/input/ZInputDeviceManager.h"

class ZGameControlVirtualWindows;
class ZVirtualControlWindows;
class ZRawDeviceManager;

// Called on the main thread for each physical device that came (true) or went (false).
using InputDeviceNoticeHook = void (*)(const ZInputDevice& device, bool arrived);

class ZInputDeviceManagerWindows final : public ZInputDeviceManager {
public:
    static constexpr int32_t kVirtualPadCount = 2;
    static constexpr int32_t kClipboardCapacity = 1024;
    static constexpr uint8_t kEnumerationQueue = 4;

    ZInputDeviceManagerWindows() = default;
    ~ZInputDeviceManagerWindows() override;

    // IComponentInterface.
    ZVariantRef GetTypedSelf() override;
    void* QueryInterface(TypeID type) override;

    // IInputDeviceManager.
    void SetWindowHandle(platform::WindowHandle window) override;
    bool Initialize(platform::WindowHandle window, bool background) override;
    void Update() override;
    bool PollDevicesOfType(int32_t type, bool blocked) override { return ZInputDeviceManager::PollDevicesOfType(type, blocked); }
    bool PollAll(bool blocked) override;
    void UpdateLastUsedDevice() override;
    ZInputDevice* GetLastUsedDevice() override { return m_pLastUsedDevice; }
    bool HasLastUsedDeviceChanged() override { return m_bLastUsedChanged; }
    void AddLastUsedDeviceListener(const InputDeviceListener& listener) override { m_LastUsedDeviceEvent.AddListener(listener); }
    void RemoveLastUsedDeviceListener(const InputDeviceListener& listener) override {
        m_LastUsedDeviceEvent.RemoveListener(listener);
    }
    const char* GetClipboardText() override;
    bool IsAnyPadConnected() override { return CountUsablePads() > 0; }
    bool IsKeyboardAvailable() override { return true; }
    void AddPadPresenceListener(const InputDeviceListener& listener) override { m_PadPresenceEvent.AddListener(listener); }
    void RemovePadPresenceListener(const InputDeviceListener& listener) override {
        m_PadPresenceEvent.RemoveListener(listener);
    }

    // Set by the runtime input module.
    void SetHotplugEnabled(bool enabled) { m_bHotplugEnabled = enabled; }
    bool IsHotplugEnabled() const { return m_bHotplugEnabled; }
    void SetAsynchronousEnumeration(bool asynchronous) { m_bAsynchronous = asynchronous; }
    bool IsAsynchronousEnumeration() const { return m_bAsynchronous; }

    // The game window received the system's device-change message (any thread).
    void NotifyDeviceChange() { m_bChangeDetected.store(true, std::memory_order_release); }

    // Logs of devices coming and going (the program installs one); returns the previous hook.
    static InputDeviceNoticeHook SetDeviceNoticeHook(InputDeviceNoticeHook hook);

    // ---- inspection ----
    bool IsInitialized() const { return m_bInitialized; }
    bool IsEnumerationPending() const { return m_bEnumerationPending; }
    bool IsChangeDetected() const { return m_bChangeDetected.load(std::memory_order_acquire); }
    bool HasPadPresenceFlipped() const { return m_bPadPresenceFlipped; }
    ZVirtualControlWindows* GetComboDevice() const { return m_pComboDevice; }
    ZGameControlVirtualWindows* GetVirtualPad(int32_t index) const;
    ZRawDeviceManager* GetRawDeviceManager() const { return m_pRawDevices; }
    platform::WindowHandle GetWindowHandle() const { return m_pWindow; }
    bool IsBackgroundInput() const { return m_bBackground; }
    // Enumerations applied since Initialize (the first one included).
    int32_t GetEnumerationCount() const { return m_nEnumerations; }

    static TypeID StaticTypeID() { return TypeOf<ZInputDeviceManagerWindows>(); }

private:
    void CheckForDeviceChanges();
    void RelinkVirtualPads();
    void AttachComboDevices();
    void SyncDevices();
    void OnRawDeviceNotice(ZInputDevice* device, bool arrived);

    ZVirtualControlWindows* m_pComboDevice = nullptr;
    TArray<ZGameControlVirtualWindows*> m_aVirtualPads;
    bool m_bBackground = false;
    char m_szClipboard[kClipboardCapacity] = {};
    platform::WindowHandle m_pWindow = nullptr;
    ZRawDeviceManager* m_pRawDevices = nullptr;
    bool m_bHotplugEnabled = true;
    std::atomic<bool> m_bChangeDetected{false};
    bool m_bPadPresenceFlipped = false;
    bool m_bAsynchronous = false;
    bool m_bEnumerationPending = false;
    bool m_bInitialized = false;
    bool m_bStartedLayer = false;
    uint32_t m_nLayerChanges = 0;
    int32_t m_nEnumerations = 0;
};
