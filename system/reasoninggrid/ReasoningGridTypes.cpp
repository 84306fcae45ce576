// The reflected types of "System.Reasoninggrid".
#include "runtime/core/reflection/TypeRegistration.h"
#include "system/reasoninggrid/SReasoningGrid.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

constinit STypeNameBuffer s_PropertiesName("SGProperties");
constinit STypeMember s_aPropertiesMembers[] = {
    VANTOR_TYPE_MEMBER(SGProperties, vMin),         VANTOR_TYPE_MEMBER(SGProperties, vMax),
    VANTOR_TYPE_MEMBER(SGProperties, nGridWidth),   VANTOR_TYPE_MEMBER(SGProperties, fGridSpacing),
    VANTOR_TYPE_MEMBER(SGProperties, nVisibilityRange),
};
constinit ZClassTypeInfo s_PropertiesType = MakeClassTypeInfo<SGProperties>(s_PropertiesName, s_aPropertiesMembers);

constinit STypeNameBuffer s_WaypointName("SGWaypoint");
constinit STypeMember s_aWaypointMembers[] = {
    VANTOR_TYPE_MEMBER(SGWaypoint, nNeighbor0), VANTOR_TYPE_MEMBER(SGWaypoint, nNeighbor1),
    VANTOR_TYPE_MEMBER(SGWaypoint, nNeighbor2), VANTOR_TYPE_MEMBER(SGWaypoint, nNeighbor3),
    VANTOR_TYPE_MEMBER(SGWaypoint, nNeighbor4), VANTOR_TYPE_MEMBER(SGWaypoint, nNeighbor5),
    VANTOR_TYPE_MEMBER(SGWaypoint, nNeighbor6), VANTOR_TYPE_MEMBER(SGWaypoint, nNeighbor7),
    VANTOR_TYPE_MEMBER(SGWaypoint, vPos),       VANTOR_TYPE_MEMBER(SGWaypoint, nVisionDataOffset),
    VANTOR_TYPE_MEMBER(SGWaypoint, nLayerIndex),
};
constinit ZClassTypeInfo s_WaypointType = MakeClassTypeInfo<SGWaypoint>(s_WaypointName, s_aWaypointMembers);

constinit TTemplateTypeNameBuffer<1> s_WaypointArrayName("TArray", TypeOf<SGWaypoint>());
constinit ZArrayTypeInfo s_WaypointArrayType = MakeArrayTypeInfo<SGWaypoint>(s_WaypointArrayName);

constinit STypeNameBuffer s_GridName("SReasoningGrid");
constinit STypeMember s_aGridMembers[] = {
    VANTOR_TYPE_MEMBER(SReasoningGrid, m_WaypointList),      VANTOR_TYPE_MEMBER(SReasoningGrid, m_LowVisibilityBits),
    VANTOR_TYPE_MEMBER(SReasoningGrid, m_HighVisibilityBits), VANTOR_TYPE_MEMBER(SReasoningGrid, m_Properties),
    VANTOR_TYPE_MEMBER(SReasoningGrid, m_nNodeCount),        VANTOR_TYPE_MEMBER(SReasoningGrid, m_pVisibilityData),
    VANTOR_TYPE_MEMBER(SReasoningGrid, m_deadEndData),
};

// The grid's own operations: construct, copy-construct, copy-assign and destruct only.
void GridConstruct(void* value) { new (value) SReasoningGrid(); }
void GridCopyConstruct(void* destination, const void* source) {
    new (destination) SReasoningGrid(*static_cast<const SReasoningGrid*>(source));
}
void GridDestruct(void* value) { static_cast<SReasoningGrid*>(value)->~SReasoningGrid(); }
void GridAssign(void* destination, const void* source) {
    if (destination != source) *static_cast<SReasoningGrid*>(destination) = *static_cast<const SReasoningGrid*>(source);
}
constexpr STypeOperations kGridOperations = {&GridConstruct, &GridCopyConstruct, &GridDestruct, &GridAssign, nullptr,
                                             nullptr,        nullptr,            nullptr,       nullptr,     nullptr};
constinit ZClassTypeInfo s_GridType = MakeClassTypeInfo<SReasoningGrid>(s_GridName, s_aGridMembers, &kGridOperations);

} // namespace

#pragma GCC diagnostic pop

void RegisterReasoningGridTypes() {
    RegisterTypesOnce({&s_PropertiesType, &s_WaypointType, &s_WaypointArrayType, &s_GridType});
}
