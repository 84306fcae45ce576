#pragma once
// The camera entity: a renderable entity whose view looks along its minus Z axis (world up is +Z),
// with a perspective projection (vertical field of view in degrees, aspect ratio, near and far) or an
// orthographic one. What the rest of the program needs of it so far: the projection's values and the
// switches between the projections. Cameras do not count in their parent's bounds.
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"
#include "runtime/render/ZRenderableEntity.h"

class ICameraEntity : public IComponentInterface {
public:
    virtual float GetAspectRatio() = 0;
    virtual float GetFarPlane() = 0;
    // Degrees; 0 while the camera is in its orthographic mode.
    virtual float GetFieldOfView() = 0;
    virtual float GetNearPlane() = 0;
    virtual bool IsOrthographic() = 0;
    // Switches to a perspective projection: field of view in radians, aspect, near, far.
    virtual void SetPerspective(float fieldOfViewRadians, float aspect, float nearPlane, float farPlane) = 0;

    static TypeID StaticTypeID() { return TypeOf<ICameraEntity>(); }
};

class ZCameraEntity : public ZRenderableEntity, public ICameraEntity {
public:
    explicit ZCameraEntity(const SEntityConstructionArgs& args);

    ZVariantRef GetTypedSelf() override;
    void* QueryInterface(TypeID type) override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }

    float GetAspectRatio() override { return m_fAspectWByH; }
    float GetFarPlane() override { return m_fFarZ; }
    float GetFieldOfView() override { return m_bOrthographic ? 0.0f : m_fFovYDeg; }
    float GetNearPlane() override { return m_fNearZ; }
    bool IsOrthographic() override { return m_bOrthographic; }
    void SetPerspective(float fieldOfViewRadians, float aspect, float nearPlane, float farPlane) override;

    // Sets the field of view in degrees (nothing when unchanged) and updates the projection.
    void SetFieldOfView(float degrees);
    // Switches to the orthographic projection.
    void SetOrthographic(bool orthographic);
    // How often the projection was rebuilt.
    uint32_t GetProjectionUpdates() const { return m_nProjectionUpdates; }

    static TypeID StaticTypeID() { return TypeOf<ZCameraEntity>(); }

    float m_fFovYDeg = 60.0f;
    float m_fAspectWByH = 16.0f / 9.0f;
    float m_fNearZ = 0.1f;
    float m_fFarZ = 1000.0f;
    bool m_bOrthographic = false;

private:
    void UpdateProjection();

    uint32_t m_nProjectionUpdates = 0;
};

// Registers ICameraEntity, ZCameraEntity (with its projection properties) and TEntityRef<ZCameraEntity>
// (once; the renderable entity's types first).
void RegisterCameraEntityTypes();
