#pragma once
// Child network entities: a network resource that code plays inside a node of a character's
// network. ZChildNetworkEntity owns one network resource (preloaded or loaded on request);
// ZChildNetworkSelectorEntity forwards to one of several, chosen by an integer value entity.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/morpheme/ZMorphemeNetworkInstance.h"
#include "runtime/testlogic/IValueIntGet.h"

class IChildNetworkEntity : public IComponentInterface {
public:
    ~IChildNetworkEntity() override = default;
    virtual ZMorphemeNetworkInstance* CreateNetworkInstance(IVariationInstance* defaultVariation) = 0;
    virtual SNetworkResource* GetNetworkResource() = 0;
    virtual const TResourcePtr<SNetworkResource>& GetNetworkResourcePtr() = 0;
    virtual ZString GetNetworkResourceName() = 0;
    virtual ZRuntimeResourceID GetNetworkResourceID() = 0;
    virtual void SetVariationResourceEntity(ZEntityRef entity) = 0;
    virtual ZEntityRef GetVariationResourceEntity() = 0;
    virtual bool IsNetworkResourceLoaded() = 0;
    virtual bool LoadNetworkResource() = 0;
    virtual void UnloadNetworkResource() = 0;
    static TypeID StaticTypeID() { return TypeOf<IChildNetworkEntity>(); }
};

class ZChildNetworkEntity final : public ZEntityImpl, public IChildNetworkEntity {
public:
    explicit ZChildNetworkEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZChildNetworkEntity() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZChildNetworkEntity>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;

    ZMorphemeNetworkInstance* CreateNetworkInstance(IVariationInstance* defaultVariation) override;
    SNetworkResource* GetNetworkResource() override;
    const TResourcePtr<SNetworkResource>& GetNetworkResourcePtr() override;
    ZString GetNetworkResourceName() override;
    ZRuntimeResourceID GetNetworkResourceID() override;
    void SetVariationResourceEntity(ZEntityRef entity) override;
    ZEntityRef GetVariationResourceEntity() override { return m_pVariationResourceEntity; }
    bool IsNetworkResourceLoaded() override;
    bool LoadNetworkResource() override;
    void UnloadNetworkResource() override;

    TResourcePtr<SNetworkResource> m_RuntimeNetworkResourcePreloaded;
    ZRuntimeResourceID m_RuntimeNetworkResourceID = ZRuntimeResourceID::FromUInt64(~0ull);
    ZEntityRef m_pVariationResourceEntity;
};

class ZChildNetworkSelectorEntity final : public ZEntityImpl, public IChildNetworkEntity {
public:
    explicit ZChildNetworkSelectorEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZChildNetworkSelectorEntity() override { m_aChildNetworks.Clear(); }

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZChildNetworkSelectorEntity>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;

    ZMorphemeNetworkInstance* CreateNetworkInstance(IVariationInstance* defaultVariation) override;
    SNetworkResource* GetNetworkResource() override;
    const TResourcePtr<SNetworkResource>& GetNetworkResourcePtr() override;
    ZString GetNetworkResourceName() override;
    ZRuntimeResourceID GetNetworkResourceID() override;
    void SetVariationResourceEntity(ZEntityRef) override {}
    ZEntityRef GetVariationResourceEntity() override;
    bool IsNetworkResourceLoaded() override;
    bool LoadNetworkResource() override;
    void UnloadNetworkResource() override;

    // The chosen child's index: -1 without a value entity or children; otherwise the value
    // clamped to the list.
    int32_t GetSelectedIndex();

    TEntityRef<IValueIntGet> m_rSelectedIndex;
    TArray<TEntityRef<ZChildNetworkEntity>> m_aChildNetworks;

private:
    IChildNetworkEntity* Selected();
};
