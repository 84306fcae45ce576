#include "runtime/entity/EntityModuleTypes.h"

#include "runtime/resource/ResourceTypes.h"

void RegisterEntityModuleTypes() {
    RegisterResourceTypes(); // ZRuntimeResourceID and ZResourcePtr, which entity properties use
    RegisterEntityBaseTypes();
    RegisterEntityClassTypes();
    RegisterEntityCompositeTypes();
    RegisterEntityResourceRecordTypes();
    RegisterEntitySceneTypes();
}
