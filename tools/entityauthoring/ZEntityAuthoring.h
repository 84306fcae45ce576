#pragma once
// ZEntityAuthoring: the scene-authoring kit. It writes the entity resources the engine installs,
// exactly as the installers read them, and hands each resource, with its id, four-letter type,
// body and references, to the in-memory resource source (tests) or to the package writer (sample
// content, package tests):
//   - native entities: "CBLU" (the class) and "CPPT" (its property values), BIN1 bodies;
//   - extended native entities: "ECPB" (extra properties, a BIN1 body; reference 0 the base
//     "CBLU") and "ECPT" (no body; references: the native "CPPT", the "ECPB");
//   - aspect entities: "ASEB" and "ASET", bodies of 32-bit positions in the reference list;
//   - templates: "TBLU" and "TEMP", BIN1 bodies (ZTemplateAuthoring describes one);
//   - entity resources: "ERES" (no body; reference 0 the entity type);
//   - enumerations: "ENUM", a BIN1 body of SEnumTypeRecord.
// BIN1 bodies carry the runtime-id and resource-pointer segments for every ZRuntimeResourceID and
// resource-pointer field they hold (Bin1ResourceBody.h). References to entity types and
// blueprints are install dependencies, so that every blueprint and entity type installs before
// what is built on it; resource ids in values are load dependencies.
//
// Names: an entity type resource is "[name].pc_entitytype", a blueprint "[name].pc_entityblueprint"
// (MakeDerived, lower-cased), so a brick of a scene, a template named by its path, is found as the
// scene context finds bricks; a scene's own template is "[path].pc_entitytemplate" (AddScene);
// "ERES" and "ENUM" resources are "[name].pc_entityresource" and "[name].pc_enum".
//
//   ZEntityAuthoring kit;                                   // registers the test entity classes
//   const SAuthoredEntityType probe = kit.AddNativeEntity("test/probe", TypeOf<ZTestProbeEntity>());
//   ZTemplateAuthoring scene; ... ;
//   kit.AddScene("assembly:/scenes/test.entity", scene);
//   kit.InstallInto(resources.Source());                     // or kit.WriteInto(packageWriter)
//
// A failed write (a value that does not serialize, a reference to a resource the kit did not
// make where it must have) is kept in GetError; the resource is then not added.
#include <cstdint>
#include <initializer_list>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZResourceID.h"
#include "runtime/core/string/ZString.h"
#include "runtime/entity/EntityResourceRecords.h"
#include "runtime/resource/ResourceReferenceWord.h"
#include "runtime/resource/ZRuntimeResourceID.h"
#include "tools/entityauthoring/Bin1ResourceBody.h"

class ZMemoryResourceSource;
class ZPackageWriter;
class ZTemplateAuthoring;

// A resource as the kit wrote it.
struct SAuthoredResource {
    ZRuntimeResourceID m_ID;
    ZString m_sPath; // the id's text
    uint32_t m_nType = 0;
    TArray<uint8_t> m_aData;
    TArray<SAuthoredReference> m_aReferences;
};

// An entity type the kit wrote: its entity type resource ("CPPT", "ECPT", "ASET", "TEMP") and its
// blueprint resource ("CBLU", "ECPB", "ASEB", "TBLU").
struct SAuthoredEntityType {
    ZRuntimeResourceID m_Type;
    ZRuntimeResourceID m_Blueprint;

    bool IsValid() const { return m_Type.IsValid() && m_Blueprint.IsValid(); }
};

// The table flag bytes the kit gives references.
inline constexpr uint8_t kAuthoredInstallDependency = MakeResourceReferenceFlags(RESOURCE_REFERENCE_INSTALL_DEPENDENCY);
inline constexpr uint8_t kAuthoredLoadDependency = MakeResourceReferenceFlags(RESOURCE_REFERENCE_LOAD_DEPENDENCY);
inline constexpr uint8_t kAuthoredWeakReference = MakeResourceReferenceFlags(RESOURCE_REFERENCE_WEAK);

class ZEntityAuthoring {
public:
    // Registers the entity module's types and the kit's test entity classes.
    ZEntityAuthoring();

    // ---- names ----------------------------------------------------------------------------------

