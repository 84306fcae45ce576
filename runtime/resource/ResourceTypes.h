#pragma once
// The reflected types of the resource system: ZRuntimeResourceID (members m_IDHigh and m_IDLow,
// printed as its path or "|hex|", read from a resource path), ZResourcePtr and every
// TResourcePtr<T> a module uses as a property, pin or serialized member, and the converter that
// turns a ZString resource path into a ZRuntimeResourceID.
//
// ZResourcePtr and TResourcePtr<T> are classes of 8 bytes, alignment 4 and type flags 0x6, with
// one constructor: from a ZRuntimeResourceID, through the resource manager (the resource is
// registered and its loading requested with priority 0; the invalid id gives the empty
// pointer). The type registry's constructor conversion finds it, so properties of these types
// take runtime ids. A TResourcePtr<T>'s name is "TResourcePtr<" T's full name ">", completed
// once T is registered.
//
//   RegisterResourceTypes();                   // once, when the module starts
//   RegisterResourcePtrType<SMyResource>();    // each instantiation a module uses
#include <cstdint>
#include <new>

#include "runtime/core/reflection/TypeConverters.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/string/ZString.h"
#include "runtime/resource/ZResourcePtr.h"
#include "runtime/resource/ZRuntimeResourceID.h"

inline constexpr uint32_t kResourcePtrTypeFlags = 0x6;

// What loading a resource by file reports: the file's path.
struct SLoadRuntimeResourceResult {
    ZString sFilePath;
};

// Registers ZRuntimeResourceID, ZResourcePtr, SLoadRuntimeResourceResult and the text-to-id
// converter (once; later calls do nothing).
void RegisterResourceTypes();

// The constructor body shared by the resource pointer types: an empty pointer, then the
// manager's counted pointer for the id (none without a manager).
VANTOR_CONSTRUCTOR_FUNCTION void ConstructResourcePtrFromRuntimeResourceID(void* destination,
                                                                           const ZRuntimeResourceID& id);

// The class description of a resource pointer type: flags 0x6 and the constructor above.
template <typename TPointer, CTypeNameBuffer TBuffer>
ZClassTypeInfo MakeResourcePtrTypeInfo(TBuffer& name, STypeConstructor* constructor) {
    static_assert(sizeof(TPointer) == 8 && alignof(TPointer) == 4);
    ZClassTypeInfo info{};
    static_cast<ZTypeInfo&>(info) =
        MakeTypeInfo<TPointer>(name, &TTypeOperations<TPointer>::s_Table, kResourcePtrTypeFlags);
    *constructor = MakeTypeConstructor<ZRuntimeResourceID>(&ConstructResourcePtrFromRuntimeResourceID);
    info.m_nConstructorCount = 1;
    info.m_pConstructors = constructor;
    return info;
}

// The description of TResourcePtr<T>, made on first use.
template <typename T>
struct TResourcePtrTypeInfo {
    static inline constinit TTemplateTypeNameBuffer<1> s_Name{"TResourcePtr", TypeOf<T>()};
    static inline STypeConstructor s_Constructor{};
    static inline ZClassTypeInfo s_Type{};

    static ZClassTypeInfo* Get() {
        static const bool s_bMade = [] {
            s_Type = MakeResourcePtrTypeInfo<TResourcePtr<T>>(s_Name, &s_Constructor);
            return true;
        }();
        (void)s_bMade;
        return &s_Type;
    }
};

// Registers TResourcePtr<T> (a description registered before for it stays).
template <typename T>
void RegisterResourcePtrType() {
    GetTypeRegistry()->RegisterTypeOnce(TResourcePtrTypeInfo<T>::Get());
}
