#pragma once
// The colour value interfaces. A colour source carries its own value-changed event; its listeners
// are called with the sender (a TEntityRef<IValueColorRGBGet> of the source).
#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/math/SColor.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/entity/TEntityRef.h"

class IValueColorRGBGet;

using ValueColorRGBChangedEvent = ZEvent<void(const TEntityRef<IValueColorRGBGet>*)>;

class IValueColorRGBGet : public IComponentInterface {
public:
    // The source's colour, valid until the source changes.
    virtual const SColorRGB& GetValue() = 0;
    virtual ValueColorRGBChangedEvent& GetValueChangedEvent() = 0;

    static TypeID StaticTypeID() { return TypeOf<IValueColorRGBGet>(); }
};

class IValueColorRGBSet : public IComponentInterface {
public:
    // Stores the colour; with signal, publishes it.
    virtual void SetValue(const SColorRGB& value, bool signal) = 0;

    static TypeID StaticTypeID() { return TypeOf<IValueColorRGBSet>(); }
};
