#include "platform/physics/PhysicsContacts.h"

#include "BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h"
#include "BulletCollision/CollisionDispatch/btCollisionDispatcher.h"
#include "BulletCollision/CollisionDispatch/btManifoldResult.h"
#include "BulletCollision/CollisionShapes/btConvexPolyhedron.h"
#include "BulletCollision/CollisionShapes/btPolyhedralConvexShape.h"
#include "BulletCollision/CollisionShapes/btTriangleShape.h"
#include "BulletCollision/NarrowPhaseCollision/btPolyhedralContactClipping.h"
#include "platform/physics/PhysicsBullet.h"

namespace platform {
namespace {

// The triangle's face wins over a better axis by less than this (metres; about the depth a body
// falling at 9 m/s reaches in one 60 Hz step): contacts on a surface push along the surface's
// normal, not sideways across an edge of it.
constexpr btScalar kFacePreference = 0.15f;

// The overlap of the solid and the triangle along an axis: the smaller of the two pushes of the
// solid that part them (along the axis or against it), with the push's direction. Negative: they
// are apart by that much.
struct SAxisOverlap {
    btScalar depth = BT_LARGE_FLOAT;
    btVector3 normal{0, 0, 1};
};

SAxisOverlap Overlap(const btVector3& axis, const btAlignedObjectArray<btVector3>& solid, const btVector3* triangle) {
    btScalar minS = BT_LARGE_FLOAT, maxS = -BT_LARGE_FLOAT;
    for (int i = 0; i < solid.size(); ++i) {
        const btScalar d = axis.dot(solid[i]);
        minS = btMin(minS, d);
        maxS = btMax(maxS, d);
    }
    btScalar minT = BT_LARGE_FLOAT, maxT = -BT_LARGE_FLOAT;
    for (int i = 0; i < 3; ++i) {
        const btScalar d = axis.dot(triangle[i]);
        minT = btMin(minT, d);
        maxT = btMax(maxT, d);
    }
    SAxisOverlap overlap;
    const btScalar up = maxT - minS;   // moving the solid along the axis
    const btScalar down = maxS - minT; // against it
    if (up < down) {
        overlap.depth = up;
        overlap.normal = axis;
    } else {
        overlap.depth = down;
        overlap.normal = -axis;
    }
    return overlap;
}

class KitSolidTriangleAlgorithm final : public btActivatingCollisionAlgorithm {
public:
    KitSolidTriangleAlgorithm(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* solid,
                              const btCollisionObjectWrapper* triangle)
        : btActivatingCollisionAlgorithm(info, solid, triangle), m_pManifold(info.m_manifold) {}
    ~KitSolidTriangleAlgorithm() override {
        if (m_bOwnManifold && m_pManifold != nullptr) m_dispatcher->releaseManifold(m_pManifold);
    }

