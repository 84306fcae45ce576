#pragma once
// The engine module "Runtime.TestLogic": registers the module's types (the value interfaces) and
// builds the process-wide float value manager (ZValueFloatManager) as its one component when it
// registers its components; shutdown destroys the manager.
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZRuntimeTestLogicModule final : public ZSimpleModuleBase {
public:
    ZRuntimeTestLogicModule();

    void RegisterComponents() override;
};
