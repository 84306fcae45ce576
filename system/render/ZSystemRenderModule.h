#pragma once
// The "System.Render" module: registers SGBufferSample when it registers its components. Its
// helper is AdjustProjectionToRectangle (ProjectionRectangle.h).
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZSystemRenderModule final : public ZSimpleModuleBase {
public:
    ZSystemRenderModule();

    void RegisterComponents() override;
};
