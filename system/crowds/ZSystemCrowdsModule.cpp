#include "system/crowds/ZSystemCrowdsModule.h"

#include "system/crowds/SCrowdMapData.h"

ZSystemCrowdsModule::ZSystemCrowdsModule() : ZSimpleModuleBase(ZString::FromLiteral("System.Crowds")) {}

void ZSystemCrowdsModule::RegisterComponents() { RegisterCrowdMapTypes(); }
