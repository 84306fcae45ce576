#include "system/pathfinder/ZSystemPathfinderModule.h"

#include "system/pathfinder/PathfinderEnums.h"

ZSystemPathfinderModule::ZSystemPathfinderModule() : ZSimpleModuleBase(ZString::FromLiteral("System.Pathfinder")) {}

void ZSystemPathfinderModule::RegisterComponents() { RegisterPathfinderTypes(); }
