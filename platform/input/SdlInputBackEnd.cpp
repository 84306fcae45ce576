#include "platform/input/SdlInputBackEnd.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/os/DebugOutput.h"
#include "platform/window/SdlKeyCodes.h"
#include "platform/window/Window.h"

namespace platform {

static_assert(int32_t(SDL_CONTROLLER_BUTTON_A) == ePadControl_A &&
              int32_t(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) == ePadControl_DpadRight &&
              int32_t(SDL_CONTROLLER_BUTTON_TOUCHPAD) == ePadControl_TouchPad &&
              int32_t(SDL_CONTROLLER_BUTTON_MAX) == ePadControl_Count,
              "the pad controls are numbered as SDL's controller buttons");
static_assert(SDL_HAT_UP == kPadHatUp && SDL_HAT_RIGHT == kPadHatRight && SDL_HAT_DOWN == kPadHatDown &&
              SDL_HAT_LEFT == kPadHatLeft);

namespace {

constexpr uint32_t kSubsystems = SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;
constexpr uint32_t kLongestRumbleMilliseconds = 0xFFFF;

// SDL's mouse buttons (1 left, 2 middle, 3 right, 4 and up the further ones) as ours (0 primary,
// 1 secondary, 2 middle, 3-7 the further ones); -1 beyond.
int32_t MouseButton(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return button >= 4 && button <= 8 ? button - 1 : -1;
    }
}

} // namespace

SdlInputBackEnd* GetSdlInputBackEnd() {
    static SdlInputBackEnd* backEnd = new SdlInputBackEnd();
    return backEnd;
}

SdlInputBackEnd::~SdlInputBackEnd() { Stop(); }

bool SdlInputBackEnd::IsStarted() const {
    std::lock_guard<std::mutex> guard(m_StartLock);
    return m_bStarted;
}

bool SdlInputBackEnd::Start() {
    std::lock_guard<std::mutex> guard(m_StartLock);
    if (m_bStarted) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        DebugOutputF("Input: the game controllers cannot be read (%s); no input devices\n", SDL_GetError());
        return false;
    }
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
    SetRunning(true);
    {
        auto lock = PadLock();
        Refresh();
        ReadSnapshots();
    }
    SDL_AddEventWatch(&SdlInputBackEnd::OnEvent, this);
    m_bStarted = true;
    return true;
}

void SdlInputBackEnd::Stop() {
    std::lock_guard<std::mutex> guard(m_StartLock);
    if (!m_bStarted) return;
    SDL_DelEventWatch(&SdlInputBackEnd::OnEvent, this);
    {
        auto lock = PadLock();
        while (!m_OpenPads.empty()) ClosePad(m_OpenPads.begin()->first);
        m_FailedPads.clear();
    }
    SetRunning(false);
    SDL_QuitSubSystem(kSubsystems);
    m_bStarted = false;
}

void SdlInputBackEnd::Update() {
    {
        std::lock_guard<std::mutex> guard(m_StartLock);
        if (!m_bStarted) return;
        SDL_JoystickUpdate();
        auto lock = PadLock();
        Refresh();
        ReadSnapshots();
    }
    // Without a desktop the key and mouse events the watch saw would pile up in SDL's queue.
    if (GetWindowBackEnd() != EWindowBackEnd::Desktop) SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
}

void SdlInputBackEnd::ClosePad(int32_t instance) {
    const auto it = m_OpenPads.find(instance);
    if (it == m_OpenPads.end()) return;
    if (it->second.m_pController != nullptr)
        SDL_GameControllerClose(it->second.m_pController);
    else
        SDL_JoystickClose(it->second.m_pJoystick);
    m_OpenPads.erase(it);
    RemovePad(instance);
}

