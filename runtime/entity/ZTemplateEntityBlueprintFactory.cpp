#include "runtime/entity/ZTemplateEntityBlueprintFactory.h"

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/ZCppEntityBlueprintFactory.h"
#include "runtime/entity/ZEntityImpl.h"

ZTemplateEntityBlueprintFactory::ZTemplateEntityBlueprintFactory(const ZRuntimeResourceID& own,
                                                                 STemplateEntityBlueprint* record,
                                                                 TArray<ZResourcePtr>&& recordPointers,
                                                                 const TArray<IEntityBlueprintFactory*>& subBlueprints,
                                                                 const TArray<SExternalScene>& externalScenes)
    : m_pBlueprintData(record), m_aRecordPointers(std::move(recordPointers)) {
    m_ridResource = own;
    m_nRootSubEntity = record->rootEntityIndex;
    m_nRootEntityIndex = -1;

    const uint32_t n = record->subEntities.Size();
    m_aSubBlueprints.Reserve(n, true);
    m_aSubEntityIds.Reserve(n, true);
    m_aLogicalParentIndices.Reserve(n, true);
    for (uint32_t i = 0; i < n; ++i) {
        const STemplateBlueprintSubEntity& sub = record->subEntities[i];
        m_aSubBlueprints.PushBack(i < subBlueprints.Size() ? subBlueprints[i] : nullptr);
        m_aSubEntityIds.PushBack(sub.entityId);
        m_aLogicalParentIndices.PushBack(sub.logicalParent.entityIndex);
    }
    for (uint32_t i = 0; i < n; ++i) {
        IEntityBlueprintFactory* blueprint = m_aSubBlueprints[i];
        if ((record->subEntities[i].editorOnly && !g_bEditorMode) || blueprint == nullptr || blueprint->IsBuildable() == 0) {
            RemoveSubEntity(int32_t(i), false);
        }
    }
    for (uint32_t i = 0; i < n; ++i) m_mapSubEntityIndices.Insert(m_aSubEntityIds[i], int32_t(i));

    m_aExternalSceneIds.Reserve(externalScenes.Size(), true);
    m_aExternalSceneBlueprints.Reserve(externalScenes.Size(), true);
    for (const SExternalScene& scene : externalScenes) {
        m_aExternalSceneIds.PushBack(scene.m_ID);
        m_aExternalSceneBlueprints.PushBack(scene.m_pBlueprint);
    }

    // Deletes change the blueprints of other installed templates.
    for (const SEntityTemplateReference& reference : record->overrideDeletes) {
        const STemplateResolvedReference resolved = ResolveTemplateReference(reference);
        if (resolved.m_nIndex == -1) continue;
        auto* scene = static_cast<ZTemplateEntityBlueprintFactory*>(
            m_aExternalSceneBlueprints[uint32_t(resolved.m_nScene)]->QueryInterface(TypeOf<ZTemplateEntityBlueprintFactory>()));
        scene->RemoveSubEntity(resolved.m_nIndex, true);
    }
    for (const SExternalEntityTemplatePinConnection& connection : record->pinConnectionOverrideDeletes) {
        const STemplateResolvedReference from = ResolveTemplateReference(connection.fromEntity);
        const STemplateResolvedReference to = ResolveTemplateReference(connection.toEntity);
        if (from.m_nIndex == -1 || to.m_nIndex == -1) continue;
        auto* scene = static_cast<ZTemplateEntityBlueprintFactory*>(
            m_aExternalSceneBlueprints[uint32_t(from.m_nScene)]->QueryInterface(TypeOf<ZTemplateEntityBlueprintFactory>()));
        SEntityTemplatePinConnection deleted;
        deleted.fromID = from.m_nIndex;
        deleted.toID = to.m_nIndex;
        deleted.fromPinName = connection.fromPinName;
        deleted.toPinName = connection.toPinName;
        // The constant is not carried over: a delete matches only connections without one.
        STemplateBlueprintOverrides& overrides = scene->EnsureOverrides();
        TArray<SEntityTemplatePinConnection>* list = overrides.m_mapDeletedPinConnections.FindValue(from.m_nIndex);
        if (list == nullptr) list = &overrides.m_mapDeletedPinConnections.Insert(from.m_nIndex, {})->m_value;
        list->PushBack(std::move(deleted));
    }
    if (!record->pinConnectionOverrides.IsEmpty()) {
        STemplateBlueprintOverrides& overrides = EnsureOverrides();
        for (const SExternalEntityTemplatePinConnection& connection : record->pinConnectionOverrides) {
            overrides.m_aPinConnectionOverrides.PushBack(connection);
        }
    }

    if (record->subType == 0) LayOutAndLink();
}

