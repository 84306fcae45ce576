#pragma once
// The "Runtime.Reasoninggrid" module: registers the module's types, the process-wide grid manager
// and the "AIRG" installer when it registers its components; shutdown destroys them in reverse
// order (the installer first, which unregisters itself).
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZRuntimeReasoninggridModule final : public ZSimpleModuleBase {
public:
    ZRuntimeReasoninggridModule();

    void RegisterComponents() override;
};
