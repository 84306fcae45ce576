#include "runtime/enum/ZEditorEnumTest.h"

void* ZEditorEnumTest::QueryInterface(TypeID type) {
    if (type == TypeOf<ZEditorEnumTest>()) return this;
    return ZEntityImpl::QueryInterface(type);
}

void ZEditorEnumTest::OnResourcesReady() {
    m_nWalked = 0;
    const ZEnumTypeResource* resource = m_pEnumType.IsValid() ? m_pEnumType.GetRawPointer() : nullptr;
    if (resource == nullptr || resource->m_pRecord == nullptr) return;
    for (const ZString& name : resource->m_pRecord->m_aItemNames) {
        (void)name;
        ++m_nWalked;
    }
}
