#include "runtime/gameentities/ZActuatorMoveEntity.h"

#include "runtime/localization/EntityClassDescription.h"

void* ZActuatorMoveEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZActuatorMoveEntity::OnValue(float value) {
    ZSpatialEntity* entity = m_Entity.GetRawPointer();
    ZSpatialEntity* first = m_Source1.GetRawPointer();
    ZSpatialEntity* second = m_Source2.GetRawPointer();
    if (entity == nullptr || first == nullptr || second == nullptr) return;
    entity->UpdateWorldTransform();
    first->UpdateWorldTransform();
    second->UpdateWorldTransform();
    const float4 p1 = first->GetWorldPosition();
    const float4 p2 = second->GetWorldPosition();
    SMatrix world = entity->GetWorldMatrix();
    world.Trans = float4(p1.x + (p2.x - p1.x) * value, p1.y + (p2.y - p1.y) * value, p1.z + (p2.z - p1.z) * value, 1.0f);
    entity->SetWorldMatrix(world);
}
