#pragma once
// The "Runtime.Animation" module: when it registers its components it registers its types, sets
// up the ZAnimator marker, the bone data installer ("BORG"), the component info
// "AnimationBonePose" (ZAnimationBonePose made from an argument list) and the global bone
// registry; shutdown destroys them in reverse order.
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZRuntimeAnimationModule final : public ZSimpleModuleBase {
public:
    ZRuntimeAnimationModule();
    void RegisterComponents() override;
};

// Registers the module's reflected types (the bone pose); once.
void RegisterRuntimeAnimationTypes();
