#pragma once
// The debug draw entities: shapes and texts that level designers place to visualise volumes and
// values. They only hold their description (nothing in the game draws them; tools read their
// properties). The shapes derive from ZDebugSpatialEntity and have no bounds. ZDebugVariableEntity
// is the one with an effect: its "SetValue" sets a configuration variable.
#include <cstdint>

#include "runtime/core/math/SColor.h"
#include "runtime/core/math/SVector.h"
#include "runtime/core/string/ZString.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/resource/ZResourcePtr.h"

class IBoxVolumeEntity;
class ZSphereVolumeEntity;

// The draw-layer and alignment enumerations' types (their values are in the registration).
enum EDebugSpatialDrawLayer : int32_t {};
enum EDebugGizmoDrawLayer : int32_t {};
enum EDebugTextHorizontalAlignment : int32_t {};
enum EDebugTextVerticalAlignment : int32_t {};

class ZDebugSpatialEntity : public ZSpatialEntity {
public:
    explicit ZDebugSpatialEntity(const SEntityConstructionArgs& args) : ZSpatialEntity(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZDebugSpatialEntity>(), this); }
    void* QueryInterface(TypeID type) override;
    static TypeID StaticTypeID() { return TypeOf<ZDebugSpatialEntity>(); }

    bool m_bSelectVisibleOnly = false;
    bool m_bTransparencyDisablesZBuffer = false;
    EDebugSpatialDrawLayer m_eDrawLayer{};
};

// The shapes: the has-bounds flag cleared at construction; "Color" writes red, green and blue of
// m_Color (its alpha stays).
class ZDebugShapeEntity : public ZDebugSpatialEntity {
public:
    explicit ZDebugShapeEntity(const SEntityConstructionArgs& args);
    void OnColor(const SColorRGB& color);

    SColorRGBA m_Color = {1.0f, 1.0f, 1.0f, 1.0f};
};

class ZDebugBoxEntity : public ZDebugShapeEntity {
public:
    explicit ZDebugBoxEntity(const SEntityConstructionArgs& args) : ZDebugShapeEntity(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZDebugBoxEntity>(), this); }
    void* QueryInterface(TypeID type) override;
    void OnSizeX(float value) { m_vGlobalSize.x = value; }
    void OnSizeY(float value) { m_vGlobalSize.y = value; }
    void OnSizeZ(float value) { m_vGlobalSize.z = value; }
    static TypeID StaticTypeID() { return TypeOf<ZDebugBoxEntity>(); }

    SVector3 m_vGlobalSize = {1.0f, 1.0f, 1.0f};
    bool m_bWireframe = false;
    TEntityRef<IBoxVolumeEntity> m_rBoxVolume;
};

class ZDebugSphereEntity : public ZDebugShapeEntity {
public:
    explicit ZDebugSphereEntity(const SEntityConstructionArgs& args) : ZDebugShapeEntity(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZDebugSphereEntity>(), this); }
    void* QueryInterface(TypeID type) override;
    void OnRadius(float value) { m_fRadius = value; }
    static TypeID StaticTypeID() { return TypeOf<ZDebugSphereEntity>(); }

    float m_fRadius = 1.0f;
    bool m_bWireframe = true;
    uint32_t m_nSegments = 20;
    TEntityRef<ZSphereVolumeEntity> m_rSphereVolume;
};

class ZDebugCircleEntity : public ZDebugShapeEntity {
public:
    explicit ZDebugCircleEntity(const SEntityConstructionArgs& args) : ZDebugShapeEntity(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZDebugCircleEntity>(), this); }
    void* QueryInterface(TypeID type) override;
    void OnRadius(float value) { m_fRadius = value; }
    static TypeID StaticTypeID() { return TypeOf<ZDebugCircleEntity>(); }

    float m_fRadius = 1.0f;
    bool m_bWireframe = true;
    uint32_t m_nSegments = 20;
};

