#include "platform/anim/AnimNodeDef.h"

#include "platform/anim/AnimNetworkDef.h"

namespace platform {

bool AnimNodeType::Locate(AnimNodeDef* def, const AnimLocateContext& context) const {
    if (!AnimLocateWord(&def->m_pName, def, context.m_Range, 1, 1) ||
        !AnimLocateWord(&def->m_pParent, def, context.m_Range, sizeof(AnimNodeDef), 8) ||
        !AnimLocateArray(&def->m_pChildIds, def, context.m_Range, def->m_nChildCount, 4, 4)) {
        return false;
    }
    if (def->m_nChildCount > context.m_nNodeCount || (def->m_nChildCount != 0 && def->m_pChildIds == 0)) return false;
    return def->m_pName == 0 || context.m_Range.ContainsText(AnimWordPointer<const char>(def->m_pName));
}

bool AnimNodeType::Validate(const AnimNodeDef*, const AnimNetworkDef&) const { return true; }

void AnimNodeType::Dislocate(AnimNodeDef* def) const {
    AnimDislocateWord(&def->m_pName, def);
    AnimDislocateWord(&def->m_pParent, def);
    AnimDislocateWord(&def->m_pChildIds, def);
}

void AnimNodeType::SetAnimSources(AnimNodeDef*, AnimSource* const*, uint32_t) const {}
void AnimNodeType::SetBoneMasks(AnimNodeDef*, void* const*, uint32_t) const {}
void AnimNodeType::SetSelectMatrices(AnimNodeDef*, void* const*, uint32_t) const {}
int32_t AnimNodeType::GetPassThroughSource(const AnimNodeDef*) const { return -1; }
uint32_t AnimNodeType::GetSourceIds(const AnimNodeDef*, int32_t*, uint32_t) const { return 0; }
const AnimSource* AnimNodeType::GetAnimSource(const AnimNodeDef*) const { return nullptr; }
bool AnimNodeType::GetClipRange(const AnimNodeDef*, float&, float&, bool&) const { return false; }
int32_t AnimNodeType::GetBlendTreeOutput(const AnimNodeDef*) const { return -1; }

bool AnimConditionType::Validate(const AnimConditionDef*, const AnimNetworkDef&) const { return true; }
int32_t AnimConditionType::GetRequestId(const AnimConditionDef*) const { return -1; }
bool AnimConditionType::OfferRequest(const AnimConditionDef*, AnimConditionState&, int32_t) const { return false; }

} // namespace platform
