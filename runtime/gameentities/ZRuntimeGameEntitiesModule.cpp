#include "runtime/gameentities/ZRuntimeGameEntitiesModule.h"

#include "runtime/gameentities/GameEntitiesTypes.h"
#include "runtime/gameentities/ZRenderVideoPlayerEntity.h"
#include "runtime/resource/ZResourceManager.h"

ZRuntimeGameEntitiesModule::ZRuntimeGameEntitiesModule() : ZSimpleModuleBase(ZString::FromLiteral("Runtime.GameEntities")) {}

void ZRuntimeGameEntitiesModule::RegisterComponents() {
    RegisterGameEntitiesTypes();
    if (ZResourceManager* resources = GetResourceManager()) {
        TArray<ZResourcePtr*> pointers;
        pointers.PushBack(&GetVideoPlayerMovieResource());
        resources->RegisterGlobalResourceSlots(ZString::FromCString(kResourcePointerGroup), pointers);
    }
}
