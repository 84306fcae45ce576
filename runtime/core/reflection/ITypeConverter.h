#pragma once
// Value converters: one object per ordered pair of types, kept by the type registry.
//
// The registry (ZTypeRegistry.h) owns the converter map, the list of heap converters it deletes
// and two fixed pools of slots for the converters it makes on demand: kArrayConverterSlots
// slots of kArrayConverterSlotSize bytes for array converters and kConstructorConverterSlots
// slots of kConstructorConverterSlotSize bytes for constructor converters. A converter placed in
// a slot must fit it (static_assert sizeof against the slot size) and is destroyed through its
// virtual destructor, without freeing, when the registry goes.
#include <cstddef>
#include <cstdint>

#include "runtime/core/reflection/TypeID.h"

class ITypeConverter {
public:
    // Slot 1: the destructor. Heap converters are deleted with DeleteObject.
    virtual ~ITypeConverter() = default;
    // Slot 2: constructs a value of the destination type in destination (raw storage of that
    // type's size and alignment) from the referenced source value.
    virtual void Convert(void* destination, const ZVariantRef& source) = 0;
};

inline constexpr uint32_t kArrayConverterSlots = 256;
inline constexpr size_t kArrayConverterSlotSize = 32;        // vtable + source, destination, element converter
inline constexpr uint32_t kConstructorConverterSlots = 512;
inline constexpr size_t kConstructorConverterSlotSize = 24;  // vtable + destination description, constructor index

// Makes and registers the converters between every pair of the ten arithmetic types. Called once
// at the end of ZTypeRegistry::RegisterCoreTypes.
void RegisterNumericConverters();
