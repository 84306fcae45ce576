#include "runtime/resource/ZGlobalResourceIndexInstaller.h"

#include <mutex>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/resource/ZResourceReader.h"

namespace {

constinit STypeNameBuffer s_ItemName("SGlobalResourceIndexItem");
constinit STypeMember s_aItemMembers[] = {
    VANTOR_TYPE_MEMBER(SGlobalResourceIndexItem, m_sName),
    VANTOR_TYPE_MEMBER(SGlobalResourceIndexItem, m_aResourceIndices),
};
ZClassTypeInfo s_ItemType = MakeClassTypeInfo<SGlobalResourceIndexItem>(
    s_ItemName, s_aItemMembers, &TTypeOperations<SGlobalResourceIndexItem>::s_Table);
constinit TTemplateTypeNameBuffer<1> s_IndicesName("TArray", TypeOf<uint32_t>());
ZArrayTypeInfo s_IndicesType = MakeArrayTypeInfo<uint32_t>(s_IndicesName);
constinit TTemplateTypeNameBuffer<1> s_ItemsName("TArray", TypeOf<SGlobalResourceIndexItem>());
ZArrayTypeInfo s_ItemsType = MakeArrayTypeInfo<SGlobalResourceIndexItem>(s_ItemsName);

} // namespace

void RegisterGlobalResourceIndexTypes() {
    static std::once_flag s_Once;
    std::call_once(s_Once, [] { RegisterTypesOnce({&s_IndicesType, &s_ItemType, &s_ItemsType}); });
}

ZGlobalResourceIndexInstaller::ZGlobalResourceIndexInstaller() : TResourceInstallerBase(kType) {
    RegisterGlobalResourceIndexTypes();
}

bool ZGlobalResourceIndexInstaller::Install(SResourcePending& pending) {
    const int32_t index = pending.GetIndex();
    ZResourceTable* table = GetResourceTable();
    const ZResourceReader* reader = pending.m_pReader;
    void* document = reader != nullptr ? reader->ReadBIN1Object(TypeOf<TArray<SGlobalResourceIndexItem>>()) : nullptr;
    if (document == nullptr) {
        table->SetState(index, RESOURCE_STATE_FAILED);
        return true;
    }
    ZResourceManager* manager = GetResourceManager();
    const auto* items = static_cast<const TArray<SGlobalResourceIndexItem>*>(document);
    for (const SGlobalResourceIndexItem& item : *items) {
        for (uint32_t slot = 0; slot < item.m_aResourceIndices.Size(); ++slot) {
            const uint32_t reference = item.m_aResourceIndices[slot];
            if (reference == 0xFFFFFFFFu) continue;
            ZResourcePtr pointer = reader->GetReferenceResourcePtr(reference);
            manager->SetGlobalResourceSlot(item.m_sName, slot, pointer);
        }
    }
    // The checked read left the document's arrays and strings pointing into it: freed as a block.
    MemFree(document);
    table->SetInstalledObject(index, kResourceInstalledWithoutObject);
    table->SetState(index, RESOURCE_STATE_VALID);
    return true;
}
