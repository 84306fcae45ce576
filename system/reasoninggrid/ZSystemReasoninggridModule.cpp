#include "system/reasoninggrid/ZSystemReasoninggridModule.h"

#include "system/reasoninggrid/SReasoningGrid.h"

ZSystemReasoninggridModule::ZSystemReasoninggridModule()
    : ZSimpleModuleBase(ZString::FromLiteral("System.Reasoninggrid")) {}

void ZSystemReasoninggridModule::RegisterComponents() { RegisterReasoningGridTypes(); }
