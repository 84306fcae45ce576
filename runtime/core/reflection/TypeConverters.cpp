#include "runtime/core/reflection/TypeConverters.h"

#include <new>

#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/reflection/ZVariant.h"

namespace {

// ---- numeric converters ------------------------------------------------------------------------

template <typename... T>
struct TTypeList {};

// The order in which the numeric converters are made: each source in this order and, within it,
// each destination in the same order.
using NumericTypes = TTypeList<int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t, float, double>;

template <typename From, typename... To>
void RegisterFrom(ZTypeRegistry* registry, TTypeList<To...>) {
    (registry->RegisterConverter(TypeOf<From>(), TypeOf<To>(), NewObject<TSimpleTypeConverter<From, To>>()), ...);
}
template <typename... From>
void RegisterAll(ZTypeRegistry* registry, TTypeList<From...>) {
    (RegisterFrom<From>(registry, NumericTypes{}), ...);
}

// ---- invokers ------------------------------------------------------------------------------------

// Calls the callable (ZDelegate layout) with one argument of type A.
template <typename A>
void CallWith(const void* callable, A argument) {
    ZDelegate<void(A)> delegate;
    static_assert(sizeof delegate == 32);
    std::memcpy(static_cast<void*>(&delegate), callable, sizeof delegate);
    delegate(argument);
}

// The raw form of a member call on an object (the ZDelegate layout).
struct SMemberCallable {
    uintptr_t m_nMethod;
    int32_t m_nAdjustment;
    void* m_pFunction;
    void* m_pObject;
};
static_assert(sizeof(SMemberCallable) == 32 && offsetof(SMemberCallable, m_nAdjustment) == 8 &&
              offsetof(SMemberCallable, m_pFunction) == 16 && offsetof(SMemberCallable, m_pObject) == 24);

bool IsVariantType(TypeID type) { return type == TypeOf<ZVariant>() || type == TypeOf<ZVariantRef>(); }

// A made converter goes into a pool slot of the registry, or onto the heap and the registry's
// owned list when the pool is used up. The caller holds the registry lock.
template <typename TConverter, typename... Args>
ITypeConverter* MakeConverter(ZTypeRegistry* registry, void* slot, Args... args) {
    if (slot != nullptr) return ::new (slot) TConverter(args...);
    TConverter* converter = NewObject<TConverter>(args...);
    registry->AdoptConverter(converter);
    return converter;
}

} // namespace

void RegisterNumericConverters() { RegisterAll(GetTypeRegistry(), NumericTypes{}); }

// ---- finding converters -----------------------------------------------------------------------

int32_t FindConstructor(const STypeConstructor* first, const STypeConstructor* last, const TypeID* arguments,
                        uint32_t count) {
    int32_t index = 0;
    for (const STypeConstructor* constructor = first; constructor < last; ++constructor, ++index) {
        const SCallSignature* signature = constructor->m_pSignature;
        if (signature == nullptr || signature->m_nParameterCount != count) continue;
        const TypeID* parameters = signature->GetParameters();
        bool matches = true;
        for (uint32_t i = 0; i < count && matches; ++i) {
            matches = UnqualifiedType(arguments[i]) == UnqualifiedType(parameters[i]) ||
                      (arguments[i] == TypeOf<TStringLiteral>() && parameters[i] == TypeOf<const char*>());
        }
        if (matches) return index;
    }
    return -1;
}

int32_t FindConstructor(const ZTypeInfo* type, const TypeID* arguments, uint32_t count) {
    const ZClassTypeInfo* info = type != nullptr ? type->AsClass() : nullptr;
    if (info == nullptr || info->m_pConstructors == nullptr) return -1;
    return FindConstructor(info->m_pConstructors, info->m_pConstructors + info->m_nConstructorCount, arguments, count);
}

ITypeConverter* ZTypeRegistry::FindConverter(TypeID source, TypeID destination) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    source = UnqualifiedType(source);
    destination = UnqualifiedType(destination);
    if (source == nullptr || destination == nullptr) return nullptr;
    if (ITypeConverter* known = LookUpConverter(source, destination)) return known;

    const ZTypeInfo* destinationInfo = destination->m_pTypeInfo;
    if (destinationInfo != nullptr && destinationInfo->IsClass()) {
        const int32_t index = FindConstructor(destinationInfo, &source, 1);
        if (index >= 0) {
            ITypeConverter* converter = MakeConverter<ZConstructorTypeConverter>(
                this, TakeConstructorConverterSlot(), destinationInfo->AsClass(), index);
            SetConverterEntry(source, destination, converter);
            return converter;
        }
    }

    const ZTypeInfo* sourceInfo = source->m_pTypeInfo;
    if (sourceInfo != nullptr && destinationInfo != nullptr && sourceInfo->IsArray() && destinationInfo->IsArray()) {
        const ZArrayTypeInfo* from = sourceInfo->AsArray();
        const ZArrayTypeInfo* to = destinationInfo->AsArray();
        const bool variantElements = IsVariantType(UnqualifiedType(from->m_pElementType));
        ITypeConverter* element =
            variantElements ? nullptr : FindConverter(from->m_pElementType, to->m_pElementType);
        if (element != nullptr || variantElements) {
            ITypeConverter* converter =
                MakeConverter<ZArrayTypeConverter>(this, TakeArrayConverterSlot(), from, to, element);
            SetConverterEntry(source, destination, converter);
            return converter;
        }
    }
    return nullptr;
}

