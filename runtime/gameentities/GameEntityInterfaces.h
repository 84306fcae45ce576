#pragma once
// Interfaces the runtime game entities module registers. IJumpPointAction is implemented here (the
// sound jump point ambience); IBoundedPlaneEntity, IGenericMassImpulseReceiver and ITriggerListener
// are implemented by classes of other modules, which give them their operations.
#include "runtime/core/module/IComponentInterface.h"

// Run when the hero is placed at a jump point, for the entity found under it.
class IJumpPointAction : public IComponentInterface {
public:
    virtual void Execute() = 0;
    static TypeID StaticTypeID() { return TypeOf<IJumpPointAction>(); }
};

class IBoundedPlaneEntity : public IComponentInterface {
public:
    static TypeID StaticTypeID() { return TypeOf<IBoundedPlaneEntity>(); }
};

class IGenericMassImpulseReceiver : public IComponentInterface {
public:
    static TypeID StaticTypeID() { return TypeOf<IGenericMassImpulseReceiver>(); }
};

class ITriggerListener : public IComponentInterface {
public:
    static TypeID StaticTypeID() { return TypeOf<ITriggerListener>(); }
};
