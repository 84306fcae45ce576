#pragma once
// A fixture with the sample content's network installed, a mediator, the character rig of the
// content's skeleton, and instances made from the network.
#include <vector>

#include "runtime/animation/ZAnimationRig.h"
#include "runtime/morpheme/ZMorphemeMediator.h"
#include "runtime/morpheme/ZMorphemeNetworkInstance.h"
#include "runtime/morpheme/tests/AnimationResourceFixture.h"

class NetworkInstanceFixture : public AnimationResourceFixture {
protected:
    NetworkInstanceFixture() {
        m_aRecords = m_Content.Skeleton().MakeRecords();
        m_aBind = m_Content.Skeleton().MakeBindPose();
        const std::vector<SMatrix43> inverse = m_Content.Skeleton().MakeInverseBindMatrices();
        m_Rig.Init(m_aRecords.data(), m_aBind.data(), inverse.data(), uint32_t(m_aBind.size()));
        m_NetworkPtr = Load(m_Content.m_Network);
        m_ChildNetworkPtr = Load(m_Content.m_ChildNetwork);
        m_VariationPtr = Load(m_Content.m_Variation);
    }
    ~NetworkInstanceFixture() override {
        for (ZMorphemeNetworkInstance* instance : m_aInstances) {
            instance->~ZMorphemeNetworkInstance();
            MemFreeAny(instance);
        }
    }

    // A new instance of the network (bound to the rig unless asked not to).
    ZMorphemeNetworkInstance* MakeInstance(bool bind = true, const ZResourcePtr* resource = nullptr) {
        SNetworkInstanceDesc desc;
        desc.m_NetworkResource = resource != nullptr ? *resource : m_NetworkPtr;
        desc.m_pProvider = m_VariationPtr.GetRawPointer();
        ZMorphemeNetworkInstance* instance = ZMorphemeNetworkInstance::Create(desc);
        EXPECT_NE(instance, nullptr);
        if (instance == nullptr) return nullptr;
        if (bind) {
            BuildNetworkBoneMap(m_Rig, instance->m_pNetworkDef->GetRig(), m_aBoneMap);
            instance->SetBoneMap(&m_aBoneMap);
            instance->SetAnimData(&m_Rig);
        }
        m_aInstances.push_back(instance);
        return instance;
    }
    void Forget(ZMorphemeNetworkInstance* instance) {
        std::erase(m_aInstances, instance);
    }
    const SQV* Pose(ZMorphemeNetworkInstance* instance) {
        return reinterpret_cast<const SQV*>(instance->m_pNetwork->GetOutputPose().m_pTransforms);
    }
    int32_t Bone(const char* name) const { return m_Content.Skeleton().Find(name); }
    const SAnimationSampleNodes& Nodes() const { return m_Content.Nodes(); }

    ZMorphemeMediator m_Mediator;
    std::vector<SBoneRecord> m_aRecords;
    std::vector<SQV> m_aBind;
    ZAnimationRig m_Rig;
    TArray<int32_t> m_aBoneMap;
    ZResourcePtr m_NetworkPtr, m_ChildNetworkPtr, m_VariationPtr;
    std::vector<ZMorphemeNetworkInstance*> m_aInstances;
};
