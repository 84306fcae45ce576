#include "runtime/render/RenderLodScale.h"

#include <atomic>
#include <cmath>

namespace {

std::atomic<float> g_fRenderLodScale{1.0f};

} // namespace

float GetRenderLodScale() { return g_fRenderLodScale.load(std::memory_order_relaxed); }

void SetRenderLodScale(float scale) {
    if (std::isfinite(scale) && scale > 0.0f) g_fRenderLodScale.store(scale, std::memory_order_relaxed);
}
