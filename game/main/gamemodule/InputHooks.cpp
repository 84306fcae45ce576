#include "game/main/gamemodule/InputHooks.h"

#include "runtime/input/IInputDeviceManager.h"
#include "runtime/input/ZKeyboardDevice.h"

bool KeyboardDotToggleCheck(IInputDeviceManager& manager) {
    return manager.IsKeyboardKeyDown(".", eKeyMode_PressedSinceAsked);
}

ZEvent<void()>& GetHeroInputBindingsRefreshEvent() {
    static ZEvent<void()> s_event;
    return s_event;
}

void HeroInputBindingsRefresh() { GetHeroInputBindingsRefreshEvent().Invoke(); }
