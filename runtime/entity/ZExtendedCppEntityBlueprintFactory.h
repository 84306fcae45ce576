#pragma once
// ZExtendedCppEntityBlueprintFactory: the blueprint of an extended native entity, installed from
// an "ECPB" resource (ZExtendedCppEntityBlueprintInstaller): a native class (its base "CBLU"
// blueprint) with extra properties that exist only in data. Each extra property gets storage
// appended behind the class object (aligned to its storage type) and an entry in the entity type,
// so that templates and run-time code set it by id like a reflected member; the entity hears of a
// change through IEntity::OnPropertyChanged.
//
// Storage types (EExtendedPropertyType): ZResourcePtr, int32, uint32, float32, ZString, bool,
// ZEntityRef, ZVariant. A property with rtEditable is an entity property (record flag 0x1), so an
// rtEditable ZResourcePtr becomes a streamed resource property of the native blueprint.
//
// Entries of one id stay together: an extra property goes before the first entry of its id (also
// before a class member of the same name, so setting that id writes both and finding it gives the
// extra one).
//
// Setters: each extra property's record carries the setter of its storage type and the context
// word (property index | registry index << 16). A setter stores the value, finds the factory in
// the extended property registry and the entity from the property's entry, and calls
// IEntity::OnPropertyChanged with the property id. Configuration by an entity factory writes
// without setters and without the hook.
//
// The extended property registry: one process-wide table of the live factories, so that a setter
// finds its factory from its 16-bit context half. A factory takes the next index while the table
// has fewer than 65,536 slots, and a slot freed by a destroyed factory once it is full; when every
// one of the 65,536 slots is live, no factory can be built (the install fails with a message).
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/entity/ZCppEntityBlueprintFactory.h"

class ZExtendedCppEntityBlueprintFactory final : public ZCppEntityBlueprintFactory {
public:
    // Built from the installed base blueprint and the record. IsValid answers false when the base
    // record could not be copied or the registry is full.
    ZExtendedCppEntityBlueprintFactory(const ZCppEntityBlueprintFactory& base, const SExtendedCppEntityBlueprint& record);
    ~ZExtendedCppEntityBlueprintFactory() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZExtendedCppEntityBlueprintFactory>(), this); }
    // Also answers ZExtendedCppEntityBlueprintFactory and ZCppEntityBlueprintFactory.
    void* QueryInterface(TypeID type) override {
        return type == TypeOf<ZExtendedCppEntityBlueprintFactory>() ? this : ZCppEntityBlueprintFactory::QueryInterface(type);
    }

    bool IsValid() const { return ZCppEntityBlueprintFactory::IsValid() && m_nRegistryIndex >= 0; }

    // The native passes, then each extra property's storage default-constructed (CreateEntity), or
    // first destroyed (DestroyEntity); nothing with a set keep status.
    ZEntityRef CreateEntity(void* memory, ZEntityType* type, const SExternalSceneMap* externalScenes,
                            uint8_t* keepStatus) override;
    void DestroyEntity(const ZEntityRef& entity, const SExternalSceneMap* externalScenes, uint8_t* keepStatus) override;

    int32_t GetRegistryIndex() const { return m_nRegistryIndex; }
    // The extra properties' entries and records, in record order.
    const TArray<SEntityPropertyEntry>& GetExtendedEntries() const { return m_aEntries; }
    const TArray<SEntityPropertyRecord>& GetExtendedRecords() const { return m_aRecords; }

    // The storage type of an extended property type; null for a value outside 0-7.
    static TypeID GetStorageType(EExtendedPropertyType type);

private:
    int32_t m_nRegistryIndex = -1;
    TArray<SEntityPropertyEntry> m_aEntries;
    TArray<SEntityPropertyRecord> m_aRecords;
};

// The extended property registry (see the top). Register answers the index, or -1 when all
// 65,536 slots are live; Unregister empties the slot; Find answers the live factory or null.
// Thread-safe.
class ZExtendedPropertyRegistry {
public:
    static constexpr uint32_t kCapacity = 0x10000;

    static int32_t Register(ZExtendedCppEntityBlueprintFactory* factory);
    static void Unregister(int32_t index);
    static ZExtendedCppEntityBlueprintFactory* Find(int32_t index);
    // Slots in the table (live and freed).
    static uint32_t GetSlotCount();
};
