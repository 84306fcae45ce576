#pragma once
// Scene entities that hand anim set variations to networks: ZVariationResourceEntity exposes one
// variation resource, ZVariationListEntity one of a list of variation entities chosen by an index.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZEvent.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/morpheme/ZAnimSetVariation.h"

class IVariationResourceEntity : public IComponentInterface {
public:
    ~IVariationResourceEntity() override = default;
    virtual bool IsResourceReady() = 0;
    virtual IVariationInstance* GetVariation() = 0;
    // Raised (with the raising entity's reference) whenever GetVariation may answer differently.
    virtual ZEvent<void(const ZEntityRef&)>& GetChangedEvent() = 0;
    static TypeID StaticTypeID() { return TypeOf<IVariationResourceEntity>(); }
};

class ZVariationResourceEntity final : public ZEntityImpl, public IVariationResourceEntity {
public:
    explicit ZVariationResourceEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZVariationResourceEntity() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZVariationResourceEntity>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;
    void Init() override;

    bool IsResourceReady() override;
    IVariationInstance* GetVariation() override;
    ZEvent<void(const ZEntityRef&)>& GetChangedEvent() override { return m_ChangedEvent; }
    void OnVariationResourceChanged();

    TResourcePtr<ZAnimSetVariation> m_VariationResourceID;
    ZEvent<void(const ZEntityRef&)> m_ChangedEvent;
};

class ZVariationListEntity final : public IVariationResourceEntity, public ZEntityImpl {
public:
    explicit ZVariationListEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZVariationListEntity() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZVariationListEntity>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;
    void Init() override;

    bool IsResourceReady() override;
    IVariationInstance* GetVariation() override;
    ZEvent<void(const ZEntityRef&)>& GetChangedEvent() override { return m_ChangedEvent; }
    void OnCurrentIndexChanged();
    void OnEntryChanged(const ZEntityRef& entry);

    TArray<TEntityRef<IVariationResourceEntity>> m_VariationList;
    int32_t m_nCurVariationIndex = 0;
    ZEvent<void(const ZEntityRef&)> m_ChangedEvent;

private:
    void ClampIndex();
    bool m_bListening = false;
};
