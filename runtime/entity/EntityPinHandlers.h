#pragma once
// Pin handlers (SEntityPinHandler, ZEntityType.h) made from member functions of entity classes.
//
// A handler holds a call function, the two halves of a member-function pointer and an extra
// word. The call function is an adaptor chosen by the kind of argument the member function takes:
//   - no argument: the member function is called, whatever the pin's argument is;
//   - one value of type T (by value or const reference): called only when the pin's argument is
//     a value of exactly that type (const-qualification aside); a missing argument or one of
//     another type calls nothing, so a handler never reads a value that is not there;
//   - the standard form, (const ZVariantRef* argument, uint32 extra): called with the argument
//     as it came and the handler's extra word (the property and forwarding pins).
// The member function runs on the target address (entity reference + entry distance) plus the
// member pointer's adjustment; a virtual member function is looked up in the target's vtable, as
// a call through the member pointer would.
//
// Two handlers with the same member-function data (DisconnectPins, GetInputPinProxyIndex) are
// the same handler body.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/reflection/TypeID.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZVariantRef.h"
#include "runtime/entity/ZEntityType.h"

namespace entity_pin_detail {

// The two halves of a member-function pointer (the x86-64 Itanium C++ ABI of g++ and clang).
template <typename TMethod>
SEntityPinMethod ToPinMethod(TMethod method) {
    struct SRaw {
        uintptr_t m_nPointer;
        ptrdiff_t m_nAdjustment;
    };
    static_assert(sizeof(TMethod) == sizeof(SRaw), "two-word member-function pointers");
    SRaw raw;
    std::memcpy(&raw, &method, sizeof raw);
    SEntityPinMethod out;
    out.m_nFunction = raw.m_nPointer;
    out.m_nAdjustment = int32_t(raw.m_nAdjustment);
    return out;
}

// Calls the member function on target + adjustment, as a ZDelegate bound to the target calls it
// (a virtual member function is looked up in the target's vtable).
template <typename... Args>
void Invoke(const SEntityPinMethod& method, void* target, Args... args) {
    struct SBoundMethod {
        uintptr_t m_nMethod;
        int32_t m_nAdjustment;
        uint32_t m_nPadding;
        void* m_pFunction;
        void* m_pObject;
    };
    const SBoundMethod bound = {method.m_nFunction, method.m_nAdjustment, 0, nullptr, target};
    ZDelegate<void(Args...)> delegate;
    static_assert(sizeof delegate == sizeof bound && std::is_trivially_copyable_v<ZDelegate<void(Args...)>>);
    std::memcpy(static_cast<void*>(&delegate), &bound, sizeof bound);
    delegate(args...);
}

inline void CallWithoutArgument(SEntityPinMethod method, void* target, const ZVariantRef*, uint32_t) {
    Invoke(method, target);
}

template <typename T, bool ByReference>
void CallWithValue(SEntityPinMethod method, void* target, const ZVariantRef* argument, uint32_t) {
    if (argument == nullptr || argument->m_pData == nullptr || UnqualifiedType(argument->m_TypeID) != TypeOf<T>()) return;
    if constexpr (ByReference) {
        Invoke<const T*>(method, target, static_cast<const T*>(argument->m_pData));
    } else {
        T value;
        std::memcpy(&value, argument->m_pData, sizeof value);
        Invoke<T>(method, target, value);
    }
}

} // namespace entity_pin_detail

// The standard call function: the member function receives the argument and the extra word.
void CallStandardPinHandler(SEntityPinMethod method, void* target, const ZVariantRef* argument, uint32_t extra);

// A handler of a member function without argument.
template <typename C>
SEntityPinHandler MakePinHandler(void (C::*method)()) {
    SEntityPinHandler handler;
    handler.m_pCall = &entity_pin_detail::CallWithoutArgument;
    handler.m_Method = entity_pin_detail::ToPinMethod(method);
    return handler;
}

// A handler of a member function taking one value by value (trivially copyable types).
template <typename C, typename T>
    requires(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>)
SEntityPinHandler MakePinHandler(void (C::*method)(T)) {
    SEntityPinHandler handler;
    handler.m_pCall = &entity_pin_detail::CallWithValue<T, false>;
    handler.m_Method = entity_pin_detail::ToPinMethod(method);
    return handler;
}

// A handler of a member function taking one value by const reference.
template <typename C, typename T>
SEntityPinHandler MakePinHandler(void (C::*method)(const T&)) {
    SEntityPinHandler handler;
    handler.m_pCall = &entity_pin_detail::CallWithValue<T, true>;
    handler.m_Method = entity_pin_detail::ToPinMethod(method);
    return handler;
}

// A handler of the standard form with its extra word.
template <typename C>
SEntityPinHandler MakeStandardPinHandler(void (C::*method)(const ZVariantRef*, uint32_t), uint32_t extra) {
    SEntityPinHandler handler;
    handler.m_pCall = &CallStandardPinHandler;
    handler.m_Method = entity_pin_detail::ToPinMethod(method);
    handler.m_nExtra = extra;
    return handler;
}

// The member-function data of the property pin and the forwarding pin (ZEntityImpl::OnPropertyPin,
// ZEntityImpl::OnForwardingPin), and handlers of them for a property or output pin id.
SEntityPinMethod GetPropertyPinMethod();
SEntityPinMethod GetForwardingPinMethod();
SEntityPinHandler MakePropertyPinHandler(uint32_t propertyID);
SEntityPinHandler MakeForwardingPinHandler(uint32_t outputID);

// The input-pin record of a class description (STypeHandler: the pin id, then the handler's 32
// bytes), and the handler inside one.
STypeHandler MakeInputPinRecord(uint32_t pinID, const SEntityPinHandler& handler);
inline const SEntityPinHandler* GetPinHandler(const STypeHandler& record) {
    static_assert(sizeof(SEntityPinHandler) == sizeof(record.m_Handler));
    return reinterpret_cast<const SEntityPinHandler*>(&record.m_Handler);
}
