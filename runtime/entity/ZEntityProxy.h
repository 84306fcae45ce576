#pragma once
// ZEntityProxy: the IEntity of an aspect entity whose aspects include two or more that are
// entities in their own right. It lives inside the aspect entity's block, behind the aspects, and
// holds only a pointer to the blueprint's proxy data; it has no entity-type slot and no state.
// Its entity reference is that of the first aspect that exposes IEntity, which is the aspect
// entity's reference; its lifecycle operations do nothing (the aspects get their own passes).
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/entity/IEntity.h"

class ZEntityType;

// One aspect that exposes IEntity: the distance from the proxy to that aspect's IEntity part, and
// the aspect blueprint's entity type.
struct SEntityProxyTarget {
    int64_t m_nDistance = 0;
    ZEntityType* m_pEntityType = nullptr;
};
static_assert(sizeof(SEntityProxyTarget) == 16);

// Owned by the aspect blueprint, shared by its instances.
struct SEntityProxyData {
    TArray<SEntityProxyTarget> m_aTargets;
    int64_t m_nProxyOffset = 0; // from the aspect entity's reference to its proxy
};

class ZEntityProxy final : public IEntity {
public:
    explicit ZEntityProxy(const SEntityProxyData* data) : m_pData(data) {}

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZEntityProxy>(), this); }
    int32_t AddRef() override { return -1; }
    // Never frees: the proxy lives in its entity's block.
    int32_t Release() override { return -1; }
    // ZEntityProxy and IEntity, at the proxy.
    void* QueryInterface(TypeID type) override;

    ZEntityRef GetEntityRef() override;
    void Activate(uint32_t) override {}
    void Deactivate(uint32_t) override {}
    void Start() override {}
    void Stop() override {}
    void Init() override {}
    void PostInit() override {}
    void Deinit() override {}
    bool DeferDeinit() override { return false; }
    void Reset() override {}
    void OnResourcesReady() override {}
    void OnPropertyChanged(uint32_t) override {}
    void OnNamedGameEvent(uint32_t) override {}
    void BuildDebugText() override {}
    int32_t GetActivationPriority() override { return -1; }

    const SEntityProxyData* GetData() const { return m_pData; }

    static TypeID StaticTypeID() { return TypeOf<ZEntityProxy>(); }

private:
    const SEntityProxyData* m_pData;
};
static_assert(sizeof(ZEntityProxy) == 16);
