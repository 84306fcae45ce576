#include "runtime/testlogic/ZRuntimeTestLogicModule.h"

#include <new>

#include "runtime/testlogic/TestLogicTypes.h"
#include "runtime/testlogic/ZValueFloatManager.h"

namespace {

alignas(ZValueFloatManager) unsigned char g_FloatManagerStorage[sizeof(ZValueFloatManager)];

} // namespace

ZRuntimeTestLogicModule::ZRuntimeTestLogicModule() : ZSimpleModuleBase(ZString::FromLiteral("Runtime.TestLogic")) {}

void ZRuntimeTestLogicModule::RegisterComponents() {
    RegisterTestLogicModuleTypes();
    RegisterManager(new (g_FloatManagerStorage) ZValueFloatManager());
}
