#pragma once
// The child-network node (type 0x10003): a node into which a network instance plugs a second
// network of the same rig. While active it updates the attached child network by the parent's
// time step and passes the child's pose, root motion and events on; without a child it gives the
// rig's default pose.
#include <cstdint>

#include "platform/anim/AnimKitNodes.h"
#include "runtime/core/containers/TArray.h"

inline constexpr uint32_t kNodeTypeChildNetworkOKV = 0x10003;

// The definition's fields after the node header.
struct ZNodeDefChildNetworkOKV {
    uint32_t m_nVersion; // 1
    uint32_t m_nFlags;
};

class ZNodeChildNetworkOKV final : public platform::AnimNode {
public:
    explicit ZNodeChildNetworkOKV(const platform::AnimNodeDef* def) : AnimNode(def) {}

    void UpdateTime(platform::AnimNetwork& network, float deltaTime) override;
    float GetDuration(const platform::AnimNetwork& network) const override;
    platform::AnimTransform GetTrajectoryDelta(platform::AnimNetwork& network) override;
    void SampleEvents(platform::AnimNetwork& network, float weight) override;
    void QueueTasks(platform::AnimNetwork& network) override;
};

// The node type as the registry holds it.
const platform::AnimNodeType& GetChildNetworkNodeType();

// Every child-network node definition of a network definition, in node id order.
void CollectChildNetworkNodeDefs(const platform::AnimNetworkDef& definition, TArray<const platform::AnimNodeDef*>& out);
