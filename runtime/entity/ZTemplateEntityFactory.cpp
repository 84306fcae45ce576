#include "runtime/entity/ZTemplateEntityFactory.h"

#include <cstring>
#include <new>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/EntityTypeFlags.h"
#include "runtime/entity/ZCppEntityBlueprintFactory.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZTemplateEntityBlueprintFactory.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/resource/ZResourceReader.h"

namespace {

// Held header references are acquired and released under one lock shared by every template
// factory.
platform::RecursiveMutex& HeldResourceLock() {
    static platform::RecursiveMutex s_Lock;
    return s_Lock;
}

enum class EValueKind : uint8_t { Reference, ReferenceArray, ResourceId, Plain, None };

EValueKind KindOf(const ZVariant& value) {
    const TypeID type = UnqualifiedType(value.GetTypeID());
    if (type == nullptr || type == TypeOf<void>() || value.GetData() == nullptr) return EValueKind::None;
    if (type == TypeOf<SEntityTemplateReference>()) return EValueKind::Reference;
    if (type == TypeOf<TArray<SEntityTemplateReference>>()) return EValueKind::ReferenceArray;
    if (type == TypeOf<ZRuntimeResourceID>()) return EValueKind::ResourceId;
    return EValueKind::Plain;
}

// Whether a property entry takes a plain value of the type (the same type, or a converter).
bool Takes(const SEntityPropertyEntry& entry, TypeID valueType) {
    if (entry.m_pProperty == nullptr) return false;
    const TypeID declared = UnqualifiedType(entry.m_pProperty->m_pType);
    if (declared == nullptr || declared == TypeOf<ZVariant>() || GetTypeInfo(declared) == nullptr) return false;
    return declared == valueType || GetTypeRegistry()->FindConverter(valueType, declared) != nullptr;
}

// The entries of one id in a record's property table: [first, end of the run).
template <typename TVisit>
void ForEachEntryOfId(const ZEntityType* type, uint32_t id, TVisit visit) {
    if (type == nullptr || type->m_pProperties == nullptr) return;
    const SEntityPropertyEntry* first = type->FindProperty(id);
    if (first == nullptr) return;
    for (const SEntityPropertyEntry* entry = first; entry != type->m_pProperties->End() && entry->m_nPropertyID == id;
         ++entry) {
        visit(*entry);
    }
}

// The resolved slot of a reference: a slot word with bit 0 set leads to the slot it stands for.
ZEntityRef Resolved(const ZEntityRef& ref) {
    if (ref.IsEmpty()) return ref;
    const uintptr_t word = *static_cast<const uintptr_t*>(ref.GetSlot());
    return (word & 1u) != 0 ? ref.Offset(int64_t(word) >> 1) : ref;
}

uint32_t Align(uint32_t value, uint32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// An array of the declared type holding the references: the references themselves, or, for an
// array of typed references, each converted to the element type, without those whose entity lacks
// the element's part. False when the type is neither.
bool BuildReferenceArray(TypeID declared, const TArray<ZEntityRef>& refs, ZVariant& out) {
    out.Reset();
    if (declared == TypeOf<TArray<ZEntityRef>>()) {
        out.Set(refs);
        return true;
    }
    const ZTypeInfo* info = GetTypeInfo(declared);
    const ZArrayTypeInfo* array = info != nullptr ? info->AsArray() : nullptr;
    if (array == nullptr || array->m_pContainerOperations == nullptr || array->m_pContainerOperations->m_pSet == nullptr) {
        return false;
    }
    const TypeID elementType = UnqualifiedType(array->m_pElementType);
    const ZTypeInfo* element = GetTypeInfo(elementType);
    if (element == nullptr || (element->m_nFlags & TYPEINFO_ENTITY_REFERENCE) == 0 || element->m_nSize != 16 ||
        element->m_pOperations == nullptr || element->m_pOperations->m_pDestruct == nullptr) {
        return false;
    }
    out.m_pTypeID = declared;
    out.AllocateStorage();
    info->m_pOperations->m_pConstruct(out.m_pData);
    alignas(16) uint8_t typed[16];
    uint32_t count = 0;
    for (const ZEntityRef& ref : refs) {
        const ZVariantRef source(ref);
        if (!ConvertVariantInto(typed, elementType, &source)) continue;
        void* part;
        std::memcpy(&part, typed + 8, sizeof part);
        if (part != nullptr) array->m_pContainerOperations->m_pSet(out.m_pData, ZVariantRef(elementType, typed), count++);
        element->m_pOperations->m_pDestruct(typed);
    }
    return true;
}

} // namespace

// ---- construction -------------------------------------------------------------------------------

ZTemplateEntityFactory::ZTemplateEntityFactory(const ZRuntimeResourceID& own, STemplateEntityFactory* record,
                                               TArray<ZResourcePtr>&& recordPointers, const ZResourcePtr& blueprint,
                                               const TArray<IEntityFactory*>& subFactories,
                                               const TArray<SExternalScene>& externalScenes,
                                               const ZResourceReader& reader)
    : m_pFactoryData(record), m_aFactoryPointers(std::move(recordPointers)), m_nRootEntityIndex(record->rootEntityIndex),
      m_ridResource(own), m_pBlueprint(blueprint) {
    m_aExternalSceneIds.Reserve(externalScenes.Size(), true);
    m_aExternalSceneBlueprints.Reserve(externalScenes.Size(), true);
    for (const SExternalScene& scene : externalScenes) {
        m_aExternalSceneIds.PushBack(scene.m_ID);
        m_aExternalSceneBlueprints.PushBack(scene.m_pBlueprint);
    }
    m_aSubEntityFactories = subFactories;

    // Load dependencies are held for the factory's lifetime.
    ZResourceManager* manager = GetResourceManager();
    {
        platform::ScopedLock<platform::RecursiveMutex> guard(HeldResourceLock());
        for (uint32_t n = 0; n < reader.GetNumReferences(); ++n) {
            if ((reader.GetReferenceFlags(n) & 0xC0u) != 0x40u) continue;
            const ZRuntimeResourceID id = reader.GetReferenceRuntimeResourceID(n);
            if (!id.IsValid() || id == own || manager == nullptr) continue;
            ZResourcePtr held;
            manager->GetResource(held, id);
            m_aHeldResourceIds.PushBack(id);
            m_aHeldResources.PushBack(std::move(held));
        }
        m_aHeldResourceIds.Reserve(m_aHeldResourceIds.Size(), true);
        m_aHeldResources.Reserve(m_aHeldResources.Size(), true);
    }
    if (record->subType == 0) Compile();
}

ZTemplateEntityFactory::~ZTemplateEntityFactory() {
    {
        platform::ScopedLock<platform::RecursiveMutex> guard(HeldResourceLock());
        m_aHeldResources.Clear();
        m_aHeldResourceIds.Clear();
    }
    DestroyCompiledValues();
    if (m_pFactoryData != nullptr) MemFree(m_pFactoryData);
    m_pFactoryData = nullptr;
    m_aFactoryPointers.Clear();
    m_aOverrides.Clear();
    m_aPostInitOverrides.Clear();
    m_pBlueprint.Release();
}

void ZTemplateEntityFactory::DestroyCompiledValues() {
    auto destroy = [](const ZVariantRef& value) {
        const ZTypeInfo* info = GetTypeInfo(value.m_TypeID);
        if (info != nullptr && info->m_pOperations != nullptr && info->m_pOperations->m_pDestruct != nullptr) {
            info->m_pOperations->m_pDestruct(value.m_pData);
        }
    };
    for (const SValueWrite& write : m_aValueWrites) destroy(write.m_Value);
    for (const SValueSetterCall& call : m_aValueSetterCalls) destroy(call.m_Value);
    m_aValueWrites.Clear();
    m_aValueSetterCalls.Clear();
    if (m_pValueBlock != nullptr) MemFree(m_pValueBlock);
    m_pValueBlock = nullptr;
}

int32_t ZTemplateEntityFactory::Release() {
    DeleteObject(this);
    return 0;
}

void* ZTemplateEntityFactory::QueryInterface(TypeID type) {
    if (type == TypeOf<IEntityFactory>() || type == TypeOf<ZTemplateEntityFactory>()) return this;
    return nullptr;
}

void ZTemplateEntityFactory::CollectSubFactories(TArray<ZRuntimeResourceID>& ids) {
    ids.Reserve(ids.Size() + m_aExternalSceneIds.Size());
    for (const ZRuntimeResourceID& id : m_aExternalSceneIds) ids.PushBack(id);
}

IEntityBlueprintFactory* ZTemplateEntityFactory::GetBlueprintFactory() {
    if (m_pBlueprint.GetState() != RESOURCE_STATE_VALID) return nullptr;
    return static_cast<IEntityBlueprintFactory*>(m_pBlueprint.GetRawPointer());
}

ZTemplateEntityBlueprintFactory* ZTemplateEntityFactory::GetTemplateBlueprint() {
    IEntityBlueprintFactory* blueprint = GetBlueprintFactory();
    return blueprint != nullptr ? static_cast<ZTemplateEntityBlueprintFactory*>(
                                      blueprint->QueryInterface(TypeOf<ZTemplateEntityBlueprintFactory>()))
                                : nullptr;
}

// ---- platforms ----------------------------------------------------------------------------------

uint32_t ZTemplateEntityFactory::GetCurrentPlatformValue() {
    return g_bAlternativePlatform ? g_nAlternativePlatformMask : g_nActivePlatformMask;
}

const SEntityTemplatePlatformSpecificProperty* ZTemplateEntityFactory::FindPlatformSpecificValue(
    const STemplateFactorySubEntity& subEntity, uint32_t propertyID, uint32_t platform) {
    const SEntityTemplatePlatformSpecificProperty* best = nullptr;
    for (const SEntityTemplatePlatformSpecificProperty& candidate : subEntity.platformSpecificPropertyValues) {
        if (candidate.propertyValue.nPropertyID != propertyID) continue;
        const uint32_t value = uint32_t(candidate.platform);
        if (value == platform) return &candidate;
        if (value > platform) continue;
        bool fits = true;
        for (uint32_t shift = 0; shift < 24 && fits; shift += 8) {
            const uint32_t field = (value >> shift) & 0xFFu;
            fits = field == 0 || field == ((platform >> shift) & 0xFFu);
        }
        if (fits && (best == nullptr || value > uint32_t(best->platform))) best = &candidate;
    }
    return best;
}

// ---- compiling ----------------------------------------------------------------------------------

void ZTemplateEntityFactory::ResolveTemplateReferenceItems(ZTemplateEntityBlueprintFactory& blueprint,
                                                           const SEntityTemplateReference& reference,
                                                           TArray<SResolvedTemplateReference>& items) {
    const SResolvedTemplateReference none;
    SResolvedTemplateReference item;
    const ZEntityType* type = nullptr;
    if (reference.entityIndex == -2) {
        const int32_t scene = reference.externalSceneIndex;
        if (scene < 0 || uint32_t(scene) >= m_aExternalSceneBlueprints.Size()) {
            items.PushBack(none);
            return;
        }
        IEntityBlueprintFactory* sceneBlueprint = m_aExternalSceneBlueprints[uint32_t(scene)];
        item.m_nScene = scene;
        item.m_nIndex = sceneBlueprint->FindSubEntityIndex(reference.entityID);
        if (item.m_nIndex == -1) {
            items.PushBack(none);
            return;
        }
        if (!reference.exposedEntity.IsEmpty()) {
            IEntityBlueprintFactory* owner = sceneBlueprint->GetSubEntityBlueprint(item.m_nIndex);
            type = owner != nullptr ? owner->GetEntityType() : nullptr;
        }
    } else if (reference.entityIndex >= 0) {
        if (!blueprint.IsSubEntityPresent(reference.entityIndex)) {
            items.PushBack(none);
            return;
        }
        item.m_nIndex = reference.entityIndex;
        if (!reference.exposedEntity.IsEmpty()) {
            const uint32_t index = uint32_t(reference.entityIndex);
            IEntityFactory* factory = index < m_aSubEntityFactories.Size() ? m_aSubEntityFactories[index] : nullptr;
            IEntityBlueprintFactory* owner = factory != nullptr ? factory->GetBlueprintFactory() : nullptr;
            type = owner != nullptr ? owner->GetEntityType() : nullptr;
        }
    } else {
        items.PushBack(none);
        return;
    }
    if (reference.exposedEntity.IsEmpty()) {
        items.PushBack(item);
        return;
    }
    const SEntityExposedEntry* exposed = type != nullptr ? type->FindExposedEntity(reference.exposedEntity) : nullptr;
    if (exposed == nullptr || exposed->m_aTargets.IsEmpty()) {
        items.PushBack(none);
        return;
    }
    for (const int64_t target : exposed->m_aTargets) {
        item.m_nExtraOffset = target;
        items.PushBack(item);
    }
}

void ZTemplateEntityFactory::CompileReference(ZTemplateEntityBlueprintFactory& blueprint, int32_t subEntity,
                                              const SEntityTemplateProperty& value, SReferenceRecords& out) {
    SReferenceRecord record{subEntity, value.nPropertyID, -1, out.m_aItems.Size()};
    if (UnqualifiedType(value.value.GetTypeID()) == TypeOf<SEntityTemplateReference>()) {
        TArray<SResolvedTemplateReference> items;
        ResolveTemplateReferenceItems(blueprint, *static_cast<const SEntityTemplateReference*>(value.value.GetData()), items);
        out.m_aItems.PushBack(items[0]); // a single reference keeps its first target only
    } else {
        const auto& references = *static_cast<const TArray<SEntityTemplateReference>*>(value.value.GetData());
        for (const SEntityTemplateReference& reference : references) {
            ResolveTemplateReferenceItems(blueprint, reference, out.m_aItems);
        }
        record.m_nCount = int32_t(out.m_aItems.Size() - record.m_nFirstItem);
    }
    out.m_aRecords.PushBack(record);
}

void ZTemplateEntityFactory::Compile() {
    if (m_bCompiled) return;
    ZTemplateEntityBlueprintFactory* blueprint = GetTemplateBlueprint();
    const STemplateEntityFactory* record = m_pFactoryData;
    if (blueprint == nullptr || record == nullptr) return;
    if (!blueprint->IsLinked()) {
        // The values name the blueprint's linked entity types.
        uint32_t size = 0, alignment = 0;
        int64_t referenceOffset = 0;
        blueprint->GetMemoryRequirements(size, alignment, referenceOffset);
    }
    const TArray<int64_t>& offsets = blueprint->GetSubEntityOffsets();
    const uint32_t count = record->subEntities.Size() < uint32_t(blueprint->GetSubEntityCount())
                               ? record->subEntities.Size()
                               : uint32_t(blueprint->GetSubEntityCount());
    const uint32_t platform = GetCurrentPlatformValue();
    auto valueOf = [&](const STemplateFactorySubEntity& sub, const SEntityTemplateProperty& value) {
        const SEntityTemplatePlatformSpecificProperty* specific = FindPlatformSpecificValue(sub, value.nPropertyID, platform);
        return specific != nullptr ? &specific->propertyValue : &value;
    };

    // 1. Property values; the first sweep sizes the value block, the second fills it.
    uint32_t blockSize = 0;
    uint32_t blockAlignment = 16;
    for (int pass = 0; pass < 2; ++pass) {
        uint32_t cursor = 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (!blueprint->IsSubEntityPresent(int32_t(i))) continue;
            const STemplateFactorySubEntity& sub = record->subEntities[i];
            const ZEntityType* type = blueprint->GetSubEntityType(int32_t(i));
            for (const SEntityTemplateProperty& given : sub.propertyValues) {
                const SEntityTemplateProperty& value = *valueOf(sub, given);
                const EValueKind kind = KindOf(value.value);
                if (kind == EValueKind::Reference || kind == EValueKind::ReferenceArray) {
                    if (pass == 1) CompileReference(*blueprint, int32_t(i), value, m_ReferenceRecords);
                    continue;
                }
                if (kind == EValueKind::ResourceId) {
                    if (pass == 1) {
                        m_aResourceIdRecords.PushBack(
                            {int32_t(i), value.nPropertyID, *static_cast<const ZRuntimeResourceID*>(value.value.GetData())});
                    }
                    continue;
                }
                if (kind != EValueKind::Plain) continue;
                const TypeID valueType = UnqualifiedType(value.value.GetTypeID());
                const ZVariantRef source(value.value.GetTypeID(), value.value.GetData());
                ForEachEntryOfId(type, value.nPropertyID, [&](const SEntityPropertyEntry& entry) {
                    if (!Takes(entry, valueType)) return;
                    const TypeID declared = UnqualifiedType(entry.m_pProperty->m_pType);
                    const ZTypeInfo* info = GetTypeInfo(declared);
                    const uint32_t alignment = info->m_nAlignment != 0 ? info->m_nAlignment : 1;
                    cursor = Align(cursor, alignment);
                    if (pass == 0) {
                        blockAlignment = blockAlignment > alignment ? blockAlignment : alignment;
                        cursor += info->m_nSize;
                        return;
                    }
                    void* storage = static_cast<char*>(m_pValueBlock) + cursor;
                    cursor += info->m_nSize;
                    if (!ConvertVariantInto(storage, declared, &source)) return;
                    const ZVariantRef converted(declared, storage);
                    const int64_t distance = offsets[i] + entry.m_nOffset;
                    if ((entry.m_pProperty->m_nFlags & PROPERTY_ACCESSOR_ONLY) != 0) {
                        m_aValueSetterCalls.PushBack({int32_t(i), entry.m_nEntityIndex, distance, entry.m_pProperty, converted});
                    } else {
                        m_aValueWrites.PushBack({int32_t(i), entry.m_nEntityIndex, distance, converted});
                    }
                });
            }
        }
        if (pass == 0) {
            blockSize = cursor;
            if (blockSize != 0) {
                m_pValueBlock = MemAllocAligned(blockSize, blockAlignment);
                if (m_pValueBlock == nullptr) break; // out of memory: no values
            }
        }
    }

