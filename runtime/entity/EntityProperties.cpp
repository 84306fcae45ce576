// Properties: setting them by id through converters and setters, the property table and the
// value conversions shared with the factories.
#include <cstring>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/ITypeConverter.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/EntityTypeFlags.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZEntityType.h"

namespace {

// Pointer kinds (and the untyped pointer) are one 64-bit word without operations.
bool IsPointerKind(TypeID type) { return type != nullptr && (type->IsPointer() || type == TypeOf<void*>()); }

const STypeOperations* OperationsOf(TypeID type) {
    const ZTypeInfo* info = GetTypeInfo(type);
    return info != nullptr ? info->m_pOperations : nullptr;
}

// Raw storage for a converted temporary: on the stack when it is small, else from the heap.
class ZTemporaryValue {
public:
    ZTemporaryValue(size_t size, size_t alignment) {
        if (size <= sizeof m_aInline && alignment <= alignof(std::max_align_t)) {
            m_pData = m_aInline;
        } else {
            m_pData = MemAllocAligned(size != 0 ? size : 1, alignment < 16 ? 16 : alignment);
            m_bHeap = true;
        }
    }
    ~ZTemporaryValue() {
        if (m_bHeap) MemFree(m_pData);
    }
    ZTemporaryValue(const ZTemporaryValue&) = delete;
    ZTemporaryValue& operator=(const ZTemporaryValue&) = delete;

    void* Data() const { return m_pData; }

private:
    alignas(std::max_align_t) uint8_t m_aInline[128];
    void* m_pData;
    bool m_bHeap = false;
};

} // namespace

// ---- conversions ----------------------------------------------------------------------------------

bool ConvertVariantInto(void* destination, TypeID destinationType, const ZVariantRef* source) {
    if (destination == nullptr || source == nullptr || source->IsEmpty()) return false;
    const TypeID to = UnqualifiedType(destinationType);
    if (UnqualifiedType(source->m_TypeID) == to) {
        if (IsPointerKind(to)) {
            std::memcpy(destination, source->m_pData, sizeof(void*));
            return true;
        }
        const STypeOperations* operations = OperationsOf(to);
        if (operations != nullptr && operations->m_pCopyConstruct != nullptr) {
            operations->m_pCopyConstruct(destination, source->m_pData);
            return true;
        }
        const ZTypeInfo* info = GetTypeInfo(to);
        if (info == nullptr || (operations != nullptr && operations->m_pDestruct != nullptr)) return false;
        std::memcpy(destination, source->m_pData, info->m_nSize); // a plain value
        return true;
    }
    ITypeConverter* converter = GetTypeRegistry()->FindConverter(source->m_TypeID, to);
    if (converter == nullptr) return false;
    converter->Convert(destination, *source);
    return true;
}

bool ConvertVariantReplace(void* destination, TypeID destinationType, const ZVariantRef* source) {
    if (destination == nullptr || source == nullptr || source->IsEmpty()) return false;
    const TypeID to = UnqualifiedType(destinationType);
    const STypeOperations* operations = OperationsOf(to);
    if (UnqualifiedType(source->m_TypeID) == to) {
        if (IsPointerKind(to)) {
            std::memcpy(destination, source->m_pData, sizeof(void*));
            return true;
        }
        if (operations == nullptr || operations->m_pAssign == nullptr) return false;
        operations->m_pAssign(destination, source->m_pData);
        return true;
    }
    ITypeConverter* converter = GetTypeRegistry()->FindConverter(source->m_TypeID, to);
    if (converter == nullptr) return false;
    if (operations != nullptr && operations->m_pDestruct != nullptr) operations->m_pDestruct(destination);
    converter->Convert(destination, *source);
    return true;
}

// ---- setting properties ------------------------------------------------------------------------

bool ZEntityType::SetPropertyEntry(const ZEntityRef& ref, const SEntityPropertyEntry& entry, const ZVariantRef* value,
                                   bool notify) {
    const SEntityPropertyRecord* property = entry.m_pProperty;
    if (ref.IsEmpty() || property == nullptr || value == nullptr || value->IsEmpty()) return false;
    const TypeID declared = UnqualifiedType(property->m_pType);
    if (declared == nullptr || declared == TypeOf<ZVariant>()) return false;

    const bool useSetter = property->m_pSetter != nullptr &&
                           (notify || (property->m_nFlags & PROPERTY_ACCESSOR_ONLY) != 0);
    if (property->m_pSetter == nullptr && (property->m_nFlags & PROPERTY_ACCESSOR_ONLY) != 0) return false;

    void* storage = ref.At(entry.m_nOffset);
    TypeID actual = declared;
    if (declared == TypeOf<ZVariantRef>()) {
        // The storage is itself a typed reference: the value goes where it points.
        const ZVariantRef* held = static_cast<const ZVariantRef*>(storage);
        actual = UnqualifiedType(held->m_TypeID);
        storage = held->m_pData;
        if (storage == nullptr || actual == nullptr || actual == TypeOf<void>()) return false;
    }
    const TypeID source = UnqualifiedType(value->m_TypeID);

    if (source == declared) {
        if (useSetter) {
            property->m_pSetter(storage, value->m_pData, property->m_nContext, notify);
            return true;
        }
        if (IsPointerKind(actual)) {
            std::memcpy(storage, value->m_pData, sizeof(void*));
            return true;
        }
        const STypeOperations* operations = OperationsOf(actual);
        if (operations == nullptr || operations->m_pAssign == nullptr) return false;
        operations->m_pAssign(storage, value->m_pData);
        return true;
    }

    ITypeConverter* converter = GetTypeRegistry()->FindConverter(source, actual);
    if (converter == nullptr) return false;
    const ZTypeInfo* info = GetTypeInfo(actual);
    const STypeOperations* operations = info != nullptr ? info->m_pOperations : nullptr;
    if (useSetter) {
        if (info == nullptr) return false;
        ZTemporaryValue temporary(info->m_nSize, info->m_nAlignment != 0 ? info->m_nAlignment : 1);
        converter->Convert(temporary.Data(), *value);
        property->m_pSetter(storage, temporary.Data(), property->m_nContext, notify);
        if (operations != nullptr && operations->m_pDestruct != nullptr) operations->m_pDestruct(temporary.Data());
        return true;
    }
    if (operations != nullptr && operations->m_pDestruct != nullptr) operations->m_pDestruct(storage);
    converter->Convert(storage, *value);
    return true;
}

