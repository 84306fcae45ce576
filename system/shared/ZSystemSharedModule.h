#pragma once
// The "system._shared" module: registers the shared reflected types (SharedTypes.h) when it
// registers its components. Its helpers are the curve functions (ZCurve.h) and the game-time
// conversions (ZGameTime.h).
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZSystemSharedModule final : public ZSimpleModuleBase {
public:
    ZSystemSharedModule();

    void RegisterComponents() override;
};
