#pragma once
// The input layer's scripted back end, for tests: a test plugs pads in and out, sets what each
// reports, hands in keys and mouse motion (QueueKey, AddMouseMotion, ... of the common class),
// reads back what reached the motors, and scripts the foot controller kit and a start that fails.
//
// As with SDL, a pad plugged in or out is noticed by the next Update (or by Start), and each pad
// reports the frame its script held at the last Update. Install it with ScopedInputBackEnd.
#include <cstdint>
#include <map>

#include "platform/input/InputBackEndCommon.h"

namespace platform {

class ScriptedInputBackEnd final : public InputBackEndCommon {
public:
    ScriptedInputBackEnd() = default;
    ~ScriptedInputBackEnd() override;

    // A start fails while this is set.
    void SetStartFails(bool fails) { m_bStartFails = fails; }

    bool Start() override;
    void Stop() override;
    bool IsStarted() const override { return IsRunning(); }
    void Update() override;

    // ---- pads ----
    // Plugs a pad in and returns its script number (from 1). A pad plugged in again with the
    // same identity gets the instance identifier it had.
    int32_t PlugPad(const SPadIdentity& identity);
    // A pad in the standard layout (6 axes, 15 buttons, one hat).
    int32_t PlugStandardPad(uint16_t vendorId, uint16_t productId, const char* name);
    // A pad without the standard layout.
    int32_t PlugJoystick(uint16_t vendorId, uint16_t productId, const char* name, int32_t axes, int32_t buttons,
                         int32_t hats);
    // Plugs the pad out (its script number is not reused).
    void UnplugPad(int32_t pad);
    // What the pad reports from the next Update on.
    void SetPadSnapshot(int32_t pad, const SPadSnapshot& snapshot);
    SPadSnapshot GetPadSnapshot(int32_t pad);
    // The motor values the engine sent last (0 .. 65535) and how many times it sent them.
    uint16_t GetRumble(int32_t pad, int32_t motor);
    int32_t GetRumbleCount(int32_t pad);
    // The next `count` motor requests answer busy.
    void SetBusyRumbles(int32_t count);

    // ---- the foot controller kit ----
    void SetFootControllerKit(bool available) { m_bFootKit = available; }
    void SetFootController(bool connected, int32_t status, float leftRight, float forwardBackward, float rotation);
    bool IsFootControllerKitStarted() const { return m_bFootKitStarted; }
    bool IsFootControllerKitUnloaded() const { return m_bFootKitUnloaded; }
    int32_t LoadFootControllerKit(int32_t version) override;
    void StartFootControllerKit() override { m_bFootKitStarted = true; }
    void StopFootControllerKit() override { m_bFootKitStarted = false; }
    void UnloadFootControllerKit() override { m_bFootKitUnloaded = true; }
    int32_t CountFootControllers() override;
    bool IsFootControllerConnected(int32_t port) override;
    int32_t GetFootControllerStatus(int32_t port) override;
    bool ReadFootControllerAxes(int32_t port, int32_t mode, float (&out)[4]) override;

protected:
    bool ReadPadSnapshot(int32_t sourceId, SPadSnapshot& out) override;
    int32_t RumblePad(int32_t sourceId, uint16_t low, uint16_t high) override;

private:
    struct SScriptPad {
        SPadIdentity m_Identity;
        SPadSnapshot m_Snapshot;
        bool m_bPlugged = true;
        uint16_t m_anRumble[2] = {};
        int32_t m_nRumbles = 0;
    };
    // Brings the table in line with the plugged pads (pad lock held).
    void Refresh();

    bool m_bStartFails = false;
    std::map<int32_t, SScriptPad> m_Pads;  // pad lock
    int32_t m_nNextPad = 1;
    int32_t m_nBusyRumbles = 0;
    std::mutex m_FootLock;
    bool m_bFootKit = false;
    bool m_bFootKitStarted = false;
    bool m_bFootKitUnloaded = false;
    bool m_bFootConnected = false;
    int32_t m_nFootStatus = 0;
    float m_afFootAxes[4] = {};
};

} // namespace platform
