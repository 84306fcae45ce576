#include "tools/entityauthoring/ZEntityAuthoring.h"

#include <cstdarg>
#include <cstdio>

#include "runtime/core/string/ZResourceID.h"
#include "runtime/entity/EntityResourceInstall.h"
#include "runtime/enum/ZEnumTypeInstaller.h"
#include "runtime/enum/ZEnumTypeResource.h"
#include "runtime/resource/ResourceTypes.h"
#include "runtime/resource/ZMemoryResourceSource.h"
#include "system/serializer/Bin1Format.h"
#include "tools/entityauthoring/AuthoringTestEntities.h"
#include "tools/entityauthoring/ZTemplateAuthoring.h"
#include "tools/packagewriter/ZPackageWriter.h"

// The kit writes the engine's own records, whose layouts are the file format.
static_assert(sizeof(SCppEntityBlueprint) == 40 && sizeof(SCppEntity) == 32 && sizeof(SExtendedCppEntityBlueprint) == 24 &&
              sizeof(STemplateEntityBlueprint) == 200 && sizeof(STemplateEntityFactory) == 88 &&
              sizeof(SEnumTypeRecord) == 64 && sizeof(SEntityTemplateProperty) == 24 &&
              sizeof(SEntityTemplateReference) == 32);

namespace {

ZString Derived(const ZString& name, const char* type) {
    return ZResourceID::MakeDerived(name, ZString::FromCString(type), ZString(), GetPlatformName()).GetURI();
}

// A body of 32-bit little-endian positions.
TArray<uint8_t> PositionBody(const TArray<uint32_t>& positions) {
    TArray<uint8_t> body;
    body.Resize(positions.Size() * 4);
    for (uint32_t i = 0; i < positions.Size(); ++i) bin1::StoreU32(body.Data() + 4 * i, positions[i]);
    return body;
}

} // namespace

ZEntityAuthoring::ZEntityAuthoring() {
    RegisterResourceTypes();
    RegisterAuthoringTestEntityTypes();
    RegisterEnumTypeRecordTypes();
}

ZString ZEntityAuthoring::EntityTypePath(const ZString& name) { return Derived(name, "entitytype"); }
ZString ZEntityAuthoring::BlueprintPath(const ZString& name) { return Derived(name, "entityblueprint"); }
ZString ZEntityAuthoring::SceneTemplatePath(const ZString& path) { return Derived(path, "entitytemplate"); }
ZString ZEntityAuthoring::EntityResourcePath(const ZString& name) { return Derived(name, "entityresource"); }
ZString ZEntityAuthoring::EnumPath(const ZString& name) { return Derived(name, "enum"); }

void ZEntityAuthoring::Fail(const char* format, ...) {
    if (!m_sError.IsEmpty()) return; // the first failure is the one to read
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    m_sError = ZString::FromCString(text);
}

SAuthoredResource& ZEntityAuthoring::AddResource(const ZString& path, uint32_t type, const TArray<uint8_t>& data,
                                                 const TArray<SAuthoredReference>& references) {
    const ZRuntimeResourceID id = IdOf(path);
    SAuthoredResource* resource = FindResource(id);
    if (resource == nullptr) {
        m_aResources.PushBack(SAuthoredResource());
        resource = &m_aResources.Back();
    }
    resource->m_ID = id;
    resource->m_sPath = ZResourceID(path).GetURI();
    resource->m_nType = type;
    resource->m_aData = data;
    resource->m_aReferences = references;
    return *resource;
}

const SAuthoredResource* ZEntityAuthoring::FindResource(const ZRuntimeResourceID& id) const {
    for (const SAuthoredResource& resource : m_aResources) {
        if (resource.m_ID == id) return &resource;
    }
    return nullptr;
}

SAuthoredResource* ZEntityAuthoring::FindResource(const ZRuntimeResourceID& id) {
    return const_cast<SAuthoredResource*>(static_cast<const ZEntityAuthoring*>(this)->FindResource(id));
}

bool ZEntityAuthoring::WriteBody(SAuthoredResource& resource, const ZVariantRef& record, uint8_t bodyReferenceFlags) {
    ZString error;
    if (WriteBin1ResourceBody(record, resource.m_aReferences, bodyReferenceFlags, resource.m_aData, error)) return true;
    Fail("%s: the body does not write: %s", resource.m_sPath.CStr(), error.CStr());
    return false;
}

ZRuntimeResourceID ZEntityAuthoring::AddRecordResource(const ZString& path, uint32_t type, const ZVariantRef& record,
                                                       std::initializer_list<SAuthoredReference> references,
                                                       uint8_t bodyReferenceFlags) {
    SAuthoredResource resource;
    resource.m_ID = IdOf(path);
    resource.m_sPath = ZResourceID(path).GetURI();
    resource.m_nType = type;
    for (const SAuthoredReference& reference : references) resource.m_aReferences.PushBack(reference);
    if (!WriteBody(resource, record, bodyReferenceFlags)) return ZRuntimeResourceID::Invalid();
    return AddResource(path, type, resource.m_aData, resource.m_aReferences).m_ID;
}

