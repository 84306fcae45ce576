#pragma once
// IPrimitivesProvider and IPrimitivesListener: how shape entities hand their geometry to the
// renderer, and how the renderer hears that it changed.
//
// A provider writes its triangles into a primitive stream: a float4 array into which each list of
// triangles goes as a header of four 32-bit words (5, the array's element count before the list,
// 5, the number of triangles), then the list's box minimum and maximum, then three float4
// positions per triangle (AddTriangleList). The entity's own IPrimitivesListener, when it has one,
// is told after the geometry changed.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/float4.h"
#include "runtime/core/module/IComponentInterface.h"

struct ZPrimitiveStream {
    TArray<float4> m_aData;
};

// Appends one triangle list (positions: three per triangle) with its box. Fewer than three
// positions append nothing.
void AddTriangleList(ZPrimitiveStream& stream, const float4* positions, uint32_t count, const float4& min,
                     const float4& max);

class IPrimitivesProvider : public IComponentInterface {
public:
    virtual void BuildPrimitives(ZPrimitiveStream& stream) = 0;

    static TypeID StaticTypeID() { return TypeOf<IPrimitivesProvider>(); }
};

class IPrimitivesListener : public IComponentInterface {
public:
    virtual void OnPrimitivesChanged() = 0;

    static TypeID StaticTypeID() { return TypeOf<IPrimitivesListener>(); }
};
