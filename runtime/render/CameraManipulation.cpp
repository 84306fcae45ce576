#include "runtime/render/CameraManipulation.h"

#include <algorithm>
#include <cmath>

#include "runtime/entity/ZBoundedEntity.h"
#include "runtime/entity/ZSpatialEntity.h"

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;
constexpr float kViewPixels = 1080.0f;

float4 Add(const float4& a, const float4& b) { return float4(a.x + b.x, a.y + b.y, a.z + b.z, a.w); }
float4 Sub(const float4& a, const float4& b) { return float4(a.x - b.x, a.y - b.y, a.z - b.z, a.w); }
float4 Scale(const float4& a, float s) { return float4(a.x * s, a.y * s, a.z * s, a.w); }
float Dot3(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float4 Cross3(const float4& a, const float4& b) {
    return float4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}
float4 Direction(const float4& v) { return float4(v.x, v.y, v.z, 0.0f); }
float4 Point(const float4& v) { return float4(v.x, v.y, v.z, 1.0f); }

void Include(float4& minimum, float4& maximum, const float4& p) {
    minimum = float4(std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z), minimum.w);
    maximum = float4(std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z), maximum.w);
}

float BoundingRadius(const float4& minimum, const float4& maximum) {
    const float4 half = Scale(Sub(maximum, minimum), 0.5f);
    return std::sqrt(Dot3(half, half));
}

float4 Centre(const float4& minimum, const float4& maximum) { return Point(Scale(Add(minimum, maximum), 0.5f)); }

SMatrix Placed(const SMatrix& camera, const float4& position) {
    SMatrix out = camera;
    out.Trans = Point(position);
    return out;
}

} // namespace

void ComputeEntitiesBoundingBox(const TArray<ZSpatialEntity*>& entities, float4& minimum, float4& maximum) {
    minimum = float4(kEmptyBoundsMin, kEmptyBoundsMin, kEmptyBoundsMin, 1.0f);
    maximum = float4(kEmptyBoundsMax, kEmptyBoundsMax, kEmptyBoundsMax, 1.0f);
    for (ZSpatialEntity* entity : entities) {
        if (entity == nullptr) continue;
        const SMatrix world = entity->GetWorldMatrix();
        ZBoundedEntity* bounded = entity->GetBoundedEntity();
        if (bounded == nullptr) {
            Include(minimum, maximum, world.Trans);
            continue;
        }
        const float4 centre = bounded->GetLocalBoundsCentre();
        const float4 half = bounded->GetLocalBoundsHalfExtents();
        for (int corner = 0; corner < 8; ++corner) {
            const float4 local((corner & 1) != 0 ? centre.x + half.x : centre.x - half.x,
                               (corner & 2) != 0 ? centre.y + half.y : centre.y - half.y,
                               (corner & 4) != 0 ? centre.z + half.z : centre.z - half.z, 1.0f);
            Include(minimum, maximum, TransformPoint(world, local));
        }
    }
}

float4 RotateAboutAxis(const float4& v, const float4& axis, float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float4 cross = Cross3(axis, v);
    const float along = Dot3(axis, v) * (1.0f - c);
    return float4(v.x * c + cross.x * s + axis.x * along, v.y * c + cross.y * s + axis.y * along,
                  v.z * c + cross.z * s + axis.z * along, v.w);
}

SMatrix RotateOrientation(const SMatrix& m, const float4& axis, float radians) {
    SMatrix out = m;
    out.XAxis = Direction(RotateAboutAxis(m.XAxis, axis, radians));
    out.YAxis = Direction(RotateAboutAxis(m.YAxis, axis, radians));
    out.ZAxis = Direction(RotateAboutAxis(m.ZAxis, axis, radians));
    return out;
}

SMatrix FrameCameraOnBox(const SMatrix& camera, const float4& minimum, const float4& maximum, float fieldOfViewDegrees,
                         float aspect) {
    const float radius = BoundingRadius(minimum, maximum);
    float half = std::max(fieldOfViewDegrees, 1.0f) * 0.5f * kDegrees;
    if (aspect > 0.0f && aspect < 1.0f) half = std::atan(std::tan(half) * aspect); // a narrow view fits by its width
    const float distance = radius / std::sin(half);
    return Placed(camera, Add(Centre(minimum, maximum), Scale(Direction(camera.ZAxis), distance)));
}

SMatrix FrameCameraOnBoxOrthographic(const SMatrix& camera, const float4& minimum, const float4& maximum, float nearPlane) {
    const float distance = BoundingRadius(minimum, maximum) + nearPlane;
    return Placed(camera, Add(Centre(minimum, maximum), Scale(Direction(camera.ZAxis), distance)));
}

SMatrix FrameCameraOnFirstEntity(const SMatrix& camera, const float4& entityPosition, float distance) {
    return Placed(camera, Add(Point(entityPosition), Scale(Direction(camera.ZAxis), distance)));
}

SMatrix MoveCameraAlongView(const SMatrix& camera, float amount, bool precision) {
    const float step = precision ? amount * 0.1f : amount;
    return Placed(camera, Sub(camera.Trans, Scale(Direction(camera.ZAxis), step)));
}

SMatrix OrbitCameraAboutPoint(const SMatrix& camera, const float4& point, float horizontal, float vertical) {
    const float4 up(0.0f, 0.0f, 1.0f, 0.0f);
    SMatrix out = RotateOrientation(camera, up, -horizontal);
    float4 offset = RotateAboutAxis(Direction(Sub(camera.Trans, point)), up, -horizontal);
    const float4 axis = Direction(out.XAxis);
    out = RotateOrientation(out, axis, vertical);
    offset = RotateAboutAxis(offset, axis, vertical);
    out.Trans = Point(Add(Point(point), offset));
    return out;
}

SMatrix RotateCameraInPlace(const SMatrix& camera, float horizontal, float vertical, const float4&) {
    SMatrix out = RotateOrientation(camera, float4(0.0f, 0.0f, 1.0f, 0.0f), -horizontal * kDegrees);
    return RotateOrientation(out, Direction(out.XAxis), vertical * kDegrees);
}

SMatrix PanCameraToFollowPoint(const SMatrix& camera, const float4& point, float dx, float dy, float fieldOfViewDegrees) {
    const float depth = std::max(-Dot3(Sub(point, camera.Trans), camera.ZAxis), 0.0f);
    const float unitsPerPixel = 2.0f * depth * std::tan(std::max(fieldOfViewDegrees, 1.0f) * 0.5f * kDegrees) / kViewPixels;
    // The point follows the mouse: the camera moves the other way.
    const float4 move = Add(Scale(Direction(camera.XAxis), -dx * unitsPerPixel), Scale(Direction(camera.YAxis), dy * unitsPerPixel));
    return Placed(camera, Add(camera.Trans, move));
}

SMatrix PanCameraToFollowPointOrthographic(const SMatrix& camera, float dx, float dy, float viewHeight) {
    const float unitsPerPixel = viewHeight / kViewPixels;
    const float4 move = Add(Scale(Direction(camera.XAxis), -dx * unitsPerPixel), Scale(Direction(camera.YAxis), dy * unitsPerPixel));
    return Placed(camera, Add(camera.Trans, move));
}
