#include "runtime/entity/ZSetConfigVarEntity.h"

#include "runtime/core/config/ZConfigFloat.h"
#include "runtime/core/config/ZConfigInt.h"
#include "runtime/core/config/ZConfigString.h"

void* ZSetConfigVarEntity::QueryInterface(TypeID type) {
    static const SInterfaceTableEntry s_aInterfaces[] = {
        {TypeOf<ZSetConfigVarEntity>(), 0}, {TypeOf<IEntity>(), 0}, {nullptr, 0}};
    return QueryInterfaceTable(this, s_aInterfaces, type);
}

void ZSetConfigVarEntity::PostInit() { ResolveVariable(); }

void ZSetConfigVarEntity::ResolveVariable() {
    m_pVariable = m_identifier.IsEmpty() ? nullptr : FindConfigCommand(HashConfigName(m_identifier.CStr()));
}

void ZSetConfigVarEntity::OnIntegerPin(int32_t value) {
    if (m_pVariable != nullptr && m_pVariable->GetType() == eConfigType_Int) {
        static_cast<ZConfigInt*>(m_pVariable)->m_nValue = value;
    }
}

void ZSetConfigVarEntity::OnFloatPin(float value) {
    if (m_pVariable != nullptr && m_pVariable->GetType() == eConfigType_Float) {
        static_cast<ZConfigFloat*>(m_pVariable)->m_fValue = value;
    }
}

void ZSetConfigVarEntity::OnStringPin(const ZString& value) {
    if (m_pVariable == nullptr || m_pVariable->GetType() != eConfigType_String) return;
    auto* variable = static_cast<ZConfigString*>(m_pVariable);
    if (value.Length() >= uint32_t(ZConfigString::kCapacity)) {
        variable->m_szValue[0] = '\0';
        return;
    }
    variable->SetValue(value.CStr());
}
