#pragma once
// ZEntityBlueprintFactoryBase: the common base of the blueprint factories. It holds the runtime id
// of the blueprint resource it was installed from (-1 until set), the entity size, alignment and
// reference offset, and gives the default bodies of the operations without sub-entities: no type
// flags, buildable, no sub-entities, one entity per build, root index 0.
#include <cstdint>

#include "runtime/entity/IEntityBlueprintFactory.h"

class ZEntityBlueprintFactoryBase : public IEntityBlueprintFactory {
public:
    ZEntityBlueprintFactoryBase() = default;
    ~ZEntityBlueprintFactoryBase() override = default;
    ZEntityBlueprintFactoryBase(const ZEntityBlueprintFactoryBase&) = delete;
    ZEntityBlueprintFactoryBase& operator=(const ZEntityBlueprintFactoryBase&) = delete;

    // IComponentInterface: AddRef answers -1; Release deletes the factory and answers 0.
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZEntityBlueprintFactoryBase>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override;
    void* QueryInterface(TypeID type) override;

    // Copies the three base fields.
    void GetMemoryRequirements(uint32_t& size, uint32_t& alignment, int64_t& referenceOffset) override;
    uint32_t GetTypeFlags() override { return 0; }
    int32_t IsBuildable() override { return 1; }
    int32_t GetSubEntityCount() override { return 0; }
    bool IsSubEntityPresent(int32_t) override { return false; }
    const uint8_t* GetSubEntityPresenceMask() override { return nullptr; }
    bool IsSubEntityIncluded(int32_t index) override { return IsSubEntityPresent(index); }
    IEntityBlueprintFactory* GetSubEntityBlueprint(int32_t) override { return nullptr; }
    uint64_t GetSubEntityId(int32_t) override { return ~uint64_t(0); }
    int32_t FindSubEntityIndex(uint64_t) override { return -1; }
    ZEntityRef GetSubEntity(const ZEntityRef&, int32_t) override { return ZEntityRef(); }
    int32_t GetEntityCount() override { return 1; }
    int32_t GetRootEntityIndex() override { return 0; }
    void ReservedHook() override {}

    const ZRuntimeResourceID& GetResourceID() const { return m_ridResource; }

    // The block a build needs: the blueprint pointer's header (8 bytes, or the alignment when it
    // is larger) before the entity object.
    static uint32_t GetEntityHeaderSize(uint32_t alignment) { return alignment > 8 ? alignment : 8; }

protected:
    ZRuntimeResourceID m_ridResource;
    uint32_t m_nEntitySize = 0;
    uint32_t m_nEntityAlignment = 0;
    int64_t m_nReferenceOffset = 0;
};
