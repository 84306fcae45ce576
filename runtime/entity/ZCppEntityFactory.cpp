#include "runtime/entity/ZCppEntityFactory.h"

#include <new>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/EntityTypeFlags.h"
#include "runtime/entity/ZCppEntityBlueprintFactory.h"
#include "runtime/entity/ZEntitySlotTable.h"

namespace {

// Values that name an entity can't be stored in a resource: the serialised entity name, the
// reference and handle types and the typed references.
bool IsSkippedValueType(TypeID type) {
    if (type == TypeOf<ZEntityReference>() || type == TypeOf<ZEntityRef>() || type == TypeOf<ZAutoNullEntityRef>()) {
        return true;
    }
    const ZTypeInfo* info = GetTypeInfo(type);
    return info != nullptr && (info->m_nFlags & TYPEINFO_ENTITY_REFERENCE) != 0;
}

bool Takes(const SEntityPropertyRecord& property, TypeID valueType) {
    const TypeID declared = UnqualifiedType(property.m_pType);
    if (declared == nullptr || declared == TypeOf<ZVariant>()) return false;
    return declared == valueType || GetTypeRegistry()->FindConverter(valueType, declared) != nullptr;
}

// The value converted to the property's type in a variant of its own; false (variant empty) when
// it does not convert.
bool MakeValue(ZVariant& out, TypeID type, const ZVariantRef& source) {
    out.Reset();
    out.m_pTypeID = UnqualifiedType(type);
    out.AllocateStorage();
    if (ConvertVariantInto(out.m_pData, out.m_pTypeID, &source)) return true;
    // Nothing was constructed: free the storage without destroying a value.
    out.m_pTypeID = TypeOf<void*>();
    out.Reset();
    return false;
}

} // namespace

ZCppEntityFactory::ZCppEntityFactory(const ZRuntimeResourceID& own, const ZResourcePtr& blueprint,
                                     const SCppEntity& record)
    : m_pBlueprint(blueprint), m_ridResource(own) {
    IEntityBlueprintFactory* factory = GetBlueprintFactory();
    const ZEntityType* type = factory != nullptr ? factory->GetEntityType() : nullptr;

    // Two passes: the first counts, so that the arrays are sized once; the second fills.
    for (int pass = 0; pass < 2; ++pass) {
        uint32_t direct = 0, setters = 0, ids = 0;
        for (const SEntityTemplateProperty& property : record.propertyValues) {
            const TypeID valueType = UnqualifiedType(property.value.GetTypeID());
            if (valueType == nullptr || valueType == TypeOf<void>() || property.value.GetData() == nullptr) continue;
            if (GetTypeInfo(valueType) == nullptr && !valueType->IsPointer()) continue; // unknown type
            if (IsSkippedValueType(valueType) || valueType->IsPointer()) continue;
            if (valueType == TypeOf<ZRuntimeResourceID>()) {
                if (pass == 1) {
                    m_aResourceIds.PushBack({property.nPropertyID, *static_cast<const ZRuntimeResourceID*>(property.value.GetData())});
                }
                ++ids;
                continue;
            }
            const SEntityPropertyEntry* first = type != nullptr ? type->FindProperty(property.nPropertyID) : nullptr;
            if (first == nullptr) continue;
            const ZVariantRef source(property.value.GetTypeID(), property.value.GetData());
            for (const SEntityPropertyEntry* entry = first;
                 entry != type->m_pProperties->End() && entry->m_nPropertyID == property.nPropertyID; ++entry) {
                const SEntityPropertyRecord* declared = entry->m_pProperty;
                if (declared == nullptr || !Takes(*declared, valueType)) continue;
                const bool throughSetter = (declared->m_nFlags & PROPERTY_ACCESSOR_ONLY) != 0;
                if (pass == 0) {
                    ++(throughSetter ? setters : direct);
                    continue;
                }
                ZVariant value;
                if (!MakeValue(value, declared->m_pType, source)) continue;
                if (throughSetter) {
                    m_aSetterValues.PushBack({entry->m_nOffset, declared, std::move(value)});
                } else {
                    m_aDirectValues.PushBack({entry->m_nOffset, std::move(value)});
                }
            }
        }
        if (pass == 0) {
            m_aDirectValues.Reserve(direct, true);
            m_aSetterValues.Reserve(setters, true);
            m_aResourceIds.Reserve(ids, true);
        }
    }
}

