#pragma once
// ZBoxVolumeEntity: the box trigger volume. A bounded entity whose extent is the box of size
// m_vGlobalSize centred on it (faces count as inside); it implements IBoxVolumeEntity. It never
// counts in its parent's children bounds (flag bit 15 cleared at construction).
#include "runtime/entity/ITriggerVolume.h"
#include "runtime/entity/ZBoundedEntity.h"
#include "runtime/resource/ZResourcePtr.h"

class ZBoxVolumeEntity : public ZBoundedEntity, public IBoxVolumeEntity {
public:
    explicit ZBoxVolumeEntity(const SEntityConstructionArgs& args);
    // Releases m_pHelper and frees the listeners (they are not told).
    ~ZBoxVolumeEntity() override;

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    // ZBoxVolumeEntity, ZBoundedEntity, ZSpatialEntity, IEntity at the entity; IBoxVolumeEntity and
    // ITriggerVolume at the interface.
    void* QueryInterface(TypeID type) override;

    // ZBoundedEntity's Init, then the bounds at once.
    void Init() override;
    void GetChildrenBounds(float4& min, float4& max, uint8_t options, int32_t passThrough) override;

    bool ContainsPoint(const float4& worldPoint) override;
    void GetLocalBox(float4& min, float4& max) override;
    void AddVolumeListener(const VolumeListener& listener) override { m_Listeners.Add(listener); }
    void RemoveVolumeListener(const VolumeListener& listener) override { m_Listeners.Remove(listener); }
    const SVector3& GetGlobalSize() override { return m_vGlobalSize; }

    // After m_vGlobalSize is stored: the listeners, then the bounds, then OnTransformChanged.
    void OnSizeChanged();

    static TypeID StaticTypeID() { return TypeOf<ZBoxVolumeEntity>(); }

    SVector3 m_vGlobalSize{0, 0, 0};
    bool m_bPositiveX = false;
    bool m_bNegativeX = false;
    bool m_bPositiveY = false;
    bool m_bNegativeY = false;
    bool m_bPositiveZ = false;
    bool m_bNegativeZ = false;
    ZVolumeListenerList m_Listeners;
    ZResourcePtr m_pHelper; // held and released only
};
