#include "runtime/entity/ZEntityType.h"

#include <new>

#include "runtime/core/memory/MemoryManager.h"

namespace {

// A table this record owns is freed with it; a borrowed one belongs to someone else.
template <typename T>
void FreeTable(TArray<T>*& table, uint16_t flags, uint32_t sharedBit) {
    if (table != nullptr && (flags & sharedBit) == 0) DeleteObject(table);
    table = nullptr;
}

// Makes one table the record's own: a new empty table for a missing one, an element-wise copy of
// a borrowed one (strings, nested arrays and constants copied, not shared).
template <typename T>
void OwnTable(TArray<T>*& table, uint16_t& flags, uint32_t sharedBit) {
    if (table == nullptr) {
        table = NewObject<TArray<T>>();
    } else if ((flags & sharedBit) != 0) {
        table = NewObject<TArray<T>>(*table);
    }
    flags = uint16_t(flags & ~sharedBit);
}

template <typename TEntry, typename TKey, typename TMatch>
TEntry* FindFirst(TArray<TEntry>* table, const TKey& key, TMatch matches) {
    if (table == nullptr) return nullptr;
    for (TEntry& entry : *table) {
        if (matches(entry, key)) return &entry;
    }
    return nullptr;
}

} // namespace

ZEntityType::~ZEntityType() {
    FreeTable(m_pProperties, m_nFlags, SHARED_PROPERTIES);
    FreeTable(m_pEntityRefProperties, m_nFlags, SHARED_ENTITY_REF_PROPERTIES);
    FreeTable(m_pResourceProperties, m_nFlags, SHARED_RESOURCE_PROPERTIES);
    FreeTable(m_pInterfaces, m_nFlags, SHARED_INTERFACES);
    FreeTable(m_pExposedEntities, m_nFlags, SHARED_EXPOSED_ENTITIES);
    FreeTable(m_pSubsets, m_nFlags, SHARED_SUBSETS);
    FreeTable(m_pInputPins, m_nFlags, SHARED_INPUT_PINS);
    FreeTable(m_pOutputPinConnections, m_nFlags, SHARED_OUTPUT_PIN_CONNECTIONS);
    if (m_pDeletionEvent != nullptr) {
        DeleteObject(m_pDeletionEvent);
        m_pDeletionEvent = nullptr;
    }
}

ZEntityType* ZEntityType::New() { return NewObject<ZEntityType>(); }

void ZEntityType::Delete(ZEntityType* record) { DeleteObject(record); }

void ZEntityType::Clone(int32_t mode, const ZEntityType& source) {
    m_pProperties = source.m_pProperties;
    m_pEntityRefProperties = source.m_pEntityRefProperties;
    m_pResourceProperties = source.m_pResourceProperties;
    m_pInterfaces = source.m_pInterfaces;
    m_pExposedEntities = source.m_pExposedEntities;
    m_pSubsets = source.m_pSubsets;
    m_pInputPins = source.m_pInputPins;
    m_pOutputPinConnections = source.m_pOutputPinConnections;
    m_nLogicalParentOffset = source.m_nLogicalParentOffset;
    m_nOwnerOffset = source.m_nOwnerOffset;
    m_nEntityId = source.m_nEntityId;
    m_pDeletionEvent = nullptr;
    m_nFlags = mode == 1 ? uint16_t(SHARED_ALL_TABLES | OWNED_BY_ENTITY) : uint16_t(SHARED_ALL_TABLES);
    m_nFlags |= source.m_nFlags & MADE_BY_ENTITY_MANAGER;
    m_nFlags |= source.m_nFlags & SCENE_ROOT;
}

void ZEntityType::EnsureOwnTables(uint32_t mask) {
    if ((mask & SHARED_PROPERTIES) != 0) OwnTable(m_pProperties, m_nFlags, SHARED_PROPERTIES);
    if ((mask & SHARED_ENTITY_REF_PROPERTIES) != 0) {
        OwnTable(m_pEntityRefProperties, m_nFlags, SHARED_ENTITY_REF_PROPERTIES);
    }
    if ((mask & SHARED_RESOURCE_PROPERTIES) != 0) {
        OwnTable(m_pResourceProperties, m_nFlags, SHARED_RESOURCE_PROPERTIES);
    }
    if ((mask & SHARED_INTERFACES) != 0) OwnTable(m_pInterfaces, m_nFlags, SHARED_INTERFACES);
    if ((mask & SHARED_EXPOSED_ENTITIES) != 0) OwnTable(m_pExposedEntities, m_nFlags, SHARED_EXPOSED_ENTITIES);
    if ((mask & SHARED_SUBSETS) != 0) OwnTable(m_pSubsets, m_nFlags, SHARED_SUBSETS);
    if ((mask & SHARED_INPUT_PINS) != 0) OwnTable(m_pInputPins, m_nFlags, SHARED_INPUT_PINS);
    if ((mask & SHARED_OUTPUT_PIN_CONNECTIONS) != 0) {
        OwnTable(m_pOutputPinConnections, m_nFlags, SHARED_OUTPUT_PIN_CONNECTIONS);
    }
}

SEntityPropertyEntry* ZEntityType::FindProperty(uint32_t id) const {
    return FindFirst(m_pProperties, id, [](const SEntityPropertyEntry& e, uint32_t k) { return e.m_nPropertyID == k; });
}

SEntityPinEntry* ZEntityType::FindInputPin(uint32_t id) const {
    return FindFirst(m_pInputPins, id, [](const SEntityPinEntry& e, uint32_t k) { return e.m_nPinID == k; });
}

SEntityPinEntry* ZEntityType::FindOutputPinConnections(uint32_t id) const {
    return FindFirst(m_pOutputPinConnections, id, [](const SEntityPinEntry& e, uint32_t k) { return e.m_nPinID == k; });
}

const SEntityInterfaceEntry* ZEntityType::FindInterface(TypeID type) const {
    return FindFirst(m_pInterfaces, type, [](const SEntityInterfaceEntry& e, TypeID k) { return e.m_pType == k; });
}

SEntityExposedEntry* ZEntityType::FindExposedEntity(const ZString& name) const {
    return FindFirst(m_pExposedEntities, name, [](const SEntityExposedEntry& e, const ZString& k) { return e.m_sName == k; });
}

SEntitySubsetEntry* ZEntityType::FindSubset(const ZString& name) const {
    return FindFirst(m_pSubsets, name, [](const SEntitySubsetEntry& e, const ZString& k) { return e.m_sName == k; });
}
