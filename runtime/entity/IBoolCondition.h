#pragma once
// The bool condition interfaces: every entity with a bool value implements IBoolCondition; every
// entity that follows another entity's bool value implements IBoolConditionListener. The listeners
// are not kept by the conditions but centrally, by the bool condition manager
// (ZBoolConditionManager), which calls OnConditionChanged when a condition publishes a change.
#include "runtime/core/containers/TArray.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/entity/TEntityRef.h"

class IBoolCondition : public IComponentInterface {
public:
    // The current value.
    virtual bool GetValue() = 0;
    // Appends the conditions this value is computed from; whether it appended any.
    virtual bool GetDependencies(TArray<TEntityRef<IBoolCondition>>& dependencies) {
        (void)dependencies;
        return false;
    }
    // Sets the value; with notify, publishes a change.
    virtual void SetValue(bool value, bool notify) {
        (void)value;
        (void)notify;
    }
    // Inverts the value and publishes.
    virtual void Toggle() {}
    // Copies the stored value out (saving).
    virtual void ReadValue(bool& value) = 0;
    // Stores the value without publishing (loading).
    virtual void WriteValue(const bool& value) = 0;

    static TypeID StaticTypeID() { return TypeOf<IBoolCondition>(); }
};

class IBoolConditionListener : public IComponentInterface {
public:
    virtual void OnConditionChanged(const TEntityRef<IBoolCondition>& condition, bool value) = 0;

    static TypeID StaticTypeID() { return TypeOf<IBoolConditionListener>(); }
};
