#pragma once
// IGameRayHitTarget: a game entity that decides whether rays hit it. Its flag byte's bit 0 set:
// rays that reach it (or any entity it owns) stop there; clear: they pass through it.
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"

class IGameRayHitTarget : public IComponentInterface {
public:
    // The flag byte (bit 0: rays hit).
    virtual const uint8_t* GetRayHitFlags() const = 0;

    static TypeID StaticTypeID() { return TypeOf<IGameRayHitTarget>(); }
};