ZTemplateEntityBlueprintFactory::~ZTemplateEntityBlueprintFactory() {
    for (uint32_t i = 0; i < m_aEntityTypes.Size(); ++i) {
        if (m_aOwnedEntityTypes[i] != 0 && m_aEntityTypes[i] != nullptr) ZEntityType::Delete(m_aEntityTypes[i]);
    }
    m_aEntityTypes.Clear();
    if (m_pOverrides != nullptr) DeleteObject(m_pOverrides);
    m_pOverrides = nullptr;
    if (m_pBlueprintData != nullptr) MemFree(m_pBlueprintData);
    m_pBlueprintData = nullptr;
    m_aRecordPointers.Clear();
}

void* ZTemplateEntityBlueprintFactory::QueryInterface(TypeID type) {
    if (type == TypeOf<ZTemplateEntityBlueprintFactory>()) return this;
    return ZCompositeEntityBlueprintFactoryBase::QueryInterface(type);
}

void ZTemplateEntityBlueprintFactory::LayOutAndLink() {
    if (m_bLinked || m_pBlueprintData == nullptr) return;
    LayoutSubEntities();
    LinkTemplateBlueprint(*m_pBlueprintData);
    m_bLinked = true;
    MemFree(m_pBlueprintData);
    m_pBlueprintData = nullptr;
    // Counted pointers the record's resource-pointer fields named go with the record.
    m_aRecordPointers.Clear();
}

void ZTemplateEntityBlueprintFactory::GetMemoryRequirements(uint32_t& size, uint32_t& alignment, int64_t& referenceOffset) {
    if (!m_bLinked) LayOutAndLink();
    ZCompositeEntityBlueprintFactoryBase::GetMemoryRequirements(size, alignment, referenceOffset);
}

ZEntityType* ZTemplateEntityBlueprintFactory::GetEntityType() { return GetSubEntityType(m_nRootSubEntity); }

ZEntityType* ZTemplateEntityBlueprintFactory::GetSubEntityType(int32_t index) const {
    return index >= 0 && uint32_t(index) < m_aEntityTypes.Size() ? m_aEntityTypes[uint32_t(index)] : nullptr;
}

bool ZTemplateEntityBlueprintFactory::IsPresent(uint32_t i) const {
    if (i >= m_aSubBlueprints.Size()) return false;
    return m_pOverrides == nullptr || m_pOverrides->m_aPresence[i] != 0;
}

bool ZTemplateEntityBlueprintFactory::IsSubEntityPresent(int32_t index) { return index >= 0 && IsPresent(uint32_t(index)); }

const uint8_t* ZTemplateEntityBlueprintFactory::GetSubEntityPresenceMask() {
    return m_pOverrides != nullptr ? m_pOverrides->m_aPresence.Data() : nullptr;
}

int32_t ZTemplateEntityBlueprintFactory::IsBuildable() {
    if (m_nRootSubEntity < 0 || !IsPresent(uint32_t(m_nRootSubEntity))) return 0;
    if (m_bLinked) return m_nPresentCount;
    int32_t present = 0;
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) present += IsPresent(i) ? 1 : 0;
    return present;
}

uint64_t ZTemplateEntityBlueprintFactory::GetSubEntityId(int32_t index) {
    return IsSubEntityPresent(index) ? m_aSubEntityIds[uint32_t(index)] : ~uint64_t(0);
}

int32_t ZTemplateEntityBlueprintFactory::FindSubEntityIndex(uint64_t entityId) {
    const int32_t* index = m_mapSubEntityIndices.FindValue(entityId);
    return index != nullptr && IsSubEntityPresent(*index) ? *index : -1;
}

ZEntityRef ZTemplateEntityBlueprintFactory::GetSubEntity(const ZEntityRef& root, int32_t index) {
    if (root.IsEmpty() || !IsSubEntityPresent(index) || !IsLaidOut(uint32_t(index))) return ZEntityRef();
    return SubEntityRef(root, uint32_t(index));
}

