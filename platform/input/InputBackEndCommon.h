#pragma once
// What the input layer's back ends share: the device table and everything derived from it.
//
// A back end's source (SDL2, or a test's script) tells three things: which pads are attached
// (AddPad, RemovePad, with an identity), what each pad reports in a frame (ReadPadSnapshot, in
// one neutral form), and what reaches the pad's motors (RumblePad). Keys and mouse motion are
// handed in as they happen (QueueKey, AddMouseMotion, SetMouseButton, AddMouseWheel,
// SetCursorPosition).
//
// From that this class keeps: the instance identifiers (the same for the same physical pad
// after a replug: a hash of the pad's identity and a number telling identical pads apart, which
// the pad keeps while it is attached and a newcomer takes from the lowest free), the four
// standard pad slots (lowest free slot first; a pad without a slot takes the first that frees),
// the four users of the one maker's pads, the device-change count, the handles, the packet
// numbers, and the conversions of a snapshot into the standard pad, joystick and maker records.
//
// Locks: one for the keyboard and mouse (taken by the event source on its own thread), one for
// the pads and handles; a source must not call back into the layer while it reads or rumbles.
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/input/InputBackEnd.h"

namespace platform {

// The controls of a pad with the standard layout, as bits of SPadSnapshot::m_nStandardButtons.
enum EPadControl : int32_t {
    ePadControl_A = 0,
    ePadControl_B,
    ePadControl_X,
    ePadControl_Y,
    ePadControl_Back,
    ePadControl_Guide,
    ePadControl_Start,
    ePadControl_LeftStick,
    ePadControl_RightStick,
    ePadControl_LeftShoulder,
    ePadControl_RightShoulder,
    ePadControl_DpadUp,
    ePadControl_DpadDown,
    ePadControl_DpadLeft,
    ePadControl_DpadRight,
    ePadControl_Misc,
    ePadControl_Paddle1,
    ePadControl_Paddle2,
    ePadControl_Paddle3,
    ePadControl_Paddle4,
    ePadControl_TouchPad,
    ePadControl_Count,
};

// Hat bits of SPadSnapshot::m_aHats.
inline constexpr uint8_t kPadHatUp = 1;
inline constexpr uint8_t kPadHatRight = 2;
inline constexpr uint8_t kPadHatDown = 4;
inline constexpr uint8_t kPadHatLeft = 8;

inline constexpr int32_t kPadMaxAxes = 8;
inline constexpr int32_t kPadMaxHats = 4;
inline constexpr int32_t kPadMaxButtons = 128;

// One frame of a pad.
struct SPadSnapshot {
    // A pad with the standard layout: the standard controls (bit n: EPadControl n down) and the
    // standard axes (left x, left y, right x, right y: -32768 .. 32767 with y growing downwards;
    // left and right trigger: 0 .. 32767).
    uint32_t m_nStandardButtons = 0;
    int16_t m_anStandardAxes[6] = {};
    // Every pad: its own axes, hats and buttons.
    int16_t m_anAxes[kPadMaxAxes] = {};
    uint8_t m_aHats[kPadMaxHats] = {};
    uint8_t m_aButtons[kPadMaxButtons] = {};
};

// What a source tells of an attached pad.
struct SPadIdentity {
    // Hash of what stays the same when the pad is plugged in again (model, name, serial); pads
    // with equal hashes are told apart by their number.
    uint64_t m_nIdentityHash = 0;
    uint16_t m_nVendorId = 0;
    uint16_t m_nProductId = 0;
    std::string m_sName;
    bool m_bStandardLayout = false;  // the source reads it in the standard layout
    uint32_t m_nType = 0;            // the device type word to list; 0: the one of its layout
    int32_t m_nAxes = 0;
    int32_t m_nButtons = 0;
    int32_t m_nHats = 0;
};

class InputBackEndCommon : public InputBackEnd {
public:
    InputBackEndCommon();
    ~InputBackEndCommon() override;

    // InputBackEnd (what does not depend on the source).
    uint32_t GetDeviceChangeCount() const override { return m_nChangeCount.load(std::memory_order_acquire); }
    bool EnumerateDevices(std::vector<SInputDeviceInstance>& out) override;
    int32_t OpenDevice(const SInputGuid& instance) override;
    void CloseDevice(int32_t handle) override;
    bool AcquireDevice(int32_t handle) override;
    void UnacquireDevice(int32_t handle) override;
    int32_t ReadKeyEvents(int32_t handle, SKeyEvent* out, int32_t capacity) override;
    bool IsKeyDown(uint32_t keyCode) const override;
    bool ReadMouseState(int32_t handle, SMouseState& out) override;
    bool GetCursorPosition(int32_t& x, int32_t& y) const override;
    bool GetJoystickCapabilities(int32_t handle, SJoystickCapabilities& out) override;
    bool GetJoystickAxes(int32_t handle, std::vector<SJoystickAxisObject>& out) override;
    bool SetJoystickAxisRange(int32_t handle, int32_t axisId, int32_t minimum, int32_t maximum) override;
    bool ReadJoystickState(int32_t handle, SJoystickState& out) override;
    int32_t GetStandardPadCapabilities(int32_t slot, SStandardPadCapabilities& out) override;
    int32_t GetStandardPadState(int32_t slot, SStandardPadState& out) override;
    int32_t SetStandardPadVibration(int32_t slot, const SStandardPadVibration& vibration) override;
    int32_t StartSonyPads() override;
    int32_t OpenSonyPad(int32_t user) override;
    int32_t CloseSonyPad(int32_t handle) override;
    int32_t GetSonyPadInformation(int32_t handle, SSonyPadInformation& out) override;
    int32_t SetSonyPadVibrationMode(int32_t handle, int32_t mode) override;
    int32_t ReadSonyPadState(int32_t handle, SSonyPadState& out) override;
    int32_t SetSonyPadVibration(int32_t handle, const SSonyPadVibration& vibration) override;

