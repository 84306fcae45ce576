#include "runtime/physics/RayHitRefinement.h"

#include <atomic>

namespace {
std::atomic<LinkedEntityRayHitRefiner> s_pLinkedRefiner{nullptr};
std::atomic<GeomEntityRayHitRefiner> s_pGeomRefiner{nullptr};
} // namespace

LinkedEntityRayHitRefiner SetLinkedEntityRayHitRefiner(LinkedEntityRayHitRefiner refiner) {
    return s_pLinkedRefiner.exchange(refiner, std::memory_order_acq_rel);
}

GeomEntityRayHitRefiner SetGeomEntityRayHitRefiner(GeomEntityRayHitRefiner refiner) {
    return s_pGeomRefiner.exchange(refiner, std::memory_order_acq_rel);
}

ERayHitRefinement RefineLinkedEntityRayHit(const ZEntityRef& hitEntity, const ZRayQueryInput& input,
                                           ZRayQueryOutput& output) {
    LinkedEntityRayHitRefiner refiner = s_pLinkedRefiner.load(std::memory_order_acquire);
    return refiner != nullptr ? refiner(hitEntity, input, output) : ERayHitRefinement::NotApplicable;
}

ERayHitRefinement RefineGeomEntityRayHit(const ZRayQueryInput& input, ZRayQueryOutput& output,
                                         const ZEntityRef& resolvedEntity, bool forced) {
    GeomEntityRayHitRefiner refiner = s_pGeomRefiner.load(std::memory_order_acquire);
    return refiner != nullptr ? refiner(input, output, resolvedEntity, forced) : ERayHitRefinement::NotApplicable;
}