    // 2. Post-init values: references only.
    for (uint32_t i = 0; i < count; ++i) {
        if (!blueprint->IsSubEntityPresent(int32_t(i))) continue;
        for (const SEntityTemplateProperty& value : record->subEntities[i].postInitPropertyValues) {
            const EValueKind kind = KindOf(value.value);
            if (kind == EValueKind::Reference || kind == EValueKind::ReferenceArray) {
                CompileReference(*blueprint, int32_t(i), value, m_PostInitReferenceRecords);
            }
        }
    }

    // 3. Overrides of properties of entities in external scenes.
    for (const SEntityTemplatePropertyOverride& override : record->propertyOverrides) {
        const SEntityTemplateReference& owner = override.propertyOwner;
        if (owner.entityIndex != -2) continue;
        TArray<SResolvedTemplateReference> items;
        ResolveTemplateReferenceItems(*blueprint, owner, items);
        const SResolvedTemplateReference& target = items[0];
        if (target.m_nIndex == -1) continue;
        IEntityBlueprintFactory* scene = m_aExternalSceneBlueprints[uint32_t(target.m_nScene)];
        auto* sceneTemplate =
            static_cast<ZTemplateEntityBlueprintFactory*>(scene->QueryInterface(TypeOf<ZTemplateEntityBlueprintFactory>()));
        // The scene's own copy of the entity's type once that template is linked; before (a
        // template of a later sub-type), the type of the entity's own blueprint.
        const ZEntityType* type = sceneTemplate != nullptr ? sceneTemplate->GetSubEntityType(target.m_nIndex) : nullptr;
        if (type == nullptr) {
            if (IEntityBlueprintFactory* sub = scene->GetSubEntityBlueprint(target.m_nIndex)) type = sub->GetEntityType();
        }
        const uint32_t id = override.propertyValue.nPropertyID;
        const SEntityPropertyEntry* entry = type != nullptr ? type->FindProperty(id) : nullptr;
        if (entry == nullptr) continue;
        const EValueKind kind = KindOf(override.propertyValue.value);
        if (kind == EValueKind::None) continue;
        SOverride compiled{target.m_nScene, target.m_nIndex, target.m_nExtraOffset, id, override.propertyValue.value};
        const bool reference = kind == EValueKind::Reference || kind == EValueKind::ReferenceArray;
        if (reference && (entry->m_nFlags & ENTRY_ENTITY_PROPERTY) != 0) {
            m_aPostInitOverrides.PushBack(std::move(compiled));
        } else {
            m_aOverrides.PushBack(std::move(compiled));
        }
    }

