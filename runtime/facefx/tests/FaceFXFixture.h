#pragma once
// A fixture for the facial animation module: the facial-animation runtime started, the entity slot
// table, the game clock and loop, the actor instance manager, an in-memory resource system with the
// bone data, actor and set installers, and resources: a skeleton's bone data whose named poses
// "Smile" and "Blink" are additive bone poses of its rig, an actor whose targets drive them, and a
// set.
#include <gtest/gtest.h>

#include <vector>

#include "platform/face/FaceRuntime.h"
#include "runtime/animation/ZAnimationBoneData.h"
#include "runtime/animation/ZGlobalBoneRegistry.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/facefx/FaceFXInstallers.h"
#include "runtime/facefx/RuntimeFaceFXTypes.h"
#include "runtime/facefx/ZActorInstanceEntityManager.h"
#include "runtime/morpheme/testing/TestEntityClass.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "tools/animation/AnimResourceWriters.h"
#include "tools/animation/AnimSkeleton.h"
#include "tools/animation/FaceResourceWriters.h"

class FaceRuntimeScope {
public:
    FaceRuntimeScope() { EXPECT_TRUE(platform::FaceStartup(nullptr, nullptr)); }
    ~FaceRuntimeScope() { EXPECT_TRUE(platform::FaceShutdown()); }
};

class FaceFXFixture : public ::testing::Test {
protected:
    static constexpr float kSmileAngle = 0.6f;

    FaceFXFixture() : m_Skeleton(ZAnimSkeleton::MakeHumanoid(8)) {
        RegisterRuntimeFaceFXTypes();
        m_nHead = m_Skeleton.Find("head");
        m_nNeck = m_Skeleton.Find("neck");
        SBoneDataDesc data;
        const float s = std::sin(kSmileAngle * 0.5f), c = std::cos(kSmileAngle * 0.5f);
        data.m_aNamedPoses.push_back({"Smile", {SQV{float4(0, 0, s, c), float4(0.02f, 0, 0, 0)}}, {uint16_t(m_nHead)}});
        data.m_aNamedPoses.push_back({"Blink", {SQV{float4(s, 0, 0, c), float4::Zero()}}, {uint16_t(m_nNeck)}});
        data.m_aNamedPoses.push_back({"Frown", {SQV{float4(0, s, 0, c), float4::Zero()}}, {uint16_t(m_nNeck)}});
        Add(m_BoneData, "BORG", WriteBoneData(m_Skeleton, data));

        SFaceActorDesc actor;
        actor.m_sName = "Face";
        actor.m_aBones = {"ba_ROOT01", "Head", "BA_R"};
        actor.m_aTargets = {"Blink", "Smile"};
        SFaceGroupDesc defaults{"Default", {}};
        defaults.m_aAnimations.push_back({"Smile", 0.0f, 2.0f, {{"Smile", {{0.0f, 1.0f}, {2.0f, 1.0f}}}}});
        defaults.m_aAnimations.push_back({"Blink", 0.0f, 1.0f, {{"Blink", {{0.0f, 0.5f}, {1.0f, 0.5f}}}}});
        actor.m_aGroups.push_back(defaults);
        Add(m_Actor, "FXAC", WriteFaceActor(actor));
        Add(m_Set, "FXAS", WriteFaceAnimSet("Lines", SFaceGroupDesc{"Lines", {{"Hello", 0.25f, 1.25f, {{"Smile", {{0.0f, 0.5f}}}}},
                                                                                  {"Bye", 0.0f, 1.0f, {}}}}));
        m_ActorInstaller.Register(kResourceTypeFaceActor, &m_Resources.Manager());
        m_SetInstaller.Register(kResourceTypeFaceAnimSet, &m_Resources.Manager());
        m_BoneDataInstaller.Register(kResourceTypeBoneData, &m_Resources.Manager());
        m_BoneDataPtr = Load(m_BoneData);
        m_ActorPtr = Load(m_Actor);
    }
    ~FaceFXFixture() override {
        m_BoneDataPtr.Release();
        m_ActorPtr.Release();
        m_Resources.UpdateUntilIdle();
    }

    void Add(ZRuntimeResourceID& id, const char (&type)[5], const std::vector<uint8_t>& bytes) {
        id = ZRuntimeResourceID::FromUInt64(0x00FA000000000001ull + m_nNextId++);
        m_Resources.Source().AddResource(id, MakeResourceType(type), bytes.data(), uint32_t(bytes.size()), {});
    }
    ZResourcePtr Load(const ZRuntimeResourceID& id) {
        ZResourcePtr pointer = m_Resources.Manager().GetResourcePtrFromRuntimeResourceID(id);
        EXPECT_TRUE(m_Resources.UpdateUntilIdle());
        return pointer;
    }
    ZAnimationRig* Rig() const { return &static_cast<ZAnimationBoneData*>(m_BoneDataPtr.GetRawPointer())->m_Rig; }
    // Moves the game clock to the time (seconds).
    void SetGameTime(double seconds) { m_Clock.m_nGameTime = int64_t(seconds * double(ZGameTimeManager::kTicksPerSecond)); }

    FaceRuntimeScope m_Face;
    SlotTableScope m_SlotTable;
    ZGameTimeManager m_Clock;
    ZGameLoopManager m_Loop;
    ZActorInstanceEntityManager m_Manager;
    ZGlobalBoneRegistry m_Registry;
    ZAnimSkeleton m_Skeleton;
    int32_t m_nHead = -1, m_nNeck = -1;
    uint64_t m_nNextId = 0;
    ZRuntimeResourceID m_BoneData, m_Actor, m_Set;
    ZTestResourceSystem m_Resources;
    ZActorInstaller m_ActorInstaller;
    ZAnimSetInstaller m_SetInstaller;
    ZAnimationBoneDataInstaller m_BoneDataInstaller;
    ZResourcePtr m_BoneDataPtr, m_ActorPtr;
};
