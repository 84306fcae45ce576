#include "system/shared/ZSystemSharedModule.h"

#include "system/shared/SharedTypes.h"

ZSystemSharedModule::ZSystemSharedModule() : ZSimpleModuleBase(ZString::FromLiteral("system._shared")) {}

void ZSystemSharedModule::RegisterComponents() { RegisterSharedTypes(); }
