#pragma once
// ITriggerPhysics: what an entity that owns a trigger shape hears when another entity's shape
// enters or leaves it. Found through the entity's interface table; calls come on the main thread,
// when the backend hands a step's results over.
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/entity/ZEntityRef.h"

class ITriggerPhysics : public IComponentInterface {
public:
    virtual void OnTriggerEnter(const ZEntityRef& other) = 0;
    virtual void OnTriggerLeave(const ZEntityRef& other) = 0;

    static TypeID StaticTypeID() { return TypeOf<ITriggerPhysics>(); }
};