    MemFree(m_pFactoryData);
    m_pFactoryData = nullptr;
    m_aFactoryPointers.Clear();
    m_bCompiled = true;
}

// ---- configuring ----------------------------------------------------------------------------------

ZEntityRef ZTemplateEntityFactory::ResolveEntityRef(const ZEntityRef& root, const SExternalSceneMap* externalScenes,
                                                    const SResolvedTemplateReference& item) {
    if (item.m_nIndex < 0 || root.IsEmpty()) return ZEntityRef();
    ZEntityRef entity;
    if (item.m_nScene < 0) {
        ZTemplateEntityBlueprintFactory* blueprint = GetTemplateBlueprint();
        if (blueprint == nullptr) return ZEntityRef();
        entity = blueprint->GetSubEntity(root, item.m_nIndex);
    } else {
        if (uint32_t(item.m_nScene) >= m_aExternalSceneIds.Size() || externalScenes == nullptr) return ZEntityRef();
        const ZEntityRef* sceneRoot = externalScenes->FindValue(m_aExternalSceneIds[uint32_t(item.m_nScene)]);
        if (sceneRoot == nullptr || sceneRoot->IsEmpty()) return ZEntityRef();
        entity = m_aExternalSceneBlueprints[uint32_t(item.m_nScene)]->GetSubEntity(*sceneRoot, item.m_nIndex);
    }
    if (entity.IsEmpty()) return entity;
    return Resolved(entity.Offset(item.m_nExtraOffset));
}

