#include "runtime/localization/ZConditionalTextLineEntity.h"

#include "runtime/core/string/ZStringFormat.h"
#include "runtime/localization/EntityClassDescription.h"

void* ZConditionalTextLineEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZConditionalTextLineEntity::Start() { Refresh(); }

void ZConditionalTextLineEntity::Refresh() {
    if (const STextLine* line = m_rTextLineResource.GetRawPointer()) {
        line->GetText(m_sResolvedText);
    } else if (!m_sText.IsEmpty()) {
        m_sResolvedText = ZString::FormatArgs("* {0}"_zs, m_sText);
    }
}

bool ZConditionalTextLineEntity::GetText(ZString* out) {
    IBoolCondition* condition = m_rEnableCondition.GetRawPointer();
    if (condition == nullptr || !condition->GetValue()) return false;
    if (out != nullptr) *out = m_sResolvedText;
    return true;
}

void* ZConditionalTextLineListEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

bool ZConditionalTextLineListEntity::GetText(ZString* out) {
    for (const TEntityRef<IConditionalTextLine>& line : m_aConditionalTextLines) {
        if (line.GetRawPointer() != nullptr && line->GetText(out)) return true;
    }
    return false;
}
