#pragma once
// ZSequenceEntity: a cutscene timeline placed in a scene. What is built so far is its play state:
// a sequence is started and stopped, and the stop is announced to the entities it drives (an anim
// player asks its driving sequence to stop when it is taken down in the middle of a cut sequence).
// Main thread.
#include <cstdint>

#include "runtime/core/containers/ZEvent.h"
#include "runtime/entity/ZEntityImpl.h"

class ZSequenceEntity : public ZEntityImpl {
public:
    explicit ZSequenceEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZSequenceEntity() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZSequenceEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    // The entity's stop hook stops a playing sequence (the flag false).
    void Stop() override;

    // Starts playing; nothing while it plays.
    void Play();
    // Stops a playing sequence and raises the stopped event with the flag (true: the stop was asked
    // for by an entity the sequence drives); nothing while it does not play.
    void Stop(bool requestedByAnimatable);
    bool IsPlaying() const { return m_bPlaying; }

    // Called with the sequence and the stop's flag, after the sequence stopped playing.
    ZEvent<void(ZSequenceEntity*, bool)>& GetStoppedEvent() { return m_StoppedEvent; }

    static TypeID StaticTypeID() { return TypeOf<ZSequenceEntity>(); }

private:
    bool m_bPlaying = false;
    ZEvent<void(ZSequenceEntity*, bool)> m_StoppedEvent;
};

// Registers ZSequenceEntity's description (once).
void RegisterSequenceTypes();
