#include "platform/physics/PhysicsContacts.h"

#include "BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h"
#include "BulletCollision/CollisionDispatch/btCollisionDispatcher.h"
#include "BulletCollision/CollisionDispatch/btManifoldResult.h"
#include "BulletCollision/CollisionShapes/btConcaveShape.h"
#include "BulletCollision/CollisionShapes/btConvexPolyhedron.h"
#include "BulletCollision/CollisionShapes/btPolyhedralConvexShape.h"
#include "BulletCollision/CollisionShapes/btTriangleCallback.h"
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

// One contact the triangles offered: the point on the triangle, the normal from the triangle to
// the solid, the signed distance (negative: overlap) and the triangle's identity.
struct SCandidate {
    btVector3 point;
    btVector3 normal;
    btScalar depth;
    int part;
    int triangle;
};

// Collects the points clipFaceAgainstHull reports for one triangle.
struct SCandidateCollector final : public btDiscreteCollisionDetectorInterface::Result {
    void setShapeIdentifiersA(int, int) override {}
    void setShapeIdentifiersB(int, int) override {}
    void addContactPoint(const btVector3& normalOnB, const btVector3& pointOnB, btScalar depth) override {
        candidates->push_back(SCandidate{pointOnB, normalOnB, depth, part, triangle});
    }
    btAlignedObjectArray<SCandidate>* candidates = nullptr;
    int part = 0;
    int triangle = 0;
};