ZCppEntityFactory::~ZCppEntityFactory() {
    m_pBlueprint.Release();
    m_aResourceIds.Clear();
    m_aSetterValues.Clear();
    m_aDirectValues.Clear();
}

int32_t ZCppEntityFactory::Release() {
    DeleteObject(this);
    return 0;
}

void* ZCppEntityFactory::QueryInterface(TypeID type) {
    if (type == TypeOf<IEntityFactory>() || type == TypeOf<ZCppEntityFactory>()) return this;
    return nullptr;
}

IEntityBlueprintFactory* ZCppEntityFactory::GetBlueprintFactory() {
    if (m_pBlueprint.GetState() != RESOURCE_STATE_VALID) return nullptr;
    return static_cast<IEntityBlueprintFactory*>(m_pBlueprint.GetRawPointer());
}

void ZCppEntityFactory::ConfigureEntity(const ZEntityRef& entity, const SExternalSceneMap*, uint8_t* keepStatus) {
    ConfigureEntityBuiltBy(entity, keepStatus, GetBlueprintFactory());
}

void ZCppEntityFactory::ConfigureEntityBuiltBy(const ZEntityRef& entity, uint8_t* keepStatus,
                                               IEntityBlueprintFactory* blueprint) {
    if ((keepStatus != nullptr && *keepStatus != 0) || entity.IsEmpty()) return;
    for (const SDirectValue& value : m_aDirectValues) {
        const ZVariantRef source(value.m_Value.GetTypeID(), value.m_Value.GetData());
        ConvertVariantReplace(entity.At(value.m_nOffset), value.m_Value.GetTypeID(), &source);
    }
    for (const SSetterValue& value : m_aSetterValues) {
        value.m_pProperty->m_pSetter(entity.At(value.m_nOffset), value.m_Value.GetData(), value.m_pProperty->m_nContext,
                                     false);
    }
    for (const SResourceIdValue& value : m_aResourceIds) {
        SetResourcePropertyId(entity, value.m_nPropertyID, value.m_ID, blueprint);
    }
}

void SetResourcePropertyId(const ZEntityRef& entity, uint32_t propertyID, const ZRuntimeResourceID& id,
                           IEntityBlueprintFactory* blueprint) {
    if (entity.IsEmpty()) return;
    // The record's distances count from the resolved reference (an aspect's slot word may lead to
    // the slot of the whole).
    const ZEntityRef owner = entity.GetEntityImpl()->GetEntityRefDirect();
    const ZEntityType* type = owner.GetEntityType();
    const SEntityPropertyEntry* first = type != nullptr ? type->FindProperty(propertyID) : nullptr;
    if (first == nullptr || (first->m_nFlags & ENTRY_RESOURCE_REFERENCE) == 0) {
        const ZVariantRef value(id);
        owner.SetProperty(propertyID, &value, false);
        return;
    }
    auto* native = blueprint != nullptr
                       ? static_cast<ZCppEntityBlueprintFactory*>(blueprint->QueryInterface(TypeOf<ZCppEntityBlueprintFactory>()))
                       : nullptr;
    if (native == nullptr) return;
    for (const SEntityPropertyEntry* entry = first;
         entry != type->m_pProperties->End() && entry->m_nPropertyID == propertyID; ++entry) {
        // Only the blueprint's own private records lead to a holder.
        SAcquiredResourceHolder* holder = native->FindHolder(owner, *entry);
        if (holder == nullptr) continue;
        if (holder->m_nState == 1) {
            holder->GetPointer()->Release();
            holder->m_nState = 0;
        }
        ::new (holder->m_aValue) ZRuntimeResourceID(id);
    }
}