void ZTemplateEntityFactory::ApplyReferenceRecords(const SReferenceRecords& records, const ZEntityRef& root,
                                                   const SExternalSceneMap* externalScenes, uint8_t* keepStatus,
                                                   bool notify) {
    ZTemplateEntityBlueprintFactory* blueprint = GetTemplateBlueprint();
    if (blueprint == nullptr) return;
    const TArray<int64_t>& offsets = blueprint->GetSubEntityOffsets();
    const TArray<int32_t>& rootIndices = blueprint->GetRootEntityIndices();
    TArray<ZEntityRef> refs;
    for (const SReferenceRecord& record : records.m_aRecords) {
        const ZEntityRef sub = root.Offset(offsets[uint32_t(record.m_nSubEntity)]);
        const ZEntityType* type = sub.GetEntityImpl()->GetEntityType();
        auto isKept = [&](const SEntityPropertyEntry& entry) {
            if (keepStatus == nullptr) return false;
            const int64_t index = int64_t(rootIndices[uint32_t(record.m_nSubEntity)]) + entry.m_nEntityIndex;
            return index >= 0 && index < blueprint->GetEntityCount() && keepStatus[index] != 0;
        };
        if (record.m_nCount < 0) {
            const ZEntityRef value = ResolveEntityRef(root, externalScenes, records.m_aItems[record.m_nFirstItem]);
            if (value.IsEmpty()) continue;
            const ZVariantRef argument(value);
            ForEachEntryOfId(type, record.m_nPropertyID, [&](const SEntityPropertyEntry& entry) {
                if (!isKept(entry)) ZEntityType::SetPropertyEntry(sub, entry, &argument, notify);
            });
            continue;
        }
        refs.Reset();
        for (int32_t k = 0; k < record.m_nCount; ++k) {
            const ZEntityRef value = ResolveEntityRef(root, externalScenes, records.m_aItems[record.m_nFirstItem + uint32_t(k)]);
            if (!value.IsEmpty()) refs.PushBack(value);
        }
        ForEachEntryOfId(type, record.m_nPropertyID, [&](const SEntityPropertyEntry& entry) {
            if (isKept(entry) || entry.m_pProperty == nullptr) return;
            ZVariant array;
            if (!BuildReferenceArray(UnqualifiedType(entry.m_pProperty->m_pType), refs, array)) array.Set(refs);
            const ZVariantRef argument(array.GetTypeID(), array.GetData());
            ZEntityType::SetPropertyEntry(sub, entry, &argument, notify);
        });
    }
}