// ---- native, extended, aspect ---------------------------------------------------------------------

ZRuntimeResourceID ZEntityAuthoring::AddNativeBlueprint(const ZString& name, TypeID type, uint32_t typeFlags,
                                                        std::initializer_list<SCppEntitySubsetInfo> subsets) {
    if (type == nullptr || GetTypeInfo(type) == nullptr) {
        Fail("%s: the class is not a registered type", name.CStr());
        return ZRuntimeResourceID::Invalid();
    }
    SCppEntityBlueprint record;
    record.typeName = type;
    record.typeFlags = typeFlags;
    for (const SCppEntitySubsetInfo& subset : subsets) record.subsets.PushBack(subset);
    return AddRecordResource(BlueprintPath(name), kCppEntityBlueprintResource, ZVariantRef(record));
}

ZRuntimeResourceID ZEntityAuthoring::AddNativeEntityType(const ZString& name, const ZRuntimeResourceID& blueprint,
                                                         std::initializer_list<SEntityTemplateProperty> values) {
    SCppEntity record;
    record.blueprintIndexInResourceHeader = 0;
    for (const SEntityTemplateProperty& value : values) record.propertyValues.PushBack(value);
    return AddRecordResource(EntityTypePath(name), kCppEntityTypeResource, ZVariantRef(record),
                             {{blueprint, kAuthoredInstallDependency}});
}

SAuthoredEntityType ZEntityAuthoring::AddNativeEntity(const ZString& name, TypeID type,
                                                      std::initializer_list<SEntityTemplateProperty> values,
                                                      uint32_t typeFlags,
                                                      std::initializer_list<SCppEntitySubsetInfo> subsets) {
    SAuthoredEntityType authored;
    authored.m_Blueprint = AddNativeBlueprint(name, type, typeFlags, subsets);
    if (authored.m_Blueprint.IsValid()) authored.m_Type = AddNativeEntityType(name, authored.m_Blueprint, values);
    return authored;
}

SAuthoredEntityType ZEntityAuthoring::AddExtendedEntity(const ZString& name, const SAuthoredEntityType& native,
                                                        std::initializer_list<SExtendedCppEntityProperty> properties) {
    SAuthoredEntityType authored;
    if (!native.IsValid()) {
        Fail("%s: the native entity it extends was not written", name.CStr());
        return authored;
    }
    SExtendedCppEntityBlueprint record;
    for (const SExtendedCppEntityProperty& property : properties) record.properties.PushBack(property);
    authored.m_Blueprint = AddRecordResource(BlueprintPath(name), kExtendedEntityBlueprintResource, ZVariantRef(record),
                                             {{native.m_Blueprint, kAuthoredInstallDependency}});
    if (!authored.m_Blueprint.IsValid()) return authored;
    TArray<SAuthoredReference> references;
    references.PushBack({native.m_Type, kAuthoredInstallDependency});
    references.PushBack({authored.m_Blueprint, kAuthoredInstallDependency});
    authored.m_Type = AddResource(EntityTypePath(name), kExtendedEntityTypeResource, TArray<uint8_t>(), references).m_ID;
    return authored;
}

SAuthoredEntityType ZEntityAuthoring::AddAspectEntity(const ZString& name,
                                                      std::initializer_list<SAuthoredEntityType> aspects) {
    SAuthoredEntityType authored;
    TArray<SAuthoredReference> blueprintReferences;
    TArray<uint32_t> blueprintPositions;
    TArray<SAuthoredReference> typeReferences;
    TArray<uint32_t> typePositions;
    for (const SAuthoredEntityType& aspect : aspects) {
        if (!aspect.IsValid()) {
            Fail("%s: one of its aspects was not written", name.CStr());
            return authored;
        }
        blueprintPositions.PushBack(FindOrAddReference(blueprintReferences, aspect.m_Blueprint, kAuthoredInstallDependency));
        typePositions.PushBack(FindOrAddReference(typeReferences, aspect.m_Type, kAuthoredInstallDependency));
    }
    authored.m_Blueprint =
        AddResource(BlueprintPath(name), kAspectEntityBlueprintResource, PositionBody(blueprintPositions), blueprintReferences).m_ID;
    typePositions.PushBack(FindOrAddReference(typeReferences, authored.m_Blueprint, kAuthoredInstallDependency));
    authored.m_Type =
        AddResource(EntityTypePath(name), kAspectEntityTypeResource, PositionBody(typePositions), typeReferences).m_ID;
    return authored;
}

// ---- templates, entity resources, enumerations ------------------------------------------------------

