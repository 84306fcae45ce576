#pragma once
// The reflected types of "Runtime.GameEntities", registered in this order: the entity classes (camera
// triggers and the active camera spatial, the actuator, value shaping, debug drawing, the free camera
// controls and their selection, the entity getters, the physics world, the primitive arrow, the UI and
// video player entities, the jump point ambience and the spatial condition), the interfaces
// IBoundedPlaneEntity, IFreeCameraControl, IGenericMassImpulseReceiver, IJumpPointAction and
// ITriggerListener, then the template instances, records and enumerations their properties use. Every
// class can be made by its type name except ZRenderVideoPlayerBase. Each description is filled once
// per process; registering again is harmless.
//
// The enumerations' value names are kept plain (their values are what scene data relies on).
void RegisterGameEntitiesTypes();
