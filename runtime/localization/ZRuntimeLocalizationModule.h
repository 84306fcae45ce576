#pragma once
// The engine module "Runtime.Localization". Its component registration registers the module's types
// (LocalizationTypes.h), then makes, in this order, the localization manager (which hands the resource
// manager the language list and registers the module's global text-list slot under
// "runtime.localization"), the installers of "LOCR", "TELI", "LINE" and "RTLV" (each registered with
// the resource manager for its type), the subtitle manager and the speaker alias manager: one instance
// of each for the process, in the module's static storage, each also a component of the module. Its
// start hook registers the frame updates of the localization manager (priority 19) and of the subtitle
// manager (20), both always; its stop hook removes them. Shutdown destroys the components in reverse
// order.
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZRuntimeLocalizationModule final : public ZSimpleModuleBase {
public:
    static constexpr int32_t kLocalizationUpdatePriority = 19;
    static constexpr int32_t kSubtitleUpdatePriority = 20;

    ZRuntimeLocalizationModule();

    void RegisterComponents() override;
    void OnStart() override;
    void OnStop() override;

private:
    bool m_bUpdatesRegistered = false;
};
