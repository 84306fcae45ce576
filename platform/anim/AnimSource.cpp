#include "platform/anim/AnimSource.h"

namespace platform {

AnimTransform AnimSourceTrajectoryDelta(const AnimSource* source, float a, float b) {
    AnimTransform ta, tb;
    if (source == nullptr || !source->SampleTrajectory(a, &ta) || !source->SampleTrajectory(b, &tb)) {
        return AnimTransformIdentity();
    }
    ta.m_Rotation = AnimQuatNormalize(ta.m_Rotation);
    tb.m_Rotation = AnimQuatNormalize(tb.m_Rotation);
    AnimTransform d = AnimCompose(AnimInverse(ta), tb);
    d.m_Rotation = AnimQuatNormalize(d.m_Rotation);
    return d;
}

} // namespace platform
