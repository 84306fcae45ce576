#pragma once
// A receiver of the VR runtime's tracked poses: the VR output device hands every listed client,
// during the frame on the main thread, the pose of each tracked device by kind (16 head, 19 first
// controller, 20 second controller) and, for the controllers, their extra records.
#include <cstdint>

#include "runtime/core/math/float4.h"

// A pose: a rotation quaternion (x, y, z, w) and a position (x, y, z, 1).
struct SVRPose {
    float4 m_qRotation;
    float4 m_vPosition;
};
static_assert(sizeof(SVRPose) == 32);

// A controller's extra data: two groups of four floats.
struct SVRTrackedExtra {
    float4 m_vFirst;
    float4 m_vSecond;
};
static_assert(sizeof(SVRTrackedExtra) == 32);

enum EVRTrackedKind : int32_t {
    eVRTracked_Head = 16,
    eVRTracked_FirstController = 19,
    eVRTracked_SecondController = 20,
};

class IVRTrackingClient {
public:
    virtual ~IVRTrackingClient() = default;
    virtual void OnTrackedPose(const SVRPose& pose, int32_t kind) = 0;
    virtual void OnTrackedExtra(const SVRTrackedExtra& data, int32_t kind) = 0;
};
