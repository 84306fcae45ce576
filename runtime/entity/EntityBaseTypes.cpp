// Reflected types of the entity base: the interfaces, ZEntityImpl and ZEntity, the entity
// reference value types and the serialised entity names.
#include <new>

#include "runtime/core/reflection/CoreTypeOperations.h"
#include "runtime/core/reflection/TypeConverters.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/string/FormatToBuffer.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityRefTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/entity/ZEntity.h"
#include "runtime/entity/ZEntitySlotTable.h"

int32_t entity_ref_types_detail::FormatEntityRef(const void* value, const ZTypeInfo*, char* buffer, size_t size,
                                                 const ZString&) {
    // Every TEntityRef<T> starts with its ZEntityRef.
    const ZEntityRef& ref = *static_cast<const ZEntityRef*>(value);
    return FormatToBuffer(buffer, size, "%s", ZEntityRef::GetDebugName(ref).CStr());
}

namespace {

// ---- ZEntityRef -----------------------------------------------------------------------------------

struct SEntityRefOperations {
    static void Construct(void* value) { ::new (value) ZEntityRef(); }
    static void Copy(void* destination, const void* source) {
        ::new (destination) ZEntityRef(*static_cast<const ZEntityRef*>(source));
    }
    static void Destruct(void* value) { *static_cast<ZEntityRef*>(value) = ZEntityRef(); }
    static void Assign(void* destination, const void* source) {
        *static_cast<ZEntityRef*>(destination) = *static_cast<const ZEntityRef*>(source);
    }
    static bool Equals(const void* a, const void* b) {
        return *static_cast<const ZEntityRef*>(a) == *static_cast<const ZEntityRef*>(b);
    }
    static bool Less(const void* a, const void* b) {
        return *static_cast<const ZEntityRef*>(a) < *static_cast<const ZEntityRef*>(b);
    }
    VANTOR_CONSTRUCTOR_FUNCTION static void FromNull(void* destination, void*) { ::new (destination) ZEntityRef(); }

    static constexpr STypeOperations s_Table = {&Construct, &Copy, &Destruct, &Assign, &Equals,
                                                &Less,      nullptr, nullptr,  nullptr, nullptr};
};

// ---- ZAutoNullEntityRef -----------------------------------------------------------------------

struct SAutoNullOperations {
    using T = ZAutoNullEntityRef;
    static void Construct(void* value) { ::new (value) T(); }
    static void Copy(void* destination, const void* source) { ::new (destination) T(*static_cast<const T*>(source)); }
    static void Destruct(void* value) { static_cast<T*>(value)->Reset(); }
    static void Assign(void* destination, const void* source) {
        *static_cast<T*>(destination) = *static_cast<const T*>(source);
    }
    static bool Equals(const void* a, const void* b) { return *static_cast<const T*>(a) == *static_cast<const T*>(b); }
    static bool Less(const void* a, const void* b) { return *static_cast<const T*>(a) < *static_cast<const T*>(b); }
    VANTOR_CONSTRUCTOR_FUNCTION static void FromCopy(void* destination, const void* source) {
        ::new (destination) T(*static_cast<const T*>(source));
    }
    VANTOR_CONSTRUCTOR_FUNCTION static void FromEntityRef(void* destination, const void* source) {
        ::new (destination) T(*static_cast<const ZEntityRef*>(source));
    }
    VANTOR_CONSTRUCTOR_FUNCTION static void FromNull(void* destination, void*) { ::new (destination) T(); }

