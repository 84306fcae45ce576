#include "runtime/input/ZRuntimeInputModule.h"

#include <new>

#include "application/services/ApplicationOptions.h"
#include "runtime/input/ControllerPresentation.h"
#include "runtime/input/ZInputActionManager.h"
#include "runtime/input/ZScancodeNameProvider.h"
#include "runtime/input/ZInputDeviceManagerWindows.h"
#include "runtime/core/module/TStaticObject.h"

namespace {

TStaticObject<ZInputDeviceManagerWindows> g_DeviceManager;
TStaticObject<ZScancodeNameProvider> g_ScancodeNames;
TStaticObject<ZInputActionManager> g_ActionManager;

} // namespace

ZRuntimeInputModule::ZRuntimeInputModule() : ZSimpleModuleBase("Runtime.Input"_zs) {}

void ZRuntimeInputModule::RegisterComponents() {
    ZInputDeviceManagerWindows* devices = g_DeviceManager.Construct();
    devices->SetHotplugEnabled(GetApplicationOptionBool("UseWindowsInputHotplugging"_zs, true));
    devices->SetAsynchronousEnumeration(true);
    RegisterManager(devices);
    SetInputDeviceManager(devices);

    ZScancodeNameProvider* names = g_ScancodeNames.Construct();
    FillNumericPadScancodes();
    RegisterManager(names);
    SetScancodeNameProvider(names);

    ZInputActionManager* actions = g_ActionManager.Construct();
    SetInputActionManager(actions);
    actions->ParseRegisteredActionMaps();
    actions->m_tResetTime = 0;
    RegisterManager(actions);
}

void ZRuntimeInputModule::Shutdown() {
    // The base runs the destructors (last registered first); the globals go with them.
    ZSimpleModuleBase::Shutdown();
    g_DeviceManager.m_pObject = nullptr;
    g_ScancodeNames.m_pObject = nullptr;
    g_ActionManager.m_pObject = nullptr;
}

ZInputDeviceManagerWindows* ZRuntimeInputModule::GetDeviceManager() { return g_DeviceManager.m_pObject; }
ZScancodeNameProvider* ZRuntimeInputModule::GetScancodeNameProvider() { return g_ScancodeNames.m_pObject; }
ZInputActionManager* ZRuntimeInputModule::GetActionManager() { return g_ActionManager.m_pObject; }
