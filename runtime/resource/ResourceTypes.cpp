#include "runtime/resource/ResourceTypes.h"

#include <cstring>
#include <mutex>

#include "runtime/core/reflection/ITypeConverter.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/string/ZString.h"
#include "runtime/resource/ZResourceManager.h"

namespace {

// ---- ZRuntimeResourceID ----

int32_t FormatRuntimeResourceID(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString&) {
    const ZString text = static_cast<const ZRuntimeResourceID*>(value)->ToString();
    if (size_t(text.Length()) + 1 > size) {
        if (size != 0) buffer[0] = '\0';
        return -1;
    }
    std::memcpy(buffer, text.CStr(), text.Length());
    buffer[text.Length()] = '\0';
    return int32_t(text.Length());
}

bool ParseRuntimeResourceID(void* value, const ZTypeInfo*, const ZString& text) {
    *static_cast<ZRuntimeResourceID*>(value) = ZRuntimeResourceID::FromResourceID(text);
    return true;
}

constinit STypeNameBuffer s_RuntimeResourceIDName("ZRuntimeResourceID");
constinit STypeMember s_aRuntimeResourceIDMembers[] = {
    VANTOR_TYPE_MEMBER(ZRuntimeResourceID, m_IDHigh),
    VANTOR_TYPE_MEMBER(ZRuntimeResourceID, m_IDLow),
};
ZClassTypeInfo s_RuntimeResourceIDType = MakeClassTypeInfo<ZRuntimeResourceID>(
    s_RuntimeResourceIDName, s_aRuntimeResourceIDMembers, &TTypeOperations<ZRuntimeResourceID>::s_Table,
    &ParseRuntimeResourceID, &FormatRuntimeResourceID);

// ---- ZResourcePtr ----

constinit STypeNameBuffer s_ResourcePtrName("ZResourcePtr");
STypeConstructor s_ResourcePtrConstructor{};
ZClassTypeInfo s_ResourcePtrType{};

// ---- SLoadRuntimeResourceResult ----

constinit STypeNameBuffer s_LoadResultName("SLoadRuntimeResourceResult");
constinit STypeMember s_aLoadResultMembers[] = {VANTOR_TYPE_MEMBER(SLoadRuntimeResourceResult, sFilePath)};
ZClassTypeInfo s_LoadResultType = MakeClassTypeInfo<SLoadRuntimeResourceResult>(s_LoadResultName, s_aLoadResultMembers);

// ---- text to id ----

class ZRuntimeResourceIDConverter final : public ITypeConverter {
public:
    void Convert(void* destination, const ZVariantRef& source) override {
        const ZString* text = static_cast<const ZString*>(source.GetData());
        ::new (destination) ZRuntimeResourceID(text != nullptr ? ZRuntimeResourceID::FromResourceID(*text)
                                                               : ZRuntimeResourceID::Invalid());
    }
};

} // namespace

void ConstructResourcePtrFromRuntimeResourceID(void* destination, const ZRuntimeResourceID& id) {
    ZResourcePtr* pointer = ::new (destination) ZResourcePtr();
    if (!id.IsValid()) return;
    if (ZResourceManager* manager = GetResourceManager()) manager->GetResourcePtr(*pointer, id, 0);
}

void RegisterResourceTypes() {
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        s_ResourcePtrType = MakeResourcePtrTypeInfo<ZResourcePtr>(s_ResourcePtrName, &s_ResourcePtrConstructor);
        ZTypeRegistry* registry = GetTypeRegistry();
        registry->RegisterTypeOnce(&s_RuntimeResourceIDType);
        registry->RegisterTypeOnce(&s_ResourcePtrType);
        registry->RegisterTypeOnce(&s_LoadResultType);
        registry->RegisterConverter(TypeOf<ZString>(), TypeOf<ZRuntimeResourceID>(),
                                    NewObject<ZRuntimeResourceIDConverter>());
    });
}
