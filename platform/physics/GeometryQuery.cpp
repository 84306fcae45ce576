#include "platform/physics/GeometryQuery.h"

#include <cmath>

#include "BulletCollision/NarrowPhaseCollision/btRaycastCallback.h"
#include "platform/physics/PhysicsBullet.h"
#include "platform/physics/PhysicsFoundation.h"
#include "platform/physics/PhysicsMesh.h"

namespace platform {

using namespace physics_detail;

namespace {

constexpr float kPi = 3.14159265358979f;

struct SLocalHit {
    float t;
    Vec3 normal; // local frame of the geometry (for meshes: mesh space before the scale)
    uint32_t face;
};

bool RaySphere(const Vec3& o, const Vec3& d, const Vec3& center, float radius, float maxT, SLocalHit& hit) {
    const Vec3 m = o - center;
    const float c = m.magnitudeSquared() - radius * radius;
    if (c <= 0.0f) {
        hit = {0.0f, -d, 0xFFFFFFFF};
        return true;
    }
    const float b = m.dot(d);
    if (b > 0.0f) return false;
    const float disc = b * b - c;
    if (disc < 0.0f) return false;
    const float t = -b - std::sqrt(disc);
    if (t > maxT) return false;
    hit = {t < 0.0f ? 0.0f : t, (m + d * t) * (1.0f / radius), 0xFFFFFFFF};
    return true;
}

// A capsule along X from -h to h: the union of the lateral cylinder and the two end spheres.
bool RayCapsule(const Vec3& o, const Vec3& d, float radius, float h, float maxT, SLocalHit& hit) {
    const float px = std::fmax(-h, std::fmin(h, o.x));
    if ((o - Vec3(px, 0.0f, 0.0f)).magnitudeSquared() <= radius * radius) {
        hit = {0.0f, -d, 0xFFFFFFFF};
        return true;
    }
    bool found = false;
    SLocalHit best{maxT, Vec3(), 0xFFFFFFFF};
    const float a = d.y * d.y + d.z * d.z;
    if (a > 1e-12f) {
        const float b = o.y * d.y + o.z * d.z;
        const float c = o.y * o.y + o.z * o.z - radius * radius;
        const float disc = b * b - a * c;
        if (disc >= 0.0f) {
            const float t = (-b - std::sqrt(disc)) / a;
            const float x = o.x + t * d.x;
            if (t >= 0.0f && t <= best.t && std::fabs(x) <= h) {
                best = {t, Vec3(0.0f, o.y + t * d.y, o.z + t * d.z) * (1.0f / radius), 0xFFFFFFFF};
                found = true;
            }
        }
    }
    for (float end : {-h, h}) {
        SLocalHit s;
        if (RaySphere(o, d, Vec3(end, 0.0f, 0.0f), radius, best.t, s) && s.t <= best.t) {
            best = s;
            found = true;
        }
    }
    if (found) hit = best;
    return found;
}

bool RayBox(const Vec3& o, const Vec3& d, const Vec3& e, float maxT, SLocalHit& hit) {
    float tEnter = -3.4e38f, tExit = 3.4e38f;
    int axis = -1;
    float sign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -e[i] || o[i] > e[i]) return false;
            continue;
        }
        const float inv = 1.0f / d[i];
        float t0 = (-e[i] - o[i]) * inv;
        float t1 = (e[i] - o[i]) * inv;
        float s = -1.0f;
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1.0f;
        }
        if (t0 > tEnter) {
            tEnter = t0;
            axis = i;
            sign = s;
        }
        if (t1 < tExit) tExit = t1;
        if (tEnter > tExit) return false;
    }
    if (tExit < 0.0f) return false;
    if (tEnter <= 0.0f || axis < 0) {
        hit = {0.0f, -d, 0xFFFFFFFF};
        return true;
    }
    if (tEnter > maxT) return false;
    Vec3 n;
    n[axis] = sign;
    hit = {tEnter, n, 0xFFFFFFFF};
    return true;
}

bool RayConvex(const Vec3& o, const Vec3& d, const ConvexMesh& mesh, float maxT, SLocalHit& hit) {
    float tEnter = 0.0f, tExit = maxT;
    uint32_t face = 0xFFFFFFFF;
    const float* planes = mesh.getPlanes();
    for (uint32_t i = 0; i < mesh.getNbPlanes(); ++i) {
        const Vec3 n(planes[4 * i], planes[4 * i + 1], planes[4 * i + 2]);
        const float dist = n.dot(o) + planes[4 * i + 3];
        const float denom = n.dot(d);
        if (std::fabs(denom) < 1e-12f) {
            if (dist > 0.0f) return false;
            continue;
        }
        const float t = -dist / denom;
        if (denom < 0.0f) {
            if (t > tEnter) {
                tEnter = t;
                face = i;
            }
        } else if (t < tExit) {
            tExit = t;
        }
        if (tEnter > tExit) return false;
    }
    if (face == 0xFFFFFFFF) {
        hit = {0.0f, -d, 0xFFFFFFFF}; // the origin lies inside every plane
        return true;
    }
    hit = {tEnter, Vec3(planes[4 * face], planes[4 * face + 1], planes[4 * face + 2]), face};
    return true;
}

