#pragma once
// The interfaces through which readers (particle modifiers, render post-filter parameters) reach
// curve entities: each hands out the key array of a curve (SCurveKey, ZCurve.h) and the entity's
// change event, which tells its listeners that a curve was replaced. A key array stays valid while
// the curve keeps it; a reader takes it again after the change event. Listeners take no argument.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/entity/IEntity.h"
#include "system/shared/ZCurve.h"

using CurveKeys = TArray<SCurveKey>;
using CurveChangedEvent = ZEvent<void()>;

class IFloatCurveEntity : public IComponentInterface {
public:
    // "m_Value".
    virtual const CurveKeys* GetCurve() = 0;
    virtual CurveChangedEvent* GetChangedEvent() = 0;
    static TypeID StaticTypeID() { return TypeOf<IFloatCurveEntity>(); }
};

class IFloat3CurvesEntity : public IComponentInterface {
public:
    // "m_Curve0", "m_Curve1", "m_Curve2".
    virtual const CurveKeys* GetCurve() = 0;
    virtual const CurveKeys* GetCurve1() = 0;
    virtual const CurveKeys* GetCurve2() = 0;
    virtual CurveChangedEvent* GetChangedEvent() = 0;
    static TypeID StaticTypeID() { return TypeOf<IFloat3CurvesEntity>(); }
};

class IRemapCurveEntity : public IComponentInterface {
public:
    // "m_Remap".
    virtual const CurveKeys* GetCurve() = 0;
    virtual CurveChangedEvent* GetChangedEvent() = 0;
    static TypeID StaticTypeID() { return TypeOf<IRemapCurveEntity>(); }
};

class IMiddleGrayCurveEntity : public IComponentInterface {
public:
    // "m_Remap".
    virtual const CurveKeys* GetCurve() = 0;
    virtual CurveChangedEvent* GetChangedEvent() = 0;
    static TypeID StaticTypeID() { return TypeOf<IMiddleGrayCurveEntity>(); }
};

class IColorCorrectionCurvesEntity : public IComponentInterface {
public:
    // The key array of curve index (0 "m_Grey", 1 "m_RedOfRed", 2 "m_GreenOfRed" ... 9
    // "m_BlueOfBlue"), as the entity last published it; null before its Init and for an index
    // outside 0 to 9.
    virtual const CurveKeys* GetCurve(int32_t index) = 0;
    virtual CurveChangedEvent* GetChangedEvent() = 0;
    static TypeID StaticTypeID() { return TypeOf<IColorCorrectionCurvesEntity>(); }
};

// The query-interface table of a curve entity: the class and IEntity at the entity, its interface
// at its part.
template <typename C, typename I>
void* QueryCurveEntityInterface(C* object, TypeID type) {
    const intptr_t part = reinterpret_cast<intptr_t>(static_cast<I*>(object)) - reinterpret_cast<intptr_t>(object);
    const SInterfaceTableEntry interfaces[] = {{TypeOf<C>(), 0}, {TypeOf<IEntity>(), 0}, {TypeOf<I>(), part}, {nullptr, 0}};
    return QueryInterfaceTable(object, interfaces, type);
}

// Assigns source to target unless their keys are already equal (then the target keeps its key
// array, and readers' pointers stay valid). True when the curve changed.
bool AssignCurve(ZCurve& target, const ZCurve& source);
