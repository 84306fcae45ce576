#pragma once
// The camera-controller interface that scene entities refer to; it has no operations of its own
// here (the cameras' subsystem gives it its meaning).
#include "runtime/core/module/IComponentInterface.h"

class ICameraController : public IComponentInterface {
public:
    static TypeID StaticTypeID() { return TypeOf<ICameraController>(); }
};