    static ZString EntityTypePath(const ZString& name);      // "[name].pc_entitytype"
    static ZString BlueprintPath(const ZString& name);       // "[name].pc_entityblueprint"
    static ZString SceneTemplatePath(const ZString& path);   // "[path].pc_entitytemplate"
    static ZString EntityResourcePath(const ZString& name);  // "[name].pc_entityresource"
    static ZString EnumPath(const ZString& name);            // "[name].pc_enum"
    // The runtime id of a path (lower-cased first, as every resource id is).
    static ZRuntimeResourceID IdOf(const ZString& path) { return ZRuntimeResourceID::FromResourceID(ZResourceID(path)); }

    // ---- entity resources -------------------------------------------------------------------------

    // A native entity: its "CBLU" (class, ECppTypeFlags, named subsets) and its "CPPT" (values).
    SAuthoredEntityType AddNativeEntity(const ZString& name, TypeID type,
                                        std::initializer_list<SEntityTemplateProperty> values = {}, uint32_t typeFlags = 0,
                                        std::initializer_list<SCppEntitySubsetInfo> subsets = {});
    // The two halves on their own: a blueprint, and entity types (several may share a blueprint).
    ZRuntimeResourceID AddNativeBlueprint(const ZString& name, TypeID type, uint32_t typeFlags = 0,
                                          std::initializer_list<SCppEntitySubsetInfo> subsets = {});
    ZRuntimeResourceID AddNativeEntityType(const ZString& name, const ZRuntimeResourceID& blueprint,
                                           std::initializer_list<SEntityTemplateProperty> values = {});
    // An extended native entity on a native one: "ECPB" with the extra properties, "ECPT".
    SAuthoredEntityType AddExtendedEntity(const ZString& name, const SAuthoredEntityType& native,
                                          std::initializer_list<SExtendedCppEntityProperty> properties);
    // An aspect entity of the aspects, in aspect order.
    SAuthoredEntityType AddAspectEntity(const ZString& name, std::initializer_list<SAuthoredEntityType> aspects);
    // A template ("TBLU" and "TEMP" named after name), and a scene's template (its "TEMP" named
    // "[path].pc_entitytemplate").
    SAuthoredEntityType AddTemplate(const ZString& name, const ZTemplateAuthoring& description);
    SAuthoredEntityType AddScene(const ZString& path, const ZTemplateAuthoring& description);
    // An "ERES" resource: an entity of the type that lives while the resource is installed.
    ZRuntimeResourceID AddEntityResource(const ZString& name, const SAuthoredEntityType& type);
    // An "ENUM" resource with items (name, value).
    ZRuntimeResourceID AddEnum(const ZString& name, const ZString& typeName, std::initializer_list<ZString> itemNames,
                               std::initializer_list<int32_t> itemValues);

    // A BIN1 body of any registered record, for resources of other types; the resource ids its
    // fields hold become references with the given flags.
    ZRuntimeResourceID AddRecordResource(const ZString& path, uint32_t type, const ZVariantRef& record,
                                         std::initializer_list<SAuthoredReference> references = {},
                                         uint8_t bodyReferenceFlags = kAuthoredLoadDependency);
    // A resource as it stands (replacing one of the same id).
    SAuthoredResource& AddResource(const ZString& path, uint32_t type, const TArray<uint8_t>& data,
                                   const TArray<SAuthoredReference>& references);

    // ---- what was written -----------------------------------------------------------------------

    const TArray<SAuthoredResource>& GetResources() const { return m_aResources; }
    const SAuthoredResource* FindResource(const ZRuntimeResourceID& id) const;
    SAuthoredResource* FindResource(const ZRuntimeResourceID& id);
    // The first write that failed (empty while none did).
    const ZString& GetError() const { return m_sError; }
    bool HasError() const { return !m_sError.IsEmpty(); }

    // Hands every resource to the in-memory source (replacing resources of the same ids).
    void InstallInto(ZMemoryResourceSource& source) const;
    // Adds every resource to the package writer, references with the paths of the resources the
    // kit wrote (so that the name layouts can carry them).
    void WriteInto(ZPackageWriter& writer) const;

private:
    bool WriteBody(SAuthoredResource& resource, const ZVariantRef& record, uint8_t bodyReferenceFlags);
    void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    ZString PathOf(const ZRuntimeResourceID& id) const;

    TArray<SAuthoredResource> m_aResources;
    ZString m_sError;
};
