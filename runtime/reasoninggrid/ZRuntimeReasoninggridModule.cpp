#include "runtime/reasoninggrid/ZRuntimeReasoninggridModule.h"

#include <new>

#include "runtime/reasoninggrid/ReasoningGridTypes.h"
#include "runtime/reasoninggrid/ZGridManager.h"
#include "runtime/reasoninggrid/ZReasoningGridResourceInstaller.h"

namespace {

alignas(ZGridManager) unsigned char g_ManagerStorage[sizeof(ZGridManager)];
alignas(ZReasoningGridResourceInstaller) unsigned char g_InstallerStorage[sizeof(ZReasoningGridResourceInstaller)];

} // namespace

ZRuntimeReasoninggridModule::ZRuntimeReasoninggridModule()
    : ZSimpleModuleBase(ZString::FromLiteral("Runtime.Reasoninggrid")) {}

void ZRuntimeReasoninggridModule::RegisterComponents() {
    if (ZGridManager::GetInstance() != nullptr) return;
    RegisterReasoningGridModuleTypes();
    RegisterManager(new (g_ManagerStorage) ZGridManager());
    auto* installer = new (g_InstallerStorage) ZReasoningGridResourceInstaller();
    installer->Register(kReasoningGridResourceType);
    RegisterManager(installer);
}
