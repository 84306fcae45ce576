#pragma once
// The float value interface and its listener. A float value keeps no listeners of its own: changes
// are announced to the process-wide float value manager (ZValueFloatManager), which keeps the
// listeners of each float value entity.
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/entity/TEntityRef.h"

class IValueFloat : public IComponentInterface {
public:
    virtual float GetValue() = 0;
    // Stores the value; with signal, publishes it.
    virtual void SetValue(float value, bool signal) = 0;
    // Copies the stored value out (saving).
    virtual void GetSaveValue(float& value) = 0;
    // Applies a loaded value.
    virtual void LoadValue(float value) = 0;

    static TypeID StaticTypeID() { return TypeOf<IValueFloat>(); }
};

class IValueFloatListener : public IComponentInterface {
public:
    // The value has changed; the listener reads it through the reference.
    virtual void OnValueChanged(const TEntityRef<IValueFloat>& value) = 0;

    static TypeID StaticTypeID() { return TypeOf<IValueFloatListener>(); }
};
