#pragma once
// ZSphereVolumeEntity: the sphere trigger volume. A bounded entity whose extent is the box around
// a sphere of radius m_fRadius in its world rotation; a point is inside when its distance to the
// centre is below the radius (a point on the surface is outside).
#include "runtime/entity/ITriggerVolume.h"
#include "runtime/entity/ZBoundedEntity.h"
#include "runtime/resource/ZResourcePtr.h"

class ZSphereVolumeEntity : public ZBoundedEntity, public ITriggerVolume {
public:
    explicit ZSphereVolumeEntity(const SEntityConstructionArgs& args);
    // Releases m_pHelper and frees the listeners (they are not told).
    ~ZSphereVolumeEntity() override;

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    // ZSphereVolumeEntity, ZBoundedEntity, ZSpatialEntity, IEntity at the entity; ITriggerVolume at
    // the interface.
    void* QueryInterface(TypeID type) override;

    // ZBoundedEntity's Init, then the bounds at once.
    void Init() override;
    void GetChildrenBounds(float4& min, float4& max, uint8_t options, int32_t passThrough) override;

    bool ContainsPoint(const float4& worldPoint) override;
    void GetLocalBox(float4& min, float4& max) override;
    void AddVolumeListener(const VolumeListener& listener) override { m_Listeners.Add(listener); }
    void RemoveVolumeListener(const VolumeListener& listener) override { m_Listeners.Remove(listener); }

    // After m_fRadius is stored: the listeners, then the bounds.
    void OnRadiusChanged();

    static TypeID StaticTypeID() { return TypeOf<ZSphereVolumeEntity>(); }

    float m_fRadius = 0.0f;
    ZVolumeListenerList m_Listeners;
    ZResourcePtr m_pHelper; // held and released only
};
