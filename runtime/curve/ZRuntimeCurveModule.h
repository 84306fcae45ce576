#pragma once
// The module "Runtime.Curve": five small entity classes that hold curves for the entities that read
// them (ZFloatCurveEntity, ZFloat3CurvesEntity, ZDepthRemapCurveEntity, ZMiddleGrayCurveEntity,
// ZColorCorrectionCurvesEntity). Its component registration registers their ten reflected types
// (the classes, then their interfaces) and nothing else: no installer, no component.
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZRuntimeCurveModule final : public ZSimpleModuleBase {
public:
    ZRuntimeCurveModule();
    void RegisterComponents() override;
};

// The module's reflected types (each description filled once; registering again is harmless).
void RegisterRuntimeCurveTypes();