STemplateBlueprintOverrides& ZTemplateEntityBlueprintFactory::EnsureOverrides() {
    if (m_pOverrides == nullptr) {
        m_pOverrides = NewObject<STemplateBlueprintOverrides>();
        m_pOverrides->m_aPresence.Resize(m_aSubBlueprints.Size(), uint8_t(1));
    }
    return *m_pOverrides;
}

bool ZTemplateEntityBlueprintFactory::RemoveSubEntity(int32_t index, bool cascade) {
    const uint32_t n = m_aSubBlueprints.Size();
    if (index < 0 || uint32_t(index) >= n) return false;
    if (m_bLinked) {
        platform::DebugOutputF("TBLU resource %s: sub-entity %d is not removed, the template is already linked\n",
                               m_ridResource.ToString().CStr(), index);
        return false;
    }
    STemplateBlueprintOverrides& overrides = EnsureOverrides();
    overrides.m_aPresence[uint32_t(index)] = 0;
    if (!cascade) return true;
    for (uint32_t j = 0; j < n; ++j) {
        if (j == uint32_t(index)) continue;
        // The chain of logical parents, at most n steps (a cycle in the data ends there).
        int32_t parent = m_aLogicalParentIndices[j];
        for (uint32_t steps = 0; parent >= 0 && uint32_t(parent) < n && steps < n; ++steps) {
            if (parent == index) {
                overrides.m_aPresence[j] = 0;
                break;
            }
            parent = m_aLogicalParentIndices[uint32_t(parent)];
        }
    }
    return true;
}

STemplateResolvedReference ZTemplateEntityBlueprintFactory::ResolveTemplateReference(
    const SEntityTemplateReference& reference) {
    STemplateResolvedReference resolved;
    resolved.m_nScene = reference.externalSceneIndex;
    if (reference.externalSceneIndex < 0 || uint32_t(reference.externalSceneIndex) >= m_aExternalSceneBlueprints.Size()) {
        return resolved;
    }
    IEntityBlueprintFactory* scene = m_aExternalSceneBlueprints[uint32_t(reference.externalSceneIndex)];
    if (scene == nullptr || scene->QueryInterface(TypeOf<ZTemplateEntityBlueprintFactory>()) == nullptr) return resolved;
    resolved.m_nIndex = scene->FindSubEntityIndex(reference.entityID);
    if (resolved.m_nIndex != -1 && !reference.exposedEntity.IsEmpty()) {
        IEntityBlueprintFactory* owner = scene->GetSubEntityBlueprint(resolved.m_nIndex);
        const ZEntityType* type = owner != nullptr ? owner->GetEntityType() : nullptr;
        const SEntityExposedEntry* exposed = type != nullptr ? type->FindExposedEntity(reference.exposedEntity) : nullptr;
        if (exposed == nullptr) {
            resolved.m_nIndex = -1;
        } else if (!exposed->m_aTargets.IsEmpty()) {
            resolved.m_nTarget = exposed->m_aTargets[0];
        }
    }
    return resolved;
}

ZEntityType* ZTemplateEntityBlueprintFactory::GetOwnSubEntityType(int32_t index, uint32_t tableMask) {
    if (index < 0 || uint32_t(index) >= m_aEntityTypes.Size()) return nullptr;
    const uint32_t i = uint32_t(index);
    if (m_aOwnedEntityTypes[i] == 0 && m_aEntityTypes[i] != nullptr) {
        ZEntityType* copy = ZEntityType::New();
        copy->Clone(0, *m_aEntityTypes[i]);
        m_aEntityTypes[i] = copy;
        m_aOwnedEntityTypes[i] = 1;
    }
    ZEntityType* type = m_aEntityTypes[i];
    if (type != nullptr) type->EnsureOwnTables(tableMask);
    return type;
}

ZEntityRef ZTemplateEntityBlueprintFactory::FindExternalSceneRoot(const SExternalSceneMap* externalScenes,
                                                                  int32_t scene) const {
    if (externalScenes == nullptr || scene < 0 || uint32_t(scene) >= m_aExternalSceneIds.Size()) return ZEntityRef();
    const ZEntityRef* root = externalScenes->FindValue(m_aExternalSceneIds[uint32_t(scene)]);
    return root != nullptr ? *root : ZEntityRef();
}

