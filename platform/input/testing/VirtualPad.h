#pragma once
// A test helper: a pad as an SDL virtual joystick, for tests of the input layer's SDL back end
// and of the engine's input over it, run without any hardware:
//
//   platform::ScopedInputBackEnd sdl(nullptr);            // the SDL back end, started by the test
//   platform::GetInputBackEnd()->Start();
//   platform::testing::VirtualPad pad(0x045E, 0x028E, "Test Pad");
//   pad.Attach();
//   pad.SetControl(platform::ePadControl_A, true);        // seen after the back end's next Update
//
// A controller pad has SDL's standard controller layout (its buttons numbered as EPadControl up
// to the four paddles, axes left x, left y, right x, right y, left and right trigger); a joystick
// has axes, buttons and hats of its own. The motors' last values are recorded. SDL's joystick
// subsystem must be running (the back end's Start runs it) while a pad is attached. Main thread.
#include <SDL2/SDL.h>

#include <cstdint>
#include <string>

#include "platform/input/InputBackEndCommon.h"

namespace platform::testing {

class VirtualPad {
public:
    // A controller pad.
    VirtualPad(uint16_t vendorId, uint16_t productId, const char* name) : m_sName(name) {
        SDL_zero(m_Desc);
        m_Desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        m_Desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        m_Desc.naxes = 6;
        m_Desc.nbuttons = ePadControl_Paddle4 + 1;
        m_Desc.button_mask = (1u << (ePadControl_Paddle4 + 1)) - 1;
        m_Desc.axis_mask = 0x3F;
        Init(vendorId, productId);
    }
    // A joystick of its own layout.
    VirtualPad(uint16_t vendorId, uint16_t productId, const char* name, int32_t axes, int32_t buttons, int32_t hats)
        : m_sName(name) {
        SDL_zero(m_Desc);
        m_Desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        m_Desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        m_Desc.naxes = uint16_t(axes);
        m_Desc.nbuttons = uint16_t(buttons);
        m_Desc.nhats = uint16_t(hats);
        Init(vendorId, productId);
    }
    ~VirtualPad() { Detach(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool Attach() {
        if (m_pJoystick != nullptr) return true;
        const int index = SDL_JoystickAttachVirtualEx(&m_Desc);
        if (index < 0) return false;
        m_pJoystick = SDL_JoystickOpen(index);
        if (m_pJoystick == nullptr) return false;
        // Triggers rest at the bottom of their range.
        if (m_Desc.type == SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
            SetTrigger(4, 0);
            SetTrigger(5, 0);
        }
        return true;
    }
    void Detach() {
        if (m_pJoystick == nullptr) return;
        const SDL_JoystickID instance = SDL_JoystickInstanceID(m_pJoystick);
        SDL_JoystickClose(m_pJoystick);
        m_pJoystick = nullptr;
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            if (SDL_JoystickGetDeviceInstanceID(index) != instance) continue;
            SDL_JoystickDetachVirtual(index);
            break;
        }
    }
    bool IsAttached() const { return m_pJoystick != nullptr; }

    // A control of the standard layout, or a button of a joystick.
    void SetControl(int32_t control, bool down) {
        if (m_pJoystick != nullptr) SDL_JoystickSetVirtualButton(m_pJoystick, control, down ? 1 : 0);
    }
    // An axis (-32768 .. 32767; for a controller pad's sticks y grows downwards).
    void SetAxis(int32_t axis, int16_t value) {
        if (m_pJoystick != nullptr) SDL_JoystickSetVirtualAxis(m_pJoystick, axis, value);
    }
    // A controller pad's trigger (axis 4 or 5) at 0 .. 32767.
    void SetTrigger(int32_t axis, int32_t value) { SetAxis(axis, int16_t(value * 2 - 32767)); }
    // A hat (kPadHat* bits).
    void SetHat(int32_t hat, uint8_t value) {
        if (m_pJoystick != nullptr) SDL_JoystickSetVirtualHat(m_pJoystick, hat, value);
    }

    uint16_t GetLowRumble() const { return m_nLow; }
    uint16_t GetHighRumble() const { return m_nHigh; }
    int32_t GetRumbleCount() const { return m_nRumbles; }

private:
    void Init(uint16_t vendorId, uint16_t productId) {
        m_Desc.vendor_id = vendorId;
        m_Desc.product_id = productId;
        m_Desc.name = m_sName.c_str();
        m_Desc.userdata = this;
        m_Desc.Rumble = &VirtualPad::OnRumble;
    }
    static int SDLCALL OnRumble(void* self, Uint16 low, Uint16 high) {
        auto* pad = static_cast<VirtualPad*>(self);
        pad->m_nLow = low;
        pad->m_nHigh = high;
        ++pad->m_nRumbles;
        return 0;
    }

    std::string m_sName;
    SDL_VirtualJoystickDesc m_Desc;
    SDL_Joystick* m_pJoystick = nullptr;
    uint16_t m_nLow = 0;
    uint16_t m_nHigh = 0;
    int32_t m_nRumbles = 0;
};

// Runs the tests of a program headless: SDL's dummy video driver, should anything start video.
inline void UseHeadlessSdl() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

} // namespace platform::testing