// The contacts of the solid with one triangle (world corners), added to the collector.
void TriangleContacts(const btConvexPolyhedron& hull, const btTransform& solidPose, const btAlignedObjectArray<btVector3>& points,
                      const btVector3* corners, btScalar threshold, SCandidateCollector& collector) {
    btVector3 face = (corners[1] - corners[0]).cross(corners[2] - corners[0]);
    if (face.length2() < btScalar(1e-12)) return;
    face.normalize();
    // The triangle's face, the solid's faces and the edge pairs: the least overlap parts them.
    const SAxisOverlap faceOverlap = Overlap(face, points, corners);
    if (faceOverlap.depth < -threshold) return;
    SAxisOverlap best = faceOverlap;
    for (int f = 0; f < hull.m_faces.size(); ++f) {
        const btScalar* plane = hull.m_faces[f].m_plane;
        const SAxisOverlap o = Overlap(solidPose.getBasis() * btVector3(plane[0], plane[1], plane[2]), points, corners);
        if (o.depth < -threshold) return;
        if (o.depth < best.depth) best = o;
    }
    for (int e = 0; e < hull.m_uniqueEdges.size(); ++e) {
        const btVector3 edge = solidPose.getBasis() * hull.m_uniqueEdges[e];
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
    const btScalar side = face.dot(solidPose * hull.m_localCenter - corners[0]);
    const bool faceFits = (side >= 0.0f) == (faceOverlap.normal.dot(face) >= 0.0f);
    const btVector3 normal = faceFits && faceOverlap.depth <= best.depth + kFacePreference ? faceOverlap.normal : best.normal;

    // The triangle clipped against the solid's face opposite the normal: each point behind it
    // (or within the threshold before it) is a contact, its depth measured to that face.
    thread_local btVertexArray clipped;
    thread_local btVertexArray scratch;
    clipped.resize(0);
    for (int k = 0; k < 3; ++k) clipped.push_back(corners[k]);
    btPolyhedralContactClipping::clipFaceAgainstHull(normal, hull, solidPose, clipped, scratch, -BT_LARGE_FLOAT, threshold, collector);
}

// Area (doubled) of the hull of four points that lie about in a plane.
btScalar QuadArea(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& d) {
    return btMax(btMax((a - c).cross(b - d).length2(), (a - b).cross(c - d).length2()), (a - d).cross(b - c).length2());
}

// Keeps at most four of the candidates: the deepest, the farthest from it, the one that spans the
// largest triangle with those, and the one that spans the largest quad with the three.
void ReduceToFour(btAlignedObjectArray<SCandidate>& candidates) {
    const int n = candidates.size();
    if (n <= 4) return;
    int chosen[4] = {0, -1, -1, -1};
    for (int i = 1; i < n; ++i) {
        if (candidates[i].depth < candidates[chosen[0]].depth) chosen[0] = i;
    }
    btScalar bestValue = -1.0f;
    for (int i = 0; i < n; ++i) {
        const btScalar value = (candidates[i].point - candidates[chosen[0]].point).length2();
        if (value > bestValue) bestValue = value, chosen[1] = i;
    }
    bestValue = -1.0f;
    for (int i = 0; i < n; ++i) {
        const btScalar value =
            (candidates[i].point - candidates[chosen[0]].point).cross(candidates[i].point - candidates[chosen[1]].point).length2();
        if (value > bestValue) bestValue = value, chosen[2] = i;
    }
    bestValue = -1.0f;
    for (int i = 0; i < n; ++i) {
        const btScalar value = QuadArea(candidates[chosen[0]].point, candidates[chosen[1]].point, candidates[chosen[2]].point,
                                        candidates[i].point);
        if (value > bestValue) bestValue = value, chosen[3] = i;
    }
    SCandidate kept[4];
    int count = 0;
    for (int k = 0; k < 4; ++k) {
        bool repeated = false;
        for (int j = 0; j < k; ++j) repeated |= chosen[j] == chosen[k];
        if (!repeated) kept[count++] = candidates[chosen[k]];
    }
    candidates.resize(0);
    for (int k = 0; k < count; ++k) candidates.push_back(kept[k]);
}

// A box or hull against a triangle mesh: every triangle near the solid offers its clipped
// contacts; the four that span the most are the manifold.
class KitSolidMeshAlgorithm final : public btActivatingCollisionAlgorithm {
public:
    KitSolidMeshAlgorithm(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1, bool swapped)
        : btActivatingCollisionAlgorithm(info, body0, body1), m_pManifold(info.m_manifold), m_bSwapped(swapped) {}
    ~KitSolidMeshAlgorithm() override {
        if (m_bOwnManifold && m_pManifold != nullptr) m_dispatcher->releaseManifold(m_pManifold);
    }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1, const btDispatcherInfo&,
                          btManifoldResult* result) override {
        const btCollisionObjectWrapper* solidWrap = m_bSwapped ? body1 : body0;
        const btCollisionObjectWrapper* meshWrap = m_bSwapped ? body0 : body1;
        if (m_pManifold == nullptr) {
            m_pManifold = m_dispatcher->getNewManifold(solidWrap->getCollisionObject(), meshWrap->getCollisionObject());
            m_bOwnManifold = true;
        }
        result->setPersistentManifold(m_pManifold);
        Generate(solidWrap, meshWrap, *result);
        if (m_bOwnManifold) result->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override {
        return 1.0f;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (m_bOwnManifold && m_pManifold != nullptr) manifolds.push_back(m_pManifold);
    }

private:
    struct STriangles final : public btTriangleCallback {
        void processTriangle(btVector3* triangle, int part, int index) override {
            const btVector3 corners[3] = {meshPose * triangle[0], meshPose * triangle[1], meshPose * triangle[2]};
            collector.part = part;
            collector.triangle = index;
            TriangleContacts(*hull, solidPose, *points, corners, threshold, collector);
        }
        const btConvexPolyhedron* hull = nullptr;
        btTransform solidPose;
        btTransform meshPose;
        const btAlignedObjectArray<btVector3>* points = nullptr;
        btScalar threshold = 0.0f;
        SCandidateCollector collector;
    };

    void Generate(const btCollisionObjectWrapper* solidWrap, const btCollisionObjectWrapper* meshWrap, btManifoldResult& result) {
        const auto* solid = static_cast<const btPolyhedralConvexShape*>(solidWrap->getCollisionShape());
        const auto* mesh = static_cast<const btConcaveShape*>(meshWrap->getCollisionShape());
        const btTransform& solidPose = solidWrap->getWorldTransform();
        const btTransform& meshPose = meshWrap->getWorldTransform();
        const btScalar threshold = m_pManifold->getContactBreakingThreshold();

        thread_local btAlignedObjectArray<btVector3> points;
        thread_local btAlignedObjectArray<SCandidate> candidates;
        const btConvexPolyhedron* hull = solid->getConvexPolyhedron();
        points.resize(hull->m_vertices.size());
        for (int i = 0; i < hull->m_vertices.size(); ++i) points[i] = solidPose * hull->m_vertices[i];
        candidates.resize(0);

        STriangles triangles;
        triangles.hull = hull;
        triangles.solidPose = solidPose;
        triangles.meshPose = meshPose;
        triangles.points = &points;
        triangles.threshold = threshold;
        triangles.collector.candidates = &candidates;
        btVector3 low, high;
        solid->getAabb(meshPose.inverse() * solidPose, low, high);
        const btVector3 reach(threshold, threshold, threshold);
        mesh->processAllTriangles(&triangles, low - reach, high + reach);
        ReduceToFour(candidates);

        // Points of earlier steps that none of these continues go; the others keep what the
        // solver learnt (the library matches each new point to the point it continues).
        const bool meshIsA = result.getBody0Internal() == meshWrap->getCollisionObject();
        for (int i = m_pManifold->getNumContacts() - 1; i >= 0; --i) {
            const btManifoldPoint& old = m_pManifold->getContactPoint(i);
            const btVector3 oldOnMesh = m_pManifold->getBody0() == meshWrap->getCollisionObject() ? old.m_positionWorldOnA
                                                                                                  : old.m_positionWorldOnB;
            bool continued = false;
            for (int k = 0; k < candidates.size() && !continued; ++k) {
                continued = (candidates[k].point - oldOnMesh).length2() < m_pManifold->getContactBreakingThreshold() *
                                                                             m_pManifold->getContactBreakingThreshold();
            }
            if (!continued) m_pManifold->removeContactPoint(i);
        }
        for (int k = 0; k < candidates.size(); ++k) {
            if (meshIsA) result.setShapeIdentifiersA(candidates[k].part, candidates[k].triangle);
            else result.setShapeIdentifiersB(candidates[k].part, candidates[k].triangle);
            result.addContactPoint(candidates[k].normal, candidates[k].point, candidates[k].depth);
        }
    }

    btPersistentManifold* m_pManifold;
    bool m_bOwnManifold = false;
    bool m_bSwapped;
};

// Makes the kit's algorithm for solids with faces, the configuration's own for others.
struct KitSolidMeshCreateFunc final : public btCollisionAlgorithmCreateFunc {
    explicit KitSolidMeshCreateFunc(bool swapped) { m_swapped = swapped; }
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override {
        const btCollisionObjectWrapper* solid = m_swapped ? body1 : body0;
        const auto* shape = static_cast<const btPolyhedralConvexShape*>(solid->getCollisionShape());
        if (shape->getConvexPolyhedron() == nullptr) {
            auto* dispatcher = static_cast<btCollisionDispatcher*>(info.m_dispatcher1);
            btCollisionAlgorithmCreateFunc* library = dispatcher->getCollisionConfiguration()->getCollisionAlgorithmCreateFunc(
                body0->getCollisionShape()->getShapeType(), body1->getCollisionShape()->getShapeType());
            return library->CreateCollisionAlgorithm(info, body0, body1);
        }
        void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(KitSolidMeshAlgorithm));
        return new (memory) KitSolidMeshAlgorithm(info, body0, body1, m_swapped);
    }
};

} // namespace

void RegisterKitContactGeneration(btCollisionDispatcher& dispatcher) {
    static KitSolidMeshCreateFunc s_Solid(false);
    static KitSolidMeshCreateFunc s_Swapped(true);
    for (int solid : {int(BOX_SHAPE_PROXYTYPE), int(CONVEX_HULL_SHAPE_PROXYTYPE)}) {
        for (int mesh : {int(TRIANGLE_MESH_SHAPE_PROXYTYPE), int(SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE)}) {
            dispatcher.registerCollisionCreateFunc(solid, mesh, &s_Solid);
            dispatcher.registerCollisionCreateFunc(mesh, solid, &s_Swapped);
        }
    }
}

} // namespace platform
