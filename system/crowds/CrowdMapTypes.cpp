// The reflected types of "System.Crowds".
#include <cstring>

#include "runtime/core/reflection/TypeRegistration.h"
#include "system/crowds/SCrowdMapData.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

using CellBytes = uint8_t[128];

// The 128 cell bytes of a block: a plain value of 128 bytes (zeroed, copied and compared whole).
void CellBytesConstruct(void* value) { std::memset(value, 0, sizeof(CellBytes)); }
void CellBytesCopy(void* destination, const void* source) { std::memmove(destination, source, sizeof(CellBytes)); }
bool CellBytesEquals(const void* a, const void* b) { return std::memcmp(a, b, sizeof(CellBytes)) == 0; }
constexpr STypeOperations kCellBytesOperations = {&CellBytesConstruct, &CellBytesCopy, nullptr, &CellBytesCopy,
                                                  &CellBytesEquals,    nullptr,        nullptr, nullptr,
                                                  nullptr,             nullptr};

constinit STypeNameBuffer s_CellBytesName("TFixedArray<uint8,128>");
constinit ZTypeInfo s_CellBytesType = ZTypeInfo{&kCellBytesOperations, 128, 1, 0, s_CellBytesName.m_szName,
                                                TypeOf<CellBytes>(), nullptr, nullptr};

constinit STypeNameBuffer s_GridPointName("ZCrowdGridPoint");
constinit STypeMember s_aGridPointMembers[] = {
    VANTOR_TYPE_MEMBER(ZCrowdGridPoint, m_nHeightOffset),
    VANTOR_TYPE_MEMBER(ZCrowdGridPoint, m_nOnNavGrid),
};
constinit ZClassTypeInfo s_GridPointType = MakeClassTypeInfo<ZCrowdGridPoint>(s_GridPointName, s_aGridPointMembers);

constinit STypeNameBuffer s_CellsName("SCrowdCells");
constinit STypeMember s_aCellsMembers[] = {
    MakeTypeMember("m_cells", TypeOf<CellBytes>(), int64_t(offsetof(SCrowdCells, m_cells))),
};
constinit ZClassTypeInfo s_CellsType = MakeClassTypeInfo<SCrowdCells>(s_CellsName, s_aCellsMembers);

constinit STypeNameBuffer s_FlowChannelName("SCrowdFlowChannel");
constinit STypeMember s_aFlowChannelMembers[] = {
    VANTOR_TYPE_MEMBER(SCrowdFlowChannel, m_aFlowVectorIndex),
    VANTOR_TYPE_MEMBER(SCrowdFlowChannel, m_aFlowCost),
};
constinit ZClassTypeInfo s_FlowChannelType =
    MakeClassTypeInfo<SCrowdFlowChannel>(s_FlowChannelName, s_aFlowChannelMembers);

constinit STypeNameBuffer s_MapDataName("SCrowdMapData");
constinit STypeMember s_aMapDataMembers[] = {
    VANTOR_TYPE_MEMBER(SCrowdMapData, m_nVersion),
    VANTOR_TYPE_MEMBER(SCrowdMapData, m_vCellConsts),
    VANTOR_TYPE_MEMBER(SCrowdMapData, m_nGridSizeX),
    VANTOR_TYPE_MEMBER(SCrowdMapData, m_nGridSizeY),
    VANTOR_TYPE_MEMBER(SCrowdMapData, m_nCellSizeX),
    VANTOR_TYPE_MEMBER(SCrowdMapData, m_nCellSizeY),
    VANTOR_TYPE_MEMBER(SCrowdMapData, m_GridMap),
    VANTOR_TYPE_MEMBER(SCrowdMapData, m_fGridMapHeightOffsetsScale),
    VANTOR_TYPE_MEMBER(SCrowdMapData, m_fGridMapHeightOffsetsBias),
    VANTOR_TYPE_MEMBER(SCrowdMapData, m_CellFlags),
    VANTOR_TYPE_MEMBER(SCrowdMapData, m_CellGroups),
    VANTOR_TYPE_MEMBER(SCrowdMapData, m_nGroupFlowStartChannel),
    VANTOR_TYPE_MEMBER(SCrowdMapData, m_aFlowChannels),
    VANTOR_TYPE_MEMBER(SCrowdMapData, m_nGridCellSize),
    VANTOR_TYPE_MEMBER(SCrowdMapData, m_mObjectToWorld),
    VANTOR_TYPE_MEMBER(SCrowdMapData, m_vGlobalSize),
    VANTOR_TYPE_MEMBER(SCrowdMapData, m_nGridGeneratorOffset),
};
constinit ZClassTypeInfo s_MapDataType = MakeClassTypeInfo<SCrowdMapData>(s_MapDataName, s_aMapDataMembers);

constinit TTemplateTypeNameBuffer<1> s_UInt16ArrayName("TArray", TypeOf<uint16_t>());
constinit ZArrayTypeInfo s_UInt16ArrayType = MakeArrayTypeInfo<uint16_t>(s_UInt16ArrayName);
constinit TTemplateTypeNameBuffer<1> s_GridPointArrayName("TArray", TypeOf<ZCrowdGridPoint>());
constinit ZArrayTypeInfo s_GridPointArrayType = MakeArrayTypeInfo<ZCrowdGridPoint>(s_GridPointArrayName);
constinit TTemplateTypeNameBuffer<1> s_CellsArrayName("TArray", TypeOf<SCrowdCells>());
constinit ZArrayTypeInfo s_CellsArrayType = MakeArrayTypeInfo<SCrowdCells>(s_CellsArrayName);
constinit TTemplateTypeNameBuffer<1> s_FlowChannelArrayName("TArray", TypeOf<SCrowdFlowChannel>());
constinit ZArrayTypeInfo s_FlowChannelArrayType = MakeArrayTypeInfo<SCrowdFlowChannel>(s_FlowChannelArrayName);

} // namespace

#pragma GCC diagnostic pop

void RegisterCrowdMapTypes() {
    RegisterTypesOnce({
        &s_CellBytesType,   &s_GridPointType,       &s_CellsType,           &s_FlowChannelType, &s_UInt16ArrayType,
        &s_GridPointArrayType, &s_CellsArrayType,   &s_FlowChannelArrayType, &s_MapDataType,
    });
}
