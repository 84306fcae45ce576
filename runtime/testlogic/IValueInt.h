#pragma once
// The integer value interfaces: IValueIntGet (IValueIntGet.h), IValueIntSet and IValueIntSaveable.
// A logic entity refers to an integer value through a TEntityRef<IValueIntGet> or
// TEntityRef<IValueIntSet>; an entity without the interface counts as an absent source.
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"
#include "runtime/testlogic/IValueIntGet.h"

class IValueIntSet : public IComponentInterface {
public:
    // Stores the value; with signal, publishes it.
    virtual void SetValue(int32_t value, bool signal) = 0;

    static TypeID StaticTypeID() { return TypeOf<IValueIntSet>(); }
};

class IValueIntSaveable : public IComponentInterface {
public:
    // Copies the stored value out (saving).
    virtual void GetSaveValue(int32_t& value) = 0;
    // Applies a loaded value.
    virtual void LoadValue(const int32_t& value) = 0;

    static TypeID StaticTypeID() { return TypeOf<IValueIntSaveable>(); }
};
