#pragma once
// The integer value interfaces. A logic entity refers to an integer value through a
// TEntityRef<IValueIntGet> or TEntityRef<IValueIntSet>; an entity without the interface counts as
// an absent source.
//
// Every integer value carries its own value-changed event; its listeners are called with the
// sender (a TEntityRef<IValueIntGet> of the value entity) and the new value.
#include <cstdint>

#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/entity/TEntityRef.h"

class IValueIntGet;

using ValueIntChangedEvent = ZEvent<void(const TEntityRef<IValueIntGet>*, uint32_t)>;

class IValueIntGet : public IComponentInterface {
public:
    virtual int32_t GetValue() = 0;
    virtual ValueIntChangedEvent& GetValueChangedEvent() = 0;

    static TypeID StaticTypeID() { return TypeOf<IValueIntGet>(); }
};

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
