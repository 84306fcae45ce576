#pragma once
// Kind flags of type descriptions (ZTypeInfo::m_nFlags) that the entity system tests, beside the
// core's ETypeInfoFlags: typed entity references (TEntityRef<T>, with the class flag: 0x5) and
// resource-reference types (ZResourcePtr and TResourcePtr<T>, with the class flag: 0x6).
#include <cstdint>

#include "runtime/core/reflection/ZTypeInfo.h"

inline constexpr uint32_t TYPEINFO_ENTITY_REFERENCE = 0x0001;
inline constexpr uint32_t TYPEINFO_RESOURCE_REFERENCE = 0x0002;
