#pragma once
// The "System.Reasoninggrid" module: registers the reasoning grid records (SReasoningGrid.h)
// when it registers its components.
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZSystemReasoninggridModule final : public ZSimpleModuleBase {
public:
    ZSystemReasoninggridModule();

    void RegisterComponents() override;
};
