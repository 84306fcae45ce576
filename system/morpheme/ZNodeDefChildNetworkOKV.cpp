#include "system/morpheme/ZNodeDefChildNetworkOKV.h"

#include "platform/anim/AnimNetwork.h"
#include "platform/anim/AnimTransformBuffer.h"

namespace {

constexpr uint32_t kCurrentVersion = 1;

class ZChildNetworkNodeType final : public platform::TAnimNodeType<ZNodeChildNetworkOKV, ZNodeDefChildNetworkOKV> {
public:
    ZChildNetworkNodeType() : TAnimNodeType(kNodeTypeChildNetworkOKV, "ZNodeDefChildNetworkOKV") {}
    bool Validate(const platform::AnimNodeDef* def, const platform::AnimNetworkDef&) const override {
        const uint32_t version = def->Payload<ZNodeDefChildNetworkOKV>()->m_nVersion;
        if (version > kCurrentVersion) {
            platform::AnimLog("Unknown Child Network Node version encountered (was %u, current version is %u).", version,
                              kCurrentVersion);
            return false;
        }
        return true;
    }
};

} // namespace

const platform::AnimNodeType& GetChildNetworkNodeType() {
    static const ZChildNetworkNodeType s_Type;
    return s_Type;
}

void ZNodeChildNetworkOKV::UpdateTime(platform::AnimNetwork& network, float deltaTime) {
    if (!BeginTimeUpdate(network)) return;
    platform::AnimNetwork* child = network.GetChildNetwork(GetNodeId());
    if (child == nullptr) return;
    child->BeginFrame();
    child->Update(deltaTime);
}

float ZNodeChildNetworkOKV::GetDuration(const platform::AnimNetwork& network) const {
    const platform::AnimNetwork* child = network.GetChildNetwork(GetNodeId());
    if (child == nullptr) return 0.0f;
    const platform::AnimNode* root = child->GetNodeInstance(child->GetDef()->ResolveInstanceId(child->GetRootNodeId()));
    return root != nullptr ? root->GetDuration(*child) : 0.0f;
}

platform::AnimTransform ZNodeChildNetworkOKV::GetTrajectoryDelta(platform::AnimNetwork& network) {
    const platform::AnimNetwork* child = network.GetChildNetwork(GetNodeId());
    return child != nullptr ? child->GetTrajectoryDelta() : platform::AnimTransformIdentity();
}

void ZNodeChildNetworkOKV::SampleEvents(platform::AnimNetwork& network, float weight) {
    const platform::AnimNetwork* child = network.GetChildNetwork(GetNodeId());
    if (child == nullptr) return;
    for (uint32_t i = 0; i < child->GetSampledEventCount(); ++i) {
        platform::AnimEvent event = child->GetSampledEvents()[i];
        event.m_fWeight *= weight;
        network.AddSampledEvent(event);
    }
}

void ZNodeChildNetworkOKV::QueueTasks(platform::AnimNetwork& network) {
    const platform::AnimNetwork* child = network.GetChildNetwork(GetNodeId());
    const platform::AnimTransformBuffer* pose = child != nullptr ? child->GetFinalBuffer() : nullptr;
    if (pose == nullptr || pose->m_nChannelCount != network.GetChannelCount()) {
        AnimNode::QueueTasks(network);
        return;
    }
    const platform::AnimCopyTaskPayload copy{pose};
    network.QueueTask(platform::g_AnimTaskCopyBuffer, GetNodeId(), &copy, sizeof copy);
}

void CollectChildNetworkNodeDefs(const platform::AnimNetworkDef& definition, TArray<const platform::AnimNodeDef*>& out) {
    for (uint32_t i = 0; i < definition.GetNodeCount(); ++i) {
        const platform::AnimNodeDef* def = definition.GetNodeDef(int32_t(i));
        if (def != nullptr && def->m_nTypeId == kNodeTypeChildNetworkOKV) out.PushBack(def);
    }
}