namespace {

// A resource id into a property of an entity that is already built: the holders of an acquired
// resource property take it at once when they hold a resource (the member too, when it held
// another), else keep it for the next post-init; any other property is set plainly.
void ApplyResourcePropertyId(const ZEntityRef& target, uint32_t propertyID, const ZRuntimeResourceID& id, bool notify) {
    const ZEntityRef owner = target.GetEntityImpl()->GetEntityRefDirect();
    const ZEntityType* type = owner.GetEntityType();
    const SEntityPropertyEntry* first = type != nullptr ? type->FindProperty(propertyID) : nullptr;
    if (first == nullptr || (first->m_nFlags & ENTRY_RESOURCE_REFERENCE) == 0) {
        const ZVariantRef value(id);
        owner.SetProperty(propertyID, &value, notify);
        return;
    }
    ZResourceManager* manager = GetResourceManager();
    ForEachEntryOfId(type, propertyID, [&](const SEntityPropertyEntry& entry) {
        if ((entry.m_nFlags & ENTRY_RESOURCE_REFERENCE) == 0) return;
        SAcquiredResourceHolder* holder = GetAcquiredResourceHolder(owner, entry);
        if (holder->m_nState != 1) {
            ::new (holder->m_aValue) ZRuntimeResourceID(id);
            return;
        }
        ZResourcePtr resource;
        if (manager != nullptr) manager->GetResource(resource, id);
        *holder->GetPointer() = resource;
        auto* member = static_cast<ZResourcePtr*>(owner.At(entry.m_nOffset));
        if (member->GetIndex() == resource.GetIndex()) return;
        if (entry.m_pProperty->m_pSetter != nullptr) {
            entry.m_pProperty->m_pSetter(member, &resource, entry.m_pProperty->m_nContext, true);
        } else {
            *member = resource;
        }
    });
}

} // namespace

