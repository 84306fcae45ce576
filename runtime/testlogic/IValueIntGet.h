#pragma once
// IValueIntGet: the interface of integer value entities of the logic entities; its first own
// operation answers the current value.
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"

class IValueIntGet : public IComponentInterface {
public:
    ~IValueIntGet() override = default;
    virtual int32_t GetValue() = 0;
};
