#pragma once
// ISavableEntity: an entity's face for the level's save data. The persistent-entity manager asks
// each registered entity for its data when the level is saved and hands it back when the level
// is loaded.
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/reflection/ZVariant.h"

class ISavableEntity : public IComponentInterface {
public:
    // Fills the variant with the entity's save record.
    virtual void GetSaveData(ZVariant& out) = 0;
    // Restores the entity from a record it gave.
    virtual void SetSaveData(const ZVariant& data) = 0;

    static TypeID StaticTypeID() { return TypeOf<ISavableEntity>(); }
};

// Registers the ISavableEntity interface with the type registry (once).
void RegisterSavableEntityTypes();
