#pragma once
// Small entities of the module that carry data or hand references on:
//   ZPrimitiveArrowEntity  marks a direction: at construction it turns to the rows (1, 0, 0),
//                          (0, 0, -1), (0, 1, 0) at its position; its children bounds reach at least
//                          m_vSize each way. Nothing in the runtime draws it.
//   ZLocalGridAspect       a grid size for tools (m_fGridSize, 1.0 at construction).
//   ZGetEntity_ToSignal, ZGetSpatialEntity_ToSignal
//                          "Get" signals "Out" with m_Entity.
#include "runtime/core/math/SColor.h"
#include "runtime/core/math/SVector.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZSpatialEntity.h"

class ZPrimitiveArrowEntity : public ZSpatialEntity {
public:
    explicit ZPrimitiveArrowEntity(const SEntityConstructionArgs& args);
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZPrimitiveArrowEntity>(), this); }
    void* QueryInterface(TypeID type) override;
    void GetChildrenBounds(float4& min, float4& max, uint8_t options, int32_t passThrough) override;
    static TypeID StaticTypeID() { return TypeOf<ZPrimitiveArrowEntity>(); }

    SColorRGB m_Color = {1.0f, 1.0f, 1.0f};
    SVector3 m_vSize = {1.0f, 1.0f, 1.0f};
};

class ZLocalGridAspect : public ZEntityImpl {
public:
    explicit ZLocalGridAspect(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZLocalGridAspect>(), this); }
    void* QueryInterface(TypeID type) override;
    static TypeID StaticTypeID() { return TypeOf<ZLocalGridAspect>(); }

    float m_fGridSize = 1.0f;
};

class ZGetEntity_ToSignal : public ZEntityImpl {
public:
    explicit ZGetEntity_ToSignal(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZGetEntity_ToSignal>(), this); }
    void* QueryInterface(TypeID type) override;
    void OnGet();
    static TypeID StaticTypeID() { return TypeOf<ZGetEntity_ToSignal>(); }

    ZEntityRef m_Entity;
};

class ZGetSpatialEntity_ToSignal : public ZEntityImpl {
public:
    explicit ZGetSpatialEntity_ToSignal(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZGetSpatialEntity_ToSignal>(), this); }
    void* QueryInterface(TypeID type) override;
    void OnGet();
    static TypeID StaticTypeID() { return TypeOf<ZGetSpatialEntity_ToSignal>(); }

    TEntityRef<ZSpatialEntity> m_Entity;
};
