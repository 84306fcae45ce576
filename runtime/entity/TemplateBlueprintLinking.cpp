// The link pass of a template blueprint: the wiring of the record (logical parents, property
// aliases, exposed interfaces and entities, subsets, pin forwardings and connections) is turned,
// once per blueprint, into entries of the factory's own copies of its sub-entities' entity types.
// Every entry that leads from sub-entity i to sub-entity j holds off(j) - off(i), so one set of
// records serves every instance. Ends that are not present (removed, or an index the record
// should not hold) drop their entry silently.
#include "runtime/core/config/Crc32.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/EntityPinHandlers.h"
#include "runtime/entity/ZTemplateEntityBlueprintFactory.h"

namespace {

uint32_t NameID(const ZString& name) { return Crc32(name.CStr(), name.Length()); }

// The output pin that an input forwarding signals: the name's id with its halves swapped, so that
// no real pin uses it.
uint32_t HiddenPinID(const ZString& name) {
    const uint32_t id = NameID(name);
    return (id << 16) | (id >> 16);
}

} // namespace

void ZTemplateEntityBlueprintFactory::LinkTemplateBlueprint(const STemplateEntityBlueprint& record) {
    const uint32_t n = m_aSubBlueprints.Size();
    auto present = [&](int32_t index) { return index >= 0 && IsPresent(uint32_t(index)) && IsLaidOut(uint32_t(index)); };
    auto off = [&](int32_t index) { return m_aSubEntityOffsets[uint32_t(index)]; };
    auto T = [&](int32_t index) { return m_aEntityTypes[uint32_t(index)]; };
    const int32_t root = m_nRootSubEntity;

    // 1. Entity types and logical parents.
    m_aEntityTypes.Reset();
    m_aEntityTypes.Resize(n, nullptr);
    m_aOwnedEntityTypes.Reset();
    m_aOwnedEntityTypes.Resize(n, uint8_t(1));
    m_nPresentCount = 0;
    m_aExternalParentLinks.Reset();
    for (uint32_t u = 0; u < n; ++u) {
        const int32_t i = int32_t(u);
        if (!present(i)) continue;
        ++m_nPresentCount;
        ZEntityType* copy = ZEntityType::New();
        if (const ZEntityType* source = m_aSubBlueprints[u]->GetEntityType()) copy->Clone(0, *source);
        copy->m_nEntityId = m_aSubEntityIds[u];
        copy->m_nOwnerOffset = off(root) - off(i);
        copy->m_nLogicalParentOffset = 0;
        m_aEntityTypes[u] = copy;

        const SEntityTemplateReference& parent = record.subEntities[u].logicalParent;
        if (parent.entityIndex == -2) {
            if (parent.externalSceneIndex < 0 || uint32_t(parent.externalSceneIndex) >= m_aExternalSceneBlueprints.Size()) {
                continue;
            }
            IEntityBlueprintFactory* scene = m_aExternalSceneBlueprints[uint32_t(parent.externalSceneIndex)];
            const int32_t index = scene->FindSubEntityIndex(parent.entityID);
            if (index == -1) continue;
            if (!parent.exposedEntity.IsEmpty()) {
                IEntityBlueprintFactory* owner = scene->GetSubEntityBlueprint(index);
                const ZEntityType* type = owner != nullptr ? owner->GetEntityType() : nullptr;
                if (type == nullptr || type->FindExposedEntity(parent.exposedEntity) == nullptr) continue;
            }
            m_aExternalParentLinks.PushBack({i, parent.externalSceneIndex, index});
        } else if (i != root && parent.entityIndex >= 0 && present(parent.entityIndex)) {
            copy->m_nLogicalParentOffset = off(parent.entityIndex) - off(i);
        }
    }
    if (m_nPresentCount == 0 || !present(root)) m_nPresentCount = 0;

    // 2. Aliases, exposed interfaces and entities, subsets.
    for (uint32_t u = 0; u < n; ++u) {
        const int32_t i = int32_t(u);
        if (!present(i)) continue;
        const STemplateBlueprintSubEntity& sub = record.subEntities[u];

        if (!sub.propertyAliases.IsEmpty()) {
            ZEntityType* own = GetOwnSubEntityType(i, ZEntityType::SHARED_PROPERTIES);
            for (const SEntityTemplatePropertyAlias& alias : sub.propertyAliases) {
                const int32_t j = alias.entityID;
                if (!present(j) || T(j)->m_pProperties == nullptr) continue;
                const uint32_t target = NameID(alias.sAliasName);
                const SEntityPropertyEntry* first = T(j)->FindProperty(target);
                if (first == nullptr) continue;
                // Copies first: adding to the own table may move T(j)'s entries when j == i.
                TArray<SEntityPropertyEntry> taken;
                for (const SEntityPropertyEntry* entry = first;
                     entry != T(j)->m_pProperties->End() && entry->m_nPropertyID == target; ++entry) {
                    taken.PushBack(*entry);
                }
                for (SEntityPropertyEntry copy : taken) {
                    copy.m_nOffset = copy.m_nOffset + off(j) - off(i);
                    copy.m_nPropertyID = NameID(alias.sPropertyName);
                    copy.m_nFlags = ComputePropertyEntryFlags(copy) | ENTRY_ALIAS;
                    copy.m_nEntityIndex = copy.m_nEntityIndex + m_aRootEntityIndices[uint32_t(j)] - m_aRootEntityIndices[u];
                    own->AddProperty(copy, false);
                }
            }
            TrimTable(own->m_pProperties);
        }

        if (!sub.exposedInterfaces.IsEmpty()) {
            ZEntityType* own = GetOwnSubEntityType(i, ZEntityType::SHARED_INTERFACES);
            for (const SStringIntPair& pair : sub.exposedInterfaces) {
                const int32_t j = pair.m_value;
                if (!present(j)) continue;
                const ZTypeInfo* info = GetTypeRegistry()->FindType(pair.m_key);
                if (info == nullptr) continue;
                const TypeID type = info->m_pTypeID;
                const SEntityInterfaceEntry* found = T(j)->FindInterface(type);
                if (found == nullptr || own->FindInterface(type) != nullptr) continue;
                own->m_pInterfaces->PushBack({type, found->m_nOffset + off(j) - off(i)});
            }
            TrimTable(own->m_pInterfaces);
        }

        if (!sub.exposedEntities.IsEmpty()) {
            ZEntityType* own = GetOwnSubEntityType(i, ZEntityType::SHARED_EXPOSED_ENTITIES);
            for (const SEntityTemplateExposedEntity& exposed : sub.exposedEntities) {
                if (own->FindExposedEntity(exposed.sName) != nullptr) continue;
                SEntityExposedEntry entry;
                entry.m_sName = exposed.sName;
                entry.m_bIsArray = exposed.bIsArray;
                for (const SEntityTemplateReference& target : exposed.aTargets) {
                    const int32_t k = target.entityIndex;
                    if (!present(k)) continue;
                    if (target.exposedEntity.IsEmpty()) {
                        entry.m_aTargets.PushBack(off(k) - off(i));
                    } else if (const SEntityExposedEntry* inner = T(k)->FindExposedEntity(target.exposedEntity)) {
                        for (const int64_t distance : inner->m_aTargets) entry.m_aTargets.PushBack(off(k) - off(i) + distance);
                    }
                }
                own->m_pExposedEntities->PushBack(std::move(entry));
            }
            TrimTable(own->m_pExposedEntities);
        }

        if (!sub.entitySubsets.IsEmpty()) {
            ZEntityType* own = GetOwnSubEntityType(i, ZEntityType::SHARED_SUBSETS);
            for (const SStringSubsetPair& pair : sub.entitySubsets) {
                SEntitySubsetEntry* subset = own->AddSubset(pair.m_key, 0);
                for (const int32_t k : pair.m_value.entities) {
                    if (present(k)) ZEntityType::AddSubsetMember(subset, T(k), off(k) - off(i));
                }
                TrimTable(&subset->m_aMembers);
                TrimTable(&subset->m_aNested);
            }
        }
    }

    // 3. Input forwardings: one forwarder per pin and entity, on the entity's hidden output pin,
    // connected to each target.
    m_aInputForwarders.Reset();
    m_aInputForwarders.Resize(record.inputPinForwardings.Size());
    for (uint32_t j = 0; j < record.inputPinForwardings.Size(); ++j) {
        const SEntityTemplatePinConnection& forwarding = record.inputPinForwardings[j];
        if (!present(forwarding.fromID)) continue;
        ZEntityType* from = GetOwnSubEntityType(forwarding.fromID, ZEntityType::SHARED_INPUT_PINS);
        const uint32_t pin = NameID(forwarding.fromPinName);
        if (from->GetInputPinProxyIndex(pin) != -1) continue;
        m_aInputForwarders[j] = MakeForwardingPinHandler(HiddenPinID(forwarding.fromPinName));
        SEntityPinEntry entry;
        entry.m_nOffset = -int64_t(sizeof(void*)); // the entity object itself
        entry.m_pHandler = &m_aInputForwarders[j];
        entry.m_nPinID = pin;
        InsertPinEntry(*from->m_pInputPins, std::move(entry));
    }
    for (const SEntityTemplatePinConnection& forwarding : record.inputPinForwardings) {
        if (!present(forwarding.fromID) || !present(forwarding.toID)) continue;
        const uint32_t input = NameID(forwarding.toPinName);
        if (T(forwarding.toID)->FindInputPin(input) == nullptr) continue;
        ZEntityType* from = GetOwnSubEntityType(forwarding.fromID, ZEntityType::SHARED_INPUT_PINS);
        const int32_t hidden = from->GetInputPinProxyIndex(NameID(forwarding.fromPinName));
        if (hidden == -1) continue;
        ZEntityRef::ConnectPins(off(forwarding.toID) - off(forwarding.fromID), from, uint32_t(hidden), T(forwarding.toID),
                                input, forwarding.constantPinValue);
    }

    // 4. Output forwardings: the forwarder re-signals the target's output pin.
    m_aOutputForwarders.Reset();
    m_aOutputForwarders.Resize(record.outputPinForwardings.Size());
    for (uint32_t j = 0; j < record.outputPinForwardings.Size(); ++j) {
        const SEntityTemplatePinConnection& forwarding = record.outputPinForwardings[j];
        if (!present(forwarding.fromID) || !present(forwarding.toID)) continue;
        m_aOutputForwarders[j] = MakeForwardingPinHandler(NameID(forwarding.toPinName));
        ZEntityType* from = GetOwnSubEntityType(forwarding.fromID, ZEntityType::SHARED_OUTPUT_PIN_CONNECTIONS);
        SEntityPinEntry entry;
        entry.m_nOffset = off(forwarding.toID) - off(forwarding.fromID) - int64_t(sizeof(void*));
        entry.m_pHandler = &m_aOutputForwarders[j];
        entry.m_ConstantValue = forwarding.constantPinValue;
        entry.m_nPinID = NameID(forwarding.fromPinName);
        InsertPinEntry(*from->m_pOutputPinConnections, std::move(entry));
    }

    // 5. Pin connections, without those other templates deleted.
    for (const SEntityTemplatePinConnection& connection : record.pinConnections) {
        if (m_pOverrides != nullptr) {
            const TArray<SEntityTemplatePinConnection>* deleted =
                m_pOverrides->m_mapDeletedPinConnections.FindValue(connection.fromID);
            bool isDeleted = false;
            if (deleted != nullptr) {
                for (const SEntityTemplatePinConnection& other : *deleted) isDeleted = isDeleted || other == connection;
            }
            if (isDeleted) continue;
        }
        if (!present(connection.fromID) || !present(connection.toID)) continue;
        ZEntityRef::ConnectPinsByName(off(connection.toID) - off(connection.fromID),
                                      GetOwnSubEntityType(connection.fromID, ZEntityType::SHARED_OUTPUT_PIN_CONNECTIONS),
                                      connection.fromPinName, T(connection.toID), connection.toPinName,
                                      connection.constantPinValue);
    }

    // 6. Tables trimmed.
    for (uint32_t u = 0; u < n; ++u) {
        ZEntityType* type = m_aEntityTypes[u];
        if (type == nullptr || m_aOwnedEntityTypes[u] == 0) continue;
        if (!type->IsShared(ZEntityType::SHARED_INPUT_PINS)) TrimTable(type->m_pInputPins);
        if (!type->IsShared(ZEntityType::SHARED_OUTPUT_PIN_CONNECTIONS)) TrimTable(type->m_pOutputPinConnections);
    }

    // 7. The root's (void) pair leads to the start of the block, where the entity manager keeps
    // the blueprint pointer.
    if (present(root)) {
        ZEntityType* own = GetOwnSubEntityType(root, ZEntityType::SHARED_INTERFACES);
        TArray<SEntityInterfaceEntry>& interfaces = *own->m_pInterfaces;
        for (SEntityInterfaceEntry& pair : interfaces) {
            if (pair.m_pType == TypeOf<void>()) {
                interfaces.EraseAt(&pair);
                break;
            }
        }
        interfaces.PushBack({TypeOf<void>(), -m_nReferenceOffset});
        TrimTable(own->m_pInterfaces);
    }
}
