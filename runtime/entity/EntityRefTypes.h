#pragma once
// The reflected TEntityRef<T> types: one description per instantiation, registered by the module
// that declares T together with T's own description.
//
// A TEntityRef<T> description: 16 bytes, alignment 8, kind flags 0x5 (class and entity
// reference), the name "TEntityRef" with T as its argument (completed to "TEntityRef<T>" once T is
// registered), and two constructors, which the type registry's constructor converters find:
//   1. from a TEntityRef<T>: both words copied;
//   2. from a ZEntityRef: the reference stored and T looked up in the entity's interface table
//      (a null reference, or an entity that is not a T, gives a null interface pointer).
// So a property or pin of type TEntityRef<T> takes a plain ZEntityRef value. Operations: both
// words null at construction, copy and assign both words, destruct clears the reference, equals
// and less compare the references. The text form is the reference's debug name.
#include <cstdint>
#include <new>

#include "runtime/core/reflection/TypeConverters.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/string/FormatToBuffer.h"
#include "runtime/entity/EntityTypeFlags.h"
#include "runtime/entity/TEntityRef.h"

namespace entity_ref_types_detail {

// The text form shared by every TEntityRef<T>: the reference's debug name.
int32_t FormatEntityRef(const void* value, const ZTypeInfo* type, char* buffer, size_t size,
                        const ZString& specification);

} // namespace entity_ref_types_detail

template <typename T>
class TEntityRefTypeInfo {
public:
    using Value = TEntityRef<T>;
    static_assert(sizeof(Value) == 16 && alignof(Value) == 8);

    // The description, filled on first use.
    static ZClassTypeInfo* Get() {
        static ZClassTypeInfo* s_pInfo = Describe();
        return s_pInfo;
    }

private:
    static void Construct(void* value) { ::new (value) Value(); }
    static void CopyConstruct(void* destination, const void* source) {
        ::new (destination) Value(*static_cast<const Value*>(source));
    }
    static void Destruct(void* value) { static_cast<Value*>(value)->m_ref = ZEntityRef(); }
    static void Assign(void* destination, const void* source) {
        *static_cast<Value*>(destination) = *static_cast<const Value*>(source);
    }
    static bool Equals(const void* a, const void* b) {
        return static_cast<const Value*>(a)->m_ref == static_cast<const Value*>(b)->m_ref;
    }
    static bool Less(const void* a, const void* b) {
        return static_cast<const Value*>(a)->m_ref < static_cast<const Value*>(b)->m_ref;
    }

    VANTOR_CONSTRUCTOR_FUNCTION static void FromTypedReference(void* destination, const void* source) {
        ::new (destination) Value(*static_cast<const Value*>(source));
    }
    VANTOR_CONSTRUCTOR_FUNCTION static void FromEntityRef(void* destination, const void* source) {
        ::new (destination) Value(*static_cast<const ZEntityRef*>(source));
    }

    static ZClassTypeInfo* Describe() {
        static constinit TTemplateTypeNameBuffer<1> s_Name("TEntityRef", TypeOf<T>());
        static constexpr STypeOperations s_Operations = {&Construct, &CopyConstruct, &Destruct, &Assign, &Equals,
                                                         &Less,      nullptr,        nullptr,   nullptr, nullptr};
        static const STypeConstructor s_aConstructors[] = {
            MakeTypeConstructorByReference<Value>(&FromTypedReference),
            MakeTypeConstructorByReference<ZEntityRef>(&FromEntityRef),
        };
        static ZClassTypeInfo s_Info{};
        static_cast<ZTypeInfo&>(s_Info) =
            ZTypeInfo{&s_Operations,
                      uint16_t(sizeof(Value)),
                      uint16_t(alignof(Value)),
                      TYPEINFO_CLASS | TYPEINFO_ENTITY_REFERENCE,
                      s_Name.m_szName,
                      TypeOf<Value>(),
                      nullptr,
                      &entity_ref_types_detail::FormatEntityRef};
        s_Info.m_nConstructorCount = 2;
        s_Info.m_pConstructors = s_aConstructors;
        return &s_Info;
    }
};

// Registers TEntityRef<T> (once: a description that another module registered first stays).
template <typename T>
void RegisterEntityRefType() {
    GetTypeRegistry()->RegisterTypeOnce(TEntityRefTypeInfo<T>::Get());
}