// ---- building and the passes --------------------------------------------------------------------

ZEntityRef ZTemplateEntityBlueprintFactory::CreateEntity(void* memory, ZEntityType* type,
                                                         const SExternalSceneMap* externalScenes, uint8_t* keepStatus) {
    if (!m_bLinked) LayOutAndLink();
    if (memory == nullptr || !HasRoot()) return ZEntityRef();
    const ZEntityRef entity = ZEntityRef::FromSlot(static_cast<char*>(memory) + m_nReferenceOffset);
    if (IsAllKept(keepStatus)) return entity;
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) {
        if (!IsPresent(i) || !IsLaidOut(i)) continue;
        IEntityBlueprintFactory* blueprint = m_aSubBlueprints[i];
        uint32_t size = 0, alignment = 0;
        int64_t referenceOffset = 0;
        blueprint->GetMemoryRequirements(size, alignment, referenceOffset);
        ZEntityType* subType = int32_t(i) == m_nRootSubEntity && type != nullptr ? type : m_aEntityTypes[i];
        blueprint->CreateEntity(static_cast<char*>(entity.At(m_aSubEntityOffsets[i])) - referenceOffset, subType,
                                externalScenes, SubEntityStatus(keepStatus, i));
    }
    for (const STemplateExternalParentLink& link : m_aExternalParentLinks) {
        const uint32_t i = uint32_t(link.m_nSubEntity);
        if (!IsPresent(i) || !IsLaidOut(i)) continue;
        const ZEntityRef root = FindExternalSceneRoot(externalScenes, link.m_nScene);
        if (root.IsEmpty()) continue;
        const ZEntityRef parent =
            m_aExternalSceneBlueprints[uint32_t(link.m_nScene)]->GetSubEntity(root, link.m_nIndexInScene);
        if (parent.IsEmpty()) continue;
        const ZEntityRef sub = SubEntityRef(entity, i);
        if (ZEntityType* subType = sub.GetEntityImpl()->GetEntityType()) {
            subType->m_nLogicalParentOffset = sub.DistanceTo(parent);
        }
    }
    return entity;
}

void ZTemplateEntityBlueprintFactory::DestroyEntity(const ZEntityRef& entity, const SExternalSceneMap* externalScenes,
                                                    uint8_t* keepStatus) {
    if (entity.IsEmpty() || IsAllKept(keepStatus)) return;
    for (uint32_t i = m_aSubBlueprints.Size(); i-- > 0;) {
        if (!IsPresent(i) || !IsLaidOut(i)) continue;
        m_aSubBlueprints[i]->DestroyEntity(SubEntityRef(entity, i), externalScenes, SubEntityStatus(keepStatus, i));
    }
}

bool ZTemplateEntityBlueprintFactory::DeinitEntity(const ZEntityRef& entity, uint8_t* keepStatus, void* passThrough) {
    bool kept = true;
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) {
        if (!IsPresent(i) || !IsLaidOut(i)) continue;
        kept = m_aSubBlueprints[i]->DeinitEntity(SubEntityRef(entity, i), SubEntityStatus(keepStatus, i), passThrough) && kept;
    }
    MarkAllKept(keepStatus, kept);
    return kept;
}

const uint8_t* ZTemplateEntityBlueprintFactory::PropertyStatus(const uint8_t* keepStatus, uint32_t i,
                                                               const SEntityPropertyEntry& entry) const {
    if (keepStatus == nullptr) return nullptr;
    const int64_t index = int64_t(m_aRootEntityIndices[i]) + entry.m_nEntityIndex;
    return index >= 0 && index < m_nEntityCount ? keepStatus + index : nullptr;
}