bool ZEntityRef::SetProperty(uint32_t id, const ZVariantRef* value, bool notify) const {
    if (IsEmpty()) return false;
    const ZEntityType* record = GetEntityType();
    if (record == nullptr || record->m_pProperties == nullptr) return false;
    const SEntityPropertyEntry* first = record->FindProperty(id);
    if (first == nullptr) return false;
    // A property reachable under one id through several entries is written through all of them.
    // Positions, read afresh: a setter may make the entity's record its own.
    bool result = false;
    for (uint32_t index = uint32_t(first - record->m_pProperties->Data());; ++index) {
        const ZEntityType* current = GetEntityType();
        if (current == nullptr || current->m_pProperties == nullptr || index >= current->m_pProperties->Size()) break;
        const SEntityPropertyEntry entry = (*current->m_pProperties)[index];
        if (entry.m_nPropertyID != id) break;
        result |= ZEntityType::SetPropertyEntry(*this, entry, value, notify);
    }
    return result;
}

bool ZEntityRef::SetPropertyByName(const ZString& name, const ZVariantRef* value) const {
    return SetProperty(Crc32(name.CStr(), name.Length()), value, true);
}

// ---- the property table ----------------------------------------------------------------------

void ZEntityType::AddProperty(const SEntityPropertyEntry& entry, bool append) {
    EnsureOwnTables(SHARED_PROPERTIES);
    SEntityPropertyEntry* existing = append ? nullptr : FindProperty(entry.m_nPropertyID);
    if (existing != nullptr) {
        m_pProperties->Insert(existing, entry);
    } else {
        m_pProperties->PushBack(entry);
    }
    if ((entry.m_nFlags & ENTRY_ENTITY_REFERENCE) != 0) {
        EnsureOwnTables(SHARED_ENTITY_REF_PROPERTIES);
        m_pEntityRefProperties->PushBack(entry);
    }
    if ((entry.m_nFlags & ENTRY_RESOURCE_REFERENCE) != 0) {
        EnsureOwnTables(SHARED_RESOURCE_PROPERTIES);
        m_pResourceProperties->PushBack(entry);
    }
}

uint32_t ComputePropertyEntryFlags(const SEntityPropertyEntry& entry) {
    uint32_t flags = entry.m_nFlags;
    const SEntityPropertyRecord* property = entry.m_pProperty;
    if (property == nullptr) return flags;
    const TypeID type = UnqualifiedType(property->m_pType);
    const ZTypeInfo* info = GetTypeInfo(type);
    auto isEntityReference = [](TypeID t, const ZTypeInfo* i) {
        return t == TypeOf<ZEntityRef>() || (i != nullptr && (i->m_nFlags & TYPEINFO_ENTITY_REFERENCE) != 0);
    };
    if ((property->m_nFlags & (PROPERTY_ENTITY | PROPERTY_ENTITY_ALT)) != 0) {
        flags |= ENTRY_ENTITY_PROPERTY;
        bool reference = isEntityReference(type, info);
        if (!reference && info != nullptr && (info->m_nFlags & TYPEINFO_ARRAY) != 0) {
            const TypeID element = UnqualifiedType(info->AsArray()->m_pElementType);
            reference = isEntityReference(element, GetTypeInfo(element));
        }
        if (reference) flags |= ENTRY_ENTITY_REFERENCE;
    }
    if ((property->m_nFlags & PROPERTY_RESOURCE) != 0 && info != nullptr &&
        (info->m_nFlags & TYPEINFO_RESOURCE_REFERENCE) != 0) {
        flags |= ENTRY_RESOURCE_REFERENCE;
    }
    return flags;
}

void ZEntityRef::CopyReplicatedProperties(const TArray<SEntityPropertyEntry>& source,
                                          TArray<SEntityPropertyEntry>& destination) {
    for (const SEntityPropertyEntry& entry : source) {
        if (entry.m_pProperty != nullptr && (entry.m_pProperty->m_nFlags & PROPERTY_REPLICATED) != 0) {
            destination.PushBack(entry);
        }
    }
}
