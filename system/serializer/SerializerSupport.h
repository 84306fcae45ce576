#pragma once
// Pieces the serializers share: the description of a type id, printf-style error text, the
// typed construction arguments of their components, and the component body of the serializers
// (reference count, typed self, interfaces, last error).
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "runtime/core/module/IModule.h"
#include "runtime/core/module/ReferenceCounting.h"
#include "runtime/core/reflection/TypeID.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/string/ZString.h"
#include "system/serializer/ISerializer.h"

namespace serializer {

// The description of a type id, a const form taken as its target; null when not registered.
inline const ZTypeInfo* InfoOf(TypeID type) { return GetTypeInfo(UnqualifiedType(type)); }

// printf-style text as an interned string.
inline ZString FormatText(const char* format, va_list args) {
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return ZString::FromCString(buffer);
}
__attribute__((format(printf, 1, 2))) inline ZString FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ZString text = FormatText(format, args);
    va_end(args);
    return text;
}

// The Interface that construction argument index refers to: a pointer to an Interface, or a
// pointer to a component that offers one (asked through QueryInterface): an
// IComponentInterface, or a registered class the type registry knows to derive from it. Null
// for a missing or null argument and for an argument of any other type: a pointer to something
// that is not known to be a component is never called into.
template <typename Interface>
Interface* InterfaceOfArgument(const SComponentArguments& arguments, int32_t index) {
    if (arguments.m_pValues == nullptr || index < 0 || index >= arguments.m_nCount) return nullptr;
    const ZVariantRef& argument = arguments.m_pValues[index];
    const TypeID type = UnqualifiedType(argument.GetTypeID());
    if (type == nullptr || !type->IsPointer() || argument.GetData() == nullptr) return nullptr;
    void* pointer = *static_cast<void* const*>(argument.GetData());
    if (pointer == nullptr) return nullptr;
    const TypeID pointee = UnqualifiedType(type->m_pTarget);
    if (pointee == TypeOf<Interface>()) return static_cast<Interface*>(pointer);
    int64_t offset = -1;
    if (pointee == TypeOf<IComponentInterface>()) {
        offset = 0;
    } else if (const ZTypeInfo* info = GetTypeInfo(pointee); info != nullptr && info->IsClass()) {
        offset = info->FindInterfaceOffset(TypeOf<IComponentInterface>());
    }
    if (offset < 0) return nullptr;
    auto* component = reinterpret_cast<IComponentInterface*>(static_cast<char*>(pointer) + offset);
    return static_cast<Interface*>(component->QueryInterface(Interface::StaticTypeID()));
}

// Integer construction argument index of any width (a bool as 0 or 1), else fallback.
inline uint32_t IntegerOfArgument(const SComponentArguments& arguments, int32_t index, uint32_t fallback) {
    if (arguments.m_pValues == nullptr || index < 0 || index >= arguments.m_nCount) return fallback;
    const ZVariantRef& argument = arguments.m_pValues[index];
    const TypeID type = UnqualifiedType(argument.GetTypeID());
    const void* data = argument.GetData();
    if (data == nullptr) return fallback;
    if (type == TypeOf<int32_t>()) return uint32_t(*static_cast<const int32_t*>(data));
    if (type == TypeOf<uint32_t>()) return *static_cast<const uint32_t*>(data);
    if (type == TypeOf<int64_t>()) return uint32_t(*static_cast<const int64_t*>(data));
    if (type == TypeOf<uint64_t>()) return uint32_t(*static_cast<const uint64_t*>(data));
    if (type == TypeOf<bool>()) return *static_cast<const bool*>(data) ? 1u : 0u;
    return fallback;
}

} // namespace serializer

// The component body of a serializer class Derived: reference counted (count 1 at creation,
// deleted at zero), its typed self, the interfaces Derived and ISerializer, and the reason the
// last Serialize failed.
template <typename Derived>
class TSerializerComponent : public ISerializer {
public:
    ZVariantRef GetTypedSelf() override { return ZVariantRef(Derived::StaticTypeID(), static_cast<Derived*>(this)); }
    int32_t AddRef() override { return CountedAddRef(m_nRefCount); }
    int32_t Release() override { return CountedRelease(static_cast<Derived*>(this), m_nRefCount); }
    void* QueryInterface(TypeID type) override {
        const SInterfaceTableEntry interfaces[] = {
            {Derived::StaticTypeID(), 0},
            {ISerializer::StaticTypeID(), 0},
            {nullptr, 0},
        };
        return QueryInterfaceTable(static_cast<Derived*>(this), interfaces, type);
    }
    ZString GetErrorText() override { return m_sError; }

protected:
    std::atomic<int32_t> m_nRefCount{1};
    ZString m_sError;
};