void ZTemplateEntityFactory::ApplyOverrides(const TArray<SOverride>& overrides, const ZEntityRef& root,
                                            const SExternalSceneMap* externalScenes, bool notify) {
    ZTemplateEntityBlueprintFactory* blueprint = GetTemplateBlueprint();
    if (blueprint == nullptr) return;
    for (const SOverride& override : overrides) {
        const ZEntityRef target =
            ResolveEntityRef(root, externalScenes, {override.m_nScene, override.m_nIndex, override.m_nExtraOffset});
        if (target.IsEmpty()) continue;
        const EValueKind kind = KindOf(override.m_Value);
        if (kind == EValueKind::ResourceId) {
            ApplyResourcePropertyId(target, override.m_nPropertyID,
                                    *static_cast<const ZRuntimeResourceID*>(override.m_Value.GetData()), notify);
            continue;
        }
        if (kind != EValueKind::Reference && kind != EValueKind::ReferenceArray) {
            const ZVariantRef value(override.m_Value.GetTypeID(), override.m_Value.GetData());
            target.SetProperty(override.m_nPropertyID, &value, notify);
            continue;
        }
        // A reference value is resolved against this template.
        TArray<SResolvedTemplateReference> items;
        TArray<ZEntityRef> refs;
        auto resolveAll = [&](const SEntityTemplateReference& reference) {
            items.Reset();
            ResolveTemplateReferenceItems(*blueprint, reference, items);
        };
        if (kind == EValueKind::Reference) {
            resolveAll(*static_cast<const SEntityTemplateReference*>(override.m_Value.GetData()));
            const ZEntityRef value = ResolveEntityRef(root, externalScenes, items[0]);
            if (value.IsEmpty()) continue;
            const ZVariantRef argument(value);
            target.SetProperty(override.m_nPropertyID, &argument, notify);
            continue;
        }
        for (const SEntityTemplateReference& reference :
             *static_cast<const TArray<SEntityTemplateReference>*>(override.m_Value.GetData())) {
            resolveAll(reference);
            for (const SResolvedTemplateReference& item : items) {
                const ZEntityRef value = ResolveEntityRef(root, externalScenes, item);
                if (!value.IsEmpty()) refs.PushBack(value);
            }
        }
        const ZEntityType* type = target.GetEntityType();
        const SEntityPropertyEntry* entry = type != nullptr ? type->FindProperty(override.m_nPropertyID) : nullptr;
        if (entry == nullptr || entry->m_pProperty == nullptr) continue;
        ZVariant array;
        if (!BuildReferenceArray(UnqualifiedType(entry->m_pProperty->m_pType), refs, array)) array.Set(refs);
        const ZVariantRef argument(array.GetTypeID(), array.GetData());
        target.SetProperty(override.m_nPropertyID, &argument, notify);
    }
}