bool ConvertValue(void* destination, TypeID destinationType, const ZVariantRef& source) {
    if (destination == nullptr || source.m_TypeID == nullptr) return false;
    ITypeConverter* converter = GetTypeRegistry()->FindConverter(source.m_TypeID, destinationType);
    if (converter == nullptr) return false;
    converter->Convert(destination, source);
    return true;
}

// ---- constructor and array conversion -----------------------------------------------------------

void ZConstructorTypeConverter::Convert(void* destination, const ZVariantRef& source) {
    const ZClassTypeInfo* type = m_pDestinationType;
    if (type == nullptr || m_nConstructorIndex < 0 || m_nConstructorIndex >= int32_t(type->m_nConstructorCount)) return;
    const STypeConstructor& constructor = type->m_pConstructors[m_nConstructorIndex];
    if (constructor.m_pSignature == nullptr || constructor.m_pSignature->m_pInvoker == nullptr) return;
    // The constructor runs as a member function on the destination storage.
    const SMemberCallable callable = {constructor.m_nFunction, int32_t(constructor.m_nAdjustment), nullptr,
                                      destination};
    ZVariant result;
    constructor.m_pSignature->m_pInvoker(&result, &callable, &source, &source + 1);
    result.Reset();
}

void ZArrayTypeConverter::Convert(void* destination, const ZVariantRef& source) {
    const ZArrayTypeInfo* from = m_pSourceType;
    const ZArrayTypeInfo* to = m_pDestinationType;
    const SContainerOperations* fromOperations = from->m_pContainerOperations;
    const SContainerOperations* toOperations = to->m_pContainerOperations;

    const uint32_t count = fromOperations->m_pCount(source.m_pData);
    to->m_pOperations->m_pConstruct(destination);
    to->m_pResize(destination, count);
    if (count == 0) return;

    const TypeID fromElementType = UnqualifiedType(from->m_pElementType);
    const TypeID toElementType = UnqualifiedType(to->m_pElementType);
    const ZTypeInfo* fromElement = fromElementType->m_pTypeInfo;
    const ZTypeInfo* toElement = toElementType->m_pTypeInfo;
    const size_t fromSize = fromElement != nullptr ? fromElement->m_nSize : 0;
    const size_t toSize = toElement != nullptr ? toElement->m_nSize : 0;
    void (*destruct)(void*) = toElement != nullptr && toElement->m_pOperations != nullptr
                                  ? toElement->m_pOperations->m_pDestruct
                                  : nullptr;
    const bool variantElements = IsVariantType(fromElementType);

    uint8_t* target = static_cast<uint8_t*>(toOperations->m_pBegin(destination));
    const uint8_t* element = static_cast<const uint8_t*>(fromOperations->m_pBegin(source.m_pData));
    for (uint32_t i = 0; i < count; ++i, target += toSize, element += fromSize) {
        ZVariantRef reference(fromElementType, element);
        ITypeConverter* converter = m_pElementConverter;
        if (variantElements) {
            // Each variant converts by the type it holds; one whose type has no converter keeps
            // the default value the resize gave its slot.
            const ZVariantRef* held = reinterpret_cast<const ZVariantRef*>(element);
            reference = ZVariantRef(held->m_TypeID, held->m_pData);
            converter = reference.IsEmpty() ? nullptr : GetTypeRegistry()->FindConverter(reference.m_TypeID, toElementType);
        }
        if (converter == nullptr) continue;
        if (destruct != nullptr) destruct(target);
        converter->Convert(target, reference);
    }
}

// ---- invokers ------------------------------------------------------------------------------------

void InvokeWithReference(ZVariant* result, const void* callable, const ZVariantRef* first, const ZVariantRef* last) {
    if (first != last) CallWith<const void*>(callable, first->m_pData);
    result->Reset();
}

void InvokeWithValue8(ZVariant* result, const void* callable, const ZVariantRef* first, const ZVariantRef* last) {
    if (first != last) {
        uint64_t value;
        std::memcpy(&value, first->m_pData, sizeof value);
        CallWith<uint64_t>(callable, value);
    }
    result->Reset();
}

void InvokeWithCString(ZVariant* result, const void* callable, const ZVariantRef* first, const ZVariantRef* last) {
    if (first != last) {
        const char* text;
        if (UnqualifiedType(first->m_TypeID) == TypeOf<TStringLiteral>()) {
            text = static_cast<const char*>(first->m_pData);
        } else {
            std::memcpy(&text, first->m_pData, sizeof text);
        }
        CallWith<const char*>(callable, text);
    }
    result->Reset();
}

void InvokeWithVariant(ZVariant* result, const void* callable, const ZVariantRef* first, const ZVariantRef* last) {
    if (first != last) CallWith<const void*>(callable, static_cast<const void*>(first));
    result->Reset();
}

void InvokeWithValue16(ZVariant* result, const void* callable, const ZVariantRef* first, const ZVariantRef* last) {
    if (first != last) {
        alignas(16) uint8_t copy[16];
        std::memcpy(copy, first->m_pData, sizeof copy);
        CallWith<const void*>(callable, static_cast<const void*>(copy));
    }
    result->Reset();
}
