#pragma once
// The vector value interfaces (two and three components). A vector source carries its own
// value-changed event; its listeners are called with the sender (a TEntityRef of the source's get
// interface).
#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/math/SVector.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/entity/TEntityRef.h"

class IValueVector2Get;
class IValueVector3Get;

using ValueVector2ChangedEvent = ZEvent<void(const TEntityRef<IValueVector2Get>*)>;
using ValueVector3ChangedEvent = ZEvent<void(const TEntityRef<IValueVector3Get>*)>;

class IValueVector2Get : public IComponentInterface {
public:
    virtual SVector2 GetValue() = 0;
    virtual ValueVector2ChangedEvent& GetValueChangedEvent() = 0;

    static TypeID StaticTypeID() { return TypeOf<IValueVector2Get>(); }
};

class IValueVector2Set : public IComponentInterface {
public:
    virtual void SetValue(const SVector2& value, bool signal) = 0;

    static TypeID StaticTypeID() { return TypeOf<IValueVector2Set>(); }
};

class IValueVector3Get : public IComponentInterface {
public:
    virtual SVector3 GetValue() = 0;
    virtual ValueVector3ChangedEvent& GetValueChangedEvent() = 0;

    static TypeID StaticTypeID() { return TypeOf<IValueVector3Get>(); }
};

class IValueVector3Set : public IComponentInterface {
public:
    virtual void SetValue(const SVector3& value, bool signal) = 0;

    static TypeID StaticTypeID() { return TypeOf<IValueVector3Set>(); }
};