void ZTemplateEntityFactory::ApplyPinConnectionOverrides(ZTemplateEntityBlueprintFactory& blueprint,
                                                         const ZEntityRef& root,
                                                         const SExternalSceneMap* externalScenes) {
    const STemplateBlueprintOverrides* overrides = blueprint.GetOverrides();
    if (overrides == nullptr) return;
    // An end: its sub-entity in this instance or an external scene, without exposed-entity offsets.
    auto resolveEnd = [&](const SEntityTemplateReference& reference) {
        if (reference.entityIndex == -1) return ZEntityRef();
        TArray<SResolvedTemplateReference> items;
        ResolveTemplateReferenceItems(blueprint, reference, items);
        SResolvedTemplateReference item = items[0];
        item.m_nExtraOffset = 0;
        return ResolveEntityRef(root, externalScenes, item);
    };
    for (const SExternalEntityTemplatePinConnection& connection : overrides->m_aPinConnectionOverrides) {
        const ZEntityRef from = resolveEnd(connection.fromEntity);
        const ZEntityRef to = resolveEnd(connection.toEntity);
        if (from.IsEmpty() || to.IsEmpty()) continue;
        ZEntityType* source = from.GetEntityImpl()->GetOwnEntityType(ZEntityType::SHARED_OUTPUT_PIN_CONNECTIONS);
        ZEntityRef::ConnectPinsByName(from.DistanceTo(to), source, connection.fromPinName, to.GetEntityType(),
                                      connection.toPinName, connection.constantPinValue);
    }
}

template <typename TPass>
void ZTemplateEntityFactory::ForEachSubEntityFactory(ZTemplateEntityBlueprintFactory& blueprint, const ZEntityRef& entity,
                                                     uint8_t* keepStatus, TPass pass) {
    const TArray<int64_t>& offsets = blueprint.GetSubEntityOffsets();
    const TArray<uint32_t>& firsts = blueprint.GetFirstEntityIndices();
    const uint32_t count = m_aSubEntityFactories.Size() < uint32_t(blueprint.GetSubEntityCount())
                               ? m_aSubEntityFactories.Size()
                               : uint32_t(blueprint.GetSubEntityCount());
    for (uint32_t i = 0; i < count; ++i) {
        if (!blueprint.IsSubEntityPresent(int32_t(i)) || !blueprint.IsLaidOut(i) || m_aSubEntityFactories[i] == nullptr) {
            continue;
        }
        pass(m_aSubEntityFactories[i], entity.Offset(offsets[i]), keepStatus != nullptr ? keepStatus + firsts[i] : nullptr);
    }
}

