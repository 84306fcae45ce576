#include "runtime/curve/ZRuntimeCurveModule.h"

ZRuntimeCurveModule::ZRuntimeCurveModule() : ZSimpleModuleBase(ZString::FromLiteral("Runtime.Curve")) {}

void ZRuntimeCurveModule::RegisterComponents() { RegisterRuntimeCurveTypes(); }
