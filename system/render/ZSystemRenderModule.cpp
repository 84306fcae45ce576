#include "system/render/ZSystemRenderModule.h"

#include "system/render/SGBufferSample.h"

ZSystemRenderModule::ZSystemRenderModule() : ZSimpleModuleBase(ZString::FromLiteral("System.Render")) {}

void ZSystemRenderModule::RegisterComponents() { RegisterRenderSystemTypes(); }
