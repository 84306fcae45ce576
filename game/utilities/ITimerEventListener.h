#pragma once
// ITimerEventListener: the face through which the timer manager (ZTimerManager) calls an entity
// whose timer is due.
#include "runtime/core/module/IComponentInterface.h"

class ITimerEventListener : public IComponentInterface {
public:
    // The timer is due. A result of 0 or more is the delay, in seconds of the timer's clock, until
    // it is due again; a negative result (or NaN) ends it.
    virtual float OnTimerEvent() = 0;

    static TypeID StaticTypeID() { return TypeOf<ITimerEventListener>(); }
};

// Registers the interface with the type registry (once).
void RegisterTimerEventListenerType();
