#pragma once
// IPrimitivesProvider and IPrimitivesListener: how shape entities hand their geometry to the
// renderer, and how the renderer hears that it changed.
//
// A provider appends its triangles to a primitive shape list (SPrimitiveShapeList) as one list of
// triangles: a header (type 5, the data's element count before the list, 5, the number of
// triangles), then the list's box minimum and maximum and three float4 positions per triangle in
// the entity's own space. The entity's own IPrimitivesListener, when it has one, is told after its
// geometry changed.
#include "runtime/core/math/SPrimitiveShapeList.h"
#include "runtime/core/module/IComponentInterface.h"

class IPrimitivesProvider : public IComponentInterface {
public:
    virtual void BuildPrimitives(SPrimitiveShapeList& stream) = 0;

    static TypeID StaticTypeID() { return TypeOf<IPrimitivesProvider>(); }
};

class IPrimitivesListener : public IComponentInterface {
public:
    virtual void OnPrimitivesChanged() = 0;

    static TypeID StaticTypeID() { return TypeOf<IPrimitivesListener>(); }
};