    // The fixed instance identifiers of the system keyboard and mouse.
    static SInputGuid KeyboardInstanceGuid();
    static SInputGuid MouseInstanceGuid();
    // Whether the vendor and product are one of the maker's four pads read through its records.
    static bool IsSonyPadProduct(uint16_t vendorId, uint16_t productId);
    // The conversions of a snapshot (public for the tests of the layer).
    static SStandardPadState ToStandardPadState(const SPadSnapshot& snapshot);
    static SSonyPadState ToSonyPadState(const SPadSnapshot& snapshot);

    // ---- what the source hands in (keyboard and mouse: any thread) ----
    void QueueKey(uint32_t keyCode, bool down, uint32_t milliseconds);
    void AddMouseMotion(int32_t dx, int32_t dy);
    void AddMouseWheel(int32_t amount);
    // Button 0 primary ... 7.
    void SetMouseButton(int32_t button, bool down);
    void SetCursorPosition(int32_t x, int32_t y);
    // Every key and button up (the events of the keys that were down are queued as releases).
    void ReleaseAllKeys(uint32_t milliseconds);

protected:
    // ---- the source ----
    // Reads the pad's frame; false keeps the last one.
    virtual bool ReadPadSnapshot(int32_t sourceId, SPadSnapshot& out) = 0;
    // Sets the motors (0 .. 65535 each). kInputResultOk, or kInputResultBusy.
    virtual int32_t RumblePad(int32_t sourceId, uint16_t low, uint16_t high) = 0;

    // ---- for the source, with the pad lock held (PadLock) ----
    std::unique_lock<std::mutex> PadLock() { return std::unique_lock<std::mutex>(m_PadLock); }
    // A pad came (sourceId: the source's own number for it) or went; each counts as a device change.
    void AddPad(int32_t sourceId, const SPadIdentity& identity);
    void RemovePad(int32_t sourceId);
    bool HasPad(int32_t sourceId) const;
    // The source ids of the attached pads, in arrival order.
    std::vector<int32_t> GetPadIds() const;
    // Takes every pad's frame from the source.
    void ReadSnapshots();
    // Started: devices are listed and read. Stopping empties the table and closes every handle.
    void SetRunning(bool running);
    bool IsRunning() const { return m_bRunning.load(std::memory_order_acquire); }
    // Counts a device change.
    void CountDeviceChange() { m_nChangeCount.fetch_add(1, std::memory_order_acq_rel); }

private:
    struct SPad {
        int32_t m_nSourceId = 0;
        SPadIdentity m_Identity;
        uint32_t m_nNumber = 0;
        SInputGuid m_InstanceGuid;
        bool m_bSony = false;
        bool m_bStandard = false;
        int32_t m_nSlot = -1;
        int32_t m_nSonyUser = -1;
        uint64_t m_nArrival = 0;
        SPadSnapshot m_Snapshot;
        bool m_bHasLastState = false;
        SStandardPadState m_LastState;
    };
    enum class EHandleKind { Keyboard, Mouse, Joystick };
    struct SHandle {
        EHandleKind m_eKind = EHandleKind::Keyboard;
        SInputGuid m_Instance;
        bool m_bAcquired = false;
        int32_t m_anMinimum[kPadMaxAxes];
        int32_t m_anMaximum[kPadMaxAxes];
    };

    SPad* FindPad(int32_t sourceId);
    const SPad* FindPad(int32_t sourceId) const;
    SPad* FindPadByInstance(const SInputGuid& instance);
    SPad* FindPadInSlot(int32_t slot);
    SPad* FindPadOfUser(int32_t user);
    SHandle* FindHandle(int32_t handle);
    // A pad of a joystick handle (any kind), or null when it is not attached.
    SPad* JoystickPad(int32_t handle);
    void AssignSlots();

    std::atomic<bool> m_bRunning{false};
    std::atomic<uint32_t> m_nChangeCount{0};

    // Keyboard and mouse.
    mutable std::mutex m_InputLock;
    std::deque<SKeyEvent> m_KeyEvents;
    bool m_abKeys[256] = {};
    uint32_t m_nKeySequence = 0;
    SMouseState m_Mouse;
    bool m_bHasCursor = false;
    int32_t m_nCursorX = 0;
    int32_t m_nCursorY = 0;

    // Pads and handles.
    mutable std::mutex m_PadLock;
    std::vector<SPad> m_aPads;
    uint64_t m_nNextArrival = 0;
    uint8_t m_anSonyConnections[kSonyPadUsers] = {};
    std::map<int32_t, SHandle> m_Handles;
    int32_t m_nNextHandle = 1;
    std::map<int32_t, int32_t> m_SonyHandles;  // handle -> user index 0-3
    int32_t m_nNextSonyHandle = 1;
    bool m_bSonyStarted = false;
};

// FNV-1a (64 bits) over bytes, for identity hashes.
uint64_t HashInputIdentity(const void* data, size_t size, uint64_t hash = 0xCBF29CE484222325ull);

} // namespace platform