class ZDebugPlaneEntity : public ZDebugShapeEntity {
public:
    explicit ZDebugPlaneEntity(const SEntityConstructionArgs& args) : ZDebugShapeEntity(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZDebugPlaneEntity>(), this); }
    void* QueryInterface(TypeID type) override;
    void OnSize(const SVector2& size) { m_vSize = size; }
    static TypeID StaticTypeID() { return TypeOf<ZDebugPlaneEntity>(); }

    SVector2 m_vSize = {1.0f, 1.0f};
    bool m_bWireframe = false;
};

class ZDebugCylinderEntity : public ZDebugShapeEntity {
public:
    explicit ZDebugCylinderEntity(const SEntityConstructionArgs& args) : ZDebugShapeEntity(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZDebugCylinderEntity>(), this); }
    void* QueryInterface(TypeID type) override;
    void OnHeight(float value) { m_fHeight = value; }
    void OnRadiusX(float value) { m_fRadiusX = value; }
    void OnRadiusY(float value) { m_fRadiusY = value; }
    static TypeID StaticTypeID() { return TypeOf<ZDebugCylinderEntity>(); }

    uint32_t m_nSegments = 20;
    float m_fHeight = 1.0f;
    float m_fRadiusX = 1.0f;
    float m_fRadiusY = 1.0f;
    bool m_bWireframe = false;
};

class ZDebugLineEntity : public ZDebugShapeEntity {
public:
    explicit ZDebugLineEntity(const SEntityConstructionArgs& args) : ZDebugShapeEntity(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZDebugLineEntity>(), this); }
    void* QueryInterface(TypeID type) override;
    static TypeID StaticTypeID() { return TypeOf<ZDebugLineEntity>(); }

    SVector3 m_vEndPoint = {0.0f, 0.0f, 0.0f};
    float m_fArrowSize = 0.0f;
    float m_fLineThickness = 0.0f;
    bool m_bArrowEnd = false;
    bool m_bArrowStart = false;
};

// Also keeps the property id of m_sPropertyName (its CRC-32, or all ones for an empty name),
// computed at initialisation and whenever the name is set: with m_rEntity it names a property of
// another entity whose value a debug display shows.
class ZDebugTextEntity : public ZDebugShapeEntity {
public:
    static constexpr uint32_t kNoProperty = 0xFFFFFFFFu;

    explicit ZDebugTextEntity(const SEntityConstructionArgs& args) : ZDebugShapeEntity(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZDebugTextEntity>(), this); }
    void* QueryInterface(TypeID type) override;
    void Init() override;
    void UpdatePropertyId();
    uint32_t GetPropertyId() const { return m_nPropertyId; }
    static TypeID StaticTypeID() { return TypeOf<ZDebugTextEntity>(); }

    float m_fFontHeight = 1.0f;
    ZString m_Text;
    EDebugTextHorizontalAlignment m_eHorizontalAlignment{};
    EDebugTextVerticalAlignment m_eVerticalAlignment{};
    bool m_bScreenAlign = false;
    ZEntityRef m_rEntity;
    ZString m_sPropertyName;

private:
    uint32_t m_nPropertyId = kNoProperty;
};

class ZDebugGizmoEntity : public ZSpatialEntity {
public:
    explicit ZDebugGizmoEntity(const SEntityConstructionArgs& args) : ZSpatialEntity(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZDebugGizmoEntity>(), this); }
    void* QueryInterface(TypeID type) override;
    // One more operation after the spatial entity's: nothing.
    virtual void OnGizmoDrawn() {}
    static TypeID StaticTypeID() { return TypeOf<ZDebugGizmoEntity>(); }

    bool m_bSelectVisibleOnly = false;
    EDebugGizmoDrawLayer m_eDrawLayer{};
    ZResourcePtr m_GizmoGeomRID; // released by the destructor
};

// "SetValue" (any typed value): when m_DebugVariableName is set, the configuration variable or console
// command of that name is set or run with the value's text; a name that matches none does nothing.
class ZDebugVariableEntity : public ZEntityImpl {
public:
    explicit ZDebugVariableEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZDebugVariableEntity>(), this); }
    void* QueryInterface(TypeID type) override;
    void OnSetValue(const ZVariantRef* value, uint32_t);
    static TypeID StaticTypeID() { return TypeOf<ZDebugVariableEntity>(); }

    ZString m_DebugVariableName;
};
