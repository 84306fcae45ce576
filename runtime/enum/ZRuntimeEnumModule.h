#pragma once
// The module "Runtime.Enum": enumeration types as resources. Its registration registers the
// reflected types of the enumeration test entity (ZEditorEnumTest, SFooStruct, their arrays and
// the resource pointer to an enumeration) and the "ENUM" installer with the resource manager, and
// keeps the installer among its components; the module's shutdown destroys the installer, which
// unregisters it.
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZEnumTypeInstaller;

class ZRuntimeEnumModule final : public ZSimpleModuleBase {
public:
    ZRuntimeEnumModule();
    void RegisterComponents() override;
    void Shutdown() override;

    // The installer while the module runs, else null.
    static ZEnumTypeInstaller* GetInstaller();
};

// The module's reflected types (once; later calls do nothing): ZEditorEnumTest, SFooStruct,
// TArray<SFooStruct>, TArray<int32>, ZEnumTypeResource and TResourcePtr<ZEnumTypeResource>.
void RegisterRuntimeEnumTypes();
