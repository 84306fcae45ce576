#include "runtime/entity/ZAspectEntityBlueprintFactory.h"

#include <new>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/ZCppEntityBlueprintFactory.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZEntityType.h"

namespace {

constexpr uint32_t kExcludedFromAspects = ECPPTYPE_ASPECT_EXCLUDED_1 | ECPPTYPE_ASPECT_EXCLUDED_2;

// The table bits of a record's tables that exist.
uint32_t TableMask(const ZEntityType& type) {
    uint32_t mask = 0;
    if (type.m_pProperties != nullptr) mask |= ZEntityType::SHARED_PROPERTIES;
    if (type.m_pEntityRefProperties != nullptr) mask |= ZEntityType::SHARED_ENTITY_REF_PROPERTIES;
    if (type.m_pResourceProperties != nullptr) mask |= ZEntityType::SHARED_RESOURCE_PROPERTIES;
    if (type.m_pInterfaces != nullptr) mask |= ZEntityType::SHARED_INTERFACES;
    if (type.m_pExposedEntities != nullptr) mask |= ZEntityType::SHARED_EXPOSED_ENTITIES;
    if (type.m_pSubsets != nullptr) mask |= ZEntityType::SHARED_SUBSETS;
    if (type.m_pInputPins != nullptr) mask |= ZEntityType::SHARED_INPUT_PINS;
    if (type.m_pOutputPinConnections != nullptr) mask |= ZEntityType::SHARED_OUTPUT_PIN_CONNECTIONS;
    return mask;
}

} // namespace

ZAspectEntityBlueprintFactory::ZAspectEntityBlueprintFactory(const ZRuntimeResourceID& resource,
                                                             const TArray<IEntityBlueprintFactory*>& aspects) {
    m_ridResource = resource;
    m_nRootSubEntity = 0;
    for (uint32_t i = 0; i < aspects.Size(); ++i) {
        IEntityBlueprintFactory* aspect = aspects[i];
        if (aspect == nullptr) continue;
        if (!g_bEditorMode && (aspect->GetTypeFlags() & kExcludedFromAspects) != 0) continue;
        if (aspect->IsBuildable() == 0) continue;
        const uint32_t kept = m_aSubBlueprints.Size();
        m_aSubBlueprints.PushBack(aspect);
        m_aAspectSourceIndices.PushBack(i);
        const int32_t subEntities = aspect->GetSubEntityCount();
        for (int32_t j = 0; j < subEntities; ++j) m_aFlatSubEntities.PushBack({kept, uint32_t(j)});
    }
    LayoutSubEntities();
    MergeAspectEntityTypes();
    for (uint32_t i = 0; i < m_aFlatSubEntities.Size(); ++i) {
        const SAspectSubEntityIndex& flat = m_aFlatSubEntities[i];
        m_mapSubEntityIndices.Insert(m_aSubBlueprints[flat.m_nAspect]->GetSubEntityId(int32_t(flat.m_nSubEntity)), i);
    }
}

ZAspectEntityBlueprintFactory::~ZAspectEntityBlueprintFactory() {
    if (m_pCompositeEntityType != nullptr) ZEntityType::Delete(m_pCompositeEntityType);
    m_pCompositeEntityType = nullptr;
    if (m_pProxyData != nullptr) DeleteObject(m_pProxyData);
    m_pProxyData = nullptr;
}

void* ZAspectEntityBlueprintFactory::QueryInterface(TypeID type) {
    if (type == TypeOf<ZAspectEntityBlueprintFactory>()) return this;
    return ZCompositeEntityBlueprintFactoryBase::QueryInterface(type);
}

