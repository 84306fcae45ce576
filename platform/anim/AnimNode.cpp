#include "platform/anim/AnimNode.h"

#include "platform/anim/AnimNetwork.h"

namespace platform {

void AnimNode::Activate(AnimNetwork&, float) {}
void AnimNode::UpdateConnections(AnimNetwork& network) { network.MarkActive(GetNodeId()); }
void AnimNode::UpdateTime(AnimNetwork&, float) {}
void AnimNode::SetFraction(AnimNetwork&, float) {}
float AnimNode::GetDuration(const AnimNetwork&) const { return 0.0f; }
bool AnimNode::GetTime(AnimNodeTime&) const { return false; }
bool AnimNode::GetSyncPosition(float*) const { return false; }
AnimTransform AnimNode::GetTrajectoryDelta(AnimNetwork&) { return AnimTransformIdentity(); }
void AnimNode::SampleEvents(AnimNetwork&, float) {}
void AnimNode::QueueTasks(AnimNetwork& network) { network.QueueTask(g_AnimTaskBindPose, GetNodeId(), nullptr, 0); }

bool AnimNode::BeginTimeUpdate(const AnimNetwork& network) {
    if (m_nTimeFrame == network.GetFrame()) return false;
    m_nTimeFrame = network.GetFrame();
    return true;
}

AnimControlParamNode::AnimControlParamNode(const AnimNodeDef* def, EAnimValueType type, const float* defaults)
    : AnimNode(def), m_Value{defaults[0], defaults[1], defaults[2], defaults[3]}, m_eType(type) {}

void AnimControlParamNode::QueueTasks(AnimNetwork&) {}

void AnimControlParamNode::SetValue(const AnimVec4& value) { m_Value = value; }

} // namespace platform
