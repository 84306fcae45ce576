#pragma once
// The hook through which the native blueprints' init and deinit passes reach the activation
// manager: an entity whose activation priority is not -1 is registered in its priority's bucket
// at InitEntity and unregistered at DeinitEntity (deactivated first when it was active). The
// activation manager installs its two operations here when it is created and removes them when
// it goes; without them the passes register nothing.
#include <cstdint>

class IEntity;

using EntityActivationHook = void (*)(IEntity* entity, int32_t priority);

// Installs (or, with nulls, removes) the activation manager's RegisterEntity and UnregisterEntity.
void SetEntityActivationHooks(EntityActivationHook registerEntity, EntityActivationHook unregisterEntity);

// Called by the blueprint passes.
void RegisterEntityForActivation(IEntity* entity, int32_t priority);
void UnregisterEntityFromActivation(IEntity* entity, int32_t priority);