void ZAspectEntityBlueprintFactory::MergeAspectEntityTypes() {
    ZEntityType* merged = ZEntityType::New();
    m_pCompositeEntityType = merged;
    const uint32_t kept = m_aSubBlueprints.Size();
    uint32_t mask = ZEntityType::SHARED_INTERFACES;
    for (uint32_t k = 0; k < kept; ++k) {
        if (const ZEntityType* type = m_aSubBlueprints[k]->GetEntityType()) mask |= TableMask(*type);
    }
    merged->EnsureOwnTables(mask);

    TArray<uint32_t> entityAspects; // kept aspects that expose IEntity
    TArray<int64_t> entityDistances; // the distance of each one's IEntity pair
    for (uint32_t k = 0; k < kept; ++k) {
        IEntityBlueprintFactory* aspect = m_aSubBlueprints[k];
        const ZEntityType* type = aspect->GetEntityType();
        if (type == nullptr || !IsLaidOut(k)) continue;
        const int64_t d = m_aSubEntityOffsets[k];
        const int32_t entityShift = aspect->GetRootEntityIndex() + int32_t(m_aFirstEntityIndices[k]) - m_nRootEntityIndex;

        if (type->m_pProperties != nullptr) {
            for (const SEntityPropertyEntry& entry : *type->m_pProperties) {
                SEntityPropertyEntry copy = entry;
                copy.m_nOffset += d;
                copy.m_nEntityIndex += entityShift;
                copy.m_nFlags = ComputePropertyEntryFlags(copy);
                merged->AddProperty(copy, false);
            }
        }
        if (type->m_pInterfaces != nullptr) {
            for (const SEntityInterfaceEntry& pair : *type->m_pInterfaces) {
                if (pair.m_pType == TypeOf<IEntity>()) {
                    entityAspects.PushBack(k);
                    entityDistances.PushBack(pair.m_nOffset);
                    continue;
                }
                if (pair.m_pType == TypeOf<void>()) continue;
                merged->m_pInterfaces->PushBack({pair.m_pType, pair.m_nOffset + d});
            }
        }
        if (type->m_pExposedEntities != nullptr) {
            for (const SEntityExposedEntry& exposed : *type->m_pExposedEntities) {
                SEntityExposedEntry copy = exposed;
                for (int64_t& target : copy.m_aTargets) target += d;
                merged->m_pExposedEntities->PushBack(std::move(copy));
            }
        }
        if (type->m_pSubsets != nullptr) {
            for (const SEntitySubsetEntry& subset : *type->m_pSubsets) {
                SEntitySubsetEntry* into = merged->FindSubset(subset.m_sName);
                if (into == nullptr) {
                    SEntitySubsetEntry copy;
                    copy.m_sName = subset.m_sName;
                    merged->m_pSubsets->PushBack(std::move(copy));
                    into = &merged->m_pSubsets->Back();
                }
                into->m_nFlags |= subset.m_nFlags;
                for (const int64_t member : subset.m_aMembers) into->m_aMembers.PushBack(member + d);
                for (const SEntityNestedSubset& nested : subset.m_aNested) {
                    into->m_aNested.PushBack({nested.m_nOffset + d, nested.m_pSubset});
                }
            }
        }
        if (type->m_pInputPins != nullptr) {
            for (const SEntityPinEntry& pin : *type->m_pInputPins) {
                SEntityPinEntry copy = pin;
                copy.m_nOffset += d;
                InsertPinEntry(*merged->m_pInputPins, std::move(copy));
            }
        }
        if (type->m_pOutputPinConnections != nullptr) {
            for (const SEntityPinEntry& connection : *type->m_pOutputPinConnections) {
                SEntityPinEntry copy = connection;
                copy.m_nOffset += d;
                InsertPinEntry(*merged->m_pOutputPinConnections, std::move(copy));
            }
        }
    }

    // The start of the block, from the aspect entity's reference.
    merged->m_pInterfaces->PushBack({TypeOf<void>(), -m_nReferenceOffset});

    if (entityAspects.Size() == 1) {
        merged->m_pInterfaces->PushBack({TypeOf<IEntity>(), entityDistances[0] + m_aSubEntityOffsets[entityAspects[0]]});
    } else if (entityAspects.Size() >= 2) {
        // One proxy behind the aspects answers IEntity for the whole.
        m_pProxyData = NewObject<SEntityProxyData>();
        if (m_nEntityAlignment <= 8) m_nEntityAlignment = 8;
        m_nEntitySize = (m_nEntitySize + 7u) & ~7u;
        m_pProxyData->m_nProxyOffset = int64_t(m_nEntitySize) - m_nReferenceOffset;
        m_nEntitySize += uint32_t(sizeof(ZEntityProxy));
        m_pProxyData->m_aTargets.Reserve(entityAspects.Size(), true);
        for (uint32_t t = 0; t < entityAspects.Size(); ++t) {
            const uint32_t k = entityAspects[t];
            m_pProxyData->m_aTargets.PushBack({entityDistances[t] + m_aSubEntityOffsets[k] - m_pProxyData->m_nProxyOffset,
                                               m_aSubBlueprints[k]->GetEntityType()});
        }
        merged->m_pInterfaces->PushBack({TypeOf<IEntity>(), m_pProxyData->m_nProxyOffset});
    }

    TrimTable(merged->m_pInterfaces);
    TrimTable(merged->m_pProperties);
    TrimTable(merged->m_pEntityRefProperties);
    TrimTable(merged->m_pResourceProperties);
    TrimTable(merged->m_pExposedEntities);
    if (merged->m_pSubsets != nullptr) {
        for (SEntitySubsetEntry& subset : *merged->m_pSubsets) {
            TrimTable(&subset.m_aMembers);
            TrimTable(&subset.m_aNested);
        }
    }
    TrimTable(merged->m_pSubsets);
    TrimTable(merged->m_pInputPins);
    TrimTable(merged->m_pOutputPinConnections);
}

