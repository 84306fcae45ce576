#include "runtime/entity/EntityModuleTypes.h"

void RegisterEntityModuleTypes() {
    RegisterEntityBaseTypes();
    RegisterEntityClassTypes();
    RegisterEntityResourceRecordTypes();
}
