#pragma once
// A fixture for the animation libraries: the morpheme entity fixture with clip entities on the
// sample content's clips ("Stand": gait 0, speed 0; "Stride": gait 0, speed 2, forward along -y;
// "Walk"; "Run") and a library of the stand and the stride on the sample rig.
#include <memory>
#include <vector>

#include "runtime/morpheme/ZAnimationClipEntity.h"
#include "runtime/morpheme/ZAnimationLibrary.h"
#include "runtime/morpheme/tests/MorphemeEntityFixture.h"

class AnimationLibraryFixture : public MorphemeEntityFixture {
protected:
    AnimationLibraryFixture() {
        m_RigPtr = Load(m_Content.m_Rig);
        m_pStand = MakeClip(m_Content.m_Stand, "Stand", 0, 0);
        m_pStride = MakeClip(m_Content.m_Stride, "Stride", 0, 2);
        m_pLibrary = m_LibraryClass.Make();
        m_pLibrary->m_rigResourceID = m_RigPtr;
        m_pLibrary->m_maxSamplingBuffers = 2;
        m_pLibrary->m_pageKiloByteSize = 16;
        m_pLibrary->m_defaultClip = RefOf(*m_pStand);
        m_pLibrary->m_animationClips.PushBack(TEntityRef<ZAnimationClipEntity>(RefOf(*m_pStand)));
        m_pLibrary->m_animationClips.PushBack(TEntityRef<ZAnimationClipEntity>(RefOf(*m_pStride)));
    }
    ~AnimationLibraryFixture() override {
        m_pLibrary.reset();
        m_aClips.clear();
    }

    // A clip entity on an installed clip, its motion figures brought up to date.
    ZAnimationClipEntity* MakeClip(const ZRuntimeResourceID& id, const char* name, int32_t gait, int32_t speed) {
        m_aClipPtrs.push_back(Load(id));
        m_aClips.push_back(m_ClipClass.Make());
        ZAnimationClipEntity* clip = m_aClips.back().get();
        clip->m_sAnimName = ZString::FromCString(name);
        clip->m_gait = EGait(gait);
        clip->m_speed = ESpeed(speed);
        clip->m_animationResourceID = m_aClipPtrs.back();
        clip->OnAnimationResourceChanged();
        return clip;
    }
    ZTransitionClipEntity* MakeTransition(const ZRuntimeResourceID& id, const char* name) {
        m_aClipPtrs.push_back(Load(id));
        m_aTransitions.push_back(m_TransitionClass.Make());
        ZTransitionClipEntity* clip = m_aTransitions.back().get();
        clip->m_sAnimName = ZString::FromCString(name);
        clip->m_animationResourceID = m_aClipPtrs.back();
        clip->OnAnimationResourceChanged();
        return clip;
    }
    const SLibraryBlock& Block() const { return *m_pLibrary->GetCompiledBlock(); }

    ZResourcePtr m_RigPtr;
    std::vector<ZResourcePtr> m_aClipPtrs;
    TTestEntityClass<ZAnimationClipEntity> m_ClipClass;
    TTestEntityClass<ZTransitionClipEntity> m_TransitionClass;
    TTestEntityClass<ZAnimationLibrary> m_LibraryClass;
    std::vector<std::unique_ptr<ZAnimationClipEntity>> m_aClips;
    std::vector<std::unique_ptr<ZTransitionClipEntity>> m_aTransitions;
    ZAnimationClipEntity* m_pStand = nullptr;
    ZAnimationClipEntity* m_pStride = nullptr;
    std::unique_ptr<ZAnimationLibrary> m_pLibrary;
};