// ---- building and the passes --------------------------------------------------------------------

ZEntityRef ZAspectEntityBlueprintFactory::CreateEntity(void* memory, ZEntityType* type,
                                                       const SExternalSceneMap* externalScenes, uint8_t* keepStatus) {
    if (memory == nullptr || !HasRoot()) return ZEntityRef();
    const ZEntityRef entity = ZEntityRef::FromSlot(static_cast<char*>(memory) + m_nReferenceOffset);
    if (IsAllKept(keepStatus)) return entity;
    if (type == nullptr) type = m_pCompositeEntityType;
    const uintptr_t word = reinterpret_cast<uintptr_t>(type);
    // Inside an outer composite the given word is odd: the distance to the outer slot.
    const int64_t outer = (word & 1u) != 0 ? int64_t(word) >> 1 : 0;
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) {
        if (!IsLaidOut(i)) continue;
        IEntityBlueprintFactory* aspect = m_aSubBlueprints[i];
        uint32_t size = 0, alignment = 0;
        int64_t referenceOffset = 0;
        aspect->GetMemoryRequirements(size, alignment, referenceOffset);
        const int64_t distance = -m_aSubEntityOffsets[i] + outer;
        const uintptr_t slotWord = distance == 0 ? word : (uintptr_t(distance) << 1) | 1u;
        aspect->CreateEntity(static_cast<char*>(entity.At(m_aSubEntityOffsets[i])) - referenceOffset,
                             reinterpret_cast<ZEntityType*>(slotWord), externalScenes, SubEntityStatus(keepStatus, i));
    }
    if (m_pProxyData != nullptr) ::new (entity.At(m_pProxyData->m_nProxyOffset)) ZEntityProxy(m_pProxyData);
    return entity;
}

void ZAspectEntityBlueprintFactory::DestroyEntity(const ZEntityRef& entity, const SExternalSceneMap* externalScenes,
                                                  uint8_t* keepStatus) {
    if (entity.IsEmpty() || IsAllKept(keepStatus)) return;
    for (uint32_t i = m_aSubBlueprints.Size(); i-- > 0;) {
        if (!IsLaidOut(i)) continue;
        m_aSubBlueprints[i]->DestroyEntity(SubEntityRef(entity, i), externalScenes, SubEntityStatus(keepStatus, i));
    }
    if (m_pProxyData != nullptr) static_cast<ZEntityProxy*>(entity.At(m_pProxyData->m_nProxyOffset))->~ZEntityProxy();
}

bool ZAspectEntityBlueprintFactory::DeinitEntity(const ZEntityRef& entity, uint8_t* keepStatus, void* passThrough) {
    bool kept = true;
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) {
        if (!IsLaidOut(i)) continue;
        kept = m_aSubBlueprints[i]->DeinitEntity(SubEntityRef(entity, i), SubEntityStatus(keepStatus, i), passThrough) && kept;
    }
    MarkAllKept(keepStatus, kept);
    return kept;
}

void ZAspectEntityBlueprintFactory::ClearEntityReferences(const ZEntityRef& entity, void* argument, bool skip) {
    auto* keepStatus = static_cast<uint8_t*>(argument);
    if (entity.IsEmpty() || IsAllKept(keepStatus)) return;
    for (uint32_t i = m_aSubBlueprints.Size(); i-- > 0;) {
        if (!IsLaidOut(i)) continue;
        m_aSubBlueprints[i]->ClearEntityReferences(SubEntityRef(entity, i), SubEntityStatus(keepStatus, i), true);
    }
    if (skip) return;
    // The record the entity's slot word resolves to, with its distances from the resolved slot.
    const ZEntityRef owner = entity.GetEntityImpl()->GetEntityRefDirect();
    const ZEntityType* type = owner.GetEntityType();
    if (type == nullptr || type->m_pEntityRefProperties == nullptr) return;
    for (const SEntityPropertyEntry& entry : *type->m_pEntityRefProperties) {
        if (entry.m_pProperty != nullptr) StoreDefaultPropertyValue(owner.At(entry.m_nOffset), *entry.m_pProperty);
    }
}

void ZAspectEntityBlueprintFactory::ResetEntity(const ZEntityRef& entity, uint8_t* keepStatus, void* passThrough) {
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) {
        if (IsLaidOut(i)) m_aSubBlueprints[i]->ResetEntity(SubEntityRef(entity, i), SubEntityStatus(keepStatus, i), passThrough);
    }
}