    static constexpr STypeOperations s_Table = {&Construct, &Copy, &Destruct, &Assign, &Equals,
                                                &Less,      nullptr, nullptr,  nullptr, nullptr};
};

// ---- ZEntityID and ZEntityReference ---------------------------------------------------------------

VANTOR_CONSTRUCTOR_FUNCTION void EntityIDFromString(void* destination, const void* source) {
    ::new (destination) ZEntityID(*static_cast<const ZString*>(source));
}
VANTOR_CONSTRUCTOR_FUNCTION void EntityReferenceFromID(void* destination, const void* source) {
    ::new (destination) ZEntityReference(*static_cast<const ZEntityID*>(source));
}

// "[id]" or "[id/exposed]", printed into the caller's buffer up to its size.
int32_t FormatEntityReference(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString&) {
    const ZString text = static_cast<const ZEntityReference*>(value)->ToString();
    return FormatToBuffer(buffer, size, "%s", text.CStr());
}

constinit STypeNameBuffer s_EntityName("IEntity");
constinit STypeNameBuffer s_SceneEntityName("ISceneEntity");
constinit STypeNameBuffer s_EntityImplName("ZEntityImpl");
constinit STypeNameBuffer s_PlainEntityName("ZEntity");
constinit STypeNameBuffer s_EntityRefName("ZEntityRef");
constinit STypeNameBuffer s_AutoNullName("ZAutoNullEntityRef");
constinit STypeNameBuffer s_EntityIDName("ZEntityID");
constinit STypeNameBuffer s_EntityReferenceName("ZEntityReference");

ZClassTypeInfo s_EntityType, s_SceneEntityType, s_EntityImplType, s_PlainEntityType, s_EntityRefType,
    s_AutoNullType, s_EntityIDType, s_EntityReferenceType;

void DescribeBaseTypes() {
    static const STypeBase s_aComponentBase[] = {{TypeOf<IComponentInterface>(), 0}};
    DescribeEntityInterface<IEntity>(s_EntityType, s_EntityName, s_aComponentBase, 1);
    DescribeEntityInterface<ISceneEntity>(s_SceneEntityType, s_SceneEntityName, s_aComponentBase, 1);

    static const STypeBase s_aImplBases[] = {{TypeOf<IEntity>(), 0}};
    static const STypeBase s_aImplInterfaces[] = {{TypeOf<ZEntityImpl>(), 0}, {TypeOf<IEntity>(), 0}};
    SEntityClassTables impl;
    impl.m_pBases = s_aImplBases;
    impl.m_nBaseCount = 1;
    impl.m_pInterfaces = s_aImplInterfaces;
    impl.m_nInterfaceCount = 2;
    DescribeEntityClass<ZEntityImpl>(s_EntityImplType, s_EntityImplName, impl);

    static const STypeBase s_aEntityBases[] = {{TypeOf<ZEntityImpl>(), 0}};
    static const STypeBase s_aEntityInterfaces[] = {{TypeOf<ZEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    static const STypeConstructor s_aEntityConstructors[] = {MakeEntityConstructor<ZEntity>()};
    SEntityClassTables plain;
    plain.m_pBases = s_aEntityBases;
    plain.m_nBaseCount = 1;
    plain.m_pInterfaces = s_aEntityInterfaces;
    plain.m_nInterfaceCount = 2;
    plain.m_pConstructors = s_aEntityConstructors;
    plain.m_nConstructorCount = 1;
    DescribeEntityClass<ZEntity>(s_PlainEntityType, s_PlainEntityName, plain);

    static const STypeConstructor s_aRefConstructors[] = {
        MakeTypeConstructorByReference<ZEntityRef>(&SEntityRefOperations::Copy),
        MakeTypeConstructor<void*>(&SEntityRefOperations::FromNull),
    };
    static_cast<ZTypeInfo&>(s_EntityRefType) =
        ZTypeInfo{&SEntityRefOperations::s_Table, 8, 8, TYPEINFO_CLASS, s_EntityRefName.m_szName, TypeOf<ZEntityRef>(),
                  nullptr, &entity_ref_types_detail::FormatEntityRef};
    s_EntityRefType.m_nConstructorCount = 2;
    s_EntityRefType.m_pConstructors = s_aRefConstructors;

    static const STypeConstructor s_aAutoNullConstructors[] = {
        MakeTypeConstructorByReference<ZAutoNullEntityRef>(&SAutoNullOperations::FromCopy),
        MakeTypeConstructorByReference<ZEntityRef>(&SAutoNullOperations::FromEntityRef),
        MakeTypeConstructor<void*>(&SAutoNullOperations::FromNull),
    };
    static_cast<ZTypeInfo&>(s_AutoNullType) = ZTypeInfo{&SAutoNullOperations::s_Table, 8, 8, TYPEINFO_CLASS,
                                                        s_AutoNullName.m_szName, TypeOf<ZAutoNullEntityRef>(),
                                                        nullptr, nullptr};
    s_AutoNullType.m_nConstructorCount = 3;
    s_AutoNullType.m_pConstructors = s_aAutoNullConstructors;

    static STypeMember s_aIDMembers[] = {MakeTypeMember("m_sStr", TypeOf<ZString>(), 0)};
    static const STypeConstructor s_aIDConstructors[] = {
        MakeTypeConstructorByReference<ZString>(&EntityIDFromString)};
    s_EntityIDType = MakeClassTypeInfo<ZEntityID>(s_EntityIDName, s_aIDMembers, &g_ZStringOperations);
    s_EntityIDType.m_nConstructorCount = 1;
    s_EntityIDType.m_pConstructors = s_aIDConstructors;

    static STypeMember s_aReferenceMembers[] = {
        MakeTypeMember("m_EntityID", TypeOf<ZEntityID>(), int64_t(offsetof(ZEntityReference, m_EntityID))),
        MakeTypeMember("m_sExposedEntity", TypeOf<ZString>(), int64_t(offsetof(ZEntityReference, m_sExposedEntity))),
    };
    static const STypeConstructor s_aReferenceConstructors[] = {
        MakeTypeConstructorByReference<ZEntityID>(&EntityReferenceFromID)};
    s_EntityReferenceType = MakeClassTypeInfo<ZEntityReference>(
        s_EntityReferenceName, s_aReferenceMembers, &TTypeOperations<ZEntityReference>::s_Table, nullptr,
        &FormatEntityReference);
    s_EntityReferenceType.m_nConstructorCount = 1;
    s_EntityReferenceType.m_pConstructors = s_aReferenceConstructors;
}

} // namespace

void RegisterEntityBaseTypes() {
    static const bool s_bDescribed = (DescribeBaseTypes(), true);
    (void)s_bDescribed;
    RegisterTypesOnce({&s_EntityType, &s_SceneEntityType, &s_EntityImplType, &s_PlainEntityType, &s_EntityRefType,
                       &s_AutoNullType, &s_EntityIDType, &s_EntityReferenceType});
}
