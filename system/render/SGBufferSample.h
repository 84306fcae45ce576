#pragma once
// The record of one G-buffer sample, as read back from the render target for inspection; the
// "System.Render" module registers it with the type registry.
#include <cstddef>
#include <cstdint>

#include "runtime/core/math/SVector.h"

struct SGBufferSample {
    SVector3 normal;
    SVector3 diffuse;
    SVector3 specular;
    SVector3 accumulatedLight;
    float glossiness;
    float translucency;
    float ao;
    uint32_t shadingModel;
};
static_assert(sizeof(SGBufferSample) == 64 && offsetof(SGBufferSample, glossiness) == 48 &&
              offsetof(SGBufferSample, shadingModel) == 60);

// Registers SGBufferSample. Registering again changes nothing.
void RegisterRenderSystemTypes();
