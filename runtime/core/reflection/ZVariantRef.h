#pragma once
// A typed pointer to a value that lives elsewhere: the form in which typed arguments travel.
#include "runtime/core/reflection/TypeID.h"

class ZVariantRef {
public:
    ZVariantRef() = default;
    ZVariantRef(TypeID type, void* data) : m_TypeID(type), m_pData(data) {}

    TypeID GetTypeID() const { return m_TypeID; }
    void* GetData() const { return m_pData; }

    TypeID m_TypeID = nullptr;
    void* m_pData = nullptr;
};
static_assert(sizeof(ZVariantRef) == 16);