namespace {

SAuthoredEntityType AddTemplateResources(ZEntityAuthoring& kit, const ZString& blueprintPath, const ZString& typePath,
                                         const ZTemplateAuthoring& description, ZString& error) {
    SAuthoredEntityType authored;
    STemplateEntityBlueprint blueprint;
    STemplateEntityFactory factory;
    TArray<SAuthoredReference> blueprintReferences;
    TArray<SAuthoredReference> factoryReferences;
    const ZRuntimeResourceID blueprintId = ZEntityAuthoring::IdOf(blueprintPath);
    if (!description.Build(blueprint, blueprintReferences, factory, factoryReferences, blueprintId, error)) return authored;
    TArray<uint8_t> body;
    if (!WriteBin1ResourceBody(ZVariantRef(blueprint), blueprintReferences, kAuthoredLoadDependency, body, error)) {
        return authored;
    }
    kit.AddResource(blueprintPath, kTemplateEntityBlueprintResource, body, blueprintReferences);
    if (!WriteBin1ResourceBody(ZVariantRef(factory), factoryReferences, kAuthoredLoadDependency, body, error)) {
        return authored;
    }
    kit.AddResource(typePath, kTemplateEntityTypeResource, body, factoryReferences);
    authored.m_Blueprint = blueprintId;
    authored.m_Type = ZEntityAuthoring::IdOf(typePath);
    return authored;
}

} // namespace

SAuthoredEntityType ZEntityAuthoring::AddTemplate(const ZString& name, const ZTemplateAuthoring& description) {
    ZString error;
    const SAuthoredEntityType authored =
        AddTemplateResources(*this, BlueprintPath(name), EntityTypePath(name), description, error);
    if (!authored.IsValid()) Fail("%s: the template does not write: %s", name.CStr(), error.CStr());
    return authored;
}

SAuthoredEntityType ZEntityAuthoring::AddScene(const ZString& path, const ZTemplateAuthoring& description) {
    ZString error;
    const SAuthoredEntityType authored =
        AddTemplateResources(*this, BlueprintPath(path), SceneTemplatePath(path), description, error);
    if (!authored.IsValid()) Fail("%s: the scene does not write: %s", path.CStr(), error.CStr());
    return authored;
}

ZRuntimeResourceID ZEntityAuthoring::AddEntityResource(const ZString& name, const SAuthoredEntityType& type) {
    if (!type.IsValid()) {
        Fail("%s: its entity type was not written", name.CStr());
        return ZRuntimeResourceID::Invalid();
    }
    TArray<SAuthoredReference> references;
    references.PushBack({type.m_Type, kAuthoredInstallDependency});
    return AddResource(EntityResourcePath(name), kEntityResourceResource, TArray<uint8_t>(), references).m_ID;
}

ZRuntimeResourceID ZEntityAuthoring::AddEnum(const ZString& name, const ZString& typeName,
                                             std::initializer_list<ZString> itemNames,
                                             std::initializer_list<int32_t> itemValues) {
    SEnumTypeRecord record;
    record.m_sTypeName = typeName;
    for (const ZString& item : itemNames) record.m_aItemNames.PushBack(item);
    for (const int32_t value : itemValues) record.m_aItemValues.PushBack(value);
    return AddRecordResource(EnumPath(name), ZEnumTypeInstaller::kResourceType, ZVariantRef(record));
}

// ---- output -------------------------------------------------------------------------------------

ZString ZEntityAuthoring::PathOf(const ZRuntimeResourceID& id) const {
    const SAuthoredResource* resource = FindResource(id);
    return resource != nullptr ? resource->m_sPath : ZString();
}

void ZEntityAuthoring::InstallInto(ZMemoryResourceSource& source) const {
    for (const SAuthoredResource& resource : m_aResources) {
        TArray<ZMemoryResourceSource::SReference> references;
        references.Reserve(resource.m_aReferences.Size(), true);
        for (const SAuthoredReference& reference : resource.m_aReferences) {
            references.PushBack({reference.m_ID, reference.m_nFlags});
        }
        source.AddResource(resource.m_ID, resource.m_nType, resource.m_aData.Data(), resource.m_aData.Size(), references);
    }
}

void ZEntityAuthoring::WriteInto(ZPackageWriter& writer) const {
    for (const SAuthoredResource& resource : m_aResources) {
        SPackageWriterResource& added =
            writer.AddResource(resource.m_ID, resource.m_nType, resource.m_aData.Data(), resource.m_aData.Size());
        for (const SAuthoredReference& reference : resource.m_aReferences) {
            SPackageWriterReference written;
            written.m_ID = reference.m_ID;
            written.m_nFlags = reference.m_nFlags;
            written.m_sPath = PathOf(reference.m_ID);
            added.m_aReferences.PushBack(written);
        }
    }
}
