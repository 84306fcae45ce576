#pragma once
// Animation clip entities: the clips an animation library is built from. A ZAnimationClipEntity
// names one animation resource and tags it with a gait, a speed, a blend mode and flags, and keeps
// figures of its root motion (speed and turn rate, average and largest) up to date; a
// ZTransitionClipEntity is a clip that may lead from given clips or gaits to given clips or gaits.
// They write their runtime records into the library's compiled block (LibraryClipRecords.h).
#include <cstdint>

#include "platform/anim/AnimNetwork.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/morpheme/AnimationResourceRecords.h"
#include "runtime/morpheme/LibraryClipRecords.h"

class ZAnimationLibrary;

// The reflected enumerations; their values are used as numbers.
enum EGait : int32_t {
    GAIT_FIRST = 0,
    GAIT_LAST = 107,
};
enum ESpeed : int32_t {
    SPEED_FIRST = 0,
    SPEED_LAST = 4,
};
enum EAnimBlendMode : int32_t {
    ANIMBLEND_FIRST = 0,
    ANIMBLEND_LAST = 3,
};

struct SGaitTransitionEntry {
    EGait m_gait = GAIT_FIRST;
    ESpeed m_speed = SPEED_FIRST;

    bool operator==(const SGaitTransitionEntry& other) const { return m_gait == other.m_gait && m_speed == other.m_speed; }
};

class ZAnimationClipBaseEntity : public ZEntityImpl {
public:
    explicit ZAnimationClipBaseEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZAnimationClipBaseEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    // Brings the motion figures up to date with the clip (nothing here).
    virtual void UpdateClipMotion() {}

    static TypeID StaticTypeID() { return TypeOf<ZAnimationClipBaseEntity>(); }

    float m_fDuration = 0.0f;
    float m_fFrameRate = 30.0f; // until UpdateClipMotion reads the clip's
    float m_fAverageSpeed = 0.0f;
    float m_fMaximumSpeed = 0.0f;
    float m_fAverageTurnRate = 0.0f;
    float m_fMaximumTurnRate = 0.0f;
    int32_t m_nLibraryIndex = -1;
};

class ZAnimationClipEntity : public ZAnimationClipBaseEntity {
public:
    explicit ZAnimationClipEntity(const SEntityConstructionArgs& args) : ZAnimationClipBaseEntity(args) {}
    ~ZAnimationClipEntity() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZAnimationClipEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    // Duration and frame rate from the installed clip; with a trajectory also the motion figures:
    // the trajectory is sampled frame by frame, each step taken in the previous frame's space; the
    // average speed (metres a second) is negative when the root moves along +y, the average turn
    // rate negative when the total turn is positive about z. The largest figures are never lowered.
    // Nothing without an installed clip.
    void UpdateClipMotion() override;
    void OnAnimationResourceChanged() { UpdateClipMotion(); }

    // The installed animation's source, or null.
    const platform::AnimSource* GetSource() const;
    // Writes the clip record (nothing without an installed clip with a source).
    void FillClipRecord(SLibraryClipRecord& record, uint16_t index) const;
    // The events of every event track of the clip between the position and the position + delta
    // (looping); gathered into out while it has room (null: only counted). The total.
    uint32_t CountEventsInWindow(float from, float delta, platform::AnimEvent* out, uint32_t capacity) const;

    static TypeID StaticTypeID() { return TypeOf<ZAnimationClipEntity>(); }

    ZString m_sAnimName;
    TResourcePtr<SAnimationResource> m_animationResourceID;
    EGait m_gait = GAIT_FIRST;
    ESpeed m_speed = SPEED_FIRST;
    EAnimBlendMode m_eAnimBlendMode = ANIMBLEND_FIRST;
    bool m_bIsEnabled = true;
    bool m_bStartFromBeginning = false;
    bool m_bMirrored = false;
    bool m_bCanBeUsedAsIntermediateAnimation = false;
};

class ZTransitionClipEntity : public ZAnimationClipEntity {
public:
    explicit ZTransitionClipEntity(const SEntityConstructionArgs& args) : ZAnimationClipEntity(args) {}

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZTransitionClipEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    // The transition fields, then the clip record; the index array pointer stays null (the library
    // hands the area out).
    void FillTransitionRecord(const ZAnimationLibrary& library, SLibraryTransitionRecord& record, uint16_t index) const;
    // Bytes and alignment of the index list (2 bytes an entry, alignment 4).
    void GetIndexListSize(const ZAnimationLibrary& library, uint32_t& size, uint32_t& alignment) const;
    // Writes the library indices: the source clips, the library's clips of the source gaits not among
    // them, the target clips, the library's clips of the target gaits not among them. The end.
    uint16_t* WriteIndexList(const ZAnimationLibrary& library, uint16_t* out) const;

    static TypeID StaticTypeID() { return TypeOf<ZTransitionClipEntity>(); }

    bool m_bMustAlwaysBeUsed = false;
    TArray<TEntityRef<ZAnimationClipEntity>> m_sourceClips;
    TArray<TEntityRef<ZAnimationClipEntity>> m_targetClips;
    TArray<SGaitTransitionEntry> m_SourceGaits;
    TArray<SGaitTransitionEntry> m_TargetGaits;

private:
    // The library's clips (table order) not in clips whose (gait, speed) is among gaits.
    template <typename F>
    void ForEachGaitClip(const ZAnimationLibrary& library, const TArray<TEntityRef<ZAnimationClipEntity>>& clips,
                         const TArray<SGaitTransitionEntry>& gaits, F&& f) const;
};
