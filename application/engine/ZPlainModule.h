#pragma once
// A module that has a name and nothing else: no components, no types, no managers. The module
// list registers one under each name whose subsystem is not part of the program yet, so that the
// list keeps its fixed length and order; the real module class takes its row when its subsystem
// arrives.
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZPlainModule final : public ZSimpleModuleBase {
public:
    // The name should be a static literal ("Runtime.Core"_zs): the object may outlive any owner.
    explicit ZPlainModule(const ZString& name) : ZSimpleModuleBase(name) {}
    void RegisterComponents() override {}
};
