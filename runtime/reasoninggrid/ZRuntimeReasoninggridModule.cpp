#include "runtime/reasoninggrid/ZRuntimeReasoninggridModule.h"

#include "runtime/core/module/TStaticObject.h"
#include "runtime/reasoninggrid/ReasoningGridTypes.h"
#include "runtime/reasoninggrid/ZGridManager.h"
#include "runtime/reasoninggrid/ZReasoningGridResourceInstaller.h"

namespace {

TStaticObject<ZGridManager> g_Manager;
TStaticObject<ZReasoningGridResourceInstaller> g_Installer;

} // namespace

ZRuntimeReasoninggridModule::ZRuntimeReasoninggridModule()
    : ZSimpleModuleBase(ZString::FromLiteral("Runtime.Reasoninggrid")) {}

void ZRuntimeReasoninggridModule::RegisterComponents() {
    if (ZGridManager::GetInstance() != nullptr) return;
    RegisterReasoningGridModuleTypes();
    RegisterManager(g_Manager.Construct());
    ZReasoningGridResourceInstaller* installer = g_Installer.Construct();
    installer->Register(kReasoningGridResourceType);
    RegisterManager(installer);
}
