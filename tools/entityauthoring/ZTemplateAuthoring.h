#pragma once
// ZTemplateAuthoring: the description of one template, built up sub-entity by sub-entity and
// written by ZEntityAuthoring::AddTemplate or AddScene as its "TBLU" (the blueprint record: sub-
// entities, wiring) and "TEMP" (the entity type record: property values, overrides) resources.
//
//   ZTemplateAuthoring scene;
//   const int32_t root = scene.AddSubEntity(spatial, "Root");
//   const int32_t probe = scene.AddSubEntity(probeType, "Probe", root);      // logical parent
//   scene.SetValue(probe, "m_nValue", int32_t(3));
//   scene.SetReference(probe, "m_rSpatial", ZTemplateAuthoring::Own(root));
//   scene.Connect(emitter, "Out", probe, "Receive");
//   scene.ForwardInput(root, "Trigger", emitter, "Fire");
//   scene.AddAlias(root, "Value", probe, "m_fValue");
//   const SAuthoredEntityType built = kit.AddTemplate("assembly:/scenes/test", scene);
//
// Sub-entities are named by the index AddSubEntity answers; the first one added is the root until
// SetRoot says otherwise. Each has a 64-bit entity id (EntityIdOf its name unless set), by which
// other templates name it (External). Entity types come from the kit (SAuthoredEntityType): any
// kind, nested templates included. Names of pins and properties are turned into their CRC-32 ids
// as the engine does.
#include <cstdint>
#include <initializer_list>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/entity/EntityResourceRecords.h"
#include "tools/entityauthoring/ZEntityAuthoring.h"

class ZTemplateAuthoring {
public:
    // subType 0: the engine links the blueprint and compiles the values at install; any other
    // value delays both to the first build.
    explicit ZTemplateAuthoring(int32_t subType = 0);

    // ---- sub-entities -----------------------------------------------------------------------

    // Adds a sub-entity of the type; logicalParent is the index of another sub-entity (-1 none).
    int32_t AddSubEntity(const SAuthoredEntityType& type, const ZString& name, int32_t logicalParent = -1);
    void SetRoot(int32_t index);
    void SetEntityId(int32_t index, uint64_t entityId);
    void SetEditorOnly(int32_t index, bool editorOnly = true);
    void SetLogicalParent(int32_t index, const SEntityTemplateReference& parent);
    uint64_t GetEntityId(int32_t index) const;
    int32_t GetSubEntityCount() const { return int32_t(m_aSubTypes.Size()); }
    // The id a name gives (64-bit FNV-1a of its characters; never 0 or all ones).
    static uint64_t EntityIdOf(const ZString& name);

    // ---- values -------------------------------------------------------------------------------

    // A property value set when the sub-entity is configured; the member name's id is the key.
    template <typename T>
    void SetValue(int32_t index, const char* member, const T& value) {
        SetVariant(index, member, ZVariant(TypeOf<T>(), &value), false);
    }
    // The same, applied after the init pass (references only, as the engine uses them).
    template <typename T>
    void SetPostInitValue(int32_t index, const char* member, const T& value) {
        SetVariant(index, member, ZVariant(TypeOf<T>(), &value), true);
    }
    // A value that replaces the property's plain value on the platform (EVirtualPlatformID).
    template <typename T>
    void SetPlatformValue(int32_t index, const char* member, const T& value, EVirtualPlatformID platform,
                          bool postInit = false) {
        SetPlatformVariant(index, member, ZVariant(TypeOf<T>(), &value), platform, postInit);
    }
    void SetVariant(int32_t index, const char* member, const ZVariant& value, bool postInit);
    void SetPlatformVariant(int32_t index, const char* member, const ZVariant& value, EVirtualPlatformID platform,
                            bool postInit);
    // Entity references: one, or an array (written as template references, resolved per build).
    void SetReference(int32_t index, const char* member, const SEntityTemplateReference& target, bool postInit = false);
    void SetReferences(int32_t index, const char* member, std::initializer_list<SEntityTemplateReference> targets,
                       bool postInit = false);
    // A resource id value; the resource becomes a load dependency of the template (held by it).
    void SetResourceId(int32_t index, const char* member, const ZRuntimeResourceID& id);

    // ---- references ---------------------------------------------------------------------------

    // The own sub-entity (optionally an exposed entity of it), an external scene's sub-entity by
    // id, and no entity.
    static SEntityTemplateReference Own(int32_t index, const ZString& exposedEntity = ZString());
    static SEntityTemplateReference External(int32_t scene, uint64_t entityId, const ZString& exposedEntity = ZString());
    static SEntityTemplateReference None();

    // ---- wiring -------------------------------------------------------------------------------

    // Output pin fromPin of sub-entity from to input pin toPin of to; with a constant value the
    // connection passes it instead of the signal's argument.
    void Connect(int32_t from, const ZString& fromPin, int32_t to, const ZString& toPin, const ZVariant& constant = ZVariant());
    // Signalling input pin fromPin of from signals input pin toPin of to.
    void ForwardInput(int32_t from, const ZString& fromPin, int32_t to, const ZString& toPin,
                      const ZVariant& constant = ZVariant());
    // Signalling output pin fromPin of from signals output pin toPin of to (normally the root).
    void ForwardOutput(int32_t from, const ZString& fromPin, int32_t to, const ZString& toPin,
                       const ZVariant& constant = ZVariant());
    // Sub-entity index gets property name, which stands for property targetProperty of target.
    void AddAlias(int32_t index, const ZString& name, int32_t target, const ZString& targetProperty);
    void ExposeEntity(int32_t index, const ZString& name, std::initializer_list<SEntityTemplateReference> targets,
                      bool isArray = false);
    // The interface (a registered type name) of target answers for sub-entity index.
    void ExposeInterface(int32_t index, const ZString& interfaceName, int32_t target);
    void AddSubset(int32_t index, const ZString& name, std::initializer_list<int32_t> members);

    // ---- external scenes ------------------------------------------------------------------------

    // Another template (a brick of the same scene) this one refers to; answers its scene index.
    int32_t AddExternalScene(const SAuthoredEntityType& sceneTemplate);
    // Removes an entity of an external scene (and its logical children).
    void DeleteExternalEntity(const SEntityTemplateReference& entity);
    void OverrideProperty(const SEntityTemplateReference& owner, const char* member, const ZVariant& value);
    void AddPinConnectionOverride(const SEntityTemplateReference& from, const ZString& fromPin,
                                  const SEntityTemplateReference& to, const ZString& toPin,
                                  const ZVariant& constant = ZVariant());
    void DeletePinConnection(const SEntityTemplateReference& from, const ZString& fromPin,
                             const SEntityTemplateReference& to, const ZString& toPin);

    // ---- what the kit writes ---------------------------------------------------------------------

    // The two records and their reference lists (positions as the records name them; the kit adds
    // the resource ids found in the values).
    bool Build(STemplateEntityBlueprint& blueprint, TArray<SAuthoredReference>& blueprintReferences,
               STemplateEntityFactory& factory, TArray<SAuthoredReference>& factoryReferences,
               const ZRuntimeResourceID& blueprintId, ZString& error) const;

private:
    bool IsIndex(int32_t index) const { return index >= 0 && uint32_t(index) < m_aSubTypes.Size(); }

    int32_t m_nSubType;
    int32_t m_nRoot = 0;
    TArray<SAuthoredEntityType> m_aSubTypes;
    TArray<SAuthoredEntityType> m_aScenes;
    STemplateEntityBlueprint m_Blueprint;
    STemplateEntityFactory m_Factory;
};
