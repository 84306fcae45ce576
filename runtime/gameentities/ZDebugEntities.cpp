#include "runtime/gameentities/ZDebugEntities.h"

#include "runtime/core/config/Crc32.h"
#include "runtime/core/config/ZConfigCommand.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/localization/EntityClassDescription.h"

void* ZDebugSpatialEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

ZDebugShapeEntity::ZDebugShapeEntity(const SEntityConstructionArgs& args) : ZDebugSpatialEntity(args) {
    SetSpatialFlags(FLAG_IN_PARENT_BOUNDS, false);
}

void ZDebugShapeEntity::OnColor(const SColorRGB& color) {
    m_Color.r = color.r;
    m_Color.g = color.g;
    m_Color.b = color.b;
}

void* ZDebugBoxEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }
void* ZDebugSphereEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }
void* ZDebugCircleEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }
void* ZDebugPlaneEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }
void* ZDebugCylinderEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }
void* ZDebugLineEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }
void* ZDebugTextEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }
void* ZDebugGizmoEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }
void* ZDebugVariableEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZDebugTextEntity::Init() {
    ZDebugShapeEntity::Init();
    UpdatePropertyId();
}

void ZDebugTextEntity::UpdatePropertyId() {
    m_nPropertyId = m_sPropertyName.IsEmpty() ? kNoProperty : Crc32(m_sPropertyName.CStr(), m_sPropertyName.Length());
}

void ZDebugVariableEntity::OnSetValue(const ZVariantRef* value, uint32_t) {
    if (m_DebugVariableName.IsEmpty() || value == nullptr || value->IsEmpty()) return;
    const ZString text = value->ToString();
    ExecuteConfigCommand(m_DebugVariableName.CStr(), text.CStr());
}
