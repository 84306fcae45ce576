#pragma once
// The entity module's reflected types.
//
// RegisterEntityModuleTypes makes the module's classes, interfaces, value types, resource records
// with their arrays, and enumerations known to the type registry, each description filled once
// per process; registering again is harmless. The module start calls it before any entity
// resource is installed; tests call it themselves.
//
// Registered by this part of the module: the entity base (IEntity, ISceneEntity,
// ZEntityImpl, ZEntity, ZEntityRef, ZAutoNullEntityRef, ZEntityID, ZEntityReference), the
// spatial and bounded entities with their volumes (ZSpatialEntity with TEntityRef<ZSpatialEntity>
// and ZSpatialEntity.ERoomBehaviour, ZBoundedEntity, ITriggerVolume, IBoxVolumeEntity,
// ZBoxVolumeEntity, ZSphereVolumeEntity), the small entity classes (ZDeprecatedAspect,
// ZNameAspect, ZSetConfigVarEntity, ZFixedAxisSpatial), the records of the entity resources with
// their arrays and enumerations (EntityResourceRecords.h) and ECppTypeFlags, the scene entity
// (ZSceneEntity), the shapes (IPrimitivesProvider, IPrimitivesListener, ZTrailShapeEntity,
// ZVolumeShapeEntity, TArray<SVector3>) and the splines (ZSplineAttacherAspect,
// ZSplineControlPointEntity with EContinuity, ZSplineEntity, their references and the array of
// control points).
void RegisterEntityModuleTypes();

// The parts of it (each registers its group once; RegisterEntityModuleTypes calls them in order).
void RegisterEntityBaseTypes();
void RegisterEntityClassTypes();
void RegisterEntityResourceRecordTypes();
// ZCompositeEntity and ZEntitySingletonManager.
void RegisterEntityCompositeTypes();
// The scene entity, the shapes and the splines.
void RegisterEntitySceneTypes();
