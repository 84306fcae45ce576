#pragma once
// How entities refine or veto ray hits (the collision manager's AcceptRayHit asks, by the ray's
// detail level):
//  - IBoneCollidable: an entity with bone colliders (characters) tests the ray against its bones;
//    false rejects the hit. Detail level 1 and above.
//  - The linked-entity refiner: for a hit on an entity linked to a character's bone hierarchy;
//    installed by the physics entities. Detail level 1 and above, for entities without
//    IBoneCollidable.
//  - The geometry refiner: for a hit on a geometry entity (or any entity when the ray forces it);
//    installed by the render entities. Detail level 2 and above.
// Refiners may move the hit and fill the output's other fields. Without an installed refiner the
// hit stands as it is.
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"
#include "runtime/entity/ZEntityRef.h"

class ZRayQueryInput;
class ZRayQueryOutput;

class IBoneCollidable : public IComponentInterface {
public:
    // Tests the ray against the bones; false rejects the hit.
    virtual bool RayHitTest(const ZRayQueryInput& input, ZRayQueryOutput& output) = 0;

    static TypeID StaticTypeID() { return TypeOf<IBoneCollidable>(); }
};

enum class ERayHitRefinement : uint8_t {
    NotApplicable, // the entity is not one the refiner handles
    Accept,
    Reject,
};

// (hit entity, input, output)
using LinkedEntityRayHitRefiner = ERayHitRefinement (*)(const ZEntityRef& hitEntity, const ZRayQueryInput& input,
                                                        ZRayQueryOutput& output);
// (input, output, resolved game entity, forced by the ray)
using GeomEntityRayHitRefiner = ERayHitRefinement (*)(const ZRayQueryInput& input, ZRayQueryOutput& output,
                                                      const ZEntityRef& resolvedEntity, bool forced);

// Install a refiner (null removes it); each returns the previous one.
LinkedEntityRayHitRefiner SetLinkedEntityRayHitRefiner(LinkedEntityRayHitRefiner refiner);
GeomEntityRayHitRefiner SetGeomEntityRayHitRefiner(GeomEntityRayHitRefiner refiner);

// Asks the installed refiner; NotApplicable without one.
ERayHitRefinement RefineLinkedEntityRayHit(const ZEntityRef& hitEntity, const ZRayQueryInput& input,
                                           ZRayQueryOutput& output);
ERayHitRefinement RefineGeomEntityRayHit(const ZRayQueryInput& input, ZRayQueryOutput& output,
                                         const ZEntityRef& resolvedEntity, bool forced);
