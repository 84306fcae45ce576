#pragma once
// The guid value interface. A guid source carries its own value-changed event; its listeners are
// called with the sender (a TEntityRef<IValueGuidGet> of the source).
#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/reflection/ZGuid.h"
#include "runtime/entity/TEntityRef.h"

class IValueGuidGet;

using ValueGuidChangedEvent = ZEvent<void(const TEntityRef<IValueGuidGet>*)>;

class IValueGuidGet : public IComponentInterface {
public:
    virtual ZGuid GetValue() = 0;
    virtual ValueGuidChangedEvent& GetValueChangedEvent() = 0;

    static TypeID StaticTypeID() { return TypeOf<IValueGuidGet>(); }
};

