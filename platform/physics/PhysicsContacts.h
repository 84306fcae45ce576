#pragma once
// Kit internal: the kit's own contact generation between a box or hull and one triangle of a
// mesh. The library's own finds one point a step there (a box landing on a mesh tips over its
// first corner) or, with its face clipping switched on, rebuilds each triangle's shape with a
// costly search every time (some 25 times the cost of a step of boxes on a mesh). The kit's test separates the two along the triangle's face, the
// solid's faces and the edge pairs, prefers the triangle's face where it is nearly as good, and
// clips the triangle against the solid's face opposite: a resting box gets its four corners at
// once.
class btCollisionDispatcher;

namespace platform {

// Registers the kit's box-triangle and hull-triangle contact generation with the dispatcher. The
// boxes and hulls must carry their faces (initializePolyhedralFeatures); others keep the
// library's generation.
void RegisterKitContactGeneration(btCollisionDispatcher& dispatcher);

} // namespace platform
