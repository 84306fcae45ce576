#include "runtime/entity/IPrimitivesProvider.h"

#include <bit>

void AddTriangleList(ZPrimitiveStream& stream, const float4* positions, uint32_t count, const float4& min,
                     const float4& max) {
    const uint32_t triangles = count / 3;
    if (positions == nullptr || triangles == 0) return;
    const uint32_t before = stream.m_aData.Size();
    stream.m_aData.Reserve(before + 3 + triangles * 3);
    stream.m_aData.PushBack(float4(std::bit_cast<float>(5u), std::bit_cast<float>(before), std::bit_cast<float>(5u),
                                   std::bit_cast<float>(triangles)));
    stream.m_aData.PushBack(min);
    stream.m_aData.PushBack(max);
    for (uint32_t i = 0; i < triangles * 3; ++i) stream.m_aData.PushBack(positions[i]);
}
