#pragma once
// A fixture for the clip players: the morpheme entity fixture with the sample content's bone data
// installed, a skinned entity (ZLinkedEntity) on its rig, a play list of the sample clips ("Idle",
// "Walk", "Run") and anim player entities linked to the skinned entity.
#include <cmath>
#include <memory>
#include <vector>

#include "runtime/animation/ZAnimationBoneData.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/morpheme/ZAnimPlayerEntity.h"
#include "runtime/morpheme/ZAnimPlayerEntityManager.h"
#include "runtime/morpheme/ZAnimResourceEntity.h"
#include "runtime/morpheme/tests/MorphemeEntityFixture.h"
#include "runtime/render/ZLinkedEntity.h"

class AnimPlayerFixture : public MorphemeEntityFixture {
protected:
    AnimPlayerFixture() {
        m_BoneDataInstaller.Register(kResourceTypeBoneData, &m_Resources.Manager());
        m_BoneDataPtr = Load(m_Content.m_BoneData);
        m_Linked = m_LinkedClass.Make();
        m_Linked->m_BoneDataResourceID = m_BoneDataPtr;
        static_cast<IEntity*>(m_Linked.get())->Init();
        m_List = m_ListClass.Make();
        const ZRuntimeResourceID clips[3] = {m_Content.m_Idle, m_Content.m_Walk, m_Content.m_Run};
        const char* names[3] = {"Idle", "Walk", "Run"};
        for (int i = 0; i < 3; ++i) {
            m_aClipPtrs[i] = Load(clips[i]);
            m_aClips[i] = m_ResourceClass.Make();
            m_aClips[i]->m_animationResourceID = m_aClipPtrs[i];
            m_aClips[i]->m_sAnimName = ZString::FromCString(names[i]);
            m_List->m_AnimList.PushBack(TEntityRef<IAnimResourceEntity>(RefOf(*m_aClips[i])));
        }
    }
    ~AnimPlayerFixture() override {
        for (auto& player : m_aPlayers) static_cast<IEntity*>(player.get())->Stop();
        m_aPlayers.clear();
        m_Linked.reset();
        m_BoneDataPtr.Release();
    }

    // A player on the list, linked to the skinned entity, initialised and started.
    ZAnimPlayerEntity& MakePlayer(bool start = true) {
        m_aPlayers.push_back(m_PlayerClass.Make());
        ZAnimPlayerEntity& player = *m_aPlayers.back();
        player.m_AnimPlayListEntity = RefOf(*m_List);
        player.m_LinkedEntity = RefOf(*m_Linked);
        static_cast<IEntity*>(&player)->PostInit();
        if (start) static_cast<IEntity*>(&player)->Start();
        return player;
    }
    // One frame of the given seconds of game time (and real time) through the manager, then the
    // skinned entity pulls its pose.
    void Frame(float seconds, bool playing = true) {
        SGameUpdateEvent event;
        event.m_nGameTimeDelta = playing ? int64_t(double(seconds) * 1048576.0) : 0;
        event.m_nRealTimeDelta = int64_t(double(seconds) * 1048576.0);
        if (playing) {
            ZAnimPlayerEntityManager::GetInstance()->UpdatePlaying(event);
        } else {
            ZAnimPlayerEntityManager::GetInstance()->UpdateNotPlaying(event);
        }
        m_Linked->UpdateAnimation();
    }
    ZAnimationRig* LinkedRig() const { return m_Linked->GetRig(); }
    const SQV& LinkedBone(const char* name) const { return m_Linked->GetBonePose()->GetEntries()[Bone(name)]; }
    // The angle about x of a rotation (x, 0, 0, w).
    static float AngleAboutX(const float4& q) { return 2.0f * std::atan2(q.x, q.w); }
    float ThighAngle() const { return AngleAboutX(LinkedBone("l_thigh").Rotation); }

    ZAnimationBoneDataInstaller m_BoneDataInstaller;
    ZResourcePtr m_BoneDataPtr;
    ZResourcePtr m_aClipPtrs[3];
    bool m_bLinkedTypes = (RegisterLinkedEntityTypes(), true); // described before the record below is built
    TTestEntityClass<ZLinkedEntity> m_LinkedClass;
    TTestEntityClass<ZAnimPlayListEntity> m_ListClass;
    TTestEntityClass<ZAnimResourceEntity> m_ResourceClass;
    TTestEntityClass<ZAnimPlayerEntity> m_PlayerClass;
    std::unique_ptr<ZLinkedEntity> m_Linked;
    std::unique_ptr<ZAnimPlayListEntity> m_List;
    std::unique_ptr<ZAnimResourceEntity> m_aClips[3];
    std::vector<std::unique_ptr<ZAnimPlayerEntity>> m_aPlayers;
};
