#include "game/ai/ZAIGridVantorMappingVolume.h"

#include "game/ai/ZQK5GridManager.h"
#include "runtime/core/math/Overlap.h"

ZAIGridVantorMappingVolume::ZAIGridVantorMappingVolume(const SEntityConstructionArgs& args) : ZBoundedEntity(args) {
    SetSpatialFlags(FLAG_IN_PARENT_BOUNDS, false);
}

ZAIGridVantorMappingVolume::~ZAIGridVantorMappingVolume() {
    // A volume destroyed while listed leaves no entry behind that names it.
    if (ZQK5GridManager* manager = ZQK5GridManager::GetInstance(); manager != nullptr)
        manager->RemoveMappingVolume(GetEntityRefDirect());
    m_rMappingPosition = ZEntityRef();
}

void ZAIGridVantorMappingVolume::Start() {
    MarkBaseHookCalled();
    if (ZQK5GridManager* manager = ZQK5GridManager::GetInstance(); manager != nullptr)
        manager->AddMappingVolume(GetEntityRefDirect(), this);
}

void ZAIGridVantorMappingVolume::Stop() {
    MarkBaseHookCalled();
    if (ZQK5GridManager* manager = ZQK5GridManager::GetInstance(); manager != nullptr)
        manager->RemoveMappingVolume(GetEntityRefDirect());
}

void ZAIGridVantorMappingVolume::GetChildrenBounds(float4& min, float4& max, uint8_t options, int32_t passThrough) {
    ZSpatialEntity::GetChildrenBounds(min, max, options, passThrough);
    const float4 half(m_vGlobalSize.x * 0.5f, m_vGlobalSize.y * 0.5f, m_vGlobalSize.z * 0.5f, 0.0f);
    min = _mm_min_ps(min, -half);
    max = _mm_max_ps(max, half);
}

bool ZAIGridVantorMappingVolume::ContainsPoint(const float4& point) {
    const SMatrix world = GetWorldMatrix();
    const SOrientedBox box{world.XAxis,          world.YAxis,          world.ZAxis,         world.Trans,
                           m_vGlobalSize.x * 0.5f, m_vGlobalSize.y * 0.5f, m_vGlobalSize.z * 0.5f};
    return box.ContainsPoint(point);
}
