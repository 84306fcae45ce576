#pragma once
// Helpers of the entity resource tests (include from tests only): "CBLU" and "CPPT" bodies written
// from their records with the BIN1 writer, a resource system with the entity installers, and
// entities built and torn down by a blueprint and entity factory the way the entity manager does.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "EntityTestSupport.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityResourceInstall.h"
#include "runtime/entity/EntityResourceRecords.h"
#include "runtime/entity/IEntityFactory.h"
#include "runtime/entity/ZCppEntityBlueprintInstaller.h"
#include "runtime/entity/ZCppEntityTypeInstaller.h"
#include "runtime/entity/ZEntityBlueprintFactoryBase.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "system/io/ZMemoryOutputStream.h"
#include "system/serializer/ZBinarySerializer.h"

namespace entity_test {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kBlueprintType = MakeResourceType("CBLU");
constexpr uint32_t kEntityType = MakeResourceType("CPPT");
constexpr uint8_t kInstallDependency = MakeResourceReferenceFlags(RESOURCE_REFERENCE_INSTALL_DEPENDENCY);

inline ZRuntimeResourceID ResourceId(const char* path) { return ZRuntimeResourceID::FromResourceID(ZString::FromCString(path)); }

// The BIN1 image of a value.
inline Bytes WriteBody(const ZVariantRef& value) {
    TArray<uint8_t> target;
    ZMemoryOutputStream stream(&target);
    ZBinarySerializer serializer(&stream);
    EXPECT_TRUE(serializer.Serialize(value)) << serializer.GetErrorText().CStr();
    return Bytes(target.begin(), target.end());
}

inline Bytes BlueprintBody(TypeID type, uint32_t typeFlags = 0, std::initializer_list<SCppEntitySubsetInfo> subsets = {}) {
    SCppEntityBlueprint record;
    record.typeName = type;
    record.typeFlags = typeFlags;
    for (const SCppEntitySubsetInfo& subset : subsets) record.subsets.PushBack(subset);
    return WriteBody(ZVariantRef(record));
}

// A property value of a "CPPT" body: the id of the member name and the value.
template <typename T>
SEntityTemplateProperty Value(const char* member, const T& value) {
    SEntityTemplateProperty property;
    property.nPropertyID = Crc32Of(member);
    property.value.Set(value);
    return property;
}

inline Bytes EntityTypeBody(int32_t blueprintPosition, std::initializer_list<SEntityTemplateProperty> values) {
    SCppEntity record;
    record.blueprintIndexInResourceHeader = blueprintPosition;
    for (const SEntityTemplateProperty& value : values) record.propertyValues.PushBack(value);
    return WriteBody(ZVariantRef(record));
}

// The test resource system with the module's types and entity installers.
class EntityResourcesTest : public SlotTableTest {
protected:
    void SetUp() override {
        SlotTableTest::SetUp();
        RegisterEntityModuleTypes();
        RegisterEntityResourceInstallers(&m_Resources.Manager());
    }
    void TearDown() override {
        UnregisterEntityResourceInstallers();
        SlotTableTest::TearDown();
    }

    void Add(const char* path, uint32_t type, const Bytes& body,
             std::initializer_list<ZMemoryResourceSource::SReference> references = {}) {
        m_Resources.Source().AddResource(ResourceId(path), type, body.data(), uint32_t(body.size()), references);
    }
    // Asks for the resource and runs the manager until everything is installed.
    ZResourcePtr Load(const char* path) {
        ZResourcePtr pointer = m_Resources.Manager().GetResourcePtrFromRuntimeResourceID(ResourceId(path));
        EXPECT_TRUE(m_Resources.UpdateUntilIdle());
        return pointer;
    }
    static IEntityFactory* FactoryOf(const ZResourcePtr& pointer) {
        return pointer.IsValid() ? static_cast<IEntityFactory*>(pointer.GetRawPointer()) : nullptr;
    }
    static IEntityBlueprintFactory* BlueprintOf(const ZResourcePtr& pointer) {
        return pointer.IsValid() ? static_cast<IEntityBlueprintFactory*>(pointer.GetRawPointer()) : nullptr;
    }

    ZTestResourceSystem m_Resources;
};

// One entity in a block laid out as the entity manager lays it out: the blueprint pointer just
// below the object, created, configured and driven through init and post-init; torn down in the
// deletion order.
class ZBuiltEntity {
public:
    ZBuiltEntity(IEntityFactory* factory, ZEntityType* type = nullptr) : m_pFactory(factory) {
        m_pBlueprint = factory != nullptr ? factory->GetBlueprintFactory() : nullptr;
        if (m_pBlueprint == nullptr) return;
        uint32_t size = 0, alignment = 0;
        int64_t referenceOffset = 0;
        m_pBlueprint->GetMemoryRequirements(size, alignment, referenceOffset);
        const uint32_t header = ZEntityBlueprintFactoryBase::GetEntityHeaderSize(alignment);
        m_pBlock = static_cast<uint8_t*>(MemAllocAligned(header + size, alignment < 16 ? 16 : alignment));
        *reinterpret_cast<IEntityBlueprintFactory**>(m_pBlock + header - 8) = m_pBlueprint;
        m_pObject = m_pBlock + header;
        m_Ref = m_pBlueprint->CreateEntity(m_pObject, type, nullptr, nullptr);
        EXPECT_EQ(m_Ref.GetSlot(), m_pObject + referenceOffset);
        factory->ConfigureEntity(m_Ref, nullptr, nullptr);
        m_pBlueprint->InitEntity(m_Ref, nullptr, nullptr);
        factory->ConfigureSubEntities(m_Ref, nullptr, nullptr);
        m_pBlueprint->PostInitEntity(m_Ref, nullptr);
    }
    ~ZBuiltEntity() { Destroy(); }
    ZBuiltEntity(const ZBuiltEntity&) = delete;
    ZBuiltEntity& operator=(const ZBuiltEntity&) = delete;

    void Destroy() {
        if (m_pBlock == nullptr) return;
        if (!m_Ref.IsEmpty()) {
            m_pBlueprint->DeinitEntity(m_Ref, nullptr, nullptr);
            m_pBlueprint->ClearEntityReferences(m_Ref, nullptr, false);
            m_pBlueprint->DestroyEntity(m_Ref, nullptr, nullptr);
        }
        MemFree(m_pBlock);
        m_pBlock = nullptr;
        m_Ref = ZEntityRef();
    }

    const ZEntityRef& Ref() const { return m_Ref; }
    template <typename T>
    T* As() const {
        return m_Ref.QueryInterface<T>();
    }
    IEntityBlueprintFactory* Blueprint() const { return m_pBlueprint; }
    uint8_t* Object() const { return m_pObject; }

private:
    IEntityFactory* m_pFactory;
    IEntityBlueprintFactory* m_pBlueprint = nullptr;
    uint8_t* m_pBlock = nullptr;
    uint8_t* m_pObject = nullptr;
    ZEntityRef m_Ref;
};

} // namespace entity_test
