#include "platform/anim/AnimNodeRegistry.h"

#include "platform/anim/AnimNodeDef.h"

namespace platform {
namespace {

const AnimNodeType* g_aNodeTypes[kAnimRegistryCapacity];
uint32_t g_nNodeTypes = 0;
const AnimConditionType* g_aConditionTypes[kAnimRegistryCapacity];
uint32_t g_nConditionTypes = 0;

} // namespace

void AnimResetRegistry() {
    g_nNodeTypes = 0;
    g_nConditionTypes = 0;
}

bool AnimRegisterNodeType(const AnimNodeType* type) {
    if (type == nullptr || g_nNodeTypes == kAnimRegistryCapacity || AnimFindNodeType(type->GetTypeId()) != nullptr) {
        return false;
    }
    g_aNodeTypes[g_nNodeTypes++] = type;
    return true;
}

bool AnimRegisterConditionType(const AnimConditionType* type) {
    if (type == nullptr || g_nConditionTypes == kAnimRegistryCapacity ||
        AnimFindConditionType(type->GetTypeId()) != nullptr) {
        return false;
    }
    g_aConditionTypes[g_nConditionTypes++] = type;
    return true;
}

const AnimNodeType* AnimFindNodeType(uint32_t typeId) {
    for (uint32_t i = 0; i < g_nNodeTypes; ++i) {
        if (g_aNodeTypes[i]->GetTypeId() == typeId) return g_aNodeTypes[i];
    }
    return nullptr;
}

const AnimConditionType* AnimFindConditionType(uint32_t typeId) {
    for (uint32_t i = 0; i < g_nConditionTypes; ++i) {
        if (g_aConditionTypes[i]->GetTypeId() == typeId) return g_aConditionTypes[i];
    }
    return nullptr;
}

uint32_t AnimGetNodeTypeCount() { return g_nNodeTypes; }
uint32_t AnimGetConditionTypeCount() { return g_nConditionTypes; }
const AnimNodeType* AnimGetNodeTypeAt(uint32_t index) { return index < g_nNodeTypes ? g_aNodeTypes[index] : nullptr; }

} // namespace platform