void ZTemplateEntityFactory::ConfigureEntity(const ZEntityRef& entity, const SExternalSceneMap* externalScenes,
                                             uint8_t* keepStatus) {
    if (!m_bCompiled) Compile();
    ZTemplateEntityBlueprintFactory* blueprint = GetTemplateBlueprint();
    if (blueprint == nullptr || entity.IsEmpty()) return;
    const TArray<int64_t>& offsets = blueprint->GetSubEntityOffsets();
    const TArray<int32_t>& rootIndices = blueprint->GetRootEntityIndices();

    // 2. The sub-entities' own factories.
    ForEachSubEntityFactory(*blueprint, entity, keepStatus, [&](IEntityFactory* factory, const ZEntityRef& sub, uint8_t* status) {
        factory->ConfigureEntity(sub, externalScenes, status);
    });
    auto isKept = [&](int32_t subEntity, int32_t entityIndex) {
        if (keepStatus == nullptr) return false;
        const int64_t index = int64_t(rootIndices[uint32_t(subEntity)]) + entityIndex;
        return index >= 0 && index < blueprint->GetEntityCount() && keepStatus[index] != 0;
    };
    // 3, 4. Plain values.
    for (const SValueWrite& write : m_aValueWrites) {
        if (isKept(write.m_nSubEntity, write.m_nEntityIndex)) continue;
        const ZTypeInfo* info = GetTypeInfo(write.m_Value.m_TypeID);
        void* storage = entity.At(write.m_nDistance);
        if (info != nullptr && info->m_pOperations != nullptr && info->m_pOperations->m_pAssign != nullptr) {
            info->m_pOperations->m_pAssign(storage, write.m_Value.m_pData);
        } else if (info != nullptr) {
            std::memcpy(storage, write.m_Value.m_pData, info->m_nSize);
        }
    }
    for (const SValueSetterCall& call : m_aValueSetterCalls) {
        if (isKept(call.m_nSubEntity, call.m_nEntityIndex) || call.m_pProperty->m_pSetter == nullptr) continue;
        call.m_pProperty->m_pSetter(entity.At(call.m_nDistance), call.m_Value.m_pData, call.m_pProperty->m_nContext, false);
    }
    // 5. Resource ids.
    for (const SResourceIdRecord& record : m_aResourceIdRecords) {
        const ZEntityRef sub = entity.Offset(offsets[uint32_t(record.m_nSubEntity)]);
        const ZEntityType* type = sub.GetEntityImpl()->GetEntityType();
        const SEntityPropertyEntry* first = type != nullptr ? type->FindProperty(record.m_nPropertyID) : nullptr;
        if (first == nullptr) continue;
        const bool acquired = (first->m_nFlags & ENTRY_RESOURCE_REFERENCE) != 0;
        const ZVariantRef value(record.m_ID);
        ForEachEntryOfId(type, record.m_nPropertyID, [&](const SEntityPropertyEntry& entry) {
            if (isKept(record.m_nSubEntity, entry.m_nEntityIndex)) return;
            if (!acquired) {
                ZEntityType::SetPropertyEntry(sub, entry, &value, false);
                return;
            }
            if ((entry.m_nFlags & ENTRY_RESOURCE_REFERENCE) == 0) return;
            SAcquiredResourceHolder* holder = GetAcquiredResourceHolder(sub, entry);
            if (holder->m_nState == 1) {
                holder->GetPointer()->Release();
                holder->m_nState = 0;
            }
            ::new (holder->m_aValue) ZRuntimeResourceID(record.m_ID);
        });
    }
    // 6, 7, 8. References, overrides, pin connection overrides.
    ApplyReferenceRecords(m_ReferenceRecords, entity, externalScenes, keepStatus, false);
    ApplyOverrides(m_aOverrides, entity, externalScenes, false);
    ApplyPinConnectionOverrides(*blueprint, entity, externalScenes);
}

void ZTemplateEntityFactory::ConfigureSubEntities(const ZEntityRef& entity, const SExternalSceneMap* externalScenes,
                                                  uint8_t* keepStatus) {
    ZTemplateEntityBlueprintFactory* blueprint = GetTemplateBlueprint();
    if (blueprint == nullptr || entity.IsEmpty()) return;
    ForEachSubEntityFactory(*blueprint, entity, keepStatus, [&](IEntityFactory* factory, const ZEntityRef& sub, uint8_t* status) {
        factory->ConfigureSubEntities(sub, externalScenes, status);
    });
    ApplyReferenceRecords(m_PostInitReferenceRecords, entity, externalScenes, keepStatus, true);
    ApplyOverrides(m_aPostInitOverrides, entity, externalScenes, true);
}
