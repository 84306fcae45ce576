#pragma once
// The module "Runtime.Input": it brings the input subsystem up. Its registration constructs, in
// static storage, the process's device manager (ZInputDeviceManagerWindows, which enumerates
// devices on a job; the application initialises it with its window), the scancode name provider
// and the action manager, reads the hot-plugging option, fills the numeric pad's key codes from
// the keyboard layout, and parses the action maps registered at static initialisation. The
// objects live until the module shuts down.
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZInputDeviceManagerWindows;
class ZScancodeNameProvider;
class ZInputActionManager;

class ZRuntimeInputModule final : public ZSimpleModuleBase {
public:
    ZRuntimeInputModule();
    void RegisterComponents() override;
    void Shutdown() override;

    // The objects the registration constructed; null before it and after the shutdown.
    static ZInputDeviceManagerWindows* GetDeviceManager();
    static ZScancodeNameProvider* GetScancodeNameProvider();
    static ZInputActionManager* GetActionManager();
};