struct SClosestTriangle : public btTriangleRaycastCallback {
    SClosestTriangle(const btVector3& from, const btVector3& to)
        : btTriangleRaycastCallback(from, to, kF_KeepUnflippedNormal) {}
    btScalar reportHit(const btVector3& normal, btScalar fraction, int, int triangleIndex) override {
        if (fraction < m_fBest) {
            m_fBest = fraction;
            m_vNormal = normal;
            m_nTriangle = triangleIndex;
        }
        return fraction;
    }
    btScalar m_fBest = 2.0f;
    btVector3 m_vNormal;
    int m_nTriangle = -1;
};

bool RayTriangleMesh(const Vec3& o, const Vec3& d, const TriangleMesh& mesh, float maxT, SLocalHit& hit) {
    if (mesh.getHierarchy() == nullptr) return false;
    const btVector3 from = ToBt(o);
    const btVector3 to = ToBt(o + d * maxT);
    SClosestTriangle callback(from, to);
    mesh.getHierarchy()->performRaycast(&callback, from, to);
    if (callback.m_nTriangle < 0) return false;
    hit = {callback.m_fBest * maxT, FromBt(callback.m_vNormal), uint32_t(callback.m_nTriangle)};
    return true;
}

} // namespace

namespace GeometryQuery {

uint32_t raycast(const Vec3& origin, const Vec3& unitDirection, const GeometryHolder& geometry, const Transform& pose,
                 float maxDistance, uint16_t hitFlags, uint32_t maxHits, RaycastHit* hits) {
    if (maxHits == 0 || hits == nullptr || !(maxDistance >= 0.0f) || !geometry.isValid()) return 0;
    const Vec3 o = pose.transformInv(origin);
    const Vec3 d = pose.rotateInv(unitDirection);
    SLocalHit local{};
    bool found = false;
    Vec3 scale(1.0f, 1.0f, 1.0f);
    bool scaledMesh = false;
    switch (geometry.getType()) {
    case GeometryType::eSPHERE: found = RaySphere(o, d, Vec3(), geometry.sphere().radius, maxDistance, local); break;
    case GeometryType::eCAPSULE:
        found = RayCapsule(o, d, geometry.capsule().radius, geometry.capsule().halfHeight, maxDistance, local);
        break;
    case GeometryType::eBOX: found = RayBox(o, d, geometry.box().halfExtents, maxDistance, local); break;
    case GeometryType::eCONVEXMESH:
        scale = geometry.convexMesh().scale.scale;
        scaledMesh = true;
        found = RayConvex(o.divide(scale), d.divide(scale), *geometry.convexMesh().convexMesh, maxDistance, local);
        break;
    case GeometryType::eTRIANGLEMESH:
        scale = geometry.triangleMesh().scale.scale;
        scaledMesh = true;
        found = RayTriangleMesh(o.divide(scale), d.divide(scale), *geometry.triangleMesh().triangleMesh, maxDistance, local);
        break;
    default: return 0;
    }
    if (!found || local.t > maxDistance) return 0;
    Vec3 normal = local.normal;
    if (local.t > 0.0f) {
        // Mesh-space normals come back through the inverse transpose of the scale.
        if (scaledMesh) normal = normal.divide(scale);
        normal = pose.rotate(normal.getNormalized());
        if (geometry.getType() == GeometryType::eTRIANGLEMESH && normal.dot(unitDirection) > 0.0f) normal = -normal;
    } else {
        normal = -unitDirection;
    }
    RaycastHit& hit = hits[0];
    hit.faceIndex = local.face;
    hit.distance = local.t;
    hit.position = origin + unitDirection * local.t;
    hit.normal = normal;
    hit.flags = uint16_t(HitFlag::ePOSITION | HitFlag::eNORMAL | HitFlag::eDISTANCE);
    hit.u = hit.v = 0.0f;
    (void)hitFlags;
    return 1;
}

Bounds3 getWorldBounds(const GeometryHolder& geometry, const Transform& pose, float inflation) {
    Bounds3 b = Bounds3::Empty();
    switch (geometry.getType()) {
    case GeometryType::eSPHERE: {
        const float r = geometry.sphere().radius;
        b = Bounds3::CenterExtents(pose.p, Vec3(r, r, r));
        break;
    }
    case GeometryType::eCAPSULE: {
        const float r = geometry.capsule().radius;
        const Vec3 axis = pose.rotate(Vec3(geometry.capsule().halfHeight, 0.0f, 0.0f)).abs();
        b = Bounds3::CenterExtents(pose.p, axis + Vec3(r, r, r));
        break;
    }
    case GeometryType::eBOX: b = Bounds3::Transformed(pose, Vec3(), geometry.box().halfExtents); break;
    case GeometryType::eCONVEXMESH: {
        const ConvexMesh* mesh = geometry.convexMesh().convexMesh;
        if (mesh == nullptr) break;
        const Vec3 s = geometry.convexMesh().scale.scale;
        for (uint32_t i = 0; i < mesh->getNbVertices(); ++i) b.include(pose.transform(mesh->getVertices()[i].multiply(s)));
        break;
    }
    case GeometryType::eTRIANGLEMESH: {
        const TriangleMesh* mesh = geometry.triangleMesh().triangleMesh;
        if (mesh == nullptr || mesh->getLocalBounds().isEmpty()) break;
        const Vec3 s = geometry.triangleMesh().scale.scale;
        const Bounds3& local = mesh->getLocalBounds();
        b = Bounds3::Transformed(pose, local.getCenter().multiply(s), local.getExtents().multiply(s).abs());
        break;
    }
    default: break;
    }
    if (!b.isEmpty() && inflation != 1.0f) b = Bounds3::CenterExtents(b.getCenter(), b.getExtents() * inflation);
    return b;
}

bool computeMassProperties(const GeometryHolder& geometry, MassProperties& out) {
    if (!geometry.isValid()) return false;
    out = MassProperties();
    switch (geometry.getType()) {
    case GeometryType::eSPHERE: {
        const float r = geometry.sphere().radius;
        out.mass = 4.0f / 3.0f * kPi * r * r * r;
        out.inertiaTensor = Mat33::Diagonal(Vec3(1, 1, 1) * (0.4f * out.mass * r * r));
        return true;
    }
    case GeometryType::eCAPSULE: {
        const float r = geometry.capsule().radius;
        const float h = geometry.capsule().halfHeight;
        const float cylinder = kPi * r * r * 2.0f * h;
        const float spheres = 4.0f / 3.0f * kPi * r * r * r;
        out.mass = cylinder + spheres;
        const float length = 2.0f * h;
        const float axial = cylinder * r * r * 0.5f + spheres * 0.4f * r * r;
        const float across = cylinder * (length * length / 12.0f + r * r * 0.25f) +
                             spheres * (0.4f * r * r + length * length * 0.25f + 0.375f * length * r);
        out.inertiaTensor = Mat33::Diagonal(Vec3(axial, across, across));
        return true;
    }
    case GeometryType::eBOX: {
        const Vec3 e = geometry.box().halfExtents;
        out.mass = 8.0f * e.x * e.y * e.z;
        const float k = out.mass / 3.0f;
        out.inertiaTensor = Mat33::Diagonal(Vec3(e.y * e.y + e.z * e.z, e.x * e.x + e.z * e.z, e.x * e.x + e.y * e.y) * k);
        return true;
    }
    case GeometryType::eCONVEXMESH: {
        const ConvexMesh* mesh = geometry.convexMesh().convexMesh;
        const Vec3 s = geometry.convexMesh().scale.scale;
        if (s == Vec3(1.0f, 1.0f, 1.0f)) {
            out = mesh->getMassInformation();
        } else {
            const uint32_t n = mesh->getNbVertices();
            auto* scaled = static_cast<Vec3*>(Allocate(sizeof(Vec3) * n, "scaled hull", __FILE__, __LINE__));
            if (scaled == nullptr) return false;
            for (uint32_t i = 0; i < n; ++i) scaled[i] = mesh->getVertices()[i].multiply(s);
            // A mirroring scale turns the faces inside out.
            out = ComputeSolidMassProperties(scaled, mesh->getTriangles(), mesh->getNbTriangles());
            if (s.x * s.y * s.z < 0.0f) {
                out.mass = -out.mass;
                out.inertiaTensor = out.inertiaTensor * -1.0f;
            }
            Deallocate(scaled);
        }
        return out.mass > 0.0f && std::isfinite(out.mass);
    }
    default: return false;
    }
}

} // namespace GeometryQuery

} // namespace platform