void SdlInputBackEnd::Refresh() {
    std::set<int32_t> listed;
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
        if (instance < 0) continue;
        listed.insert(instance);
        if (m_OpenPads.count(instance) != 0 || m_FailedPads.count(instance) != 0) continue;
        SDL_GameController* controller = SDL_IsGameController(index) ? SDL_GameControllerOpen(index) : nullptr;
        SDL_Joystick* joystick =
            controller != nullptr ? SDL_GameControllerGetJoystick(controller) : SDL_JoystickOpen(index);
        if (joystick == nullptr) {
            if (controller != nullptr) SDL_GameControllerClose(controller);
            DebugOutputF("Input: game controller %d cannot be opened (%s)\n", int(instance), SDL_GetError());
            m_FailedPads.insert(instance);
            continue;
        }
        SPadIdentity identity;
        const SDL_JoystickGUID guid = SDL_JoystickGetGUID(joystick);
        identity.m_nIdentityHash = HashInputIdentity(guid.data, sizeof guid.data);
        if (const char* serial = SDL_JoystickGetSerial(joystick))
            identity.m_nIdentityHash = HashInputIdentity(serial, std::strlen(serial), identity.m_nIdentityHash);
        identity.m_nVendorId = SDL_JoystickGetVendor(joystick);
        identity.m_nProductId = SDL_JoystickGetProduct(joystick);
        const char* name = SDL_JoystickName(joystick);
        identity.m_sName = name != nullptr && name[0] != '\0' ? name : "Game Controller";
        identity.m_bStandardLayout = controller != nullptr;
        identity.m_nAxes = SDL_JoystickNumAxes(joystick);
        identity.m_nButtons = SDL_JoystickNumButtons(joystick);
        identity.m_nHats = SDL_JoystickNumHats(joystick);
        m_OpenPads[instance] = {joystick, controller};
        AddPad(instance, identity);
    }
    for (const int32_t instance : GetPadIds())
        if (listed.count(instance) == 0) ClosePad(instance);
    for (auto it = m_FailedPads.begin(); it != m_FailedPads.end();)
        it = listed.count(*it) == 0 ? m_FailedPads.erase(it) : std::next(it);
}

bool SdlInputBackEnd::ReadPadSnapshot(int32_t sourceId, SPadSnapshot& out) {
    const auto it = m_OpenPads.find(sourceId);
    if (it == m_OpenPads.end()) return false;
    SDL_Joystick* joystick = it->second.m_pJoystick;
    if (SDL_GameController* controller = it->second.m_pController) {
        for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button)
            if (SDL_GameControllerGetButton(controller, SDL_GameControllerButton(button)) != 0)
                out.m_nStandardButtons |= 1u << button;
        for (int axis = 0; axis < 6; ++axis)
            out.m_anStandardAxes[axis] = SDL_GameControllerGetAxis(controller, SDL_GameControllerAxis(axis));
    }
    const int axes = SDL_JoystickNumAxes(joystick);
    for (int axis = 0; axis < axes && axis < kPadMaxAxes; ++axis) out.m_anAxes[axis] = SDL_JoystickGetAxis(joystick, axis);
    const int hats = SDL_JoystickNumHats(joystick);
    for (int hat = 0; hat < hats && hat < kPadMaxHats; ++hat) out.m_aHats[hat] = SDL_JoystickGetHat(joystick, hat);
    const int buttons = SDL_JoystickNumButtons(joystick);
    for (int button = 0; button < buttons && button < kPadMaxButtons; ++button)
        out.m_aButtons[button] = SDL_JoystickGetButton(joystick, button);
    return true;
}

int32_t SdlInputBackEnd::RumblePad(int32_t sourceId, uint16_t low, uint16_t high) {
    const auto it = m_OpenPads.find(sourceId);
    if (it == m_OpenPads.end()) return kInputResultNotConnected;
    // A pad without motors takes the request as done: there is nothing to retry.
    if (it->second.m_pController != nullptr)
        SDL_GameControllerRumble(it->second.m_pController, low, high, kLongestRumbleMilliseconds);
    else
        SDL_JoystickRumble(it->second.m_pJoystick, low, high, kLongestRumbleMilliseconds);
    return kInputResultOk;
}

int SdlInputBackEnd::OnEvent(void* self, SDL_Event* event) {
    static_cast<SdlInputBackEnd*>(self)->HandleEvent(*event);
    return 0;
}

void SdlInputBackEnd::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (event.key.repeat == 0)
            QueueKey(KeyCodeFromSdlScancode(event.key.keysym.scancode), event.type == SDL_KEYDOWN, event.key.timestamp);
        return;
    case SDL_MOUSEMOTION:
        AddMouseMotion(event.motion.xrel, event.motion.yrel);
        SetCursorPosition(event.motion.x, event.motion.y);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        SetMouseButton(MouseButton(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        return;
    case SDL_MOUSEWHEEL: {
        const int32_t notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        AddMouseWheel(notches * 120);
        return;
    }
    default: return;
    }
}

} // namespace platform
