#include "runtime/repository/RepositoryTypes.h"

#include <mutex>
#include <new>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/ITypeConverter.h"
#include "runtime/core/reflection/TypeConverters.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/string/ZString.h"

namespace {

// ZGuid to ZRepositoryID: the 16 bytes copied.
class ZRepositoryIDConverter final : public ITypeConverter {
public:
    void Convert(void* destination, const ZVariantRef& source) override {
        const ZGuid* guid = static_cast<const ZGuid*>(source.GetData());
        ::new (destination) ZRepositoryID(guid != nullptr ? *guid : ZGuid());
    }
};

VANTOR_CONSTRUCTOR_FUNCTION void ConstructFromGuid(void* destination, const ZGuid& guid) {
    ::new (destination) ZRepositoryID(guid);
}

VANTOR_CONSTRUCTOR_FUNCTION void ConstructFromText(void* destination, const ZString& text) {
    ZGuid guid;
    ZGuid::FromString(text, guid); // any other number of digits than 32 leaves the null id
    ::new (destination) ZRepositoryID(guid);
}

constinit STypeNameBuffer s_RepositoryIDName("ZRepositoryID");
constinit STypeMember s_aNoMembers[1] = {};
STypeConstructor s_aConstructors[2] = {};
STypeBase s_aBases[1] = {};
ZClassTypeInfo s_RepositoryIDType{};

} // namespace

void RegisterRepositoryTypes() {
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        s_RepositoryIDType = MakeClassTypeInfo<ZRepositoryID>(s_RepositoryIDName, s_aNoMembers);
        s_RepositoryIDType.m_nMemberCount = 0;
        s_aConstructors[0] = MakeTypeConstructor<ZGuid>(&ConstructFromGuid);
        s_aConstructors[1] = MakeTypeConstructor<ZString>(&ConstructFromText);
        s_RepositoryIDType.m_nConstructorCount = 2;
        s_RepositoryIDType.m_pConstructors = s_aConstructors;
        s_aBases[0] = STypeBase{TypeOf<ZGuid>(), 0};
        s_RepositoryIDType.m_nBaseCount = 1;
        s_RepositoryIDType.m_pBases = s_aBases;
        ZTypeRegistry* registry = GetTypeRegistry();
        registry->RegisterTypeOnce(&s_RepositoryIDType);
        registry->RegisterConverter(TypeOf<ZGuid>(), TypeOf<ZRepositoryID>(), NewObject<ZRepositoryIDConverter>());
    });
}
