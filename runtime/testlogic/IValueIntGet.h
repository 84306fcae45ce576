#pragma once
// IValueIntGet: the interface of integer value entities of the logic entities (read by the logic
// entities and by the animation runtime's child network selector). A logic entity refers to an
// integer value through a TEntityRef<IValueIntGet>; an entity without the interface counts as an
// absent source.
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
    ~IValueIntGet() override = default;
    // The current value.
    virtual int32_t GetValue() = 0;
    virtual ValueIntChangedEvent& GetValueChangedEvent() = 0;

    static TypeID StaticTypeID() { return TypeOf<IValueIntGet>(); }
};
