#pragma once
// The "System.Crowds" module: registers the crowd map types (SCrowdMapData.h) when it registers
// its components.
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZSystemCrowdsModule final : public ZSimpleModuleBase {
public:
    ZSystemCrowdsModule();

    void RegisterComponents() override;
};
