#include "runtime/enum/ZEnumTypeResource.h"

#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZTypeRegistry.h"

uint32_t ZEnumTypeResource::GetItemCount() const {
    if (m_pRecord == nullptr) return 0;
    const uint32_t names = m_pRecord->m_aItemNames.Size();
    const uint32_t values = m_pRecord->m_aItemValues.Size();
    return names < values ? names : values;
}

const ZString* ZEnumTypeResource::FindItemName(int32_t value) const {
    const uint32_t count = GetItemCount();
    for (uint32_t t = 0; t < count; ++t) {
        if (m_pRecord->m_aItemValues[t] == value) return &m_pRecord->m_aItemNames[t];
    }
    return nullptr;
}

namespace {

constinit STypeNameBuffer s_RecordName("SEnumTypeRecord");
constinit STypeMember s_aRecordMembers[] = {
    VANTOR_TYPE_MEMBER(SEnumTypeRecord, m_sTypeName),
    VANTOR_TYPE_MEMBER(SEnumTypeRecord, m_aItemNames),
    VANTOR_TYPE_MEMBER(SEnumTypeRecord, m_aItemValues),
};
ZClassTypeInfo s_RecordType = MakeClassTypeInfo<SEnumTypeRecord>(s_RecordName, s_aRecordMembers);

constinit TTemplateTypeNameBuffer<1> s_IntArrayName("TArray", TypeOf<int32_t>());
ZArrayTypeInfo s_IntArrayType = MakeArrayTypeInfo<int32_t>(s_IntArrayName);

} // namespace

void RegisterEnumTypeRecordTypes() {
    RegisterTypesOnce({&s_IntArrayType, &s_RecordType});
}
