#include "system/morpheme/MorphemeNodeTypeRegistry.h"

#include "platform/anim/AnimKitNodes.h"
#include "platform/anim/AnimNodeRegistry.h"
#include "system/morpheme/ZNodeDefChildNetworkOKV.h"

void RegisterMorphemeNodeTypes() {
    platform::AnimResetRegistry();
    platform::AnimRegisterKitNodeTypes();
    platform::AnimRegisterKitConditionTypes();
    platform::AnimRegisterNodeType(&GetChildNetworkNodeType());
}