    void processCollision(const btCollisionObjectWrapper* solidWrap, const btCollisionObjectWrapper* triangleWrap,
                          const btDispatcherInfo&, btManifoldResult* result) override {
        if (m_pManifold == nullptr) {
            m_pManifold = m_dispatcher->getNewManifold(solidWrap->getCollisionObject(), triangleWrap->getCollisionObject());
            m_bOwnManifold = true;
        }
        result->setPersistentManifold(m_pManifold);
        Generate(solidWrap, triangleWrap, *result);
        if (m_bOwnManifold) result->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override {
        return 1.0f;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (m_bOwnManifold && m_pManifold != nullptr) manifolds.push_back(m_pManifold);
    }

private:
    void Generate(const btCollisionObjectWrapper* solidWrap, const btCollisionObjectWrapper* triangleWrap, btManifoldResult& result) {
        const auto* solid = static_cast<const btPolyhedralConvexShape*>(solidWrap->getCollisionShape());
        const btConvexPolyhedron* hull = solid->getConvexPolyhedron();
        const auto* triangle = static_cast<const btTriangleShape*>(triangleWrap->getCollisionShape());
        const btTransform& solidPose = solidWrap->getWorldTransform();
        const btTransform& trianglePose = triangleWrap->getWorldTransform();
        const btVector3 corners[3] = {trianglePose * triangle->m_vertices1[0], trianglePose * triangle->m_vertices1[1],
                                      trianglePose * triangle->m_vertices1[2]};
        btVector3 face = (corners[1] - corners[0]).cross(corners[2] - corners[0]);
        if (face.length2() < btScalar(1e-12)) return;
        face.normalize();
        const btScalar threshold = m_pManifold->getContactBreakingThreshold();

        thread_local btAlignedObjectArray<btVector3> points;
        points.resize(hull->m_vertices.size());
        for (int i = 0; i < hull->m_vertices.size(); ++i) points[i] = solidPose * hull->m_vertices[i];

        // The triangle's face, the solid's faces and the edge pairs: the least overlap parts them.
        const SAxisOverlap faceOverlap = Overlap(face, points, corners);
        if (faceOverlap.depth < -threshold) return;
        SAxisOverlap best = faceOverlap;
        for (int f = 0; f < hull->m_faces.size(); ++f) {
            const btScalar* plane = hull->m_faces[f].m_plane;
            const SAxisOverlap o = Overlap(solidPose.getBasis() * btVector3(plane[0], plane[1], plane[2]), points, corners);
            if (o.depth < -threshold) return;
            if (o.depth < best.depth) best = o;
        }
        for (int e = 0; e < hull->m_uniqueEdges.size(); ++e) {
            const btVector3 edge = solidPose.getBasis() * hull->m_uniqueEdges[e];
            for (int k = 0; k < 3; ++k) {
                btVector3 axis = edge.cross(corners[(k + 1) % 3] - corners[k]);
                if (axis.length2() < btScalar(1e-10)) continue;
                axis.normalize();
                const SAxisOverlap o = Overlap(axis, points, corners);
                if (o.depth < -threshold) return;
                if (o.depth < best.depth) best = o;
            }
        }
        // The face wins when it pushes the solid towards the side its centre is on.
        const btScalar side = face.dot(solidPose * hull->m_localCenter - corners[0]);
        const bool faceFits = (side >= 0.0f) == (faceOverlap.normal.dot(face) >= 0.0f);
        const btVector3 normal = faceFits && faceOverlap.depth <= best.depth + kFacePreference ? faceOverlap.normal : best.normal;

        // The triangle clipped against the solid's face opposite the normal: each point behind it
        // (or within the threshold before it) is a contact, its depth measured to that face.
        thread_local btVertexArray clipped;
        thread_local btVertexArray scratch;
        clipped.resize(0);
        for (const btVector3& corner : corners) clipped.push_back(corner);
        btPolyhedralContactClipping::clipFaceAgainstHull(normal, *hull, solidPose, clipped, scratch, -BT_LARGE_FLOAT, threshold,
                                                         result);
    }

    btPersistentManifold* m_pManifold;
    bool m_bOwnManifold = false;
};

// Makes the kit's algorithm for solids with faces, the configuration's own for others.
struct KitSolidTriangleCreateFunc final : public btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* solid,
                                                   const btCollisionObjectWrapper* triangle) override {
        const auto* shape = static_cast<const btPolyhedralConvexShape*>(solid->getCollisionShape());
        if (shape->getConvexPolyhedron() == nullptr) {
            auto* dispatcher = static_cast<btCollisionDispatcher*>(info.m_dispatcher1);
            btCollisionAlgorithmCreateFunc* library = dispatcher->getCollisionConfiguration()->getCollisionAlgorithmCreateFunc(
                shape->getShapeType(), triangle->getCollisionShape()->getShapeType());
            return library->CreateCollisionAlgorithm(info, solid, triangle);
        }
        void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(KitSolidTriangleAlgorithm));
        return new (memory) KitSolidTriangleAlgorithm(info, solid, triangle);
    }
};

} // namespace

void RegisterKitContactGeneration(btCollisionDispatcher& dispatcher) {
    static KitSolidTriangleCreateFunc s_CreateFunc;
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, &s_CreateFunc);
    dispatcher.registerCollisionCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, &s_CreateFunc);
}

} // namespace platform
