#include "runtime/gameentities/ZPrimitiveArrowEntity.h"

#include <algorithm>

#include "runtime/core/config/Crc32.h"
#include "runtime/localization/EntityClassDescription.h"

ZPrimitiveArrowEntity::ZPrimitiveArrowEntity(const SEntityConstructionArgs& args) : ZSpatialEntity(args) {
    SMatrix world = GetWorldMatrix();
    world.XAxis = float4(1.0f, 0.0f, 0.0f, 0.0f);
    world.YAxis = float4(0.0f, 0.0f, -1.0f, 0.0f);
    world.ZAxis = float4(0.0f, 1.0f, 0.0f, 0.0f);
    SetWorldMatrix(world);
}

void* ZPrimitiveArrowEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZPrimitiveArrowEntity::GetChildrenBounds(float4& min, float4& max, uint8_t options, int32_t passThrough) {
    ZSpatialEntity::GetChildrenBounds(min, max, options, passThrough);
    min = float4(std::min(min.x, -m_vSize.x), std::min(min.y, -m_vSize.y), std::min(min.z, -m_vSize.z), std::min(min.w, -1.0f));
    max = float4(std::max(max.x, m_vSize.x), std::max(max.y, m_vSize.y), std::max(max.z, m_vSize.z), std::max(max.w, 1.0f));
}

void* ZLocalGridAspect::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void* ZGetEntity_ToSignal::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZGetEntity_ToSignal::OnGet() {
    const ZEntityRef entity = m_Entity;
    const ZVariantRef argument(entity);
    SignalOutputPin(Crc32Of("Out"), &argument);
}

void* ZGetSpatialEntity_ToSignal::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZGetSpatialEntity_ToSignal::OnGet() {
    const TEntityRef<ZSpatialEntity> entity = m_Entity;
    const ZVariantRef argument(entity);
    SignalOutputPin(Crc32Of("Out"), &argument);
}