void ZTemplateEntityBlueprintFactory::ClearEntityReferences(const ZEntityRef& entity, void* argument, bool skip) {
    auto* keepStatus = static_cast<uint8_t*>(argument);
    if (entity.IsEmpty() || IsAllKept(keepStatus)) return;
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) {
        if (!IsPresent(i) || !IsLaidOut(i)) continue;
        const ZEntityRef sub = SubEntityRef(entity, i);
        m_aSubBlueprints[i]->ClearEntityReferences(sub, SubEntityStatus(keepStatus, i), true);
        if (int32_t(i) == m_nRootSubEntity && skip) continue;
        // The record sub's slot word resolves to, with its distances from the resolved slot.
        const ZEntityRef owner = sub.GetEntityImpl()->GetEntityRefDirect();
        const ZEntityType* type = owner.GetEntityType();
        if (type == nullptr || type->m_pEntityRefProperties == nullptr) continue;
        for (const SEntityPropertyEntry& entry : *type->m_pEntityRefProperties) {
            const uint8_t* status = PropertyStatus(keepStatus, i, entry);
            if ((status != nullptr && *status != 0) || entry.m_pProperty == nullptr) continue;
            StoreDefaultPropertyValue(owner.At(entry.m_nOffset), *entry.m_pProperty);
        }
    }
}

void ZTemplateEntityBlueprintFactory::ResetEntity(const ZEntityRef& entity, uint8_t* keepStatus, void* passThrough) {
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) {
        if (IsPresent(i) && IsLaidOut(i)) {
            m_aSubBlueprints[i]->ResetEntity(SubEntityRef(entity, i), SubEntityStatus(keepStatus, i), passThrough);
        }
    }
}

void ZTemplateEntityBlueprintFactory::InitEntity(const ZEntityRef& entity, const SExternalSceneMap* externalScenes,
                                                 uint8_t* keepStatus) {
    if (IsAllKept(keepStatus)) return;
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) {
        if (IsPresent(i) && IsLaidOut(i)) {
            m_aSubBlueprints[i]->InitEntity(SubEntityRef(entity, i), externalScenes, SubEntityStatus(keepStatus, i));
        }
    }
}

void ZTemplateEntityBlueprintFactory::PostInitEntity(const ZEntityRef& entity, uint8_t* keepStatus) {
    if (IsAllKept(keepStatus)) return;
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) {
        if (IsPresent(i) && IsLaidOut(i)) m_aSubBlueprints[i]->PostInitEntity(SubEntityRef(entity, i), SubEntityStatus(keepStatus, i));
    }
}

void ZTemplateEntityBlueprintFactory::SetEntityStarted(const ZEntityRef& entity, bool start, void* passThrough) {
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) {
        if (IsPresent(i) && IsLaidOut(i)) m_aSubBlueprints[i]->SetEntityStarted(SubEntityRef(entity, i), start, passThrough);
    }
}

void ZTemplateEntityBlueprintFactory::CancelDroppableRequests(const ZEntityRef& entity) {
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) {
        if (IsPresent(i) && IsLaidOut(i)) m_aSubBlueprints[i]->CancelDroppableRequests(SubEntityRef(entity, i));
    }
}

bool ZTemplateEntityBlueprintFactory::AreEntityResourcesReady(const ZEntityRef& entity) {
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) {
        if (IsPresent(i) && IsLaidOut(i) && !m_aSubBlueprints[i]->AreEntityResourcesReady(SubEntityRef(entity, i))) {
            return false;
        }
    }
    return true;
}

void ZTemplateEntityBlueprintFactory::NotifyResourcesReady(const ZEntityRef& entity, void*, void*) {
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) {
        if (IsPresent(i) && IsLaidOut(i)) m_aSubBlueprints[i]->NotifyResourcesReady(SubEntityRef(entity, i), nullptr, nullptr);
    }
}

void ZTemplateEntityBlueprintFactory::CollectStatistics(SEntityStatistics& statistics, const ZRuntimeResourceID*) {
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) {
        if (IsPresent(i) && m_aSubBlueprints[i] != nullptr) m_aSubBlueprints[i]->CollectStatistics(statistics, &m_ridResource);
    }
}

void ZTemplateEntityBlueprintFactory::CollectEntities(const ZEntityRef& root, TArray<ZEntityRef>& entities) {
    for (uint32_t i = 0; i < m_aSubBlueprints.Size(); ++i) {
        if (!IsPresent(i) || !IsLaidOut(i)) continue;
        const ZEntityRef sub = SubEntityRef(root, i);
        if (int32_t(i) != m_nRootSubEntity) entities.PushBack(sub);
        m_aSubBlueprints[i]->CollectEntities(sub, entities);
    }
}