void ZAspectEntityBlueprintFactory::InitEntity(const ZEntityRef& entity, const SExternalSceneMap* externalScenes,
                                               uint8_t* keepStatus) {
    if (IsAllKept(keepStatus)) return;
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) {
        if (IsLaidOut(i)) m_aSubBlueprints[i]->InitEntity(SubEntityRef(entity, i), externalScenes, SubEntityStatus(keepStatus, i));
    }
}

void ZAspectEntityBlueprintFactory::PostInitEntity(const ZEntityRef& entity, uint8_t* keepStatus) {
    if (IsAllKept(keepStatus)) return;
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) {
        if (IsLaidOut(i)) m_aSubBlueprints[i]->PostInitEntity(SubEntityRef(entity, i), SubEntityStatus(keepStatus, i));
    }
}

void ZAspectEntityBlueprintFactory::SetEntityStarted(const ZEntityRef& entity, bool start, void* passThrough) {
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) {
        if (IsLaidOut(i)) m_aSubBlueprints[i]->SetEntityStarted(SubEntityRef(entity, i), start, passThrough);
    }
}

void ZAspectEntityBlueprintFactory::CancelDroppableRequests(const ZEntityRef& entity) {
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) {
        if (IsLaidOut(i)) m_aSubBlueprints[i]->CancelDroppableRequests(SubEntityRef(entity, i));
    }
}

bool ZAspectEntityBlueprintFactory::AreEntityResourcesReady(const ZEntityRef& entity) {
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) {
        if (IsLaidOut(i) && !m_aSubBlueprints[i]->AreEntityResourcesReady(SubEntityRef(entity, i))) return false;
    }
    return true;
}

void ZAspectEntityBlueprintFactory::NotifyResourcesReady(const ZEntityRef& entity, void*, void*) {
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) {
        if (IsLaidOut(i)) m_aSubBlueprints[i]->NotifyResourcesReady(SubEntityRef(entity, i), nullptr, nullptr);
    }
}

void ZAspectEntityBlueprintFactory::CollectStatistics(SEntityStatistics& statistics, const ZRuntimeResourceID* owner) {
    for (IEntityBlueprintFactory* aspect : m_aSubBlueprints) aspect->CollectStatistics(statistics, owner);
}

// ---- sub-entities ---------------------------------------------------------------------------------

const SAspectSubEntityIndex* ZAspectEntityBlueprintFactory::FlatEntry(int32_t index) const {
    return index >= 0 && uint32_t(index) < m_aFlatSubEntities.Size() ? &m_aFlatSubEntities[uint32_t(index)] : nullptr;
}

bool ZAspectEntityBlueprintFactory::IsSubEntityPresent(int32_t index) {
    const SAspectSubEntityIndex* flat = FlatEntry(index);
    return flat != nullptr && m_aSubBlueprints[flat->m_nAspect]->IsSubEntityPresent(int32_t(flat->m_nSubEntity));
}

IEntityBlueprintFactory* ZAspectEntityBlueprintFactory::GetSubEntityBlueprint(int32_t index) {
    const SAspectSubEntityIndex* flat = FlatEntry(index);
    return flat != nullptr ? m_aSubBlueprints[flat->m_nAspect]->GetSubEntityBlueprint(int32_t(flat->m_nSubEntity)) : nullptr;
}

uint64_t ZAspectEntityBlueprintFactory::GetSubEntityId(int32_t index) {
    const SAspectSubEntityIndex* flat = FlatEntry(index);
    return flat != nullptr ? m_aSubBlueprints[flat->m_nAspect]->GetSubEntityId(int32_t(flat->m_nSubEntity)) : ~uint64_t(0);
}

int32_t ZAspectEntityBlueprintFactory::FindSubEntityIndex(uint64_t entityId) {
    const uint32_t* index = m_mapSubEntityIndices.FindValue(entityId);
    return index != nullptr ? int32_t(*index) : -1;
}

ZEntityRef ZAspectEntityBlueprintFactory::GetSubEntity(const ZEntityRef& root, int32_t index) {
    const SAspectSubEntityIndex* flat = FlatEntry(index);
    if (flat == nullptr || root.IsEmpty()) return ZEntityRef();
    return m_aSubBlueprints[flat->m_nAspect]->GetSubEntity(SubEntityRef(root, flat->m_nAspect), int32_t(flat->m_nSubEntity));
}

void ZAspectEntityBlueprintFactory::CollectEntities(const ZEntityRef& root, TArray<ZEntityRef>& entities) {
    for (uint32_t i = m_aSubBlueprints.Size(); i-- > 0;) {
        if (IsLaidOut(i)) m_aSubBlueprints[i]->CollectEntities(SubEntityRef(root, i), entities);
    }
}
