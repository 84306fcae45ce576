#pragma once
// The reflected types of the "Game.AI" module registered so far: the disable areas and mapping
// volumes of the AI grid, with TEntityRef<ITriggerVolume> and its array.
class ZClassTypeInfo;

// Registers them once (the entity module's types first); registering again changes nothing.
void RegisterGameAIModuleTypes();

ZClassTypeInfo& GetDisableGridAreaTypeInfo();
ZClassTypeInfo& GetAIGridMappingVolumeTypeInfo();
