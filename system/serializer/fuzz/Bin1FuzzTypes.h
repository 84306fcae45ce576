#pragma once
// The types the BIN1 fuzz target and its seed writer share: the serializer's test types and
// TArray<int32>, registered once.
#include <cstdint>

#include "runtime/core/reflection/TypeRegistration.h"
#include "system/serializer/SerializerTestTypes.h"

namespace bin1_fuzz {

inline constinit TTemplateTypeNameBuffer<1> s_Int32ArrayName("TArray", TypeOf<int32_t>());
inline constinit ZArrayTypeInfo s_Int32ArrayType = MakeArrayTypeInfo<int32_t>(s_Int32ArrayName);

inline void RegisterTypes() {
    RegisterSerializerTestTypes();
    GetTypeRegistry()->RegisterType(&s_Int32ArrayType);
}

} // namespace bin1_fuzz
