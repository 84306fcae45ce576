#pragma once
// ISoundAmbienceElement: an ambience of the scene (an entity) that the ambience manager switches on
// and off.
#include "runtime/core/module/IComponentInterface.h"

class ISoundAmbienceElement : public IComponentInterface {
public:
    // Starts playing (at once, or fading in).
    virtual void Activate(bool immediate) = 0;
    // Stops playing (at once, or fading out).
    virtual void Deactivate(bool immediate) = 0;

    static TypeID StaticTypeID() { return TypeOf<ISoundAmbienceElement>(); }
};
